#pragma once
// DebugDraw: the debug overlay's drawing in window pixels: the state bracket, filled rectangles
// and text in the small built-in bitmap font (whose texture and glyph table the overlay's
// services hand over). Other subsystems draw their debug panels with it inside the bracket.
//
// Text bytes are read as unsigned codes; codes past the glyph table advance like a space.
// Main thread only, inside the frame.

#include <cstdint>

#include "gfx/QuadVertex.h"

// Pushes the render states, saves view and projection, sets a pixel view over the window (y down)
// and turns depth test, culling, lighting and fog off and blending on; EndDraw undoes it all.
void DebugOverlay_BeginDraw();
void DebugOverlay_EndDraw();

// The overlay's vertices are the batch's default 24-byte layout, written with QuadVertex_Write.
constexpr uint32_t kDebugVertexBytes = kQuadVertexBytes;

// An untextured rectangle (colour: a vertex colour word, 0xAABBGGRR).
void DebugOverlay_FillRect(float x, float y, float width, float height, uint32_t colour);

// Draws at most maxChars characters (all when negative) from (x, y), whole pixels; a tab moves
// to the next multiple of 64. The width drawn, truncated; 0 when the font is not available.
int DebugFont_DrawText(float x, float y, float xscale, float yscale, uint32_t colour, const char* text,
                       int maxChars = -1);
// Formats into a text of up to 2 KB and draws it; the width drawn.
int DebugFont_Printf(float x, float y, uint32_t colour, const char* format, ...) __attribute__((format(printf, 4, 5)));
// Centred in [0, width] at x = (width + 1 - text width) / 2.
int DebugFont_PrintfCentred(float y, float width, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// The text in the outline colour one pixel off in each diagonal, then in the colour; width + 2.
int DebugFont_PrintfOutlined(float x, float y, uint32_t outline, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
// The sum of the glyph widths of at most maxChars characters (tabs count as nothing).
int DebugFont_TextWidth(const char* text, int maxChars = -1);
// The glyph height of '@' plus 2 (0 before the font is available).
int DebugFont_LineHeight();

// The font is made on first use; the device's shutdown forgets it.
void DebugFont_Free();
