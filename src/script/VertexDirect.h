#pragma once
// The direct entries of the vertex writers, the submit, the shader selection and the matrix store, which
// compiled scripts call with plain numbers: no values made, no built-in table searched. The
// element writers store inline into the buffer being built, whose write state the drawing layer's
// vertex buffers share with this kit; begin, end, the buffer lookup, growth, the shader selection
// and the matrices are answered by the drawing layer through the hooks the shell's wiring fills. The writers behave as the plain
// (release mode) built-ins, begin and end as vertex_begin and vertex_end.
//
// Invariant: the write target names a buffer that is live, not frozen and being built, or none
// (an index of NaN, which matches no number). Whatever ends, freezes or frees a buffer drops it.
// While a buffer is the target, the target's cursor (write offset, element count) is the truth
// and the buffer's own fields lag behind; whatever reads or changes the buffer other than the
// plain store drops the target first, which writes the cursor back.

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/Hook.h"
#include "script/Value.h"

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
// of writes to one buffer skips the table, with the cursor the plain store moves. The cursor is
// kept here rather than in the buffer so that compiled code holds it in registers across a run
// of inlined writes: reached through the buffer pointer, it would be read back from memory for
// every element.
struct VertexWriteTarget {
    double index;
    VertexWriteState* state;
    uint8_t* data; // the buffer's data, copied when it became the target (and after growth)
    // The last write offset at which any element (16 bytes at most) and a whole stride fit; -1
    // when none does. Past it the out of line path decides exactly, growing only when needed.
    int64_t fastLimit;
    uint32_t elementsPerVertex;
    // The write offset in the low half; in the high half, the elements written since the
    // buffer's vertex count was last brought up to date, counting its element index then
    // (folded into whole vertices when written back). One field, so one add moves both: the
    // offset stays below 4 GiB and never carries into the count.
    uint64_t cursor;
};
extern VertexWriteTarget g_VertexWriteTarget;
// Writes the cursor back and makes that buffer the target.
void VertexDirect_SetTarget(double index, VertexWriteState* state);
// Writes the cursor back and drops the target when it is that buffer (or always, for null).
void VertexDirect_ForgetTarget(const VertexWriteState* state);

struct VertexDirectHooks {
    Required<void(double vbuffer, double format)> begin;
    Required<void(double vbuffer)> end;
    // The writable buffer of that number, made the write target; null for none.
    Required<VertexWriteState*(double vbuffer)> findTarget;
    // Room for bytes more at the write offset (at least a stride); false when it cannot be had.
    Required<bool(VertexWriteState* state, uint32_t bytes)> grow;
    // vertex_submit of the buffer, the primitive kind and the texture value, with its checks and
    // errors.
    Required<void(double vbuffer, int kind, const RValue* texture)> submit;
    Required<void()> shaderReset;
    Required<void(double shader)> shaderSet;
    // values[0] is the uniform's handle, then up to four numbers; count includes the handle.
    Required<void(int count, const double* values)> shaderSetUniformF;
    Required<void(int count, const double* values)> shaderSetUniformI;
    // matrix_get, matrix_set and matrix_multiply on 16 numbers, with the built-ins' results (the
    // store keeps single precision); a slot outside the store's raises the built-ins' error.
    Required<void(int32_t slot, double* out)> matrixGet;
    Required<void(int32_t slot, const double* values)> matrixSet;
    Required<void(const double* a, const double* b, double* out)> matrixMultiply;

    TWL_HOOK_FIELDS(begin, end, findTarget, grow, submit, shaderReset, shaderSet, shaderSetUniformF, shaderSetUniformI,
                    matrixGet, matrixSet, matrixMultiply)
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

// A 4-byte lane of an element, stored as a float whatever it holds. A byte copy may alias
// anything, so after one the compiler reloads the target and its cursor for the next element;
// a float store cannot alias them (no field is a float), which lets a run of inlined writes
// keep the cursor in registers. Element sizes are multiples of four, but a lane is not assumed
// aligned.
typedef float VertexDirectLane __attribute__((aligned(1)));

// An element's bytes as up to four lanes, passed by value: were its address handed to the out
// of line path, every store to the caller's copy could alias the cursor.
struct VertexDirectLanes {
    float lane[4];
};

// Stores the element at the cursor's write offset into data with room for it; returns the
// cursor past it, with the element counted.
inline uint64_t VertexDirect_PutAt(uint8_t* data, uint64_t cursor, VertexDirectLanes values, uint32_t bytes)
{
    auto* out = reinterpret_cast<VertexDirectLane*>(data + uint32_t(cursor));
    for (uint32_t i = 0; i < bytes / 4; ++i) out[i] = values.lane[i];
    return cursor + (uint64_t(1) << 32) + bytes;
}

// Stores the element at the write offset of a target with room for it, and counts it.
inline void VertexDirect_Put(VertexWriteTarget& target, VertexDirectLanes values, uint32_t bytes)
{
    target.cursor = VertexDirect_PutAt(target.data, target.cursor, values, bytes);
}

// The store when the fast path cannot take it: another buffer (looked up), no buffer, or no
// room (grown). Returns the cursor afterwards, which the caller stores: the cursor is then
// known after either path, and stays in registers.
[[gnu::cold]] uint64_t VertexDirect_StoreSlow(double vbuffer, VertexDirectLanes values, uint32_t bytes);

// The plain store of one element of 4 to 16 bytes: the one check (a live buffer, not frozen,
// being built), then the bytes at the write offset in declaration order.
inline void VertexDirect_Store(double vbuffer, const void* values, uint32_t bytes)
{
    VertexDirectLanes lanes{};
    std::memcpy(lanes.lane, values, bytes < sizeof lanes ? bytes : sizeof lanes);
    VertexWriteTarget& target = g_VertexWriteTarget;
    // Read before the buffer check, so on every path, which lets the compiler carry them in
    // registers from one write to the next and round a loop: read only when the check passed,
    // they were read from memory again at the top of every vertex.
    const uint64_t cursor = target.cursor;
    uint8_t* const data = target.data;
    const bool room = int64_t(uint32_t(cursor)) <= target.fastLimit;
    if (vbuffer == target.index && room) [[likely]] {
        target.cursor = VertexDirect_PutAt(data, cursor, lanes, bytes);
    } else {
        target.cursor = VertexDirect_StoreSlow(vbuffer, lanes, bytes);
    }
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
inline void VertexFast_Submit(double vbuffer, int kind, const Value& texture)
{
    VertexDirect_Hooks().submit(vbuffer, kind, texture.Raw());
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
inline void MatrixGet_Fast(int32_t slot, double* out)
{
    VertexDirect_Hooks().matrixGet(slot, out);
}
inline void MatrixSet_Fast(int32_t slot, const double* values)
{
    VertexDirect_Hooks().matrixSet(slot, values);
}
inline void MatrixMultiply_Fast(const double* a, const double* b, double* out)
{
    VertexDirect_Hooks().matrixMultiply(a, b, out);
}

} // namespace twl
