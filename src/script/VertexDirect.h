#pragma once
// The direct entries of the vertex writers and the shader selection, which compiled scripts
// call with plain numbers: no values made, no built-in table searched. The element writers store
// inline into the buffer being built, whose write state the drawing layer's vertex buffers share
// with this kit; begin, end, the buffer lookup, growth and the shader selection are answered by
// the drawing layer through the hooks the shell's wiring fills. The writers behave as the plain
// (release mode) built-ins, begin and end as vertex_begin and vertex_end.
//
// Invariant: the write target names a buffer that is live, not frozen and being built, or none
// (an index of NaN, which matches no number). Whatever ends, freezes or frees a buffer drops it.

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/Hook.h"

// What the plain writers read and change of a vertex buffer: the drawing layer's buffers extend
// it, so the direct entries store into them without a call.
struct VertexWriteState {
    std::vector<uint8_t> data; // the CPU copy; emptied when frozen
    uint32_t capacity = 0;     // bytes the data holds
    // Plain writers: bytes written so far. Validating writers: the start of the current vertex.
    uint32_t writeOffset = 0;
    uint32_t elementIndex = 0;
    uint32_t elementsPerVertex = 0;
    int32_t vertexCount = 0;
    // The building format's stride, kept so the plain writers never look at the format (which a
    // script may delete while building).
    uint32_t stride = 0;
};

// The buffer the plain writers last found writable and the number that named it, so that a run
// of writes to one buffer skips the table.
struct VertexWriteTarget {
    double index;
    VertexWriteState* state;
};
extern VertexWriteTarget g_VertexWriteTarget;
// Drops the target when it is that buffer (or always, for null).
void VertexDirect_ForgetTarget(const VertexWriteState* state);

struct VertexDirectHooks {
    Required<void(double vbuffer, double format)> begin;
    Required<void(double vbuffer)> end;
    // The writable buffer of that number, made the write target; null for none.
    Required<VertexWriteState*(double vbuffer)> findTarget;
    // Room for bytes more at the write offset (at least a stride); false when it cannot be had.
    Required<bool(VertexWriteState* state, uint32_t bytes)> grow;
    Required<void()> shaderReset;
    Required<void(double shader)> shaderSet;
    // values[0] is the uniform's handle, then up to four numbers; count includes the handle.
    Required<void(int count, const double* values)> shaderSetUniformF;
    Required<void(int count, const double* values)> shaderSetUniformI;

    TWL_HOOK_FIELDS(begin, end, findTarget, grow, shaderReset, shaderSet, shaderSetUniformF, shaderSetUniformI)
};
VertexDirectHooks& VertexDirect_Hooks();

// The low 32 bits of a number's truncation (0 for NaN and numbers past 64 bits).
inline uint32_t VertexDirect_LowBits(double value)
{
    return value > -9.2e18 && value < 9.2e18 ? uint32_t(uint64_t(int64_t(value))) : 0;
}

// A colour with the alpha byte on top: alpha x 255 truncated, 255 above, 0 below 0 (and NaN).
inline uint32_t VertexDirect_ColourWithAlpha(double colour, double alpha)
{
    const double scaled = alpha * 255.0;
    const uint32_t a = scaled > 255.0 ? 255u : scaled >= 0.0 ? uint32_t(scaled) : 0u;
    return (VertexDirect_LowBits(colour) & 0xFFFFFFu) | (a << 24);
}

// The plain store of one element: the one check (a live buffer, not frozen, being built), then
// the bytes at the write offset in declaration order.
inline void VertexDirect_Store(double vbuffer, const void* values, uint32_t bytes)
{
    VertexWriteState* buffer = vbuffer == g_VertexWriteTarget.index ? g_VertexWriteTarget.state
                                                                    : VertexDirect_Hooks().findTarget(vbuffer);
    if (!buffer) return;
    const uint32_t offset = buffer->writeOffset;
    if (uint64_t(offset) + (buffer->stride > bytes ? buffer->stride : bytes) > buffer->capacity &&
        !VertexDirect_Hooks().grow(buffer, bytes))
        return;
    std::memcpy(buffer->data.data() + offset, values, bytes);
    // Both counters are stored by every write, never one alone: the next write's wide load of
    // the pair is then forwarded from one store instead of stalling on two.
    const uint32_t element = buffer->elementIndex + 1;
    const bool complete = element >= buffer->elementsPerVertex;
    buffer->writeOffset = offset + bytes;
    buffer->elementIndex = complete ? 0 : element;
    buffer->vertexCount += complete ? 1 : 0;
}

namespace twl {

inline void VertexFast_Begin(double vbuffer, double format)
{
    VertexDirect_Hooks().begin(vbuffer, format);
}
inline void VertexFast_End(double vbuffer)
{
    VertexDirect_Hooks().end(vbuffer);
}
inline void VertexFast_Position(double vbuffer, double x, double y)
{
    const float v[2] = {float(x), float(y)};
    VertexDirect_Store(vbuffer, v, sizeof v);
}
inline void VertexFast_Position3D(double vbuffer, double x, double y, double z)
{
    const float v[3] = {float(x), float(y), float(z)};
    VertexDirect_Store(vbuffer, v, sizeof v);
}
inline void VertexFast_Colour(double vbuffer, double colour, double alpha)
{
    const uint32_t value = VertexDirect_ColourWithAlpha(colour, alpha);
    VertexDirect_Store(vbuffer, &value, 4);
}
inline void VertexFast_ARGB(double vbuffer, double argb)
{
    const uint32_t value = VertexDirect_LowBits(argb);
    VertexDirect_Store(vbuffer, &value, 4);
}
inline void VertexFast_Texcoord(double vbuffer, double u, double v)
{
    VertexFast_Position(vbuffer, u, v);
}
inline void VertexFast_Normal(double vbuffer, double x, double y, double z)
{
    VertexFast_Position3D(vbuffer, x, y, z);
}
inline void VertexFast_Float2(double vbuffer, double a, double b)
{
    VertexFast_Position(vbuffer, a, b);
}
inline void ShaderReset_Fast()
{
    VertexDirect_Hooks().shaderReset();
}
inline void ShaderSet_Fast(double shader)
{
    VertexDirect_Hooks().shaderSet(shader);
}
inline void ShaderSetUniformF_Fast(int count, const double* values)
{
    VertexDirect_Hooks().shaderSetUniformF(count, values);
}
inline void ShaderSetUniformI_Fast(int count, const double* values)
{
    VertexDirect_Hooks().shaderSetUniformI(count, values);
}

} // namespace twl
