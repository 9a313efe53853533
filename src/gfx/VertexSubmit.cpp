/*
 * Draws vertices from a GPU buffer, and creates, fills and releases the buffers that hold frozen
 * geometry. SubmitBatch is the one path to a draw: it picks shaders and an input layout, binds
 * them with the buffer, commits the render state and issues the call. SubmitFrozenVertexBuffer
 * wraps it for a record set up by VertexBuffer_CreateGPU. Quad lists become indexed triangles
 * through one shared index buffer, which is built on first use, belongs to the current device and
 * is rebuilt on demand after a release.
 */
#include "gfx/VertexSubmit.h"

#include "core/Console.h"
#include "gfx/BuiltinShaders.h"
#include "gfx/CheckHR.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/NativeShader.h"
#include "gfx/RenderState.h"
#include "gfx/StateObjects.h"
#include "gfx/Texture.h"
#include "gfx/VertexBatch.h"
#include "gfx/VertexFormat.h"

#include <algorithm>
#include <vector>

namespace {

constexpr const char* kSourceFile = "VertexBuilderM";

// Quad lists are turned into triangle lists before this is consulted. A number without a case,
// such as 0, is drawn as points.
GpuTopology TopologyFor(int primitive)
{
    switch (primitive) {
    case 1:
        return GpuTopology::PointList;
    case 2:
        return GpuTopology::LineList;
    case 3:
        return GpuTopology::LineStrip;
    case 4:
        return GpuTopology::TriangleList;
    case 5:
        return GpuTopology::TriangleStrip;
    default:
        break;
    }
    return GpuTopology::PointList;
}

// Quads one draw of the shared index buffer covers: their corners stay within 16-bit indices.
constexpr uint32_t kQuadsPerDraw = 16384;
GpuBufferHandle s_quadIndices;

// The indices 0-1-2, 2-3-0 of every quad, made once for the device's life; none when it could not
// be made (reported).
GpuBufferHandle QuadIndices()
{
    // A failed creation leaves the handle empty, so the next quad draw tries again.
    if (s_quadIndices || !GR_D3D_Device) return s_quadIndices;
    std::vector<uint16_t> indices(size_t(kQuadsPerDraw) * 6);
    for (uint32_t quad = 0; quad < kQuadsPerDraw; ++quad) {
        // The last quad starts at 16383 * 4 = 65532 and its fourth corner is 65535, the largest
        // 16-bit index; one more quad would wrap to 0.
        const auto first = uint16_t(quad * 4);
        const uint16_t pattern[6] = {
            first, uint16_t(first + 1), uint16_t(first + 2), uint16_t(first + 2), uint16_t(first + 3), first};
        std::copy(pattern, pattern + 6, indices.begin() + ptrdiff_t(quad) * 6);
    }
    GpuBufferDesc desc;
    desc.byteWidth = uint32_t(indices.size() * sizeof(uint16_t));
    // An immutable buffer cannot be written later, so its contents go in with the creation call.
    desc.usage = GpuUsage::Immutable;
    desc.bindFlags = kGpuBindIndexBuffer;
    GpuSubresourceData initial{indices.data(), 0};
    if (!GR_D3D_CheckHR(GR_D3D_Device->CreateBuffer(desc, &initial, &s_quadIndices), "GR_D3D_Device->CreateBuffer",
                        kSourceFile, __LINE__))
        s_quadIndices = {};
    return s_quadIndices;
}

} // namespace

// Without a device the handle is merely forgotten. Clearing it is what makes QuadIndices build a
// new buffer next time.
void VertexSubmit_ReleaseQuadIndices()
{
    if (GR_D3D_Device && s_quadIndices) GR_D3D_Device->Release(s_quadIndices);
    s_quadIndices = {};
}

bool SubmitBatch(int primitive, uint32_t count, uint32_t offset, uint32_t format, GpuBufferHandle buffer)
{
    if (!GR_D3D_Context || !buffer) return false;
    uint32_t stride = VertexFormat_GetStride(format);
    GpuVertexShaderHandle vertexShader;
    GpuPixelShaderHandle pixelShader;
    GpuInputLayoutHandle layout;
    bool builtin = true;
    // A current user shader takes precedence over the built-in pairs, whatever the format.
    if (NativeShader* shader = Shader_GetCurrent()) {
        vertexShader = shader->vertexShader;
        pixelShader = shader->pixelShader;
        Shader_CommitConstantBuffers(shader);
        layout = Shader_GetInputLayout(shader, format);
        // The user shader's buffers now sit in the fixed-function constants' slots.
        g_DeviceDirty |= kDirtyMatrices | kDirtyVertexMaterial | kDirtyPixelMaterial | kDirtyLights;
        builtin = false;
    } else {
        bool lit = g_StateBlock.lighting != 0;
        int pair;
        // Formats with an id are matched by the usages they contain, the built-in ones by stride
        // alone. A negative pair means no match and leaves the layout empty, which ends the draw
        // below.
        if (format & kVertexFormatIdBit) {
            pair = GR_VB_SelectBuiltinShader(0, VertexFormat_GetUsageMask(format), lit);
            if (pair >= 0) layout = GR_VB_GetFormatLayout(pair, format);
        } else {
            pair = GR_VB_SelectBuiltinShader(stride, 0, lit);
            if (pair >= 0) layout = GR_VB_GetFixedLayout(stride);
        }
        if (pair >= 0) GR_VB_GetBuiltinStages(pair, g_StateBlock.fogEnable != 0, &vertexShader, &pixelShader);
    }
    if (!layout) {
        g_DebugConsole->Output("Draw failed due to invalid input layout\n");
        return false;
    }
    const bool quads = primitive == ePrimQuadList;
    const GpuBufferHandle indices = quads ? QuadIndices() : GpuBufferHandle{};
    // Checked before anything is bound, so a missing index buffer leaves the context's bindings as
    // they were.
    if (quads && !indices) return false;
    GR_D3D_Context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
    GR_D3D_Context->IASetPrimitiveTopology(quads ? GpuTopology::TriangleList : TopologyFor(primitive));
    GR_D3D_Context->IASetInputLayout(layout);
    GR_D3D_Context->VSSetShader(vertexShader);
    GR_D3D_Context->PSSetShader(pixelShader);
    GR_D3D_CommitState(builtin);
    if (!quads) {
        // The start position is already in the offset bound with the vertex buffer, so the draw
        // begins at vertex 0.
        GR_D3D_Context->Draw(count, 0);
        return true;
    }
    GR_D3D_Context->IASetIndexBuffer(indices, GpuFormat::R16Uint, 0);
    // The indices repeat from 0 in each draw, and the base vertex moves them along. For 80000
    // vertices there are 20000 quads: the first draw covers 16384 of them, the second 3616 with
    // base vertex 65536. Vertices left over after the last whole quad are ignored.
    for (uint32_t first = 0; first < count / 4; first += kQuadsPerDraw) {
        const uint32_t n = std::min(kQuadsPerDraw, count / 4 - first);
        GR_D3D_Context->DrawIndexed(n * 6, 0, int32_t(first * 4));
    }
    return true;
}

// Overwrites the record's handle without releasing it, so a record that still owns a buffer must
// go through VertexBuffer_ReleaseGPU first.
bool VertexBuffer_CreateGPU(GPUVertexBuffer* record, uint32_t format, uint32_t count, uint32_t flags)
{
    if (!record || !GR_D3D_Device) return false;
    uint32_t stride = VertexFormat_GetStride(format);
    // Multiplied in 64 bits so that an oversized request is noticed: a stride of 24 and 200000000
    // vertices need 4800000000 bytes, and the width below becomes 0 instead of a wrapped, too
    // small size.
    uint64_t capacity = uint64_t(stride) * count;
    record->flags = flags;
    record->format = format;
    record->stride = stride;
    record->used = 0;
    record->buffer = {};
    record->capacity = 0;
    // Compares the whole value, not one bit: flags of 3 would give default usage.
    bool dynamic = flags == kVertexBufferDynamic;
    GpuBufferDesc desc;
    desc.byteWidth = capacity > 0xFFFFFFFFull ? 0 : uint32_t(capacity);
    desc.usage = dynamic ? GpuUsage::Dynamic : GpuUsage::Default;
    desc.bindFlags = kGpuBindVertexBuffer;
    desc.cpuAccessFlags = dynamic ? kGpuCpuAccessWrite : 0;
    if (!GR_D3D_CheckHR(GR_D3D_Device->CreateBuffer(desc, nullptr, &record->buffer), "GR_D3D_Device->CreateBuffer",
                        kSourceFile, dynamic ? 284 : 296) ||
        !record->buffer) {
        record->buffer = {};
        return false;
    }
    // Set after success, so a failed record keeps capacity 0.
    record->capacity = desc.byteWidth;
    return true;
}

void VertexBuffer_UpdateGPU(GPUVertexBuffer* record, const void* data, uint32_t bytes)
{
    if (!record || !record->buffer || !data || !GR_D3D_Context) return;
    GpuBox box;
    // Bytes beyond the buffer's capacity are dropped, never written past its end.
    box.right = std::min(bytes, record->capacity);
    box.bottom = 1;
    if (box.right == 0) return;
    GR_D3D_Context->UpdateSubresource(record->buffer, &box, data);
}

void SubmitFrozenVertexBuffer(int primitive, uint32_t count, uint32_t offset, uint32_t format, Texture* texture,
                              GPUVertexBuffer* record)
{
    if (!record || !record->buffer) return;
    // Vertices batched earlier must be drawn before the texture changes, and before this draw, to
    // keep the drawing order.
    GR_VB_Flush();
    GR_D3D_SetTexture(GR_VB_GetBaseTextureStage(), texture);
    if (SubmitBatch(primitive, count, offset, format, record->buffer)) GR_VB_CountDraw(count);
}

bool CanSubmitFrozen(int primitive)
{
    // TopologyFor has no topology for a fan, so a fan drawn directly would come out as points.
    return primitive != ePrimTriangleFan;
}

bool VertexBuffer_IsGPUValid(const GPUVertexBuffer*)
{
    return true;
}

void VertexBuffer_ReleaseGPU(GPUVertexBuffer* record)
{
    if (!record) return;
    if (GR_D3D_Device) GR_D3D_Device->Release(record->buffer);
    // The cleared handle makes later updates and draws of this record do nothing.
    record->buffer = {};
}
