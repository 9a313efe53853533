#pragma once
// TexturedQuad: the raw textured quad every page and surface drawer ends in (for now only the
// quad itself; the page and page-entry primitives come with the texture pages).

#include <cstdint>

struct Texture;

// Six vertices of the default 24-byte vertex on the texture: P1 (uL, vT, c1), P2 (uR, vT, c2),
// P3 (uR, vB, c3), P3, P4 (uL, vB, c4), P1, at the current drawing depth. The corners are given
// as top-left, top-right, bottom-right, bottom-left. False when the batch gave no room.
bool Texture_EmitQuad(Texture* texture, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                      float uL, float vT, float uR, float vB, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4);
