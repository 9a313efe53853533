/*
 * Represents GPU objects as plain records in slot tables, with a caller's handle carrying the id
 * of a slot. The device adds, looks up and removes the records, while the context it owns goes
 * back to the same tables to map and update them. Creating a view raises a count on its texture
 * and releasing it lowers the count, which the swap chain reads when it is resized. A removal
 * recorded through MarkRemoved stays on the device and is what later queries report.
 */
#pragma once
// NullInternal: the records and classes shared by the files of the null device.
//
// The device keeps what its callers can observe through the interface and nothing more: the
// descriptions of its objects, the bytes of buffers (so a map gives memory of the promised size
// and uploads land somewhere) and the views alive on each texture. Texture contents are not
// kept, and draws and clears do nothing.

#include "platform/Gpu.h"
#include "platform/GpuBackEndKit.h"

#include <memory>
#include <vector>

class IWindow;

// A buffer's record, which backs both mapping and uploads.
struct NullBuffer {
    GpuBufferDesc desc;
    // Sized to desc.byteWidth at creation and not resized by Map or UpdateSubresource, so the
    // pitch a map reports matches the memory behind its pointer.
    std::vector<uint8_t> bytes;
    // While set, a second Map is refused and UpdateSubresource does nothing.
    bool mapped = false;
};

// A texture's record. Its desc holds the settled mip count, not a requested 0.
struct NullTexture {
    GpuTexture2DDesc desc;
    std::vector<uint8_t> mapped; // the level being mapped, zeros
    // The level now mapped, or -1 for none. It changes together with the scratch memory above: Map
    // fills that and sets the level, Unmap resets both.
    int mappedLevel = -1;
    // Views alive in all three view tables together, kept by AddView and ReleaseView.
    int views = 0;
};

// Holds the texture's id and not a pointer, so releasing a view looks the texture up again and
// copes with one that has already gone.
struct NullView {
    uint32_t texture = 0;
};

// Objects whose description nobody asks for again.
struct NullObject {};

class CNullDevice;

// The methods with a body in the source file work on the device's tables. The empty ones do not
// look at their arguments, so an invalid handle passed to them goes unnoticed.
class CNullContext final : public IGpuContext {
public:
    explicit CNullContext(CNullDevice& device) : m_device(device) {}

    GpuResult Map(GpuBufferHandle buffer, GpuMap type, GpuMappedSubresource* mapped) override;
    void Unmap(GpuBufferHandle buffer) override;
    GpuResult Map(GpuTextureHandle texture, uint32_t subresource, GpuMap type, GpuMappedSubresource* mapped) override;
    void Unmap(GpuTextureHandle texture, uint32_t subresource) override;
    void UpdateSubresource(GpuBufferHandle buffer, const GpuBox* box, const void* data) override;
    // Dropped, in line with CreateTexture2D ignoring its initial data and a mapped level starting
    // as zeros.
    void UpdateSubresource(GpuTextureHandle, uint32_t, const GpuBox*, const void*, uint32_t) override {}
    void CopySubresourceRegion(GpuTextureHandle, uint32_t, uint32_t, uint32_t, GpuTextureHandle, uint32_t,
                               const GpuBox*) override
    {}
    void ResolveSubresource(GpuTextureHandle, uint32_t, GpuTextureHandle, uint32_t, GpuFormat) override {}
    // Bindings are not remembered from here on, so releasing an object that is still bound leaves
    // nothing to undo.
    void IASetInputLayout(GpuInputLayoutHandle) override {}
    void IASetVertexBuffers(uint32_t, uint32_t, const GpuBufferHandle*, const uint32_t*, const uint32_t*) override {}
    void IASetIndexBuffer(GpuBufferHandle, GpuFormat, uint32_t) override {}
    void IASetPrimitiveTopology(GpuTopology) override {}
    void VSSetShader(GpuVertexShaderHandle) override {}
    void PSSetShader(GpuPixelShaderHandle) override {}
    void VSSetConstantBuffers(uint32_t, uint32_t, const GpuBufferHandle*) override {}
    void PSSetConstantBuffers(uint32_t, uint32_t, const GpuBufferHandle*) override {}
    void PSSetShaderResources(uint32_t, uint32_t, const GpuShaderResourceViewHandle*) override {}
    void PSSetSamplers(uint32_t, uint32_t, const GpuSamplerStateHandle*) override {}
    void OMSetRenderTargets(uint32_t, const GpuRenderTargetViewHandle*, GpuDepthStencilViewHandle) override {}
    void OMSetBlendState(GpuBlendStateHandle, const float[4], uint32_t) override {}
    void OMSetDepthStencilState(GpuDepthStencilStateHandle, uint32_t) override {}
    void RSSetState(GpuRasterizerStateHandle) override {}
    void RSSetViewports(uint32_t, const GpuViewport*) override {}
    void RSSetScissorRects(uint32_t, const GpuRect*) override {}
    void ClearRenderTargetView(GpuRenderTargetViewHandle, const float[4]) override {}
    void ClearDepthStencilView(GpuDepthStencilViewHandle, uint32_t, float, uint8_t) override {}
    void Draw(uint32_t, uint32_t) override {}
    void DrawIndexed(uint32_t, uint32_t, int32_t) override {}
    // No work is ever queued, so there is nothing to send.
    void Flush() override {}

private:
    // The device holds this context as a member, so the reference stays valid for the context's
    // whole life.
    CNullDevice& m_device;
};

class CNullAdapter final : public IGpuAdapter {
public:
    GpuResult GetDesc(GpuAdapterDesc* desc) override;
    // The null device shows nothing, so it has no output.
    GpuResult EnumOutputs(uint32_t index, std::unique_ptr<IGpuOutput>* output) override;
};

// Owns every record, the adapter and the one context. The tables are public because the context
// and the swap chain work on them directly.
class CNullDevice final : public IGpuDevice {
public:
    CNullDevice(IWindow* window, GpuFeatureLevel level);

    // The references returned here and by GetAdapter point to members, so they must not be used
    // after the device is destroyed.
    IGpuContext& GetImmediateContext() override { return m_context; }
    IGpuAdapter& GetAdapter() override { return m_adapter; }
    GpuFeatureLevel GetFeatureLevel() const override { return m_level; }
    std::string DescribeDriver() const override { return "the null device: nothing is drawn"; }
    bool HasCapability(GpuCapability capability) const override;

    GpuResult CheckMultisampleQualityLevels(GpuFormat format, uint32_t sampleCount, uint32_t* qualityLevels) override;
    GpuResult CreateBuffer(const GpuBufferDesc& desc, const GpuSubresourceData* initial,
                           GpuBufferHandle* buffer) override;
    GpuResult CreateTexture2D(const GpuTexture2DDesc& desc, const GpuSubresourceData* initial,
                              GpuTextureHandle* texture) override;
    GpuResult CreateShaderResourceView(GpuTextureHandle texture, GpuShaderResourceViewHandle* view) override;
    GpuResult CreateRenderTargetView(GpuTextureHandle texture, GpuRenderTargetViewHandle* view) override;
    GpuResult CreateDepthStencilView(GpuTextureHandle texture, GpuDepthStencilViewHandle* view) override;
    GpuResult GetTextureDesc(GpuTextureHandle texture, GpuTexture2DDesc* desc) override;
    GpuResult CreateVertexShader(const void* code, size_t size, GpuVertexShaderHandle* shader) override;
    GpuResult CreatePixelShader(const void* code, size_t size, GpuPixelShaderHandle* shader) override;
    GpuResult LinkShaders(GpuVertexShaderHandle vertex, GpuPixelShaderHandle pixel, std::string* log) override;
    GpuResult CreateInputLayout(const GpuInputElementDesc* elements, uint32_t count, const void* shaderCode,
                                size_t shaderSize, GpuInputLayoutHandle* layout) override;
    GpuResult CreateBlendState(const GpuBlendDesc& desc, GpuBlendStateHandle* state) override;
    GpuResult CreateDepthStencilState(const GpuDepthStencilDesc& desc, GpuDepthStencilStateHandle* state) override;
    GpuResult CreateRasterizerState(const GpuRasterizerDesc& desc, GpuRasterizerStateHandle* state) override;
    GpuResult CreateSamplerState(const GpuSamplerDesc& desc, GpuSamplerStateHandle* state) override;
    GpuResult CreateSwapChain(const GpuSwapChainDesc& desc, std::unique_ptr<IGpuSwapChain>* swapChain) override;
    GpuResult GetDeviceRemovedReason() override { return m_removedReason; }

    void Release(GpuBufferHandle handle) override { Drop(m_buffers, handle.id); }
    // Does not look at the view count: a texture can go while views of it remain, and ReleaseView
    // allows for that.
    void Release(GpuTextureHandle handle) override { Drop(m_textures, handle.id); }
    // Views go through ReleaseView and not Drop, because their texture's count has to come down as
    // well.
    void Release(GpuShaderResourceViewHandle handle) override { ReleaseView(m_shaderViews, handle.id); }
    void Release(GpuRenderTargetViewHandle handle) override { ReleaseView(m_targetViews, handle.id); }
    void Release(GpuDepthStencilViewHandle handle) override { ReleaseView(m_depthViews, handle.id); }
    void Release(GpuVertexShaderHandle handle) override { Drop(m_vertexShaders, handle.id); }
    void Release(GpuPixelShaderHandle handle) override { Drop(m_pixelShaders, handle.id); }
    void Release(GpuInputLayoutHandle handle) override { Drop(m_layouts, handle.id); }
    void Release(GpuBlendStateHandle handle) override { Drop(m_blendStates, handle.id); }
    void Release(GpuDepthStencilStateHandle handle) override { Drop(m_depthStates, handle.id); }
    void Release(GpuRasterizerStateHandle handle) override { Drop(m_rasterStates, handle.id); }
    void Release(GpuSamplerStateHandle handle) override { Drop(m_samplers, handle.id); }

    // Later calls overwrite the reason, and nothing in this class sets it back to kGpuOk by
    // itself.
    void MarkRemoved(GpuResult reason) { m_removedReason = reason; }
    IWindow* Window() const { return m_window; }

    // Must stay ahead of the tables: members are initialised in order of declaration, and each
    // table is built from this value.
    const uint32_t m_serial;
    CGpuSlotTable<NullBuffer> m_buffers;
    CGpuSlotTable<NullTexture> m_textures;
    // Each kind of view has its own table, so an id has to be released through the table that
    // issued it. The handle types of the Release overloads see to that.
    CGpuSlotTable<NullView> m_shaderViews;
    CGpuSlotTable<NullView> m_targetViews;
    CGpuSlotTable<NullView> m_depthViews;
    CGpuSlotTable<NullObject> m_vertexShaders;
    CGpuSlotTable<NullObject> m_pixelShaders;
    CGpuSlotTable<NullObject> m_layouts;
    CGpuSlotTable<NullObject> m_blendStates;
    CGpuSlotTable<NullObject> m_depthStates;
    CGpuSlotTable<NullObject> m_rasterStates;
    CGpuSlotTable<NullObject> m_samplers;

private:
    // Moves the record into a local that dies at the end of the call, taking a buffer's bytes or a
    // texture's mapped level with it. The result of Remove is ignored, so a failed removal is not
    // reported.
    template <class T>
    static void Drop(CGpuSlotTable<T>& table, uint32_t id)
    {
        T record;
        table.Remove(id, &record);
    }
    GpuResult AddView(CGpuSlotTable<NullView>& table, GpuTextureHandle texture, uint32_t bindFlag, uint32_t* id);
    void ReleaseView(CGpuSlotTable<NullView>& table, uint32_t id);
    static GpuResult AddObject(CGpuSlotTable<NullObject>& table, uint32_t* id);

    // Held as a plain pointer and not deleted here; it may be null, as the device needs no window.
    IWindow* m_window;
    GpuFeatureLevel m_level;
    // Reads kGpuOk until MarkRemoved is called, as Present does on a removed or reset fault.
    GpuResult m_removedReason = kGpuOk;
    CNullAdapter m_adapter;
    CNullContext m_context;
};
