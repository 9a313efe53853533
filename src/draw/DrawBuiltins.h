#pragma once
// The draw built-ins of scripts: draw colour and alpha, shapes and primitives, pixel reads and
// the drawing switches, each family registered at its place by Graphic_RegisterFunctions.

#include "core/FunctionTable.h"
#include "core/Hook.h"

// draw_set_colour ... draw_get_alpha (the colour helpers of the family join its table).
void RegisterDrawColourFunctions();
// draw_clear ... draw_set_circle_precision, then draw_primitive_begin ... draw_vertex_texture_colour.
void RegisterShapeFunctions();
// screen_save, screen_save_part, draw_getpixel, draw_getpixel_ext.
void RegisterPixelFunctions();
// shader_enable_corner_id, last of the sprite drawing family.
void RegisterCornerIdFunction();
// draw_enable_swf_aa, draw_set_swf_aa_level, draw_get_swf_aa_level.
void RegisterVectorSpriteSwitchFunctions();
// The skeleton rows (SkeletonBuiltins.cpp).
void RegisterSkeletonFunctions();

// draw_enable_drawevent: registered among the display rows.
TWL_BUILTIN(F_DrawEnableDrawEvent);

// While off, a frame skips its draw pass and presents nothing.
bool Draw_DrawingEnabled();
// What draw_enable_drawevent sets; a loaded saved game restores it.
void Draw_SetDrawingEnabled(bool enabled);
bool Draw_SwfAAEnabled();
float Draw_SwfAALevel();

// Maps a room position through the current 2D view onto the pixels of its viewport, rounded to
// nearest (the position itself without a view).
void Graphics_GetPixelExt(float x, float y, int32_t* px, int32_t* py);

// The draw state as at program start: opaque black, alpha 1, precision 24, no primitive, drawing
// on, vector antialiasing on at level 1, corner ids off.
void Draw_ResetState();

// What draw_path asks of the paths above it: draws the path (moved so that it starts at x, y
// unless absolute) and answers whether it exists (sim/PathDraw); unwired, no path is found.
struct DrawPathServices {
    Optional<bool(int32_t path, float x, float y, bool absolute)> drawPath;

    TWL_HOOK_FIELDS(drawPath)
};
DrawPathServices& Draw_PathServices();
