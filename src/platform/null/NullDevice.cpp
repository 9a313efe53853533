// The device half of the null back end: objects, the adapter and the swap chain.
//
// It refuses what Direct3D refuses in the descriptions its callers give (empty sizes, missing
// out-pointers, views a texture was not made for), so a headless run meets the same failures
// as a real one; everything else is accepted.
#include "platform/null/NullDevice.h"

#include "platform/null/NullInternal.h"

#include <cstdio>
#include <cstring>

namespace {

// Adds a present that can be made to fail to the shared base. m_null is the same device the base
// is given, held under its own type to reach m_textures and MarkRemoved.
class CNullSwapChain final : public CGpuSwapChainBase {
public:
    CNullSwapChain(CNullDevice& device, const GpuSwapChainDesc& desc) : CGpuSwapChainBase(device, desc), m_null(device)
    {}

    GpuResult ResizeBuffers(uint32_t, uint32_t width, uint32_t height, GpuFormat format, uint32_t) override
    {
        // Tells the base whether a view of the old back buffer is still alive. A back buffer that
        // is not in the table counts as having none.
        NullTexture* record = m_null.m_textures.Get(m_backBuffer.id);
        return RemakeBackBuffer(record && record->views > 0, width, height, format);
    }

    // The window is left as it is: the null device shows nothing in it.
    GpuResult SetFullscreenState(bool fullscreen) override
    {
        m_fullscreen = fullscreen;
        return kGpuOk;
    }

    GpuResult Present(uint32_t, uint32_t) override
    {
        // Compared with kGpuOk rather than tested with Gpu_Failed, so a status that is not a
        // failure reaches the caller too. The removed and reset codes are recorded on the device;
        // any other fault affects this one call.
        if (GpuResult fault = GpuKit_TakePresentFault(); fault != kGpuOk) {
            if (fault == kGpuErrorDeviceRemoved || fault == kGpuErrorDeviceReset) m_null.MarkRemoved(fault);
            return fault;
        }
        // Gives kGpuOk until a removal has been recorded. From then on a present with no fault of
        // its own repeats the recorded reason.
        return m_null.GetDeviceRemovedReason();
    }

    GpuResult GetContainingOutput(std::unique_ptr<IGpuOutput>* output) override
    {
        if (!output) return kGpuErrorInvalidArg;
        output->reset();
        return kGpuErrorNotFound;
    }

private:
    CNullDevice& m_null;
};

} // namespace

// The driver type plays no part. device must point to a place for the result, while chosenLevel
// may be null.
GpuResult NullDevice_Create(IWindow* window, GpuDriverType, const GpuFeatureLevel* levels, uint32_t levelCount,
                            std::unique_ptr<IGpuDevice>* device, GpuFeatureLevel* chosenLevel)
{
    // A null list and a count of 0 both lead to the fixed fallback level.
    GpuFeatureLevel level = (levels && levelCount > 0) ? levels[0] : 0xB000;
    *device = std::make_unique<CNullDevice>(window, level);
    if (chosenLevel) *chosenLevel = level;
    return kGpuOk;
}

GpuResult CNullAdapter::GetDesc(GpuAdapterDesc* desc)
{
    if (!desc) return kGpuErrorInvalidArg;
    *desc = {};
    std::snprintf(desc->description, sizeof desc->description, "Null device");
    return kGpuOk;
}

// The index is ignored: even the first query answers "not found", which ends a caller's
// enumeration loop at once. Whatever the caller's pointer owned is destroyed.
GpuResult CNullAdapter::EnumOutputs(uint32_t, std::unique_ptr<IGpuOutput>* output)
{
    if (!output) return kGpuErrorInvalidArg;
    output->reset();
    return kGpuErrorNotFound;
}

// m_serial is declared ahead of the tables, so it has its value before they are built from it.
// m_context receives a device still under construction, which works because its constructor does
// nothing but store the reference.
CNullDevice::CNullDevice(IWindow* window, GpuFeatureLevel level)
    : m_serial(GpuKit_NewDeviceSerial()), m_buffers(m_serial), m_textures(m_serial), m_shaderViews(m_serial),
      m_targetViews(m_serial), m_depthViews(m_serial), m_vertexShaders(m_serial), m_pixelShaders(m_serial),
      m_layouts(m_serial), m_blendStates(m_serial), m_depthStates(m_serial), m_rasterStates(m_serial),
      m_samplers(m_serial), m_window(window), m_level(level), m_context(*this)
{}

bool CNullDevice::HasCapability(GpuCapability capability) const
{
    // Copies are made at once, so a caller that would draw a copy itself gains nothing by asking.
    if (capability == GpuCapability::WholeCopiesShareTexels) return false;
    // Every other capability is claimed, S3TC compression included unless the test hook turns it
    // off.
    return capability != GpuCapability::TextureCompressionS3TC || !Gpu_TestHooks().noTextureCompression;
}

GpuResult CNullDevice::CheckMultisampleQualityLevels(GpuFormat format, uint32_t sampleCount, uint32_t* qualityLevels)
{
    if (!qualityLevels) return kGpuErrorInvalidArg;
    *qualityLevels = 0;
    if (GpuKit_FormatBytes(format) == 0 || sampleCount == 0) return kGpuErrorInvalidArg;
    const GpuTestHooks& hooks = Gpu_TestHooks();
    // One hook limits D24UnormS8Uint and the other limits the remaining formats, with 0 meaning no
    // limit. Under a limit of 4, a count of 4 gives 1 quality level and a count of 8 gives 0. Both
    // return kGpuOk, because "not supported" is an answer here and not an error.
    uint32_t limit = format == GpuFormat::D24UnormS8Uint ? hooks.maxDepthSamples : hooks.maxColourSamples;
    if (limit == 0 || sampleCount <= limit) *qualityLevels = 1;
    return kGpuOk;
}

GpuResult CNullDevice::CreateBuffer(const GpuBufferDesc& desc, const GpuSubresourceData* initial,
                                    GpuBufferHandle* buffer)
{
    if (!buffer) return kGpuErrorInvalidArg;
    *buffer = {};
    if (!GpuKit_BufferDescAllowed(desc)) return kGpuErrorInvalidArg;
    // An immutable buffer cannot be written after creation, so its contents have to come with the
    // call.
    if (desc.usage == GpuUsage::Immutable && (!initial || !initial->data)) return kGpuErrorInvalidArg;
    if (GpuResult fault = GpuKit_TakeBufferFault(); Gpu_Failed(fault)) return fault;
    NullBuffer record;
    record.desc = desc;
    record.bytes.assign(desc.byteWidth, 0);
    // Without initial data the zeros from assign stay. With it, the caller's memory must hold at
    // least byteWidth bytes, as that many are read.
    if (initial && initial->data) std::memcpy(record.bytes.data(), initial->data, desc.byteWidth);
    buffer->id = m_buffers.Add(std::move(record));
    // An id of 0 is the table's sign that the record could not be added.
    return buffer->id ? kGpuOk : kGpuErrorOutOfMemory;
}

// Initial data is ignored because texture contents are not kept. The stored description can differ
// from the one given, as the mip count is settled here.
GpuResult CNullDevice::CreateTexture2D(const GpuTexture2DDesc& desc, const GpuSubresourceData*,
                                       GpuTextureHandle* texture)
{
    if (!texture) return kGpuErrorInvalidArg;
    *texture = {};
    if (!GpuKit_FormatSupported(*this, desc.format) || desc.width == 0 || desc.height == 0 || desc.sampleCount == 0)
        return kGpuErrorInvalidArg;
    // Block-compressed formats can be sampled but not drawn to, so either target flag rules them
    // out.
    if (GpuKit_BlockBytes(desc.format) && (desc.bindFlags & (kGpuBindRenderTarget | kGpuBindDepthStencil)))
        return kGpuErrorInvalidArg;
    if (GpuResult fault = GpuKit_TakeTextureFault(); Gpu_Failed(fault)) return fault;
    NullTexture record;
    record.desc = desc;
    // Settles the count that GetTextureDesc reports and Map checks levels against. A multisampled
    // texture has one level whatever was asked for, 0 asks for the full chain, and any other count
    // is kept as given.
    if (desc.sampleCount > 1) {
        record.desc.mipLevels = 1;
    } else if (desc.mipLevels == 0) {
        record.desc.mipLevels = GpuKit_FullMipCount(desc.width, desc.height);
    }
    texture->id = m_textures.Add(std::move(record));
    return texture->id ? kGpuOk : kGpuErrorOutOfMemory;
}

// Shared by the three kinds of view; bindFlag is the use the texture must have been created for.
// The texture's count goes up after the table has taken the view, so a failed add leaves it
// unchanged.
GpuResult CNullDevice::AddView(CGpuSlotTable<NullView>& table, GpuTextureHandle texture, uint32_t bindFlag,
                               uint32_t* id)
{
    *id = 0;
    NullTexture* record = m_textures.Get(texture.id);
    if (!record || !(record->desc.bindFlags & bindFlag)) return kGpuErrorInvalidArg;
    *id = table.Add(NullView{texture.id});
    if (!*id) return kGpuErrorOutOfMemory;
    ++record->views;
    return kGpuOk;
}

// Undoes AddView, using the removed record to find the texture. An id that Remove rejects stops
// there, so the count is not lowered for it. The texture may have been released before its view,
// hence the second check.
void CNullDevice::ReleaseView(CGpuSlotTable<NullView>& table, uint32_t id)
{
    NullView view;
    if (!table.Remove(id, &view)) return;
    if (NullTexture* texture = m_textures.Get(view.texture)) --texture->views;
}

GpuResult CNullDevice::CreateShaderResourceView(GpuTextureHandle texture, GpuShaderResourceViewHandle* view)
{
    if (!view) return kGpuErrorInvalidArg;
    return AddView(m_shaderViews, texture, kGpuBindShaderResource, &view->id);
}

GpuResult CNullDevice::CreateRenderTargetView(GpuTextureHandle texture, GpuRenderTargetViewHandle* view)
{
    if (!view) return kGpuErrorInvalidArg;
    return AddView(m_targetViews, texture, kGpuBindRenderTarget, &view->id);
}

GpuResult CNullDevice::CreateDepthStencilView(GpuTextureHandle texture, GpuDepthStencilViewHandle* view)
{
    if (!view) return kGpuErrorInvalidArg;
    return AddView(m_depthViews, texture, kGpuBindDepthStencil, &view->id);
}

GpuResult CNullDevice::GetTextureDesc(GpuTextureHandle texture, GpuTexture2DDesc* desc)
{
    NullTexture* record = m_textures.Get(texture.id);
    if (!record || !desc) return kGpuErrorInvalidArg;
    *desc = record->desc;
    return kGpuOk;
}

// The record is empty; what counts is the slot, whose id stands for the object until it is
// released.
GpuResult CNullDevice::AddObject(CGpuSlotTable<NullObject>& table, uint32_t* id)
{
    *id = table.Add(NullObject{});
    return *id ? kGpuOk : kGpuErrorOutOfMemory;
}

GpuResult CNullDevice::CreateVertexShader(const void* code, size_t size, GpuVertexShaderHandle* shader)
{
    if (!shader) return kGpuErrorInvalidArg;
    *shader = {};
    // The code is neither read nor compiled; it just has to be present. The handle was emptied
    // first, so a refusal does not leave an old id in it.
    if (!code || size == 0) return kGpuErrorInvalidArg;
    return AddObject(m_vertexShaders, &shader->id);
}

GpuResult CNullDevice::CreatePixelShader(const void* code, size_t size, GpuPixelShaderHandle* shader)
{
    if (!shader) return kGpuErrorInvalidArg;
    *shader = {};
    if (!code || size == 0) return kGpuErrorInvalidArg;
    return AddObject(m_pixelShaders, &shader->id);
}

// Both handles must name shaders still in their tables. Their interfaces are not compared, and the
// log is left untouched even on failure.
GpuResult CNullDevice::LinkShaders(GpuVertexShaderHandle vertex, GpuPixelShaderHandle pixel, std::string*)
{
    return m_vertexShaders.Get(vertex.id) && m_pixelShaders.Get(pixel.id) ? kGpuOk : kGpuErrorInvalidArg;
}

GpuResult CNullDevice::CreateInputLayout(const GpuInputElementDesc* elements, uint32_t count, const void* shaderCode,
                                         size_t shaderSize, GpuInputLayoutHandle* layout)
{
    if (!layout) return kGpuErrorInvalidArg;
    *layout = {};
    // The elements are not matched against the shader's inputs; only their presence and that of
    // the code are tested.
    if (!elements || count == 0 || !shaderCode || shaderSize == 0) return kGpuErrorInvalidArg;
    return AddObject(m_layouts, &layout->id);
}

// The description is dropped, and equal descriptions still get separate slots. The three state
// methods below work the same way.
GpuResult CNullDevice::CreateBlendState(const GpuBlendDesc&, GpuBlendStateHandle* state)
{
    return state ? AddObject(m_blendStates, &state->id) : kGpuErrorInvalidArg;
}

GpuResult CNullDevice::CreateDepthStencilState(const GpuDepthStencilDesc&, GpuDepthStencilStateHandle* state)
{
    return state ? AddObject(m_depthStates, &state->id) : kGpuErrorInvalidArg;
}

GpuResult CNullDevice::CreateRasterizerState(const GpuRasterizerDesc&, GpuRasterizerStateHandle* state)
{
    return state ? AddObject(m_rasterStates, &state->id) : kGpuErrorInvalidArg;
}

GpuResult CNullDevice::CreateSamplerState(const GpuSamplerDesc&, GpuSamplerStateHandle* state)
{
    return state ? AddObject(m_samplers, &state->id) : kGpuErrorInvalidArg;
}

GpuResult CNullDevice::CreateSwapChain(const GpuSwapChainDesc& desc, std::unique_ptr<IGpuSwapChain>* swapChain)
{
    if (!swapChain) return kGpuErrorInvalidArg;
    swapChain->reset();
    if (desc.width == 0 || desc.height == 0 || GpuKit_FormatBytes(desc.format) == 0) return kGpuErrorInvalidArg;
    auto made = std::make_unique<CNullSwapChain>(*this, desc);
    // The chain is handed over once it has a back buffer. If that fails, the unfinished chain is
    // destroyed on return and the caller's pointer stays empty.
    if (GpuResult result = made->MakeBackBuffer(); Gpu_Failed(result)) return result;
    made->SetFullscreenState(!desc.windowed);
    *swapChain = std::move(made);
    return kGpuOk;
}
