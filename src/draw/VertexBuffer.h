#pragma once
// VertexBuffer: the geometry scripts build themselves. A buffer is opened with a vertex format,
// written element by element, closed, and then submitted through the vertex batch or frozen into
// a GPU buffer of its own that is drawn without any copy.
//
// Two sets of element writers exist: the validating ones (built-ins, checked mode) find each
// element by usage and type and raise runtime errors; the plain ones (release mode and the
// VertexFast_* entries of compiled code) store in declaration order after one cheap check of
// the buffer (live, not frozen, being built) and do nothing otherwise.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/FunctionTable.h"

struct GPUVertexBuffer;
struct Texture;

constexpr uint32_t kVertexBufferDefaultCapacity = 32768;
constexpr uint32_t kVertexBufferMinimumCapacity = 256;

struct VertexBuffer {
    std::vector<uint8_t> data; // the CPU copy; emptied when frozen
    uint32_t capacity = 0;     // bytes the data holds
    // Plain writers: bytes written so far. Validating writers: the start of the current vertex.
    uint32_t writeOffset = 0;
    uint32_t elementIndex = 0;
    uint32_t elementsPerVertex = 0;
    uint32_t writtenMask = 0;
    int32_t vertexCount = 0;
    bool frozen = false;
    int32_t buildingFormat = -1;
    int32_t dataFormat = -1;
    // The building format's stride, kept so the plain writers never look at the format (which a
    // script may delete while building).
    uint32_t stride = 0;
    GPUVertexBuffer* gpu = nullptr;

    VertexBuffer() = default;
    VertexBuffer(const VertexBuffer&) = delete;
    VertexBuffer& operator=(const VertexBuffer&) = delete;
    ~VertexBuffer();
};

// A new zero-filled buffer of that capacity in the first empty slot; its index.
int32_t VertexBuffer_Create(uint32_t capacity);
// The buffer at a valid, occupied index; null otherwise.
VertexBuffer* VertexBuffer_Get(int32_t index);
// Frees the buffer and empties its slot; false for no buffer there.
bool VertexBuffer_Delete(int32_t index);
// 0 on success; -1 (the buffer unchanged, with its CPU data) when the GPU buffer cannot be made.
double VertexBuffer_Freeze(VertexBuffer* buffer);
// Drops the GPU buffer of every frozen buffer (graphics shutdown); their data stays gone.
void VertexBuffer_ReleaseAllGPU();
// Deletes every buffer and gives the table back (the end of a run).
void VertexBuffer_FreeAll();
int32_t VertexBuffer_Count();

// The fields a byte-buffer copy reads (Buffer_DeviceHooks().vertexBuffer).
struct BufferVertexBufferInfo;
bool VertexBuffer_Describe(int32_t index, BufferVertexBufferInfo* out);
// The stride of a format id, -1 for none (Buffer_DeviceHooks().vertexFormatSize).
int32_t VertexBuffer_FormatSize(int32_t formatId);

// Begin and end with their runtime errors (the built-ins' and VertexFast_*'s behaviour).
void VertexBuffer_Begin(int32_t index, int32_t format);
void VertexBuffer_End(int32_t index);

// The texture a submit draws with: a page id that can be drawn now, a texture page entry, or -1
// (and anything else) for none.
Texture* VertexBuffer_ResolveTexture(int64_t value);
// The submission core once the arguments are checked: frozen buffers draw from their GPU buffer
// (kind 6 draws nothing), others go through the batch in whole primitives. Raises the format's
// errors when raise is set, else returns quietly.
void VertexBuffer_SubmitCore(VertexBuffer* buffer, int kind, Texture* texture, bool raise);

// The direct entries of compiled code: plain writers, and begin and end as the built-ins.
void VertexFast_Begin(double vbuffer, double format);
void VertexFast_End(double vbuffer);
// The table, which the inline direct entries below read.
extern std::vector<std::unique_ptr<VertexBuffer>> g_VertexBufferTable;
// Room for bytes more at the write offset (at least a stride); false when it cannot be had.
bool VertexBuffer_Grow(VertexBuffer* buffer, uint32_t bytes);

// The low 32 bits of a number's truncation (0 for NaN and numbers past 64 bits).
inline uint32_t VertexBuffer_LowBits(double value)
{
    return value > -9.2e18 && value < 9.2e18 ? uint32_t(uint64_t(int64_t(value))) : 0;
}

// A colour with the alpha byte on top: alpha x 255 truncated, 255 above, 0 below 0 (and NaN).
inline uint32_t VertexBuffer_ColourWithAlpha(double colour, double alpha)
{
    const double scaled = alpha * 255.0;
    const uint32_t a = scaled > 255.0 ? 255u : scaled >= 0.0 ? uint32_t(scaled) : 0u;
    return (VertexBuffer_LowBits(colour) & 0xFFFFFFu) | (a << 24);
}

// The plain store of one element: the one check (a live buffer, not frozen, being built), then
// the bytes at the write offset in declaration order.
inline void VertexBuffer_PlainStore(double index, const void* values, uint32_t bytes)
{
    if (!(index >= 0 && index < double(g_VertexBufferTable.size()))) return;
    VertexBuffer* buffer = g_VertexBufferTable[size_t(index)].get();
    if (!buffer || buffer->frozen || buffer->buildingFormat == -1) return;
    if (uint64_t(buffer->writeOffset) + (buffer->stride > bytes ? buffer->stride : bytes) > buffer->capacity &&
        !VertexBuffer_Grow(buffer, bytes))
        return;
    std::memcpy(buffer->data.data() + buffer->writeOffset, values, bytes);
    buffer->writeOffset += bytes;
    if (++buffer->elementIndex >= buffer->elementsPerVertex) {
        ++buffer->vertexCount;
        buffer->elementIndex = 0;
    }
}

inline void VertexFast_Position(double vbuffer, double x, double y)
{
    const float v[2] = {float(x), float(y)};
    VertexBuffer_PlainStore(vbuffer, v, sizeof v);
}

inline void VertexFast_Position3D(double vbuffer, double x, double y, double z)
{
    const float v[3] = {float(x), float(y), float(z)};
    VertexBuffer_PlainStore(vbuffer, v, sizeof v);
}

inline void VertexFast_Colour(double vbuffer, double colour, double alpha)
{
    const uint32_t value = VertexBuffer_ColourWithAlpha(colour, alpha);
    VertexBuffer_PlainStore(vbuffer, &value, 4);
}

inline void VertexFast_ARGB(double vbuffer, double argb)
{
    const uint32_t value = VertexBuffer_LowBits(argb);
    VertexBuffer_PlainStore(vbuffer, &value, 4);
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

// The 23 vertex built-ins, the checked writers installed.
void VertexBuffer_RegisterFunctions();
// The built-ins that come in a checked and a plain form, for the release-mode switch.
struct VertexBuiltinPair {
    const char* name;
    BuiltinFunction checked;
    BuiltinFunction plain;
};
const VertexBuiltinPair* VertexBuffer_ReleaseModePairs(size_t* count);
