#pragma once
// The sprite and surface drawing built-ins (draw_self, draw_sprite*, draw_surface*), the surface
// and colour built-ins, and the direct entries compiled code calls for draw_self, draw_sprite and
// draw_sprite_ext.

#include <cstdint>

class CInstance;

// make_colour_rgb ... merge_colour, after the draw colour and alpha (ColourBuiltins.cpp).
void RegisterColourFunctions();
// draw_self ... draw_sprite_tiled_ext, before the corner-id switch.
void RegisterSpriteDrawFunctions();
// draw_surface ... draw_surface_tiled_ext, within the surface family.
void RegisterSurfaceDrawFunctions();
// The surface family: surface_create ... surface_get_depth_disable, the surface drawing, then
// surface_save ... surface_getpixel_ext (SurfaceBuiltins.cpp).
void RegisterSurfaceFunctions();
// The largest side of a rectangle scripts may read back (surface_save_part, screen_save_part);
// larger ones are refused before anything is allocated.
constexpr int32_t kScriptReadBackMaxSide = 8192;
// Writes the R, G, B, A pixels as a PNG under the save area's write rules (nothing when the name
// is refused).
void Draw_WritePng(const char* name, const uint8_t* pixels, int32_t width, int32_t height);

// surface_depth_disable's switch as at program start.
void Surface_ResetBuiltinState();

// A subimage from a script: floored, held to the int range in floating point, NaN giving 0.
int32_t Draw_FloorSubimage(double subimage);

// The direct entries: the built-ins' behaviour and errors with plain arguments. A negative
// subimage becomes the instance's image index truncated toward zero; colour keeps its low 24 bits.
void DrawSelf_Fast(CInstance* instance);
void DrawSprite_Fast(CInstance* instance, int32_t sprite, float subimage, float x, float y);
void DrawSpriteExt_Fast(CInstance* instance, int32_t sprite, float subimage, float x, float y, float xscale,
                        float yscale, float angle, int32_t colour, float alpha);
