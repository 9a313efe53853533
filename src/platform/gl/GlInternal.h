#pragma once
// GlInternal: the records and classes shared by the files of the GL device.

#include "platform/Gpu.h"
#include "platform/GpuBackEndKit.h"
#include "platform/gl/GlCheck.h"

#include <array>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

class IGLContext;
class IWindow;

struct GlFormatInfo {
    GpuFormat format;
    GLenum internalFormat;
    GLenum pixelFormat;
    GLenum pixelType;
    uint32_t bytesPerPixel;
    // As a vertex attribute: components, and whether it reaches the shader as an integer.
    GLint components;
    bool normalised;
    bool integer;
};
// Null for a format the layer does not know.
const GlFormatInfo* Gl_FormatInfo(GpuFormat format);

struct GlBuffer {
    GLuint name = 0;
    GpuBufferDesc desc;
    bool mapped = false;
    // An index buffer's contents, so that a draw naming vertices past the vertex buffers is
    // refused before GL reads them; and the running maximum of its indices as the format last
    // drawn with (empty until a draw needs it, cleared whenever the contents change).
    std::vector<uint8_t> indices;
    GpuFormat reachFormat = GpuFormat::Unknown;
    std::vector<uint32_t> reach;
};

struct GlTexture {
    GLuint name = 0;
    GLenum target = GL_TEXTURE_2D;
    GpuTexture2DDesc desc;
    uint32_t mipLevels = 1;
    // CPU copy of the mapped level while a Map is open.
    std::vector<uint8_t> mapped;
    int mappedLevel = -1;
    GpuMap mapType = GpuMap::Read;
    // Views alive on it: the swap chain refuses to resize a back buffer that is still viewed.
    int views = 0;
    // Clears not yet given to the driver: given when the texture is next drawn into or read, so
    // a target cleared again, or overwritten by a copy, before anything draws into it costs the
    // driver nothing. A texture with a clear waiting holds its GL name alone.
    bool colourClearWaits = false;
    float clearColour[4] = {};
    uint32_t depthStencilClearWaits = 0; // kGpuClearDepth | kGpuClearStencil
    float clearDepth = 1.0f;
    uint8_t clearStencil = 0;
};

constexpr GLenum kGlScratchUnit = GL_TEXTURE0 + kGpuTextureSlots;

inline bool Gl_IsDepthFormat(GpuFormat format)
{
    return format == GpuFormat::D24UnormS8Uint;
}

// Single-level 2D textures take part in waiting clears and shared texels; multisampled and
// mipmapped ones are cleared and copied at once.
inline bool Gl_SingleLevel2D(const GlTexture& texture)
{
    return texture.target == GL_TEXTURE_2D && texture.mipLevels == 1;
}

struct GlView {
    uint32_t texture = 0;
};

struct GlShader {
    GLuint name = 0;
    std::vector<uint32_t> programs; // keys of linked programs that use it
};

struct GlAttribute {
    GLuint location;
    uint32_t slot;
    uint32_t offset;
    const GlFormatInfo* format;
};

struct GlInputLayout {
    std::vector<GlAttribute> attributes;
};

// The GL parameters a sampler is made with, as bits: samplers of equal parameters share one GL
// object, since Direct3D's state objects are immutable and a commit makes them again and again.
using GlSamplerKey = std::array<uint32_t, 13>;

struct GlSampler {
    GLuint name = 0;
    GlSamplerKey key{};
};

// A GL sampler object and the handles that hold it. One no handle holds is kept for the next
// handle of its parameters, up to a bound on the unheld ones.
struct GlSharedSampler {
    GLuint name = 0;
    uint32_t handles = 0;
};

class CGlDevice;

constexpr uint32_t kVertexSlots = 8;

class CGlImmediateContext final : public IGpuContext {
public:
    explicit CGlImmediateContext(CGlDevice& device) : m_device(device) {}

    // Puts Direct3D's defaults in place on a new GL context.
    void InitState();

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

    // Copies the texture's top level to the window's framebuffer, turned the right way up for
    // the display, and leaves the context's own state as it was.
    void BlitToWindow(GpuTextureHandle texture, int windowWidth, int windowHeight);

    // Shared texels (GlTextureSharing.cpp). A whole copy between single-level colour textures of
    // one size and GL format gives the destination the source's GL name; the first write into
    // either side gives it a name of its own, with the texels copied only when the write keeps
    // some of them. False, with nothing changed, where the two cannot share.
    bool ShareWhole(GlTexture& dest, GlTexture& source);
    // Gives the driver the texture's waiting clears, where it is bound when it is.
    void ReadyToRead(GlTexture& texture);
    // Readies the texture to be written: its waiting clears given when texels are kept, and a
    // shared name exchanged for one of its own (the texels copied when kept).
    void ReadyToWrite(GlTexture& texture, bool keepTexels);
    // The texture lets go of its GL name (released, or about to share another's).
    void DropName(const GlTexture& texture);
    // Forget bindings of a program the device is deleting.
    void ForgetProgram(GLuint program);
    // GL unbinds a sampler object it deletes from every unit.
    void ForgetSampler(GLuint sampler);
    // A buffer went away: the attributes are set up again before the next draw, and the index
    // buffer bound again (GL unbinds a deleted one, and may give its name to a new one).
    void ForgetVertexBuffers()
    {
        m_attributesDirty = true;
        m_boundIndexName = 0;
    }

    // The linked program of a pair (0 when it failed, remembered so it is reported once); the
    // link log of a failure goes to log when given.
    GLuint ProgramFor(uint32_t vs, uint32_t ps, std::string* log = nullptr);

private:
    void ApplyTargets();
    void ApplyMasksForClear();
    void RestoreMasks();
    bool PrepareDraw();
    // Attaches the texture (none for 0) and gives the GL name attached.
    GLuint BindAttachment(GLuint fbo, GLenum attachment, uint32_t textureId);
    // Before a draw: the bound targets own their names, are attached under them and have their
    // waiting clears given; the sampled textures have theirs given and are bound by their names.
    void CheckBoundTextures();
    void GiveClears(GlTexture& texture);
    // A GL name of the texture's size and format no other texture holds.
    GLuint FreshName(const GlTexture& like);
    // Exchanges a shared name for one of the texture's own, its texels copied when kept.
    void OwnName(GlTexture& texture, bool keepTexels);
    GlTexture* TargetTexture(uint32_t slot);

    CGlDevice& m_device;
    GLuint m_vertexArray = 0;
    GLuint m_drawFramebuffer = 0;
    GLuint m_scratchFramebuffers[2] = {0, 0};

    GpuInputLayoutHandle m_layout;
    GpuBufferHandle m_vertexBuffers[kVertexSlots];
    uint32_t m_strides[kVertexSlots] = {};
    uint32_t m_offsets[kVertexSlots] = {};
    bool m_attributesDirty = true;
    uint32_t m_enabledAttributes = 0;
    // How many vertices the bound buffers hold for every attribute of the layout.
    uint64_t m_vertexLimit = 0;
    GpuBufferHandle m_indexBuffer;
    GpuFormat m_indexFormat = GpuFormat::Unknown;
    uint32_t m_indexOffset = 0;
    // The buffer bound to the vertex array's element binding.
    GLuint m_boundIndexName = 0;
    GpuTopology m_topology = GpuTopology::Undefined;
    GpuVertexShaderHandle m_vertexShader;
    GpuPixelShaderHandle m_pixelShader;
    GLuint m_program = 0;

    GpuRenderTargetViewHandle m_targets[kGpuRenderTargetSlots];
    GpuDepthStencilViewHandle m_depthTarget;
    bool m_hasTarget = false;
    // The GL names attached to the draw framebuffer (colour slots, then depth), and whether a
    // bound target's name has changed since.
    GLuint m_attached[kGpuRenderTargetSlots + 1] = {};
    bool m_targetsStale = false;
    // The texture (id) and GL name bound on each unit; whether the bound textures have been
    // checked since they were set, at the device's texture epoch.
    uint32_t m_unitTextures[kGpuTextureSlots] = {};
    GLuint m_unitNames[kGpuTextureSlots] = {};
    bool m_texturesChecked = false;
    uint32_t m_checkedEpoch = 0;

    // The sampler object bound to each texture unit, so that binding it again costs no call.
    GLuint m_boundSamplers[kGpuTextureSlots] = {};

    GpuBlendDesc m_blend;
    GpuDepthStencilDesc m_depthStencil;
    uint32_t m_stencilRef = 0;
    GpuRasterizerDesc m_rasterizer;
};

class CGlAdapter final : public IGpuAdapter {
public:
    explicit CGlAdapter(CGlDevice& device) : m_device(device) {}
    GpuResult GetDesc(GpuAdapterDesc* desc) override;
    GpuResult EnumOutputs(uint32_t index, std::unique_ptr<IGpuOutput>* output) override;

private:
    CGlDevice& m_device;
};

class CGlDevice final : public IGpuDevice {
public:
    CGlDevice(IWindow* window, std::unique_ptr<IGLContext> context, GpuFeatureLevel level);
    ~CGlDevice() override;

    IGpuContext& GetImmediateContext() override { return m_context; }
    IGpuAdapter& GetAdapter() override { return m_adapter; }
    GpuFeatureLevel GetFeatureLevel() const override { return m_level; }
    std::string DescribeDriver() const override;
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

    void MarkRemoved(GpuResult reason) { m_removedReason = reason; }
    IWindow* Window() const { return m_window; }
    IGLContext& GLContext() { return *m_glContext; }
    CGlImmediateContext& Context() { return m_context; }
    // glCopyImageSubData: a texel copy the driver makes without drawing.
    bool HasCopyImage() const { return m_hasCopyImage; }

    const uint32_t m_serial;
    CGpuSlotTable<GlBuffer> m_buffers;
    CGpuSlotTable<GlTexture> m_textures;
    CGpuSlotTable<GlView> m_shaderViews;
    CGpuSlotTable<GlView> m_targetViews;
    CGpuSlotTable<GlView> m_depthViews;
    CGpuSlotTable<GlShader> m_vertexShaders;
    CGpuSlotTable<GlShader> m_pixelShaders;
    CGpuSlotTable<GlInputLayout> m_layouts;
    CGpuSlotTable<GpuBlendDesc> m_blendStates;
    CGpuSlotTable<GpuDepthStencilDesc> m_depthStates;
    CGpuSlotTable<GpuRasterizerDesc> m_rasterStates;
    CGpuSlotTable<GlSampler> m_samplers;
    std::map<GlSamplerKey, GlSharedSampler> m_samplerObjects;
    // Sampler objects no handle holds, and how many of them are kept.
    size_t m_unheldSamplers = 0;
    static constexpr size_t kKeptUnheldSamplers = 32;
    // Linked programs by (vertex shader id, pixel shader id).
    std::map<std::pair<uint32_t, uint32_t>, GLuint> m_programs;
    // GL names that several textures hold, with how many hold each (two or more).
    std::unordered_map<GLuint, uint32_t> m_sharedNames;
    // GL names no texture holds, kept for textures that need a name of their own.
    struct SpareName {
        GLuint name;
        GLenum internalFormat;
        uint32_t width, height;
        uint64_t bytes;
    };
    std::vector<SpareName> m_spareNames;
    static constexpr size_t kKeptSpareNames = 4;
    // Counts changes of a texture's name or waiting clears, so a draw checks its bound textures
    // only after one.
    uint32_t m_textureEpoch = 1;

private:
    GpuResult CreateShader(GLenum stage, const void* code, size_t size, CGpuSlotTable<GlShader>& table, uint32_t* id);
    void ReleaseShader(CGpuSlotTable<GlShader>& table, uint32_t id, bool vertex);
    void ReleaseView(CGpuSlotTable<GlView>& table, uint32_t id);
    // Deletes the GL samplers no handle holds once more than a few are kept.
    void TrimSamplerObjects();

    IWindow* m_window;
    std::unique_ptr<IGLContext> m_glContext;
    GpuFeatureLevel m_level;
    bool m_hasS3tc = false;
    bool m_hasCopyImage = false;
    // Asked once: the driver's extension list is walked string by string on every question.
    bool m_hasAnisotropy = false;
    GpuResult m_removedReason = kGpuOk;
    CGlAdapter m_adapter;
    CGlImmediateContext m_context;
};

// Direct3D enumeration values to GL.
GLenum Gl_BlendFactor(GpuBlend blend, bool alpha);
GLenum Gl_BlendOp(GpuBlendOp op);
GLenum Gl_Comparison(GpuComparison comparison);
GLenum Gl_StencilOp(GpuStencilOp op);
GLenum Gl_Address(GpuAddress address);
