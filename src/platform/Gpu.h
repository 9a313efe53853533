#pragma once
// Gpu: the device, immediate context and swap chain the graphics code draws through, shaped as
// Direct3D 11 and DXGI so that their callers read as designed.
//
// Shaders are GLSL 330 text handed over where bytecode would be. Their interface to the layer:
// - vertex inputs take `layout(location = N)` with N = Gpu_SemanticLocation(semantic, index);
// - uniform blocks are std140 with `layout(binding = N)` (ARB_shading_language_420pack):
//   vertex constant slot s is binding s, pixel constant slot s is binding kGpuPixelConstantBase + s;
// - a sampler2D with `layout(binding = N)` reads shader-resource slot N through sampler slot N.
// Coordinates are Direct3D's: clip y = +1 is the top row, texture and read-back row 0 is the
// top, depth runs 0..1, front faces are clockwise unless a rasterizer state says otherwise.
//
// Objects are named by typed handles and released with Release; every call on the immediate
// context belongs to the thread that made the device.

#include "platform/GpuTypes.h"

#include <memory>
#include <string>

constexpr uint32_t kGpuConstantSlots = 8;
constexpr uint32_t kGpuPixelConstantBase = kGpuConstantSlots;
constexpr uint32_t kGpuTextureSlots = 16;
constexpr uint32_t kGpuRenderTargetSlots = 8;

// The attribute location of a vertex input semantic, or -1 for one the layer does not know.
int Gpu_SemanticLocation(const char* semanticName, uint32_t semanticIndex);

class IGpuOutput {
public:
    virtual ~IGpuOutput() = default;
    virtual GpuResult GetDesc(GpuOutputDesc* desc) = 0;
    // Blocks until the output's next vertical blank.
    virtual GpuResult WaitForVBlank() = 0;
};

class IGpuAdapter {
public:
    virtual ~IGpuAdapter() = default;
    virtual GpuResult GetDesc(GpuAdapterDesc* desc) = 0;
    // kGpuErrorNotFound past the last output.
    virtual GpuResult EnumOutputs(uint32_t index, std::unique_ptr<IGpuOutput>* output) = 0;
};

class IGpuSwapChain {
public:
    virtual ~IGpuSwapChain() = default;
    // The back buffer stays the swap chain's: callers forget it instead of releasing it, and
    // release their views of it before ResizeBuffers.
    virtual GpuResult GetBuffer(uint32_t index, GpuTextureHandle* texture) = 0;
    // kGpuErrorInvalidCall while a view of the back buffer is alive.
    virtual GpuResult ResizeBuffers(uint32_t count, uint32_t width, uint32_t height, GpuFormat format,
                                    uint32_t flags) = 0;
    virtual GpuResult SetFullscreenState(bool fullscreen) = 0;
    virtual GpuResult GetFullscreenState(bool* fullscreen) = 0;
    // Shows the back buffer; a sync interval of 0 does not wait for the vertical blank.
    virtual GpuResult Present(uint32_t syncInterval, uint32_t flags) = 0;
    // Copies texture, a single-sample 2D texture of the back buffer's size and colour layout,
    // into the back buffer texel for texel, where the back end can do it without a pass of
    // drawing (the copy a caller would otherwise draw costs the driver a whole extra pass per
    // frame). False, with the back buffer untouched, where it cannot.
    virtual bool CopyIntoBackBuffer(GpuTextureHandle texture)
    {
        (void)texture;
        return false;
    }
    // The next Present shows texture (fitting as for CopyIntoBackBuffer) and leaves it in the
    // back buffer, as the copy and the present would, but copies it only once the present has
    // drawn the window: a copy before it makes a software driver finish drawing the texture and
    // wait for it first. False, with nothing changed, where the back end cannot.
    virtual bool ShowAtNextPresent(GpuTextureHandle texture)
    {
        (void)texture;
        return false;
    }
    virtual GpuResult GetContainingOutput(std::unique_ptr<IGpuOutput>* output) = 0;
};

class IGpuContext {
public:
    virtual ~IGpuContext() = default;

    virtual GpuResult Map(GpuBufferHandle buffer, GpuMap type, GpuMappedSubresource* mapped) = 0;
    virtual void Unmap(GpuBufferHandle buffer) = 0;
    virtual GpuResult Map(GpuTextureHandle texture, uint32_t subresource, GpuMap type,
                          GpuMappedSubresource* mapped) = 0;
    virtual void Unmap(GpuTextureHandle texture, uint32_t subresource) = 0;
    // A null box is the whole resource; rowPitch 0 means tightly packed.
    virtual void UpdateSubresource(GpuBufferHandle buffer, const GpuBox* box, const void* data) = 0;
    virtual void UpdateSubresource(GpuTextureHandle texture, uint32_t subresource, const GpuBox* box, const void* data,
                                   uint32_t rowPitch) = 0;
    virtual void CopySubresourceRegion(GpuTextureHandle dest, uint32_t destSubresource, uint32_t destX, uint32_t destY,
                                       GpuTextureHandle source, uint32_t sourceSubresource,
                                       const GpuBox* sourceBox) = 0;
    virtual void ResolveSubresource(GpuTextureHandle dest, uint32_t destSubresource, GpuTextureHandle source,
                                    uint32_t sourceSubresource, GpuFormat format) = 0;

    virtual void IASetInputLayout(GpuInputLayoutHandle layout) = 0;
    virtual void IASetVertexBuffers(uint32_t startSlot, uint32_t count, const GpuBufferHandle* buffers,
                                    const uint32_t* strides, const uint32_t* offsets) = 0;
    // The indices DrawIndexed reads: R16Uint or R32Uint, from offset bytes into the buffer (a
    // multiple of the index's size; another offset or format unbinds them).
    virtual void IASetIndexBuffer(GpuBufferHandle buffer, GpuFormat format, uint32_t offset) = 0;
    virtual void IASetPrimitiveTopology(GpuTopology topology) = 0;
    virtual void VSSetShader(GpuVertexShaderHandle shader) = 0;
    virtual void PSSetShader(GpuPixelShaderHandle shader) = 0;
    virtual void VSSetConstantBuffers(uint32_t startSlot, uint32_t count, const GpuBufferHandle* buffers) = 0;
    virtual void PSSetConstantBuffers(uint32_t startSlot, uint32_t count, const GpuBufferHandle* buffers) = 0;
    virtual void PSSetShaderResources(uint32_t startSlot, uint32_t count, const GpuShaderResourceViewHandle* views) = 0;
    virtual void PSSetSamplers(uint32_t startSlot, uint32_t count, const GpuSamplerStateHandle* samplers) = 0;
    virtual void OMSetRenderTargets(uint32_t count, const GpuRenderTargetViewHandle* views,
                                    GpuDepthStencilViewHandle depth) = 0;
    // A none state puts back Direct3D's default for that group.
    virtual void OMSetBlendState(GpuBlendStateHandle state, const float blendFactor[4], uint32_t sampleMask) = 0;
    virtual void OMSetDepthStencilState(GpuDepthStencilStateHandle state, uint32_t stencilRef) = 0;
    virtual void RSSetState(GpuRasterizerStateHandle state) = 0;
    virtual void RSSetViewports(uint32_t count, const GpuViewport* viewports) = 0;
    virtual void RSSetScissorRects(uint32_t count, const GpuRect* rects) = 0;
    // Clears ignore the viewport, scissor and write masks, as Direct3D's do.
    virtual void ClearRenderTargetView(GpuRenderTargetViewHandle view, const float colour[4]) = 0;
    virtual void ClearDepthStencilView(GpuDepthStencilViewHandle view, uint32_t clearFlags, float depth,
                                       uint8_t stencil) = 0;
    virtual void Draw(uint32_t vertexCount, uint32_t startVertex) = 0;
    // Draws indexCount indices from startIndex of the bound index buffer, each naming vertex
    // baseVertex + index of the bound vertex buffers. A draw whose indices lie past the index
    // buffer, or name a vertex past the vertex buffers or below 0, is refused.
    virtual void DrawIndexed(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex) = 0;
    virtual void Flush() = 0;
};

class IGpuDevice {
public:
    virtual ~IGpuDevice() = default;

    virtual IGpuContext& GetImmediateContext() = 0;
    virtual IGpuAdapter& GetAdapter() = 0;
    virtual GpuFeatureLevel GetFeatureLevel() const = 0;
    // What the device really draws with, for the log: the API and its version, the renderer and
    // the driver's vendor, where the Direct3D-shaped names would say otherwise.
    virtual std::string DescribeDriver() const = 0;
    // A texture of a format that needs a missing capability is refused at creation.
    virtual bool HasCapability(GpuCapability capability) const = 0;

    virtual GpuResult CheckMultisampleQualityLevels(GpuFormat format, uint32_t sampleCount,
                                                    uint32_t* qualityLevels) = 0;
    virtual GpuResult CreateBuffer(const GpuBufferDesc& desc, const GpuSubresourceData* initial,
                                   GpuBufferHandle* buffer) = 0;
    virtual GpuResult CreateTexture2D(const GpuTexture2DDesc& desc, const GpuSubresourceData* initial,
                                      GpuTextureHandle* texture) = 0;
    virtual GpuResult CreateShaderResourceView(GpuTextureHandle texture, GpuShaderResourceViewHandle* view) = 0;
    virtual GpuResult CreateRenderTargetView(GpuTextureHandle texture, GpuRenderTargetViewHandle* view) = 0;
    virtual GpuResult CreateDepthStencilView(GpuTextureHandle texture, GpuDepthStencilViewHandle* view) = 0;
    virtual GpuResult GetTextureDesc(GpuTextureHandle texture, GpuTexture2DDesc* desc) = 0;
    // The compile log of a failed shader goes to the log handler.
    virtual GpuResult CreateVertexShader(const void* code, size_t size, GpuVertexShaderHandle* shader) = 0;
    virtual GpuResult CreatePixelShader(const void* code, size_t size, GpuPixelShaderHandle* shader) = 0;
    // Whether a vertex and a pixel shader work together (GL links the program now, and keeps
    // it); the driver's log of a failure goes to log when given.
    virtual GpuResult LinkShaders(GpuVertexShaderHandle vertex, GpuPixelShaderHandle pixel, std::string* log) = 0;
    virtual GpuResult CreateInputLayout(const GpuInputElementDesc* elements, uint32_t count, const void* shaderCode,
                                        size_t shaderSize, GpuInputLayoutHandle* layout) = 0;
    virtual GpuResult CreateBlendState(const GpuBlendDesc& desc, GpuBlendStateHandle* state) = 0;
    virtual GpuResult CreateDepthStencilState(const GpuDepthStencilDesc& desc, GpuDepthStencilStateHandle* state) = 0;
    virtual GpuResult CreateRasterizerState(const GpuRasterizerDesc& desc, GpuRasterizerStateHandle* state) = 0;
    virtual GpuResult CreateSamplerState(const GpuSamplerDesc& desc, GpuSamplerStateHandle* state) = 0;
    virtual GpuResult CreateSwapChain(const GpuSwapChainDesc& desc, std::unique_ptr<IGpuSwapChain>* swapChain) = 0;
    // kGpuOk while the device works; the loss code once it is lost, until it is destroyed.
    virtual GpuResult GetDeviceRemovedReason() = 0;

    // Releasing none, or a handle already released, does nothing.
    virtual void Release(GpuBufferHandle handle) = 0;
    virtual void Release(GpuTextureHandle handle) = 0;
    virtual void Release(GpuShaderResourceViewHandle handle) = 0;
    virtual void Release(GpuRenderTargetViewHandle handle) = 0;
    virtual void Release(GpuDepthStencilViewHandle handle) = 0;
    virtual void Release(GpuVertexShaderHandle handle) = 0;
    virtual void Release(GpuPixelShaderHandle handle) = 0;
    virtual void Release(GpuInputLayoutHandle handle) = 0;
    virtual void Release(GpuBlendStateHandle handle) = 0;
    virtual void Release(GpuDepthStencilStateHandle handle) = 0;
    virtual void Release(GpuRasterizerStateHandle handle) = 0;
    virtual void Release(GpuSamplerStateHandle handle) = 0;
};

// Device creation by one back end. The GL back end needs the window, which owns the display
// connection and must outlive the device; the others take a null window too.
using GpuCreateDevice = GpuResult (*)(IWindow* window, GpuDriverType driverType, const GpuFeatureLevel* levels,
                                      uint32_t levelCount, std::unique_ptr<IGpuDevice>* device,
                                      GpuFeatureLevel* chosenLevel);

struct GpuBackEnd {
    const char* name;
    GpuCreateDevice create;
};

// The back ends by name: "gl" (the default, first), "record" (the null device with every call
// logged to Gpu_Recording, for exact tests without GL) and "null" (accepts everything and draws
// nothing: headless runs and servers).
const GpuBackEnd* Gpu_BackEnds(uint32_t* count);
// The named back end; the first for a null or empty name, the null one (with a message to the
// log handler) for a name the table lacks.
const GpuBackEnd& Gpu_FindBackEnd(const char* name);

// Makes a device with the named back end at the first of the feature levels it supports (all
// levels when none are given). The GL back end makes and owns a GL context on the window and
// fails with a message to the log handler when OpenGL 3.3 core, ARB_clip_control or
// ARB_shading_language_420pack is missing.
GpuResult Gpu_CreateDevice(const char* backEnd, IWindow* window, GpuDriverType driverType,
                           const GpuFeatureLevel* levels, uint32_t levelCount, std::unique_ptr<IGpuDevice>* device,
                           GpuFeatureLevel* chosenLevel);

// Fault injection for tests; every field reads as "no fault" by default.
struct GpuTestHooks {
    // The next Present answers this once, and the device reports it as lost from then on.
    GpuResult nextPresentResult = kGpuOk;
    // Device creation with the hardware driver type fails (kGpuErrorUnsupported), on every back end.
    bool failHardwareDevice = false;
    // Overrides the sample counts the formats support (colour, depth); 0 keeps the driver's.
    uint32_t maxColourSamples = 0;
    uint32_t maxDepthSamples = 0;
    // GetContainingOutput fails, as on an output configuration without vertical-blank timing.
    bool noContainingOutput = false;
    // Each WaitForVBlank takes this much longer (microseconds of the runner clock).
    int64_t extraVBlankWait = 0;
    // The device reports no block-compressed texture support, as a driver without S3TC.
    bool noTextureCompression = false;
    // The next CreateBuffer, CreateTexture2D or Map fails (kGpuErrorOutOfMemory), once each.
    bool failNextBuffer = false;
    bool failNextTexture = false;
    bool failNextMap = false;
};
GpuTestHooks& Gpu_TestHooks();

// Work the GL back end has handed the driver since start: clears, texel copies (blits and image
// copies) and draws. Tests read it to check what a frame leaves out; it is never reset.
struct GpuDriverWork {
    uint64_t clears = 0;
    uint64_t texelCopies = 0;
    uint64_t draws = 0;
};
GpuDriverWork& Gpu_DriverWork();

// Where the layer's own diagnostics go (shader logs, missing features, GL errors); standard
// error until the graphics code routes them to its consoles.
using GpuLogHandler = void (*)(const char* text);
void Gpu_SetLogHandler(GpuLogHandler handler);
// Writes one diagnostic of a back end to the log handler.
void Gpu_Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The driver's message for the last shader stage or pair it refused (empty after a clear), which
// the native shader layer puts after its own text. Main thread only.
void Gpu_SetShaderLog(const char* text);
void Gpu_ClearShaderLog();
const std::string& Gpu_LastShaderLog();

// GL errors seen by the checking macro since start (test builds; always 0 in release).
uint32_t Gpu_GetGLErrorCount();
