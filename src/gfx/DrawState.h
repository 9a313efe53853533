#pragma once
// DrawState: the current draw colour and alpha, and the corner colours of textured quads.
//
// The colour word is in the vertex layout 0xAABBGGRR: the low 24 bits the colour as scripts
// write it (0xBBGGRR), the top byte the draw alpha, which the alpha byte always equals. The
// shapes and the primitive builder that stand on this state live in draw/; the quads of the
// texture pages read it from here.

#include <cstdint>

// The colour with the draw alpha on top.
void GR_Draw_SetColour(uint32_t colour);
// Clamped to [0, 1] and truncated to a byte.
void GR_Draw_SetAlpha(float alpha);
uint32_t GR_Draw_GetColour();
float GR_Draw_GetAlpha();
int32_t GR_Draw_GetAlphaByte();

// The alpha byte of a quad: alpha x 255 truncated, then held to [0, 255].
uint32_t GR_Draw_AlphaToByte(float alpha);

// Corner-id mode: the lowest red and blue bits of a quad's corner colours carry the corner
// number (0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left), for shaders that need it.
void GR_Draw_SetCornerIdMode(bool on);
bool GR_Draw_GetCornerIdMode();

// The four corner colours (top-left, top-right, bottom-right, bottom-left) of a quad in that
// colour and alpha; static storage that the next call overwrites. White sets are cached by alpha.
const uint32_t* GR_GetQuadColours(uint32_t colour, float alpha);

// As at program start: opaque black, alpha 255, corner ids off, the white cache empty.
void GR_Draw_ResetColourState();
