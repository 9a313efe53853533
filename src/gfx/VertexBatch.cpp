#include "gfx/VertexBatch.h"

#include "gfx/BuiltinShaders.h"
#include "gfx/CheckHR.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/RenderState.h"
#include "gfx/RenderTarget.h"
#include "gfx/StateObjects.h"
#include "gfx/Texture.h"

#include <cstring>
#include <vector>

namespace {

struct Batch {
    int primitive = 0;
    Texture* texture = nullptr;
    uint32_t format = 0;
    uint32_t count = 0;
    std::vector<uint8_t> data;
};

Batch s_batch;
GpuBufferHandle s_vertexBuffer;
uint32_t s_vertexBufferSize = 0;
uint32_t s_vertexBufferGeneration = 0;
uint32_t s_drawCount = 0;
std::vector<uint8_t> s_expanded;

GpuTopology TopologyFor(int primitive)
{
    switch (primitive) {
    case ePrimPointList: return GpuTopology::PointList;
    case ePrimLineList: return GpuTopology::LineList;
    case ePrimLineStrip: return GpuTopology::LineStrip;
    case ePrimTriangleStrip: return GpuTopology::TriangleStrip;
    default: break;
    }
    // Fans are expanded to lists: the device has no fan topology.
    return GpuTopology::TriangleList;
}

bool EnsureVertexBuffer(uint32_t bytes)
{
    if (s_vertexBuffer && s_vertexBufferGeneration == g_GraphicsDevice.generation && s_vertexBufferSize >= bytes) return true;
    if (s_vertexBufferGeneration == g_GraphicsDevice.generation) GR_D3D_Device->Release(s_vertexBuffer);
    s_vertexBuffer = {};
    uint32_t size = 64 * 1024;
    while (size < bytes) size *= 2;
    GpuBufferDesc desc;
    desc.byteWidth = size;
    desc.usage = GpuUsage::Dynamic;
    desc.bindFlags = kGpuBindVertexBuffer;
    desc.cpuAccessFlags = kGpuCpuAccessWrite;
    if (!GR_D3D_CheckHR(GR_D3D_Device->CreateBuffer(desc, nullptr, &s_vertexBuffer), "GR_D3D_Device->CreateBuffer", __FILE__, __LINE__))
        return false;
    s_vertexBufferSize = size;
    s_vertexBufferGeneration = g_GraphicsDevice.generation;
    return true;
}

void SubmitBatch()
{
    uint32_t stride = s_batch.format;
    const uint8_t* data = s_batch.data.data();
    uint32_t count = s_batch.count;
    if (s_batch.primitive == ePrimTriangleFan) {
        if (count < 3) return;
        s_expanded.resize(size_t(count - 2) * 3 * stride);
        for (uint32_t i = 1; i + 1 < count; ++i) {
            uint8_t* out = s_expanded.data() + size_t(i - 1) * 3 * stride;
            std::memcpy(out, data, stride);
            std::memcpy(out + stride, data + size_t(i) * stride, stride);
            std::memcpy(out + 2 * stride, data + size_t(i + 1) * stride, stride);
        }
        data = s_expanded.data();
        count = (count - 2) * 3;
    }
    uint32_t bytes = count * stride;
    if (!EnsureVertexBuffer(bytes)) return;
    GpuMappedSubresource mapped;
    if (!GR_D3D_CheckHR(GR_D3D_Context->Map(s_vertexBuffer, GpuMap::WriteDiscard, &mapped), "GR_D3D_Context->Map", __FILE__, __LINE__))
        return;
    std::memcpy(mapped.data, data, bytes);
    GR_D3D_Context->Unmap(s_vertexBuffer);

    int pair = GR_VB_SelectBuiltinShader(stride, 0, g_StateBlock.lighting != 0);
    Texture* texture = s_batch.texture;
    // Untextured draws of the textured strides sample the white texture.
    if (!texture && stride != 16) texture = GR_D3D_GetWhiteTexture();
    GR_D3D_SetTexture(0, texture);
    uint32_t offset = 0;
    GR_D3D_Context->IASetVertexBuffers(0, 1, &s_vertexBuffer, &stride, &offset);
    GR_D3D_Context->IASetInputLayout(GR_VB_GetFixedLayout(stride));
    GR_D3D_Context->IASetPrimitiveTopology(TopologyFor(s_batch.primitive));
    GR_D3D_Context->VSSetShader(g_BuiltinShaders.vertex[pair]);
    GR_D3D_Context->PSSetShader(g_BuiltinShaders.pixel[pair]);
    GR_D3D_CommitState(true);
    GR_D3D_Context->Draw(count, 0);
    ++s_drawCount;
}

} // namespace

void* GR_VB_AllocVerts(int primitive, Texture* texture, uint32_t format, int count)
{
    if (count <= 0 || (format != 16 && format != 24 && format != 36)) return nullptr;
    if (primitive < ePrimPointList || primitive > ePrimTriangleFan) return nullptr;
    // Strips and fans cannot be joined, so each request is a batch of its own.
    bool joinable = primitive != ePrimLineStrip && primitive != ePrimTriangleStrip && primitive != ePrimTriangleFan;
    if (s_batch.count > 0 && (!joinable || primitive != s_batch.primitive || texture != s_batch.texture ||
                              format != s_batch.format || g_RenderStateManager.AnyDirty()))
        GR_VB_Flush();
    if (s_batch.count == 0 && g_RenderStateManager.AnyDirty()) g_RenderStateManager.Flush();
    s_batch.primitive = primitive;
    s_batch.texture = texture;
    s_batch.format = format;
    size_t offset = size_t(s_batch.count) * format;
    s_batch.data.resize(offset + size_t(count) * format);
    s_batch.count += uint32_t(count);
    return s_batch.data.data() + offset;
}

void GR_VB_Flush()
{
    if (s_batch.count > 0 && GR_D3D_Context) SubmitBatch();
    s_batch.count = 0;
    s_batch.data.clear();
    s_batch.texture = nullptr;
    g_RenderStateManager.Flush();
}

void GR_VB_EndFrame() {}

void GR_VB_ReleaseAll()
{
    s_batch.count = 0;
    s_batch.data.clear();
    s_batch.texture = nullptr;
    GR_VB_ReleaseBuiltinShaders();
    if (GR_D3D_Device && s_vertexBufferGeneration == g_GraphicsDevice.generation) GR_D3D_Device->Release(s_vertexBuffer);
    s_vertexBuffer = {};
    s_vertexBufferSize = 0;
}

uint32_t GR_VB_GetDrawCount()
{
    return s_drawCount;
}
