#pragma once
// VertexSubmit: drawing from a GPU vertex buffer with the built-in or the current user shader,
// and the GPU side of frozen vertex buffers.
//
// The built-in pairs draw the three built-in strides and the formats whose usages are exactly
// position and colour (0x6), those plus a texture coordinate (0x16), or those plus a normal
// (0x1E); anything else needs a user shader, and without one the draw is skipped as an invalid
// input layout.

#include "platform/GpuTypes.h"

#include <cstdint>

struct Texture;

constexpr uint32_t kVertexBufferDynamic = 2;

struct GPUVertexBuffer {
    uint32_t flags = 0; // kVertexBufferDynamic, or 0 for default usage filled by updates
    GpuBufferHandle buffer;
    uint32_t format = 0;
    uint32_t stride = 0;
    uint32_t used = 0;
    uint32_t capacity = 0;
    uint64_t lastFrame = 0;
};

// Draws count vertices from offset of the buffer; false when nothing was drawn (no layout, or for
// a quad list no index buffer). A quad list (count a multiple of 4) is drawn as triangles through
// the shared quad index buffer, made on first use.
bool SubmitBatch(int primitive, uint32_t count, uint32_t offset, uint32_t format, GpuBufferHandle buffer);
// The shared quad index buffer goes (device reset, shutdown).
void VertexSubmit_ReleaseQuadIndices();

// Makes the record's buffer for count vertices of the format; false (reported) when it could
// not be made, and then the record has no buffer.
bool VertexBuffer_CreateGPU(GPUVertexBuffer* record, uint32_t format, uint32_t count, uint32_t flags);
void VertexBuffer_UpdateGPU(GPUVertexBuffer* record, const void* data, uint32_t bytes);
// Flushes the batch, binds the texture and draws from the record; nothing without a buffer.
void SubmitFrozenVertexBuffer(int primitive, uint32_t count, uint32_t offset, uint32_t format, Texture* texture,
                              GPUVertexBuffer* record);
// Triangle fans go through the batch, which turns them into lists.
bool CanSubmitFrozen(int primitive);
bool VertexBuffer_IsGPUValid(const GPUVertexBuffer* record);
void VertexBuffer_ReleaseGPU(GPUVertexBuffer* record);
