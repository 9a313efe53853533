#include "sprite/TexturedQuad.h"

#include "gfx/VertexBatch.h"
#include "gfx/ViewState.h"

#include <cstring>

namespace {

void WriteVertex(uint8_t* out, float x, float y, float z, uint32_t colour, float u, float v)
{
    const float uv[2] = {u, v};
    const float xyz[3] = {x, y, z};
    std::memcpy(out, uv, 8);
    std::memcpy(out + 8, &colour, 4);
    std::memcpy(out + 12, xyz, 12);
}

} // namespace

bool Texture_EmitQuad(Texture* texture, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                      float uL, float vT, float uR, float vB, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4)
{
    auto* out = static_cast<uint8_t*>(GR_VB_AllocVerts(ePrimTriangleList, texture, 24, 6));
    if (!out) return false;
    float z = GR_GetDrawDepth();
    WriteVertex(out, x1, y1, z, c1, uL, vT);
    WriteVertex(out + 24, x2, y2, z, c2, uR, vT);
    WriteVertex(out + 48, x3, y3, z, c3, uR, vB);
    WriteVertex(out + 72, x3, y3, z, c3, uR, vB);
    WriteVertex(out + 96, x4, y4, z, c4, uL, vB);
    WriteVertex(out + 120, x1, y1, z, c1, uL, vT);
    return true;
}
