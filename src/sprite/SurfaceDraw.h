#pragma once
// SurfaceDraw: drawing a surface's picture with the textured-quad primitives. Thin wrappers that
// look the surface up and draw its render-target page; an id that names no surface draws
// nothing (the part drawer reports it). Angles are in degrees here.

#include <cstdint>

// With the current draw colour's alpha, white.
bool Surface_Draw(int32_t id, float x, float y);
bool Surface_DrawExt(int32_t id, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                     float alpha);
// Stretched over width x height; nothing when either is not above 0 or the surface is smaller
// than 1 x 1.
bool Surface_DrawStretched(int32_t id, float x, float y, float width, float height, uint32_t colour, float alpha);
// "Trying to use non-existing surface." for an id of no surface.
bool Surface_DrawPart(int32_t id, float left, float top, float width, float height, float x, float y, float xscale,
                      float yscale, uint32_t colour, float alpha);
bool Surface_DrawGeneral(int32_t id, float left, float top, float width, float height, float x, float y, float xscale,
                         float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha);
bool Surface_DrawTiled(int32_t id, float x, float y, float xscale, float yscale, bool htiled, bool vtiled,
                       float viewLeft, float viewTop, float viewWidth, float viewHeight, uint32_t colour, float alpha);
