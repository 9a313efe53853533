// Sprite and surface drawing for scripts: argument checks and the short forms' defaults (white,
// the current draw alpha, unit scale, the room area for tiling) before the sprite's or the
// surface's own drawing.
#include "draw/SpriteDrawBuiltins.h"

#include <cmath>

#include "core/ArgumentGetters.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "gfx/DrawState.h"
#include "gfx/Surface.h"
#include "runner/world/Instance.h"
#include "runner/world/Room.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteInstanceView.h"
#include "sprite/SpriteTable.h"
#include "sprite/SurfaceDraw.h"

namespace {

// Turns script draw calls into calls on a sprite or surface: a handler reads its arguments,
// rejects a bad index or sprite kind through PTError, and passes plain numbers on. Short and ext
// forms share a helper whose ext flag decides between reading the extra arguments and using
// defaults. Scripts reach the handlers through the two row tables, which the Register functions
// add. The _Fast entries take plain values instead of RValues, and draw_self goes through one of
// them. Shared state is read when a call needs it: the draw alpha, the current room, and an
// instance's image index.
constexpr uint32_t kWhite = 0xFFFFFF;
// Compared with CSprite::m_type in KindRefused; a sprite of any type other than these two passes
// that check.
constexpr uint32_t kVectorSprite = 1;
constexpr uint32_t kSkeletonSprite = 2;

const char kNoSprite[] = "Trying to draw non-existing sprite.";
const char kNoSurface[] = "Trying to use non-existing surface.";

// self need not be an instance: when Instance_Of gives null, the image index counts as 0, so a
// negative subimage then selects 0.
float SelfImageIndex(PTObjectBase* self)
{
    const CInstance* instance = Instance_Of(self);
    return instance != nullptr ? instance->GetImageIndex() : 0.0f;
}

// A negative subimage stands for self's image index: unchanged for the float forms.
float SubimageFloat(PTObjectBase* self, const RValue* args)
{
    // Any value below zero counts, so -0.25 asks for the image index just as -1 does. With an
    // image index of 2.7, -1 gives 2.7 here, fraction kept.
    const float subimage = PTGetFloat(args, 1);
    return subimage < 0.0f ? SelfImageIndex(self) : subimage;
}

// The whole-number counterpart: the chosen value is floored and held to the int range by
// Draw_FloorSubimage. With an image index of 2.7, a subimage of -1 gives 2; a given 3.9 gives 3.
int32_t SubimageInt(PTObjectBase* self, const RValue* args)
{
    const double subimage = PTGetReal(args, 1);
    return Draw_FloorSubimage(subimage < 0.0 ? double(SelfImageIndex(self)) : subimage);
}

// The sprite of argument 0, or null after the error. unrenderable: an index that exists without
// a record is reported as such.
const CSprite* SpriteArgument(const RValue* args)
{
    // Two failures are told apart: an index Sprite_Exists denies, and one it accepts for which
    // Sprite_Get still returns null. Either way the error is already raised, so callers just
    // return on null.
    const int32_t index = PTGetInt32(args, 0);
    if (!Sprite_Exists(index)) {
        PTError(kNoSprite);
        return nullptr;
    }
    const CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) PTError("Unable to render sprite %d\n", index);
    return sprite;
}

// The call's refusal of the sprite's kind, each kind with a message naming the call; vector
// sprites refused only when vectorToo.
bool KindRefused(const CSprite& sprite, const char* call, bool vectorToo)
{
    // Skeleton sprites are refused whatever vectorToo says; the flag widens the refusal to vector
    // sprites for calls that can take neither.
    if (sprite.m_type == kSkeletonSprite) {
        PTError("%s: not supported for skeleton based sprites", call);
        return true;
    }
    if (vectorToo && sprite.m_type == kVectorSprite) {
        PTError("%s: not supported for vector sprites", call);
        return true;
    }
    return false;
}

uint32_t ColourArgument(const RValue* args, int index)
{
    // The cast to unsigned comes before the mask, so negative script values wrap predictably: -1
    // becomes 0xFFFFFF, and 0xFF102030 becomes 0x102030.
    return uint32_t(PTGetInt32(args, index)) & 0xFFFFFF;
}

TWL_BUILTIN(F_DrawSelf)
{
    // Shares the direct entry, so a self that is no instance arrives there as null and gets the
    // non-existing sprite error.
    DrawSelf_Fast(Instance_Of(self));
}

TWL_BUILTIN(F_DrawSprite)
{
    const float subimage = SubimageFloat(self, args);
    const CSprite* sprite = SpriteArgument(args);
    if (sprite == nullptr) return;
    sprite->DrawSimple(subimage, PTGetFloat(args, 2), PTGetFloat(args, 3));
}

TWL_BUILTIN(F_DrawSpriteExt)
{
    const float subimage = SubimageFloat(self, args);
    const CSprite* sprite = SpriteArgument(args);
    if (sprite == nullptr) return;
    // A named local, so the scope lasts until the handler returns and covers the whole Draw call;
    // an unnamed temporary would end before the drawing began.
    const CurrentInstanceScope current(Instance_Of(self));
    sprite->Draw(subimage, PTGetFloat(args, 2), PTGetFloat(args, 3), PTGetFloat(args, 4), PTGetFloat(args, 5),
                 PTGetFloat(args, 6), ColourArgument(args, 7), PTGetFloat(args, 8));
}

TWL_BUILTIN(F_DrawSpritePos)
{
    // Floors the argument directly, without SubimageInt, so a negative subimage is not replaced by
    // self's image index here: -1 reaches DrawPos as -1.
    const int32_t subimage = Draw_FloorSubimage(PTGetReal(args, 1));
    const CSprite* sprite = Sprite_Get(PTGetInt32(args, 0));
    if (sprite == nullptr) {
        PTError(kNoSprite);
        return;
    }
    if (KindRefused(*sprite, "draw_sprite_pos", true)) return;
    // Arguments 2 to 9 pass through in order as eight floats, and argument 10 is the alpha. The
    // colour is a full 32-bit constant, not the 24-bit kWhite of the other short forms.
    sprite->DrawPos(subimage, PTGetFloat(args, 2), PTGetFloat(args, 3), PTGetFloat(args, 4), PTGetFloat(args, 5),
                    PTGetFloat(args, 6), PTGetFloat(args, 7), PTGetFloat(args, 8), PTGetFloat(args, 9), 0xFFFFFFFFu,
                    PTGetFloat(args, 10));
}

// The part forms share their reading; ext: scale, colour and alpha given.
void DrawPart(PTObjectBase* self, const RValue* args, bool ext)
{
    const int32_t subimage = SubimageInt(self, args);
    const CSprite* sprite = SpriteArgument(args);
    // The order of the test matters: KindRefused takes a reference, so the null check must come
    // first. The message names the form the script called, hence the choice by ext.
    if (sprite == nullptr || KindRefused(*sprite, ext ? "draw_sprite_part_ext" : "draw_sprite_part", true)) return;
    // The extra arguments may be read only when ext is set: draw_sprite_part is registered with 8
    // arguments, so indices 8 to 11 exist just for the ext form.
    const float xscale = ext ? PTGetFloat(args, 8) : 1.0f;
    const float yscale = ext ? PTGetFloat(args, 9) : 1.0f;
    const uint32_t colour = ext ? ColourArgument(args, 10) : kWhite;
    // The short form takes the draw alpha at the moment of the call, so a script's earlier change
    // of alpha affects it; the ext form ignores that alpha and uses its own argument.
    const float alpha = ext ? PTGetFloat(args, 11) : GR_Draw_GetAlpha();
    sprite->DrawPart(subimage, PTGetFloat(args, 2), PTGetFloat(args, 3), PTGetFloat(args, 4), PTGetFloat(args, 5),
                     PTGetFloat(args, 6), PTGetFloat(args, 7), xscale, yscale, colour, alpha);
}

TWL_BUILTIN(F_DrawSpritePart)
{
    DrawPart(self, args, false);
}

TWL_BUILTIN(F_DrawSpritePartExt)
{
    DrawPart(self, args, true);
}

TWL_BUILTIN(F_DrawSpriteGeneral)
{
    const int32_t subimage = SubimageInt(self, args);
    const CSprite* sprite = SpriteArgument(args);
    if (sprite == nullptr || KindRefused(*sprite, "draw_sprite_general", true)) return;
    // Arguments 11 to 14 are four separate colours, each cut to 24 bits, followed by one alpha in
    // 15. This call has no short form, so nothing is defaulted.
    sprite->DrawGeneral(subimage, PTGetFloat(args, 2), PTGetFloat(args, 3), PTGetFloat(args, 4), PTGetFloat(args, 5),
                        PTGetFloat(args, 6), PTGetFloat(args, 7), PTGetFloat(args, 8), PTGetFloat(args, 9),
                        PTGetFloat(args, 10), ColourArgument(args, 11), ColourArgument(args, 12),
                        ColourArgument(args, 13), ColourArgument(args, 14), PTGetFloat(args, 15));
}

// Works like DrawPart but has no scale to default, and passes false for vectorToo, so vector
// sprites go through to DrawStretched while skeleton sprites are refused.
void DrawStretched(PTObjectBase* self, const RValue* args, bool ext)
{
    const int32_t subimage = SubimageInt(self, args);
    const CSprite* sprite = SpriteArgument(args);
    if (sprite == nullptr || KindRefused(*sprite, ext ? "draw_sprite_stretched_ext" : "draw_sprite_stretched", false))
        return;
    const uint32_t colour = ext ? ColourArgument(args, 6) : kWhite;
    const float alpha = ext ? PTGetFloat(args, 7) : GR_Draw_GetAlpha();
    sprite->DrawStretched(subimage, PTGetFloat(args, 2), PTGetFloat(args, 3), PTGetFloat(args, 4), PTGetFloat(args, 5),
                          colour, alpha);
}

TWL_BUILTIN(F_DrawSpriteStretched)
{
    DrawStretched(self, args, false);
}

TWL_BUILTIN(F_DrawSpriteStretchedExt)
{
    DrawStretched(self, args, true);
}

// Outside a room the tiled forms do nothing, not even read their arguments.
void DrawTiled(PTObjectBase* self, const RValue* args, bool ext)
{
    // Must stay ahead of the draw call below, which reads the room's width and height through this
    // pointer.
    if (Run_Room == nullptr) return;
    const int32_t subimage = SubimageInt(self, args);
    const CSprite* sprite = SpriteArgument(args);
    if (sprite == nullptr || KindRefused(*sprite, ext ? "draw_sprite_tiled_ext" : "draw_sprite_tiled", false)) return;
    const float xscale = ext ? PTGetFloat(args, 4) : 1.0f;
    const float yscale = ext ? PTGetFloat(args, 5) : 1.0f;
    const uint32_t colour = ext ? ColourArgument(args, 6) : kWhite;
    const float alpha = ext ? PTGetFloat(args, 7) : GR_Draw_GetAlpha();
    // The tiled area runs from 0, 0 to the room's size, taken from the current room on every call,
    // so a changed room size takes effect at the next draw.
    sprite->DrawTiled(subimage, PTGetFloat(args, 2), PTGetFloat(args, 3), xscale, yscale, true, true, 0.0f, 0.0f,
                      float(Run_Room->m_width), float(Run_Room->m_height), colour, alpha);
}

TWL_BUILTIN(F_DrawSpriteTiled)
{
    DrawTiled(self, args, false);
}

TWL_BUILTIN(F_DrawSpriteTiledExt)
{
    DrawTiled(self, args, true);
}

// True means the error has been raised and the caller must return without drawing.
bool SurfaceMissing(int32_t id)
{
    if (Surface_Exists(id)) return false;
    PTError(kNoSurface);
    return true;
}

TWL_BUILTIN(F_DrawSurface)
{
    const int32_t id = PTGetInt32(args, 0);
    if (SurfaceMissing(id)) return;
    Surface_Draw(id, PTGetFloat(args, 1), PTGetFloat(args, 2));
}

TWL_BUILTIN(F_DrawSurfaceExt)
{
    const int32_t id = PTGetInt32(args, 0);
    if (SurfaceMissing(id)) return;
    // There is no subimage argument, so every index is one lower than in draw_sprite_ext: x is
    // argument 1 here and 2 there.
    Surface_DrawExt(id, PTGetFloat(args, 1), PTGetFloat(args, 2), PTGetFloat(args, 3), PTGetFloat(args, 4),
                    PTGetFloat(args, 5), ColourArgument(args, 6), PTGetFloat(args, 7));
}

// The part drawer itself reports a surface that does not exist, after reading every argument.
void DrawSurfacePart(const RValue* args, bool ext)
{
    // Reads like DrawPart with indices one lower; the ext values start at 7, just past the 7
    // arguments of draw_surface_part.
    const float xscale = ext ? PTGetFloat(args, 7) : 1.0f;
    const float yscale = ext ? PTGetFloat(args, 8) : 1.0f;
    const uint32_t colour = ext ? ColourArgument(args, 9) : kWhite;
    const float alpha = ext ? PTGetFloat(args, 10) : GR_Draw_GetAlpha();
    Surface_DrawPart(PTGetInt32(args, 0), PTGetFloat(args, 1), PTGetFloat(args, 2), PTGetFloat(args, 3),
                     PTGetFloat(args, 4), PTGetFloat(args, 5), PTGetFloat(args, 6), xscale, yscale, colour, alpha);
}

TWL_BUILTIN(F_DrawSurfacePart)
{
    DrawSurfacePart(args, false);
}

TWL_BUILTIN(F_DrawSurfacePartExt)
{
    DrawSurfacePart(args, true);
}

TWL_BUILTIN(F_DrawSurfaceGeneral)
{
    const int32_t id = PTGetInt32(args, 0);
    if (SurfaceMissing(id)) return;
    // Mirrors draw_sprite_general without a subimage: nine floats from 1 to 9, four colours from
    // 10 to 13, and the alpha last in 14.
    Surface_DrawGeneral(id, PTGetFloat(args, 1), PTGetFloat(args, 2), PTGetFloat(args, 3), PTGetFloat(args, 4),
                        PTGetFloat(args, 5), PTGetFloat(args, 6), PTGetFloat(args, 7), PTGetFloat(args, 8),
                        PTGetFloat(args, 9), ColourArgument(args, 10), ColourArgument(args, 11),
                        ColourArgument(args, 12), ColourArgument(args, 13), PTGetFloat(args, 14));
}

// Colour and alpha sit at 5 and 6 for the ext form; the short form is registered with 5 arguments
// and must not read them.
void DrawSurfaceStretched(const RValue* args, bool ext)
{
    const int32_t id = PTGetInt32(args, 0);
    if (SurfaceMissing(id)) return;
    const uint32_t colour = ext ? ColourArgument(args, 5) : kWhite;
    const float alpha = ext ? PTGetFloat(args, 6) : GR_Draw_GetAlpha();
    Surface_DrawStretched(id, PTGetFloat(args, 1), PTGetFloat(args, 2), PTGetFloat(args, 3), PTGetFloat(args, 4),
                          colour, alpha);
}

TWL_BUILTIN(F_DrawSurfaceStretched)
{
    DrawSurfaceStretched(args, false);
}

TWL_BUILTIN(F_DrawSurfaceStretchedExt)
{
    DrawSurfaceStretched(args, true);
}

void DrawSurfaceTiled(const RValue* args, bool ext)
{
    // The room check comes before the surface check, so outside a room even a missing surface
    // raises no error.
    if (Run_Room == nullptr) return;
    const int32_t id = PTGetInt32(args, 0);
    if (SurfaceMissing(id)) return;
    const float xscale = ext ? PTGetFloat(args, 3) : 1.0f;
    const float yscale = ext ? PTGetFloat(args, 4) : 1.0f;
    const uint32_t colour = ext ? ColourArgument(args, 5) : kWhite;
    const float alpha = ext ? PTGetFloat(args, 6) : GR_Draw_GetAlpha();
    Surface_DrawTiled(id, PTGetFloat(args, 1), PTGetFloat(args, 2), xscale, yscale, true, true, 0.0f, 0.0f,
                      float(Run_Room->m_width), float(Run_Room->m_height), colour, alpha);
}

TWL_BUILTIN(F_DrawSurfaceTiled)
{
    DrawSurfaceTiled(args, false);
}

TWL_BUILTIN(F_DrawSurfaceTiledExt)
{
    DrawSurfaceTiled(args, true);
}

// The first number of a row is one more than the highest argument index its handler reads:
// draw_sprite_general reads 0 to 15 and has 16. A handler that starts reading another argument
// needs its row changed with it.
const BuiltinFunctionRow kSpriteRows[] = {
    {"draw_self", F_DrawSelf, 0, 0},
    {"draw_sprite", F_DrawSprite, 4, 0},
    {"draw_sprite_ext", F_DrawSpriteExt, 9, 0},
    {"draw_sprite_pos", F_DrawSpritePos, 11, 0},
    {"draw_sprite_stretched", F_DrawSpriteStretched, 6, 0},
    {"draw_sprite_stretched_ext", F_DrawSpriteStretchedExt, 8, 0},
    {"draw_sprite_part", F_DrawSpritePart, 8, 0},
    {"draw_sprite_part_ext", F_DrawSpritePartExt, 12, 0},
    {"draw_sprite_general", F_DrawSpriteGeneral, 16, 0},
    {"draw_sprite_tiled", F_DrawSpriteTiled, 4, 0},
    {"draw_sprite_tiled_ext", F_DrawSpriteTiledExt, 8, 0},
};

// The same rule holds for these rows: draw_surface_part_ext reads indices 0 to 10 and is
// registered with 11.
const BuiltinFunctionRow kSurfaceRows[] = {
    {"draw_surface", F_DrawSurface, 3, 0},
    {"draw_surface_ext", F_DrawSurfaceExt, 8, 0},
    {"draw_surface_stretched", F_DrawSurfaceStretched, 5, 0},
    {"draw_surface_stretched_ext", F_DrawSurfaceStretchedExt, 7, 0},
    {"draw_surface_part", F_DrawSurfacePart, 7, 0},
    {"draw_surface_part_ext", F_DrawSurfacePartExt, 11, 0},
    {"draw_surface_general", F_DrawSurfaceGeneral, 15, 0},
    {"draw_surface_tiled", F_DrawSurfaceTiled, 3, 0},
    {"draw_surface_tiled_ext", F_DrawSurfaceTiledExt, 7, 0},
};

// The sprite of the direct entries, or null after the error.
const CSprite* FastSprite(int32_t index)
{
    // One lookup decides, so any index without a record gives the same message, with the index in
    // it.
    const CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) PTError("Unable to render sprite %d\n", index);
    return sprite;
}

// A subimage of zero or more passes with its fraction, so 1.5 stays 1.5. For -1 and an image index
// of 2.7 the result is 2; without an instance it is 0. NaN fails the comparison and also takes the
// image index.
float FastSubimage(const CInstance* instance, float subimage)
{
    if (subimage >= 0.0f) return subimage;
    return instance != nullptr ? std::trunc(instance->GetImageIndex()) : 0.0f;
}

} // namespace

int32_t Draw_FloorSubimage(double subimage)
{
    // The comparison is negated so that NaN, for which every ordered comparison is false, lands
    // here too and gives 0. A value such as -3e9 gives INT32_MIN. Converting either straight to
    // int32_t would be undefined behaviour.
    if (!(subimage > -2147483648.0)) return subimage < 0.0 ? INT32_MIN : 0;
    // Anything from 2147483647 up, infinity included, becomes INT32_MAX, so the cast below always
    // sees a value that fits.
    if (!(subimage < 2147483647.0)) return INT32_MAX;
    // Floor and not a plain cast, which rounds toward zero: -0.5 becomes -1, not 0, and 2.9
    // becomes 2.
    return int32_t(std::floor(subimage));
}

void RegisterSpriteDrawFunctions()
{
    Function_AddTable(kSpriteRows);
}

// Called by RegisterSurfaceFunctions between its own two tables, so these rows are added in the
// middle of the surface family.
void RegisterSurfaceDrawFunctions()
{
    Function_AddTable(kSurfaceRows);
}

void DrawSelf_Fast(CInstance* instance)
{
    // A null instance and an instance whose sprite index has no record end in the same error; past
    // this check both pointers can be used.
    const CSprite* sprite = instance != nullptr ? Sprite_Get(instance->m_spriteIndex) : nullptr;
    if (sprite == nullptr) {
        PTError(kNoSprite);
        return;
    }
    const CurrentInstanceScope current(instance);
    // The image index is handed over as it is, fraction and sign included; no subimage rule
    // applies because the instance supplies every value.
    sprite->Draw(instance->GetImageIndex(), instance->m_x, instance->m_y, instance->m_imageXScale,
                 instance->m_imageYScale, instance->m_imageAngle, instance->m_imageBlend, instance->m_imageAlpha);
}

void DrawSprite_Fast(CInstance* instance, int32_t sprite, float subimage, float x, float y)
{
    // The subimage is worked out after the sprite is found; a missing sprite has raised its error
    // in FastSprite and nothing is drawn.
    if (const CSprite* found = FastSprite(sprite)) found->DrawSimple(FastSubimage(instance, subimage), x, y);
}

void DrawSpriteExt_Fast(CInstance* instance, int32_t sprite, float subimage, float x, float y, float xscale,
                        float yscale, float angle, int32_t colour, float alpha)
{
    const CSprite* found = FastSprite(sprite);
    if (found == nullptr) return;
    // Set up after the sprite check, so a failed lookup never changes the current instance. It
    // must stay alive across the Draw below.
    const CurrentInstanceScope current(instance);
    found->Draw(FastSubimage(instance, subimage), x, y, xscale, yscale, angle, uint32_t(colour) & 0xFFFFFF, alpha);
}
