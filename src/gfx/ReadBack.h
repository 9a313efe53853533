#pragma once
// ReadBack: pixels read from and written to textures, the screen grab, and one texture drawn
// into the bound target outside the drawing path (surface copies).
//
// A read gives a new zeroed block of w x h x 4 bytes from the memory manager (the caller frees
// it), rows from the top in the texture's byte order (red, green, blue, alpha); pixels of the
// rectangle outside the texture stay 0. Sides below 1 or above 16384, a rectangle wholly off
// the texture, or a staging texture or map that failed (reported) give null. Sizes are counted
// in 64 bits.

#include <cstdint>

struct Texture;

uint8_t* GR_Texture_ReadPixels(Texture* texture, int32_t x, int32_t y, int32_t width, int32_t height);
uint8_t* GR_Texture_GetPixels(Texture* texture, int32_t x, int32_t y, int32_t width, int32_t height);
// Writes a w x h block into the texture at (x, y), clipped to it.
void GR_Texture_WritePixels(const uint8_t* pixels, Texture* texture, int32_t x, int32_t y, int32_t width,
                            int32_t height);
// Reads (x, y, *width, *height) of the screen target after flushing the batch.
uint8_t* GR_D3D_GrabScreen(int, int, int32_t x, int32_t y, uint32_t* width, uint32_t* height);
// The screen target's pixel at (x, y) as 0xAABBGGRR; 0 when nothing could be read.
uint32_t GR_GetPixel(int32_t x, int32_t y);
// Gives the bound target (slot 0 alone) the source's texels where drawing the whole source at
// (x, y, width, height) with the current state would give exactly those: the target the source's
// size, the quad over the whole viewport and the viewport over the whole target, no shader, no
// blending, alpha test, fog, lighting, depth or stencil test, every channel written. Only where the
// device copies whole textures without handing texels to the driver: a software driver would
// otherwise draw the copy in a pass of its own, and every frame's application surface is one.
// False, with nothing done, otherwise; the caller then draws.
bool GR_D3D_CopyOverBoundTarget(Texture* source, float x, float y, float width, float height);
// Draws (sx, sy, w, h) of the source into the bound target at (x, y) with the current render
// state (blending included); the caller has bound the destination.
void GR_D3D_CopySurface(Texture* destination, int32_t x, int32_t y, Texture* source, int32_t sx, int32_t sy,
                        int32_t width, int32_t height);
