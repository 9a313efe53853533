/*
 * Layers recording wrappers over an inner device and turns the arguments of calls into text. The
 * device wrapper owns the inner device and holds the context and adapter wrappers, which forward
 * through references obtained from it. The state they share is the device's map of buffer
 * contents: creating a buffer fills an entry, releasing it drops the entry, and the context can
 * reach the map through its reference to the device. Swap chains and outputs are wrapped by free
 * functions instead and belong to whoever receives them.
 */
#pragma once
// RecordInternal: the recording wrappers of the device, its context and adapter, and the text
// forms of the layer's arguments.

#include "platform/Gpu.h"
#include "platform/GpuRecording.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// The attribute lets the compiler check the arguments against the format string; 1 and 2 are the
// positions, counted from one, of the format and of the first variable argument.
std::string Record_Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "ok", or the result code in hex.
std::string Record_Result(GpuResult result);

// There is one overload for each handle type, so templates such as Record_Names find the right
// label at compile time. A new handle type needs its own overload before it can be logged.
std::string Record_Name(GpuBufferHandle handle);
std::string Record_Name(GpuTextureHandle handle);
std::string Record_Name(GpuShaderResourceViewHandle handle);
std::string Record_Name(GpuRenderTargetViewHandle handle);
std::string Record_Name(GpuDepthStencilViewHandle handle);
std::string Record_Name(GpuVertexShaderHandle handle);
std::string Record_Name(GpuPixelShaderHandle handle);
std::string Record_Name(GpuInputLayoutHandle handle);
std::string Record_Name(GpuBlendStateHandle handle);
std::string Record_Name(GpuDepthStencilStateHandle handle);
std::string Record_Name(GpuRasterizerStateHandle handle);
std::string Record_Name(GpuSamplerStateHandle handle);
// Handles of a bind call, space-separated; "none" for a null array.
template <class Handle>
std::string Record_Names(uint32_t count, const Handle* handles)
{
    // The null test comes first, so count is not looked at and may be above zero.
    if (!handles) return "none";
    std::string text;
    // A count of 0 with a real array gives empty text, which stays distinct from "none". Two views
    // in slots 3 and 7 give "srv#3 srv#7", with no space at either end.
    for (uint32_t i = 0; i < count; ++i) {
        if (i) text += ' ';
        text += Record_Name(handles[i]);
    }
    return text;
}
std::string Record_Box(const GpuBox* box);

// Declared ahead because the two classes need each other: the context keeps a reference to the
// device, while the device holds the context by value and so needs its full definition first.
class CRecordDevice;

// Stands between the caller and the inner context. Besides forwarding, it has members for the
// bound vertex streams and index buffer, which together with the device's buffer contents are what
// is needed to tell which bytes a draw reads.
class CRecordContext final : public IGpuContext {
public:
    // Stores the two references and does nothing else. The device is still under construction when
    // this runs, so no member of it may be used here.
    CRecordContext(CRecordDevice& device, IGpuContext& inner) : m_device(device), m_inner(inner) {}

    // Buffers and textures map through separate overloads: a texture call names the subresource, a
    // buffer call has none to name.
    GpuResult Map(GpuBufferHandle buffer, GpuMap type, GpuMappedSubresource* mapped) override;
    void Unmap(GpuBufferHandle buffer) override;
    GpuResult Map(GpuTextureHandle texture, uint32_t subresource, GpuMap type, GpuMappedSubresource* mapped) override;
    void Unmap(GpuTextureHandle texture, uint32_t subresource) override;
    void UpdateSubresource(GpuBufferHandle buffer, const GpuBox* box, const void* data) override;
    void UpdateSubresource(GpuTextureHandle texture, uint32_t subresource, const GpuBox* box, const void* data,
                           uint32_t rowPitch) override;
    void CopySubresourceRegion(GpuTextureHandle dest, uint32_t destSubresource, uint32_t destX, uint32_t destY,
                               GpuTextureHandle source, uint32_t sourceSubresource, const GpuBox* sourceBox) override;
    void ResolveSubresource(GpuTextureHandle dest, uint32_t destSubresource, GpuTextureHandle source,
                            uint32_t sourceSubresource, GpuFormat format) override;
    void IASetInputLayout(GpuInputLayoutHandle layout) override;
    void IASetVertexBuffers(uint32_t startSlot, uint32_t count, const GpuBufferHandle* buffers, const uint32_t* strides,
                            const uint32_t* offsets) override;
    void IASetIndexBuffer(GpuBufferHandle buffer, GpuFormat format, uint32_t offset) override;
    void IASetPrimitiveTopology(GpuTopology topology) override;
    void VSSetShader(GpuVertexShaderHandle shader) override;
    void PSSetShader(GpuPixelShaderHandle shader) override;
    void VSSetConstantBuffers(uint32_t startSlot, uint32_t count, const GpuBufferHandle* buffers) override;
    void PSSetConstantBuffers(uint32_t startSlot, uint32_t count, const GpuBufferHandle* buffers) override;
    void PSSetShaderResources(uint32_t startSlot, uint32_t count, const GpuShaderResourceViewHandle* views) override;
    void PSSetSamplers(uint32_t startSlot, uint32_t count, const GpuSamplerStateHandle* samplers) override;
    void OMSetRenderTargets(uint32_t count, const GpuRenderTargetViewHandle* views,
                            GpuDepthStencilViewHandle depth) override;
    void OMSetBlendState(GpuBlendStateHandle state, const float blendFactor[4], uint32_t sampleMask) override;
    void OMSetDepthStencilState(GpuDepthStencilStateHandle state, uint32_t stencilRef) override;
    void RSSetState(GpuRasterizerStateHandle state) override;
    void RSSetViewports(uint32_t count, const GpuViewport* viewports) override;
    void RSSetScissorRects(uint32_t count, const GpuRect* rects) override;
    void ClearRenderTargetView(GpuRenderTargetViewHandle view, const float colour[4]) override;
    void ClearDepthStencilView(GpuDepthStencilViewHandle view, uint32_t clearFlags, float depth,
                               uint8_t stencil) override;
    void Draw(uint32_t vertexCount, uint32_t startVertex) override;
    void DrawIndexed(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex) override;
    void Flush() override;

private:
    // One vertex buffer slot. The buffer is kept as a plain uint32_t, the same type as the keys of
    // CRecordDevice::m_bufferContents, and stride and offset are needed to find a vertex inside
    // those bytes.
    struct Stream {
        uint32_t buffer = 0;
        uint32_t stride = 0;
        uint32_t offset = 0;
    };

    // Not owned. The context is itself a member of this device, so the reference holds for the
    // context's whole life.
    CRecordDevice& m_device;
    // Comes from the inner device, which must therefore outlive this object; the member order in
    // CRecordDevice sees to that.
    IGpuContext& m_inner;
    // Valid indexes are 0 to 7. The member defaults of Stream start all the slots at zero.
    Stream m_streams[8];
    uint32_t m_indexBuffer = 0;
    // Starts as Unknown, so an index format that was never set can be told from a real one.
    GpuFormat m_indexFormat = GpuFormat::Unknown;
    uint32_t m_indexOffset = 0;
    // The bytes of vertex first + i of every bound stream, in stream order, appended to out.
    void AppendVertices(uint64_t first, uint64_t count, std::vector<uint8_t>* out) const;
    // Where each buffer mapped for writing was mapped, until its Unmap.
    std::map<uint32_t, void*> m_mappedForWrite;
};

// Unlike the swap chain and output wrappers, this one does not own what it forwards to: it keeps a
// reference, because the device hands out its adapter that way.
class CRecordAdapter final : public IGpuAdapter {
public:
    explicit CRecordAdapter(IGpuAdapter& inner) : m_inner(inner) {}
    GpuResult GetDesc(GpuAdapterDesc* desc) override;
    GpuResult EnumOutputs(uint32_t index, std::unique_ptr<IGpuOutput>* output) override;

private:
    IGpuAdapter& m_inner;
};

// The context and adapter wrappers are members, so the references that GetImmediateContext and
// GetAdapter return stay valid exactly as long as this object does.
class CRecordDevice final : public IGpuDevice {
public:
    // inner must not be null: the constructor asks it for its context and adapter at once.
    explicit CRecordDevice(std::unique_ptr<IGpuDevice> inner);
    ~CRecordDevice() override;

    // Hands out the wrapper, here and for the adapter below; giving out the inner object would let
    // its calls pass without an entry.
    IGpuContext& GetImmediateContext() override { return m_context; }
    IGpuAdapter& GetAdapter() override { return m_adapter; }
    // This query and the two after it go straight to the inner device and leave no entry, so
    // asking them does not disturb a recorded sequence.
    GpuFeatureLevel GetFeatureLevel() const override { return m_inner->GetFeatureLevel(); }
    // Keeps the inner driver's text behind a prefix, so the description shows both layers.
    std::string DescribeDriver() const override { return "the recording device over " + m_inner->DescribeDriver(); }
    bool HasCapability(GpuCapability capability) const override { return m_inner->HasCapability(capability); }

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
    GpuResult GetDeviceRemovedReason() override;

    void Release(GpuBufferHandle handle) override;
    void Release(GpuTextureHandle handle) override;
    void Release(GpuShaderResourceViewHandle handle) override;
    void Release(GpuRenderTargetViewHandle handle) override;
    void Release(GpuDepthStencilViewHandle handle) override;
    void Release(GpuVertexShaderHandle handle) override;
    void Release(GpuPixelShaderHandle handle) override;
    void Release(GpuInputLayoutHandle handle) override;
    void Release(GpuBlendStateHandle handle) override;
    void Release(GpuDepthStencilStateHandle handle) override;
    void Release(GpuRasterizerStateHandle handle) override;
    void Release(GpuSamplerStateHandle handle) override;

    // Calls made through this reference bypass the logging and the buffer shadows of this class,
    // so a buffer created or released this way would leave m_bufferContents out of step.
    IGpuDevice& Inner() { return *m_inner; }
    // What each live buffer holds, as far as the calls seen tell: the contents a draw reads.
    std::map<uint32_t, std::vector<uint8_t>> m_bufferContents;

private:
    // Must stay declared ahead of m_context and m_adapter. Their initialisers call through it, and
    // as members are destroyed in reverse order, both go while the objects they refer to still
    // exist.
    std::unique_ptr<IGpuDevice> m_inner;
    // The buffer contents are declared further up, so they exist before the context is built and
    // outlast it.
    CRecordContext m_context;
    CRecordAdapter m_adapter;
};

// Wraps swap chains and outputs the same way.
std::unique_ptr<IGpuSwapChain> Record_WrapSwapChain(std::unique_ptr<IGpuSwapChain> inner);
// Takes over inner and returns the wrapper as its new owner.
std::unique_ptr<IGpuOutput> Record_WrapOutput(std::unique_ptr<IGpuOutput> inner);
