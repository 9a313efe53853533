#pragma once
// PrimitiveBuilder: the free-form primitives scripts build vertex by vertex (begin, vertices,
// end), untextured or on a texture page or a page entry's image.
//
// At most 1001 vertices are kept; later ones are dropped without a message. No pixel offset is
// added. The end hands the batch whole primitives only, so a list's spare vertices never shift
// the primitives of the next request that joins the same batch.

#include <cstdint>

constexpr int kPrimitiveBuilderVertices = 1001;
constexpr int32_t kPrimitiveNoTexture = -1;

// texture: -1 for none, a drawable page id, or a texture-page entry the page module knows (its
// address as a script's texture value). Anything else raises "Illegal texture supplied." and
// begins nothing (false).
bool GR_Draw_PrimitiveBegin(int32_t kind, int64_t texture);
void GR_Draw_Vertex(float x, float y);
void GR_Draw_VertexColour(float x, float y, uint32_t colour, float alpha);
void GR_Draw_VertexTexture(float x, float y, float u, float v);
void GR_Draw_VertexTextureColour(float x, float y, float u, float v, uint32_t colour, float alpha);
void GR_Draw_PrimitiveEnd();

// The vertices collected since the last begin (24-byte layout) and their number.
const uint8_t* GR_Primitive_Vertices();
int GR_Primitive_VertexCount();
// No primitive, no texture (the run's reset).
void GR_Primitive_Reset();
