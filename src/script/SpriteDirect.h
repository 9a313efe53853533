#pragma once
// The direct entries of draw_self, draw_sprite, draw_sprite_ext, surface_set_target and the
// colour channel getters, which compiled scripts call with plain numbers: no values made, no
// built-in table searched. The drawing layer answers the drawing ones through the hooks the
// shell's wiring fills; the channels need nothing.

#include <cstdint>

#include "core/Hook.h"

class PTObjectBase;

struct SpriteDirectHooks {
    Required<void(PTObjectBase* self)> drawSelf;
    Required<void(PTObjectBase* self, int32_t sprite, float subimage, float x, float y)> drawSprite;
    Required<void(PTObjectBase* self, int32_t sprite, float subimage, float x, float y, float xscale, float yscale,
                  float angle, int32_t colour, float alpha)>
        drawSpriteExt;
    Required<void(int32_t surface)> surfaceSetTarget;

    TWL_HOOK_FIELDS(drawSelf, drawSprite, drawSpriteExt, surfaceSetTarget)
};
SpriteDirectHooks& SpriteDirect_Hooks();

namespace twl {

inline uint32_t Colour_GetRed(uint32_t colour)
{
    return colour & 255;
}
inline uint32_t Colour_GetGreen(uint32_t colour)
{
    return (colour >> 8) & 255;
}
inline uint32_t Colour_GetBlue(uint32_t colour)
{
    return (colour >> 16) & 255;
}

inline void DrawSelf_Fast(PTObjectBase* self)
{
    SpriteDirect_Hooks().drawSelf(self);
}
inline void DrawSprite_Fast(PTObjectBase* self, int32_t sprite, float subimage, float x, float y)
{
    SpriteDirect_Hooks().drawSprite(self, sprite, subimage, x, y);
}
inline void DrawSpriteExt_Fast(PTObjectBase* self, int32_t sprite, float subimage, float x, float y, float xscale,
                               float yscale, float angle, int32_t colour, float alpha)
{
    SpriteDirect_Hooks().drawSpriteExt(self, sprite, subimage, x, y, xscale, yscale, angle, colour, alpha);
}
inline void SurfaceSetTarget_Fast(int32_t surface)
{
    SpriteDirect_Hooks().surfaceSetTarget(surface);
}

} // namespace twl
