#pragma once
// VertexBuffer: the geometry scripts build themselves. A buffer is opened with a vertex format,
// written element by element, closed, and then submitted through the vertex batch or frozen into
// a GPU buffer of its own that is drawn without any copy.
//
// Two sets of element writers exist: the validating ones (built-ins, checked mode) find each
// element by usage and type and raise runtime errors; the plain ones (release mode and the
// VertexFast_* entries of compiled code) store in declaration order after one cheap check of
// the buffer (live, not frozen, being built) and do nothing otherwise. The plain store and the
// write state it touches are the kit's (script/VertexDirect.h), so compiled code stores inline.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/FunctionTable.h"
#include "script/VertexDirect.h"

struct GPUVertexBuffer;
struct Texture;

constexpr uint32_t kVertexBufferDefaultCapacity = 32768;
constexpr uint32_t kVertexBufferMinimumCapacity = 256;

struct VertexBuffer : VertexWriteState {
    uint32_t writtenMask = 0;
    bool frozen = false;
    int32_t buildingFormat = -1;
    int32_t dataFormat = -1;
    GPUVertexBuffer* gpu = nullptr;

    VertexBuffer() = default;
    VertexBuffer(const VertexBuffer&) = delete;
    VertexBuffer& operator=(const VertexBuffer&) = delete;
    ~VertexBuffer();
};

// A new zero-filled buffer of that capacity in the first empty slot; its index.
int32_t VertexBuffer_Create(uint32_t capacity);
// The buffer at a valid, occupied index, its fields up to date (it stops being the plain
// writers' target); null otherwise.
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

// Compiled code's begin and end (VertexDirect_Hooks().begin and .end): the built-ins' behaviour.
void VertexFast_Begin(double vbuffer, double format);
void VertexFast_End(double vbuffer);
// The writable buffer (live, not frozen, being built) of that number, made the plain writers'
// target; null for none (VertexDirect_Hooks().findTarget).
VertexWriteState* VertexBuffer_FindWriteTarget(double index);
// Room for bytes more at the write offset (at least a stride); false when it cannot be had
// (VertexDirect_Hooks().grow).
bool VertexBuffer_Grow(VertexWriteState* buffer, uint32_t bytes);

// The 23 vertex built-ins, the checked writers installed.
void VertexBuffer_RegisterFunctions();
// vertex_submit (the buffer, the primitive kind, the texture value) with its checks and errors,
// for the kit's direct entry.
void VertexBuffer_SubmitFast(double vbuffer, int kind, const RValue* texture);
// The built-ins that come in a checked and a plain form, for the release-mode switch.
struct VertexBuiltinPair {
    const char* name;
    BuiltinFunction checked;
    BuiltinFunction plain;
};
const VertexBuiltinPair* VertexBuffer_ReleaseModePairs(size_t* count);
