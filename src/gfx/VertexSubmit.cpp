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

namespace {

constexpr const char* kSourceFile = "VertexBuilderM";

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

} // namespace

bool SubmitBatch(int primitive, uint32_t count, uint32_t offset, uint32_t format, GpuBufferHandle buffer)
{
    if (!GR_D3D_Context || !buffer) return false;
    uint32_t stride = VertexFormat_GetStride(format);
    GpuVertexShaderHandle vertexShader;
    GpuPixelShaderHandle pixelShader;
    GpuInputLayoutHandle layout;
    bool builtin = true;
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
    GR_D3D_Context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
    GR_D3D_Context->IASetPrimitiveTopology(TopologyFor(primitive));
    GR_D3D_Context->IASetInputLayout(layout);
    GR_D3D_Context->VSSetShader(vertexShader);
    GR_D3D_Context->PSSetShader(pixelShader);
    GR_D3D_CommitState(builtin);
    GR_D3D_Context->Draw(count, 0);
    return true;
}

bool VertexBuffer_CreateGPU(GPUVertexBuffer* record, uint32_t format, uint32_t count, uint32_t flags)
{
    if (!record || !GR_D3D_Device) return false;
    uint32_t stride = VertexFormat_GetStride(format);
    uint64_t capacity = uint64_t(stride) * count;
    record->flags = flags;
    record->format = format;
    record->stride = stride;
    record->used = 0;
    record->buffer = {};
    record->capacity = 0;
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
    record->capacity = desc.byteWidth;
    return true;
}

void VertexBuffer_UpdateGPU(GPUVertexBuffer* record, const void* data, uint32_t bytes)
{
    if (!record || !record->buffer || !data || !GR_D3D_Context) return;
    GpuBox box;
    box.right = std::min(bytes, record->capacity);
    box.bottom = 1;
    if (box.right == 0) return;
    GR_D3D_Context->UpdateSubresource(record->buffer, &box, data);
}

void SubmitFrozenVertexBuffer(int primitive, uint32_t count, uint32_t offset, uint32_t format, Texture* texture,
                              GPUVertexBuffer* record)
{
    if (!record || !record->buffer) return;
    GR_VB_Flush();
    GR_D3D_SetTexture(GR_VB_GetBaseTextureStage(), texture);
    if (SubmitBatch(primitive, count, offset, format, record->buffer)) GR_VB_CountDraw(count);
}

bool CanSubmitFrozen(int primitive)
{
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
    record->buffer = {};
}
