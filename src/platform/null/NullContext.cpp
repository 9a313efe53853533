// The immediate context of the null back end: maps give memory, buffer uploads are kept,
// everything else does nothing.
#include "platform/null/NullInternal.h"

#include <algorithm>
#include <cstring>

// Hands out the buffer's own storage, so writes through the pointer are kept without a copy in
// Unmap. The result is emptied before the other checks, so a refused map leaves no pointer from an
// earlier one.
GpuResult CNullContext::Map(GpuBufferHandle buffer, GpuMap type, GpuMappedSubresource* mapped)
{
    if (!mapped) return kGpuErrorInvalidArg;
    *mapped = {};
    NullBuffer* record = m_device.m_buffers.Get(buffer.id);
    if (!record || record->mapped || !GpuKit_MapAllowed(type, record->desc.cpuAccessFlags)) return kGpuErrorInvalidArg;
    // Asked for after the request has passed its checks, so a refused call takes no fault, and a
    // fault leaves the buffer unmapped.
    if (GpuResult fault = GpuKit_TakeMapFault(); Gpu_Failed(fault)) return fault;
    // Discarded contents read as zeros, so whatever a caller leaves unwritten is the same every run.
    if (type == GpuMap::WriteDiscard) std::fill(record->bytes.begin(), record->bytes.end(), 0);
    record->mapped = true;
    mapped->data = record->bytes.data();
    mapped->rowPitch = mapped->depthPitch = record->desc.byteWidth;
    return kGpuOk;
}

void CNullContext::Unmap(GpuBufferHandle buffer)
{
    if (NullBuffer* record = m_device.m_buffers.Get(buffer.id)) record->mapped = false;
}

GpuResult CNullContext::Map(GpuTextureHandle texture, uint32_t subresource, GpuMap type, GpuMappedSubresource* mapped)
{
    if (!mapped) return kGpuErrorInvalidArg;
    *mapped = {};
    NullTexture* record = m_device.m_textures.Get(texture.id);
    // One level at a time may be mapped. A format that reports 0 bytes is refused because the
    // pitch below would be 0.
    if (!record || record->mappedLevel >= 0 || record->desc.sampleCount > 1 || subresource >= record->desc.mipLevels ||
        !GpuKit_MapAllowed(type, record->desc.cpuAccessFlags) || GpuKit_FormatBytes(record->desc.format) == 0)
        return kGpuErrorInvalidArg;
    if (GpuResult fault = GpuKit_TakeMapFault(); Gpu_Failed(fault)) return fault;
    // Each level halves the size but stops at 1: level 7 of a 256 by 64 texture is 2 by 1, since
    // 64 >> 7 gives 0.
    uint32_t width = std::max(1u, record->desc.width >> subresource);
    uint32_t height = std::max(1u, record->desc.height >> subresource);
    uint32_t pitch = width * GpuKit_FormatBytes(record->desc.format);
    record->mapped.assign(size_t(pitch) * height, 0);
    record->mappedLevel = int(subresource);
    mapped->data = record->mapped.data();
    mapped->rowPitch = pitch;
    mapped->depthPitch = pitch * height;
    return kGpuOk;
}

void CNullContext::Unmap(GpuTextureHandle texture, uint32_t subresource)
{
    NullTexture* record = m_device.m_textures.Get(texture.id);
    // Unmapping a level other than the mapped one changes nothing. Otherwise what the caller wrote
    // is dropped and its memory given back.
    if (!record || record->mappedLevel != int(subresource)) return;
    record->mappedLevel = -1;
    record->mapped.clear();
    record->mapped.shrink_to_fit();
}

void CNullContext::UpdateSubresource(GpuBufferHandle buffer, const GpuBox* box, const void* data)
{
    NullBuffer* record = m_device.m_buffers.Get(buffer.id);
    if (!record || !data || record->mapped) return;
    uint32_t left = box ? box->left : 0;
    uint32_t right = box ? box->right : record->desc.byteWidth;
    // An empty or reversed box must stop here, as right - left is unsigned and would wrap. A box
    // from 16 to 48 copies 32 bytes from the start of data to offset 16.
    if (left >= right || right > record->desc.byteWidth) return;
    std::memcpy(record->bytes.data() + left, data, right - left);
}
