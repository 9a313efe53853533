#pragma once
// TexturedQuad: the primitives every textured rectangle goes through (sprites, backgrounds,
// surfaces, glyphs). Each draws either a whole texture page (by page id) or a page entry (the
// image's rectangle on its page, with its cropped borders), as a quad of the default 24-byte
// vertex (four corners, drawn as two triangles) at the current drawing depth, straight into the
// vertex batch.
//
// The page forms draw nothing for a page that is not resident (no fallback); the entry forms
// go through TexturePage_Get and so draw the fallback while their page loads. All return false
// when nothing could be drawn, true when the quad was issued (or, for a part clipped away,
// when nothing had to be). Formulas, thresholds and vertex orders place exactly the pixels the
// games expect: positive angles (radians) turn counter-clockwise on the y-down screen, from
// |angle| >= 0.001 (0.0001 for the general forms).

#include "core/Hook.h"

#include <cstdint>

struct Texture;
struct TexturePageEntry;

// What the quads ask of the cameras above them.
struct TexturedQuadServices {
    // Whether the active camera exists and is not two-dimensional (a perspective view).
    Optional<bool()> perspectiveCamera;

    TWL_HOOK_FIELDS(perspectiveCamera)
};
TexturedQuadServices& TexturedQuad_Services();

// A quad on the texture: P1 (uL, vT, c1), P2 (uR, vT, c2), P3 (uR, vB, c3), P4 (uL, vB, c4),
// the corners given as top-left, top-right, bottom-right, bottom-left, drawn as the triangles
// P1 P2 P3 and P3 P4 P1. False when the batch gave no room.
bool Texture_EmitQuad(Texture* texture, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                      float uL, float vT, float uR, float vB, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4);

bool TexturePage_Draw(int32_t page, float xorig, float yorig, float x, float y, float xscale, float yscale, float angle,
                      uint32_t colour, float alpha);
bool TexturePage_DrawSimple(int32_t page, float x, float y);
bool TexturePage_DrawPart(int32_t page, float left, float top, float width, float height, float x, float y,
                          float xscale, float yscale, float angle, uint32_t colour, float alpha);
bool TexturePage_DrawGeneral(int32_t page, float left, float top, float width, float height, float x, float y,
                             float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                             uint32_t c4, float alpha);
// Tiles from (x, y) over the view rectangle; negative scales are refused.
bool TexturePage_DrawTiled(int32_t page, float xorig, float yorig, float x, float y, float xscale, float yscale,
                           bool htiled, bool vtiled, float viewLeft, float viewTop, float viewWidth, float viewHeight,
                           uint32_t colour, float alpha);

bool TPE_Draw(TexturePageEntry* entry, float xorig, float yorig, float x, float y, float xscale, float yscale,
              float angle, uint32_t colour, float alpha);

// A plane's affine map, as a world matrix's terms m[0], m[1], m[4], m[5], m[12] and m[13] would
// place a point: (x, y) goes to (x m0 + y m4 + m12, x m1 + y m5 + m13).
struct QuadPlacement {
    float m0, m1, m4, m5, m12, m13;
};
// TPE_Draw and TexturePage_Draw unturned, with the corners moved by the placement before they go
// into the batch: what drawing under a world matrix of those terms would show, without a change of
// the world matrix (which sends the open batch to the device).
bool TPE_DrawPlaced(TexturePageEntry* entry, float xorig, float yorig, float x, float y, float xscale, float yscale,
                    const QuadPlacement& placement, uint32_t colour, float alpha);
bool TexturePage_DrawPlaced(int32_t page, float xorig, float yorig, float x, float y, float xscale, float yscale,
                            const QuadPlacement& placement, uint32_t colour, float alpha);
bool TPE_DrawSimple(TexturePageEntry* entry, float x, float y);
// The part rectangle is in original-image pixels and is clipped to the cropped image.
bool TPE_DrawPart(TexturePageEntry* entry, float left, float top, float width, float height, float x, float y,
                  float xscale, float yscale, float angle, uint32_t colour, float alpha);
bool TPE_DrawGeneral(TexturePageEntry* entry, float left, float top, float width, float height, float x, float y,
                     float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                     float alpha);
// The whole image on four free corners (top-left, top-right, bottom-right, bottom-left).
bool TPE_DrawPos(TexturePageEntry* entry, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                 float y4, uint32_t colour, float alpha);
// Tiles over the cull rectangle (the four view arguments are not read); negative scales mirror
// each tile.
bool TPE_DrawTiled(TexturePageEntry* entry, float xorig, float yorig, float x, float y, float xscale, float yscale,
                   bool htiled, bool vtiled, float, float, float, float, uint32_t colour, float alpha);
