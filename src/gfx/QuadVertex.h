#pragma once
// QuadVertex: the default 24-byte vertex (u, v, colour, x, y, z) that every 2D drawer writes
// into the vertex batch. Inline because it sits on the path of every sprite.

#include <cstdint>
#include <cstring>

constexpr int kQuadVertexBytes = 24;

inline void QuadVertex_Write(uint8_t* out, float x, float y, float z, uint32_t colour, float u, float v)
{
    const float uv[2] = {u, v};
    const float xyz[3] = {x, y, z};
    std::memcpy(out, uv, 8);
    std::memcpy(out + 8, &colour, 4);
    std::memcpy(out + 12, xyz, 12);
}
