// The device half of the GL back end: creation of the context and of every object.
//
// Direct3D state objects are immutable descriptions, so blend, depth-stencil and rasterizer
// states are kept as descriptors and applied when bound; samplers map to GL sampler objects,
// one per set of parameters, shared by every handle made with them.
// Shaders are compiled on creation and linked into programs per (vertex, pixel) pair on first
// draw, since Direct3D binds the two stages separately.
#include "platform/gl/GlDevice.h"

#include "platform/gl/GlInternal.h"

#include "platform/Window.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// A software driver (llvmpipe) mallocs and frees its per-draw vertex and binning memory every
// frame. glibc gives the freed top of the heap back to the kernel once it passes 128 KiB, so each
// frame faults the same megabytes in again (about 400 page faults a frame with 10,000
// sprites). Keeping up to this much free memory at the heap's top removes the faults; it is only
// ever memory the process has already used.
constexpr int kHeapTopKeptBytes = 64 << 20;

// Runs from the device constructor, but the setting belongs to the whole process: the static local
// makes the call once, however many devices are created. Without glibc the body is empty.
void KeepFreedHeapTop()
{
#ifdef __GLIBC__
    // mallopt returns non-zero on success. The result is stored only so that the static has an
    // initialiser to run once; a refusal leaves glibc's default and changes nothing else.
    static const bool kept = mallopt(M_TRIM_THRESHOLD, kHeapTopKeptBytes) != 0;
    (void)kept;
#endif
}

// Columns: format, GL internal format, upload pixel format and type, bytes per texel, component
// count, then one flag for the normalised colour formats and one for the integer format. A
// component count of 0 (depth and block-compressed) makes CreateInputLayout refuse the format as a
// vertex attribute. The row pitch is divided by the bytes per texel, so a row with 0 there must
// never reach the uncompressed upload.
constexpr GlFormatInfo kFormats[] = {
    {GpuFormat::R32G32B32A32Float, GL_RGBA32F, GL_RGBA, GL_FLOAT, 16, 4, false, false},
    {GpuFormat::R32G32B32Float, GL_RGB32F, GL_RGB, GL_FLOAT, 12, 3, false, false},
    {GpuFormat::R16G16B16A16Float, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8, 4, false, false},
    {GpuFormat::R32G32Float, GL_RG32F, GL_RG, GL_FLOAT, 8, 2, false, false},
    {GpuFormat::R8G8B8A8Unorm, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, 4, true, false},
    {GpuFormat::R8G8B8A8Uint, GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE, 4, 4, false, true},
    {GpuFormat::R32Float, GL_R32F, GL_RED, GL_FLOAT, 4, 1, false, false},
    {GpuFormat::D24UnormS8Uint, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4, 0, false, false},
    {GpuFormat::R8G8Unorm, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2, 2, true, false},
    {GpuFormat::R8Unorm, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, 1, true, false},
    {GpuFormat::R16Float, GL_R16F, GL_RED, GL_HALF_FLOAT, 2, 1, false, false},
    // Direct3D's B5G6R5 keeps blue in the low bits of the 16-bit word, as GL's 5_6_5 does.
    {GpuFormat::B5G6R5Unorm, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, 3, true, false},
    // Block-compressed: no bytes per texel, uploaded whole blocks at a time.
    {GpuFormat::BC1Unorm, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, GL_RGBA, GL_UNSIGNED_BYTE, 0, 0, false, false},
    {GpuFormat::BC2Unorm, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_RGBA, GL_UNSIGNED_BYTE, 0, 0, false, false},
    {GpuFormat::BC3Unorm, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_RGBA, GL_UNSIGNED_BYTE, 0, 0, false, false},
    // GL_BGRA as the attribute size is how GL reads a BGRA colour attribute.
    {GpuFormat::B8G8R8A8Unorm, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, GL_BGRA, true, false},
};

// A semantic owns the attribute locations base to base + count - 1. The ranges must not overlap,
// because CreateInputLayout takes two elements at one location for a duplicate.
struct SemanticLocation {
    const char* name;
    int base;
    uint32_t count;
};

// Locations 0..15 are all a GL 3.3 implementation must offer.
constexpr SemanticLocation kSemantics[] = {
    {"POSITION", 0, 1},     {"NORMAL", 1, 1},        {"COLOR", 2, 2},    {"TEXCOORD", 4, 8},
    {"BLENDWEIGHT", 12, 1}, {"BLENDINDICES", 13, 1}, {"TANGENT", 14, 1}, {"BINORMAL", 15, 1},
};

// The constant flag is tested before the index flag, and everything else, staging buffers
// included, counts as a vertex buffer. CreateBuffer uses the result only to decide whether to keep
// a CPU copy of the indices; its upload goes through the copy target.
GLenum BufferTarget(const GpuBufferDesc& desc)
{
    if (desc.bindFlags & kGpuBindConstantBuffer) return GL_UNIFORM_BUFFER;
    if (desc.bindFlags & kGpuBindIndexBuffer) return GL_ELEMENT_ARRAY_BUFFER;
    return GL_ARRAY_BUFFER;
}

// These are only hints to the driver about how often the data changes and who reads it; a wrong
// one costs speed, not correctness. Default usage leaves the switch and shares GL_DYNAMIC_DRAW
// with values outside the enum.
GLenum BufferUsage(const GpuBufferDesc& desc)
{
    switch (desc.usage) {
    case GpuUsage::Dynamic:
        return GL_STREAM_DRAW;
    case GpuUsage::Staging:
        return GL_STREAM_READ;
    case GpuUsage::Immutable:
        return GL_STATIC_DRAW;
    case GpuUsage::Default:
        break;
    }
    return GL_DYNAMIC_DRAW;
}

} // namespace

// A linear search of the table. The pointer refers to static storage, so input layouts can keep it
// for as long as they like. Null means that the back end has no such format, and the creation
// methods use it as their support test.
const GlFormatInfo* Gl_FormatInfo(GpuFormat format)
{
    for (const GlFormatInfo& info : kFormats)
        if (info.format == format) return &info;
    return nullptr;
}

// Maps a Direct3D semantic to a fixed attribute location, or to -1 when the name is null or
// unknown or the index is past the range. TEXCOORD 3 gives 4 + 3 = 7; COLOR 2 gives -1, since
// COLOR has only the indices 0 and 1.
int Gpu_SemanticLocation(const char* semanticName, uint32_t semanticIndex)
{
    if (!semanticName) return -1;
    for (const SemanticLocation& semantic : kSemantics) {
        // Case is ignored, as in HLSL semantics. The first name that matches settles the answer,
        // so an index out of range does not go on to the other rows.
        if (strcasecmp(semantic.name, semanticName) == 0)
            return semanticIndex < semantic.count ? semantic.base + int(semanticIndex) : -1;
    }
    return -1;
}

// With alpha set, the result is meant for the alpha equation, so each colour factor is swapped for
// its alpha counterpart: SrcColor becomes GL_SRC_ALPHA. Factors that are already alpha come out
// the same both ways. A value outside the enum gives GL_ZERO.
GLenum Gl_BlendFactor(GpuBlend blend, bool alpha)
{
    switch (blend) {
    case GpuBlend::Zero:
        return GL_ZERO;
    case GpuBlend::One:
        return GL_ONE;
    case GpuBlend::SrcColor:
        return alpha ? GL_SRC_ALPHA : GL_SRC_COLOR;
    case GpuBlend::InvSrcColor:
        return alpha ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE_MINUS_SRC_COLOR;
    case GpuBlend::SrcAlpha:
        return GL_SRC_ALPHA;
    case GpuBlend::InvSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case GpuBlend::DestAlpha:
        return GL_DST_ALPHA;
    case GpuBlend::InvDestAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    case GpuBlend::DestColor:
        return alpha ? GL_DST_ALPHA : GL_DST_COLOR;
    case GpuBlend::InvDestColor:
        return alpha ? GL_ONE_MINUS_DST_ALPHA : GL_ONE_MINUS_DST_COLOR;
    // Direct3D saturates to 1 in the alpha channel, as GL does.
    case GpuBlend::SrcAlphaSat:
        return GL_SRC_ALPHA_SATURATE;
    case GpuBlend::BlendFactor:
        return alpha ? GL_CONSTANT_ALPHA : GL_CONSTANT_COLOR;
    case GpuBlend::InvBlendFactor:
        return alpha ? GL_ONE_MINUS_CONSTANT_ALPHA : GL_ONE_MINUS_CONSTANT_COLOR;
    }
    return GL_ZERO;
}

// The operand order is the same in both APIs: Subtract is source minus destination, RevSubtract is
// destination minus source. Min and Max ignore the blend factors.
GLenum Gl_BlendOp(GpuBlendOp op)
{
    switch (op) {
    case GpuBlendOp::Add:
        return GL_FUNC_ADD;
    case GpuBlendOp::Subtract:
        return GL_FUNC_SUBTRACT;
    case GpuBlendOp::RevSubtract:
        return GL_FUNC_REVERSE_SUBTRACT;
    case GpuBlendOp::Min:
        return GL_MIN;
    case GpuBlendOp::Max:
        return GL_MAX;
    }
    return GL_FUNC_ADD;
}

// No operands need swapping, since both APIs put the incoming value on the left: Less passes when
// the new value is less than the stored one. A value outside the enum passes everything.
GLenum Gl_Comparison(GpuComparison comparison)
{
    switch (comparison) {
    case GpuComparison::Never:
        return GL_NEVER;
    case GpuComparison::Less:
        return GL_LESS;
    case GpuComparison::Equal:
        return GL_EQUAL;
    case GpuComparison::LessEqual:
        return GL_LEQUAL;
    case GpuComparison::Greater:
        return GL_GREATER;
    case GpuComparison::NotEqual:
        return GL_NOTEQUAL;
    case GpuComparison::GreaterEqual:
        return GL_GEQUAL;
    case GpuComparison::Always:
        return GL_ALWAYS;
    }
    return GL_ALWAYS;
}

// The names cross over here: plain GL_INCR and GL_DECR saturate, while Direct3D's plain Incr and
// Decr wrap. With 8 stencil bits at 255, IncrSat stays at 255 and Incr goes to 0; at 0, Decr goes
// to 255.
GLenum Gl_StencilOp(GpuStencilOp op)
{
    switch (op) {
    case GpuStencilOp::Keep:
        return GL_KEEP;
    case GpuStencilOp::Zero:
        return GL_ZERO;
    case GpuStencilOp::Replace:
        return GL_REPLACE;
    case GpuStencilOp::IncrSat:
        return GL_INCR;
    case GpuStencilOp::DecrSat:
        return GL_DECR;
    case GpuStencilOp::Invert:
        return GL_INVERT;
    case GpuStencilOp::Incr:
        return GL_INCR_WRAP;
    case GpuStencilOp::Decr:
        return GL_DECR_WRAP;
    }
    return GL_KEEP;
}

// Border takes its colour from the sampler object, where CreateSamplerState sets it. Two modes
// that map to the same GL value also give the same sampler key, so their samplers can share one
// object.
GLenum Gl_Address(GpuAddress address)
{
    switch (address) {
    case GpuAddress::Wrap:
        return GL_REPEAT;
    case GpuAddress::Mirror:
        return GL_MIRRORED_REPEAT;
    case GpuAddress::Clamp:
        return GL_CLAMP_TO_EDGE;
    case GpuAddress::Border:
        return GL_CLAMP_TO_BORDER;
    // GL 3.3 has no mirror-once; mirroring differs from it only outside -1..2.
    case GpuAddress::MirrorOnce:
        return GL_MIRRORED_REPEAT;
    }
    return GL_CLAMP_TO_EDGE;
}

// The device pointer is written to at once, so it must not be null; chosenLevel may be. On failure
// *device is left empty and chosenLevel untouched. Until the device takes it over, the context
// belongs to the local unique_ptr, so each early return destroys it.
GpuResult GlDevice_Create(IWindow* window, GpuDriverType driverType, const GpuFeatureLevel* levels, uint32_t levelCount,
                          std::unique_ptr<IGpuDevice>* device, GpuFeatureLevel* chosenLevel)
{
    // Destroys a device the caller still holds, so its GL teardown is finished before a new
    // context is asked for.
    device->reset();
    if (!window) return kGpuErrorInvalidArg;
    if (driverType != GpuDriverType::Hardware && driverType != GpuDriverType::Warp) return kGpuErrorUnsupported;

    // GL 3.3 offers what Direct3D 11_0 promises to this runner; a list naming only higher
    // levels cannot be met.
    constexpr GpuFeatureLevel kHighest = 0xB000;
    // 0 stands for no level chosen yet.
    GpuFeatureLevel level = 0;
    if (!levels || levelCount == 0) {
        // No list means no preference, so the highest level is reported.
        level = kHighest;
    } else {
        // Takes the first entry, in the caller's order, that is not above the highest; the loop
        // then stops because level is no longer 0. For {0xB100, 0xB000, 0xA000} that is 0xB000,
        // and for {0xA000, 0xB000} it is 0xA000.
        for (uint32_t i = 0; i < levelCount && level == 0; ++i)
            if (levels[i] <= kHighest) level = levels[i];
    }
    if (level == 0) return kGpuErrorUnsupported;

    // The WARP path asks for the same context: with no GPU present Mesa answers with its own
    // software rasteriser, which is what WARP stands for.
    std::string error;
    std::unique_ptr<IGLContext> context = window->CreateGLContext(3, 3, &error);
    if (!context) {
        Gpu_Log("OpenGL 3.3 core context could not be created: %s\n", error.c_str());
        return kGpuErrorUnsupported;
    }
    // Must come before the version and extension tests and before the device is built, because
    // they all query or call the current context.
    context->MakeCurrent();
    // epoxy gives the version as major times 10 plus minor: 33 is 3.3, and 46 is split by / and %
    // into 4.6 for the message.
    if (epoxy_gl_version() < 33) {
        Gpu_Log("OpenGL 3.3 core is required; the driver offers %d.%d\n", epoxy_gl_version() / 10,
                epoxy_gl_version() % 10);
        return kGpuErrorUnsupported;
    }
    // Clip control has been core since GL 4.5, and a newer driver need not list it as an
    // extension. The name is therefore looked up only below that version; the test for 4.2 below
    // works the same way.
    if (epoxy_gl_version() < 45 && !epoxy_has_gl_extension("GL_ARB_clip_control")) {
        Gpu_Log("The OpenGL driver lacks ARB_clip_control, which the runner needs for its top-left origin and 0..1 "
                "depth\n");
        return kGpuErrorUnsupported;
    }
    if (epoxy_gl_version() < 42 && !epoxy_has_gl_extension("GL_ARB_shading_language_420pack")) {
        Gpu_Log("The OpenGL driver lacks ARB_shading_language_420pack, which the runner's shaders need for their "
                "bindings\n");
        return kGpuErrorUnsupported;
    }
    auto made = std::make_unique<CGlDevice>(window, std::move(context), level);
    if (chosenLevel) *chosenLevel = level;
    *device = std::move(made);
    return kGpuOk;
}

// m_serial is made first and handed to each slot table, so it has to be declared ahead of them in
// the class: members are initialised in declaration order. The GL context must already be current,
// because the body makes GL calls.
CGlDevice::CGlDevice(IWindow* window, std::unique_ptr<IGLContext> context, GpuFeatureLevel level)
    : m_serial(GpuKit_NewDeviceSerial()), m_buffers(m_serial), m_textures(m_serial), m_shaderViews(m_serial),
      m_targetViews(m_serial), m_depthViews(m_serial), m_vertexShaders(m_serial), m_pixelShaders(m_serial),
      m_layouts(m_serial), m_blendStates(m_serial), m_depthStates(m_serial), m_rasterStates(m_serial),
      m_samplers(m_serial), m_window(window), m_glContext(std::move(context)), m_level(level), m_adapter(*this),
      m_context(*this)
{
    KeepFreedHeapTop();
    // Called from the body rather than from m_context's constructor, so the slot tables and the GL
    // context it may reach through the device are already in place.
    m_context.InitState();
    // S3TC never became core, so only the extension tells. The two features below are core from
    // 4.3 and 4.6, so either the version or the extension is enough.
    m_hasS3tc = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
    m_hasCopyImage = epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_ARB_copy_image");
    m_hasAnisotropy = epoxy_gl_version() >= 46 || epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic");
}

CGlDevice::~CGlDevice()
{
    // GL deletes act on the current context, and another one may be current by now; without this
    // the names below would be deleted there instead.
    m_glContext->MakeCurrent();
    for (auto& entry : m_programs) GL_CHECK(glDeleteProgram(entry.second));
    m_buffers.ForEach([](GlBuffer& b) { GL_CHECK(glDeleteBuffers(1, &b.name)); });
    // Names shared by several textures are deleted once; spare names are held by none.
    std::vector<GLuint> names;
    m_textures.ForEach([&](GlTexture& t) { names.push_back(t.name); });
    for (const SpareName& spare : m_spareNames) names.push_back(spare.name);
    // std::unique drops only neighbouring repeats, hence the sort: {7, 5, 9, 5} becomes {5, 5, 7,
    // 9} and then {5, 7, 9}.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    GL_CHECK(glDeleteTextures(GLsizei(names.size()), names.data()));
    m_vertexShaders.ForEach([](GlShader& s) { GL_CHECK(glDeleteShader(s.name)); });
    m_pixelShaders.ForEach([](GlShader& s) { GL_CHECK(glDeleteShader(s.name)); });
    // Walks the shared objects, not the handles: several handles can name one object, and some
    // objects kept for reuse have no handle at all.
    for (auto& entry : m_samplerObjects) GL_CHECK(glDeleteSamplers(1, &entry.second.name));
    // The context's own names go with the GL context itself.
}

// Queries the driver on each call, so the device's context must be current.
std::string CGlDevice::DescribeDriver() const
{
    const auto text = [](GLenum name) {
        const GLubyte* value = GL_CHECK(glGetString(name));
        // glGetString returns null on error, and a std::string must not be built from null.
        return value != nullptr ? std::string(reinterpret_cast<const char*>(value)) : std::string("unknown");
    };
    return "OpenGL " + text(GL_VERSION) + "; renderer " + text(GL_RENDERER) + "; vendor " + text(GL_VENDOR) +
           "; GLSL " + text(GL_SHADING_LANGUAGE_VERSION);
}

// Only S3TC is in question; the rest is reported as present. The test hook can hide S3TC on a
// driver that has it, but cannot add it to one that lacks it.
bool CGlDevice::HasCapability(GpuCapability capability) const
{
    if (capability != GpuCapability::TextureCompressionS3TC) return true;
    return m_hasS3tc && !Gpu_TestHooks().noTextureCompression;
}

// A sample count above the limit is not an error: the call succeeds and reports 0 quality levels.
// With a limit of 8, a count of 4 gives 1 level and 16 gives 0. GL offers no choice of quality, so
// 1 is the most ever reported.
GpuResult CGlDevice::CheckMultisampleQualityLevels(GpuFormat format, uint32_t sampleCount, uint32_t* qualityLevels)
{
    if (!qualityLevels) return kGpuErrorInvalidArg;
    *qualityLevels = 0;
    if (!Gl_FormatInfo(format) || GpuKit_BlockBytes(format) || sampleCount == 0) return kGpuErrorInvalidArg;
    bool depth = Gl_IsDepthFormat(format);
    GLint limit = 0;
    // Colour and depth textures have separate limits in GL, so the format decides which one
    // counts.
    GL_CHECK(glGetIntegerv(depth ? GL_MAX_DEPTH_TEXTURE_SAMPLES : GL_MAX_COLOR_TEXTURE_SAMPLES, &limit));
    uint32_t hook = depth ? Gpu_TestHooks().maxDepthSamples : Gpu_TestHooks().maxColourSamples;
    // A hook of 0 means no override; any other value replaces the driver's limit outright.
    if (hook != 0) limit = GLint(hook);
    if (sampleCount <= uint32_t(limit)) *qualityLevels = 1;
    return kGpuOk;
}

// The handle is cleared before the checks, so after a failure it holds id 0. Initial data, when
// given, must cover byteWidth bytes; without it the contents of the GL buffer are undefined.
GpuResult CGlDevice::CreateBuffer(const GpuBufferDesc& desc, const GpuSubresourceData* initial, GpuBufferHandle* buffer)
{
    if (!buffer) return kGpuErrorInvalidArg;
    *buffer = {};
    if (!GpuKit_BufferDescAllowed(desc)) return kGpuErrorInvalidArg;
    // An immutable buffer can't be written after creation, so one without data would be useless.
    if (desc.usage == GpuUsage::Immutable && (!initial || !initial->data)) return kGpuErrorInvalidArg;
    // Comes after the argument checks, so a call refused for its arguments never gets here, and
    // before glGenBuffers, so there is nothing to undo.
    if (GpuResult fault = GpuKit_TakeBufferFault(); Gpu_Failed(fault)) return fault;
    GlBuffer record;
    record.desc = desc;
    GL_CHECK(glGenBuffers(1, &record.name));
    // Copied out because the record is moved into the table, and the failure path below still
    // needs the name.
    const GLuint name = record.name;
    GLenum target = BufferTarget(desc);
    // Bound through the copy target so the context's vertex and uniform bindings stay as set.
    GL_CHECK(glBindBuffer(GL_COPY_WRITE_BUFFER, record.name));
    GL_CHECK(glBufferData(GL_COPY_WRITE_BUFFER, desc.byteWidth, initial ? initial->data : nullptr, BufferUsage(desc)));
    GL_CHECK(glBindBuffer(GL_COPY_WRITE_BUFFER, 0));
    // Index buffers also keep their bytes on the CPU side. The copy is zero-filled first, so it
    // has byteWidth defined bytes even without initial data.
    if (target == GL_ELEMENT_ARRAY_BUFFER) {
        record.indices.assign(desc.byteWidth, 0);
        if (initial && initial->data) std::memcpy(record.indices.data(), initial->data, desc.byteWidth);
    }
    buffer->id = m_buffers.Add(std::move(record));
    // Id 0 means the table took no record. No handle would own the GL buffer then, so it is
    // deleted here.
    if (!buffer->id) {
        GL_CHECK(glDeleteBuffers(1, &name));
        return kGpuErrorOutOfMemory;
    }
    return kGpuOk;
}

// Checks the whole description first, then gives storage to each mip level. When initial is given
// it must have one entry per level, counted after a mipLevels of 0 has been resolved; an entry
// with null data leaves its level undefined.
GpuResult CGlDevice::CreateTexture2D(const GpuTexture2DDesc& desc, const GpuSubresourceData* initial,
                                     GpuTextureHandle* texture)
{
    if (!texture) return kGpuErrorInvalidArg;
    *texture = {};
    const GlFormatInfo* info = Gl_FormatInfo(desc.format);
    GLint maxSize = 0;
    GL_CHECK(glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize));
    if (!info || desc.width == 0 || desc.height == 0 || desc.width > uint32_t(maxSize) ||
        desc.height > uint32_t(maxSize))
        return kGpuErrorInvalidArg;
    if (desc.sampleCount == 0 || !GpuKit_FormatSupported(*this, desc.format)) return kGpuErrorInvalidArg;
    bool compressed = GpuKit_BlockBytes(desc.format) != 0;
    // Block-compressed data can be neither rendered to nor multisampled.
    if (compressed && (desc.sampleCount > 1 || (desc.bindFlags & (kGpuBindRenderTarget | kGpuBindDepthStencil))))
        return kGpuErrorInvalidArg;
    if (GpuResult fault = GpuKit_TakeTextureFault(); Gpu_Failed(fault)) return fault;
    bool multisampled = desc.sampleCount > 1;
    if (multisampled) {
        uint32_t levels = 0;
        // The return value can be ignored: levels starts at 0 and stays 0 on failure, which the
        // next line refuses. Initial data is refused as well, because GL can't upload texels to a
        // multisample texture.
        CheckMultisampleQualityLevels(desc.format, desc.sampleCount, &levels);
        if (levels == 0 || initial) return kGpuErrorInvalidArg;
    }

    GlTexture record;
    record.desc = desc;
    record.target = multisampled ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D;
    // 0 asks for the full chain down to 1x1, which for 256x64 is 9 levels. Multisample textures
    // have exactly one.
    record.mipLevels = multisampled
                           ? 1
                           : (desc.mipLevels == 0 ? GpuKit_FullMipCount(desc.width, desc.height) : desc.mipLevels);
    // The stored description carries the resolved count, so GetTextureDesc never reports 0 levels.
    record.desc.mipLevels = record.mipLevels;
    GL_CHECK(glGenTextures(1, &record.name));
    GL_CHECK(glBindTexture(record.target, record.name));
    if (multisampled) {
        // GL_TRUE asks for fixed sample locations. All attachments of a framebuffer must agree on
        // this, so it is the same for colour and depth.
        GL_CHECK(glTexImage2DMultisample(record.target, GLsizei(desc.sampleCount), info->internalFormat,
                                         GLsizei(desc.width), GLsizei(desc.height), GL_TRUE));
    } else {
        // GL assumes rows padded to 4 bytes by default. An R8 level 3 texels wide has 3-byte rows,
        // which would be read 4 bytes apart.
        GL_CHECK(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
        for (uint32_t level = 0; level < record.mipLevels; ++level) {
            // Each side halves, rounding down, but never below 1: 10x4 goes to 5x2, 2x1 and 1x1,
            // where 4 >> 3 would give 0.
            GLsizei w = GLsizei(std::max(1u, desc.width >> level));
            GLsizei h = GLsizei(std::max(1u, desc.height >> level));
            const void* pixels = nullptr;
            if (compressed) {
                // Initial blocks must be packed; the row pitch of compressed data is the block row.
                uint32_t rowBytes = GpuKit_RowBytes(desc.format, uint32_t(w));
                // GL rejects a compressed upload whose size is not exact. A 10x6 BC1 level covers
                // 3x2 blocks of 8 bytes: 24 bytes a row, 48 in all.
                GLsizei size = GLsizei(rowBytes * GpuKit_RowCount(desc.format, uint32_t(h)));
                if (initial && initial[level].data &&
                    (initial[level].rowPitch == 0 || initial[level].rowPitch == rowBytes))
                    pixels = initial[level].data;
                GL_CHECK(
                    glCompressedTexImage2D(GL_TEXTURE_2D, GLint(level), info->internalFormat, w, h, 0, size, pixels));
                continue;
            }
            if (initial && initial[level].data) {
                pixels = initial[level].data;
                uint32_t pitch = initial[level].rowPitch;
                // GL counts the row length in texels, Direct3D the pitch in bytes: a pitch of 256
                // in RGBA8 becomes 64. The pitch must be a whole number of texels. 0 tells GL that
                // the rows are packed at the level's width.
                GL_CHECK(glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch ? GLint(pitch / info->bytesPerPixel) : 0));
            }
            GL_CHECK(glTexImage2D(GL_TEXTURE_2D, GLint(level), GLint(info->internalFormat), w, h, 0, info->pixelFormat,
                                  info->pixelType, pixels));
        }
        // Unpack state belongs to the context, so a row length left behind would skew the next
        // upload.
        GL_CHECK(glPixelStorei(GL_UNPACK_ROW_LENGTH, 0));
        GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0));
        // GL expects levels up to 1000 by default, and a shorter chain would leave the texture
        // incomplete for the mipmapped filters that CreateSamplerState sets. With 3 levels the
        // last index is 2.
        GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(record.mipLevels - 1)));
    }
    GL_CHECK(glBindTexture(record.target, 0));
    texture->id = m_textures.Add(std::move(record));
    if (!texture->id) return kGpuErrorOutOfMemory;
    return kGpuOk;
}

// The view holds the texture's id, not a pointer, and does not keep the texture alive. The texture
// counts its views; the count goes up only once the view has a slot, so that ReleaseView takes
// back exactly what was added.
GpuResult CGlDevice::CreateShaderResourceView(GpuTextureHandle texture, GpuShaderResourceViewHandle* view)
{
    if (!view) return kGpuErrorInvalidArg;
    *view = {};
    GlTexture* record = m_textures.Get(texture.id);
    if (!record || !(record->desc.bindFlags & kGpuBindShaderResource)) return kGpuErrorInvalidArg;
    view->id = m_shaderViews.Add(GlView{texture.id});
    if (!view->id) return kGpuErrorOutOfMemory;
    ++record->views;
    return kGpuOk;
}

GpuResult CGlDevice::CreateRenderTargetView(GpuTextureHandle texture, GpuRenderTargetViewHandle* view)
{
    if (!view) return kGpuErrorInvalidArg;
    *view = {};
    GlTexture* record = m_textures.Get(texture.id);
    // Depth formats are refused even with the render target flag; CreateDepthStencilView below
    // demands one.
    if (!record || !(record->desc.bindFlags & kGpuBindRenderTarget) || Gl_IsDepthFormat(record->desc.format))
        return kGpuErrorInvalidArg;
    view->id = m_targetViews.Add(GlView{texture.id});
    if (!view->id) return kGpuErrorOutOfMemory;
    ++record->views;
    return kGpuOk;
}

GpuResult CGlDevice::CreateDepthStencilView(GpuTextureHandle texture, GpuDepthStencilViewHandle* view)
{
    if (!view) return kGpuErrorInvalidArg;
    *view = {};
    GlTexture* record = m_textures.Get(texture.id);
    if (!record || !(record->desc.bindFlags & kGpuBindDepthStencil) || !Gl_IsDepthFormat(record->desc.format))
        return kGpuErrorInvalidArg;
    view->id = m_depthViews.Add(GlView{texture.id});
    if (!view->id) return kGpuErrorOutOfMemory;
    ++record->views;
    return kGpuOk;
}

// A stale handle finds no record and leaves *desc untouched.
GpuResult CGlDevice::GetTextureDesc(GpuTextureHandle texture, GpuTexture2DDesc* desc)
{
    GlTexture* record = m_textures.Get(texture.id);
    if (!record || !desc) return kGpuErrorInvalidArg;
    *desc = record->desc;
    return kGpuOk;
}

// Shared by both stages; the caller picks the table that goes with the stage. The source is passed
// with its length, so it needs no terminator. A full table deletes the shader again, since no
// handle would own it.
GpuResult CGlDevice::CreateShader(GLenum stage, const void* code, size_t size, CGpuSlotTable<GlShader>& table,
                                  uint32_t* id)
{
    *id = 0;
    if (!code || size == 0) return kGpuErrorInvalidArg;
    const char* text = static_cast<const char*>(code);
    GLint length = GLint(size);
    GLuint shader = GL_CHECK(glCreateShader(stage));
    GL_CHECK(glShaderSource(shader, 1, &text, &length));
    GL_CHECK(glCompileShader(shader));
    GLint compiled = 0;
    GL_CHECK(glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled));
    if (!compiled) {
        // Zeroed so that it is a valid empty string even if GL writes nothing. Messages longer
        // than 1023 characters are cut off.
        char log[1024] = {};
        GL_CHECK(glGetShaderInfoLog(shader, sizeof log, nullptr, log));
        Gpu_Log("%s shader failed to compile:\n%s\n", stage == GL_VERTEX_SHADER ? "Vertex" : "Pixel", log);
        Gpu_SetShaderLog(log);
        GL_CHECK(glDeleteShader(shader));
        return kGpuErrorInvalidArg;
    }
    *id = table.Add(GlShader{shader, {}});
    if (!*id) {
        GL_CHECK(glDeleteShader(shader));
        return kGpuErrorOutOfMemory;
    }
    return kGpuOk;
}

GpuResult CGlDevice::CreateVertexShader(const void* code, size_t size, GpuVertexShaderHandle* shader)
{
    if (!shader) return kGpuErrorInvalidArg;
    return CreateShader(GL_VERTEX_SHADER, code, size, m_vertexShaders, &shader->id);
}

GpuResult CGlDevice::CreatePixelShader(const void* code, size_t size, GpuPixelShaderHandle* shader)
{
    if (!shader) return kGpuErrorInvalidArg;
    return CreateShader(GL_FRAGMENT_SHADER, code, size, m_pixelShaders, &shader->id);
}

// Links the pair ahead of the first draw, so that link errors show up here. Both handles are
// checked first; a stale handle and a failed link return the same code.
GpuResult CGlDevice::LinkShaders(GpuVertexShaderHandle vertex, GpuPixelShaderHandle pixel, std::string* log)
{
    if (!m_vertexShaders.Get(vertex.id) || !m_pixelShaders.Get(pixel.id)) return kGpuErrorInvalidArg;
    return m_context.ProgramFor(vertex.id, pixel.id, log) ? kGpuOk : kGpuErrorInvalidArg;
}

// The shader code is only checked for presence and never read. No GL object is made here, so an
// early return in the middle of the loop just drops the record.
GpuResult CGlDevice::CreateInputLayout(const GpuInputElementDesc* elements, uint32_t count, const void* shaderCode,
                                       size_t shaderSize, GpuInputLayoutHandle* layout)
{
    if (!layout) return kGpuErrorInvalidArg;
    *layout = {};
    // The signature check Direct3D makes against the shader happens here at link time instead:
    // an input the layout lacks reads GL's default (0, 0, 0, 1).
    if (!elements || count == 0 || count > 16 || !shaderCode || shaderSize == 0) return kGpuErrorInvalidArg;
    GlInputLayout record;
    // One bit per attribute location already taken. TEXCOORD 1 is location 5, bit 0x20; a second
    // element that lands there is refused. Locations run from 0 to 15, so the shift always fits.
    uint32_t used = 0;
    for (uint32_t i = 0; i < count; ++i) {
        int location = Gpu_SemanticLocation(elements[i].semanticName, elements[i].semanticIndex);
        const GlFormatInfo* info = Gl_FormatInfo(elements[i].format);
        if (location < 0 || !info || info->components == 0 || elements[i].inputSlot >= kVertexSlots)
            return kGpuErrorInvalidArg;
        if (used & (1u << location)) return kGpuErrorInvalidArg;
        used |= 1u << location;
        record.attributes.push_back(
            GlAttribute{GLuint(location), elements[i].inputSlot, elements[i].alignedByteOffset, info});
    }
    layout->id = m_layouts.Add(std::move(record));
    return layout->id ? kGpuOk : kGpuErrorOutOfMemory;
}

// The description is stored unchecked and no GL call is made. The depth-stencil and rasterizer
// versions below work the same way.
GpuResult CGlDevice::CreateBlendState(const GpuBlendDesc& desc, GpuBlendStateHandle* state)
{
    if (!state) return kGpuErrorInvalidArg;
    state->id = m_blendStates.Add(desc);
    return state->id ? kGpuOk : kGpuErrorOutOfMemory;
}

GpuResult CGlDevice::CreateDepthStencilState(const GpuDepthStencilDesc& desc, GpuDepthStencilStateHandle* state)
{
    if (!state) return kGpuErrorInvalidArg;
    state->id = m_depthStates.Add(desc);
    return state->id ? kGpuOk : kGpuErrorOutOfMemory;
}

GpuResult CGlDevice::CreateRasterizerState(const GpuRasterizerDesc& desc, GpuRasterizerStateHandle* state)
{
    if (!state) return kGpuErrorInvalidArg;
    state->id = m_rasterStates.Add(desc);
    return state->id ? kGpuOk : kGpuErrorOutOfMemory;
}

// Translates the description to GL values, uses them as the key to find or make the shared object,
// then adds a handle that points to it. m_unheldSamplers must always equal the number of shared
// objects with no handles, and each exit below keeps it so.
GpuResult CGlDevice::CreateSamplerState(const GpuSamplerDesc& desc, GpuSamplerStateHandle* state)
{
    if (!state) return kGpuErrorInvalidArg;
    *state = {};
    GLenum magFilter = (desc.filter & kGpuFilterMagLinear) ? GL_LINEAR : GL_NEAREST;
    bool minLinear = (desc.filter & kGpuFilterMinLinear) != 0;
    bool mipLinear = (desc.filter & kGpuFilterMipLinear) != 0;
    // Direct3D filters always name a mip mode, so a mipmapped filter is always chosen. Textures
    // with one level still work, because CreateTexture2D sets their highest level to 0.
    GLenum minFilter = minLinear ? (mipLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                                 : (mipLinear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
    // 0 where the driver has no anisotropic filtering, so the parameter is never set.
    const float anisotropy = !m_hasAnisotropy                       ? 0.0f
                             : desc.filter == kGpuFilterAnisotropic ? float(std::clamp(desc.maxAnisotropy, 1u, 16u))
                                                                    : 1.0f;
    // Floats go in as their bits, so keys compare exactly and even a NaN matches itself. 0.0 and
    // -0.0 give different keys, which costs only a second object. Entries 2 to 4 are the address
    // modes read again below.
    const GlSamplerKey key = {magFilter,
                              minFilter,
                              Gl_Address(desc.addressU),
                              Gl_Address(desc.addressV),
                              Gl_Address(desc.addressW),
                              std::bit_cast<uint32_t>(desc.mipLodBias),
                              std::bit_cast<uint32_t>(desc.minLod),
                              std::bit_cast<uint32_t>(desc.maxLod),
                              std::bit_cast<uint32_t>(desc.borderColor[0]),
                              std::bit_cast<uint32_t>(desc.borderColor[1]),
                              std::bit_cast<uint32_t>(desc.borderColor[2]),
                              std::bit_cast<uint32_t>(desc.borderColor[3]),
                              std::bit_cast<uint32_t>(anisotropy)};
    auto [entry, made] = m_samplerObjects.try_emplace(key);
    GlSharedSampler& shared = entry->second;
    // The parameters are set only on a new object; one that was found already has them, since they
    // are all in its key.
    if (made) {
        GL_CHECK(glGenSamplers(1, &shared.name));
        GL_CHECK(glSamplerParameteri(shared.name, GL_TEXTURE_MAG_FILTER, GLint(magFilter)));
        GL_CHECK(glSamplerParameteri(shared.name, GL_TEXTURE_MIN_FILTER, GLint(minFilter)));
        GL_CHECK(glSamplerParameteri(shared.name, GL_TEXTURE_WRAP_S, GLint(key[2])));
        GL_CHECK(glSamplerParameteri(shared.name, GL_TEXTURE_WRAP_T, GLint(key[3])));
        GL_CHECK(glSamplerParameteri(shared.name, GL_TEXTURE_WRAP_R, GLint(key[4])));
        GL_CHECK(glSamplerParameterf(shared.name, GL_TEXTURE_LOD_BIAS, desc.mipLodBias));
        GL_CHECK(glSamplerParameterf(shared.name, GL_TEXTURE_MIN_LOD, desc.minLod));
        GL_CHECK(glSamplerParameterf(shared.name, GL_TEXTURE_MAX_LOD, desc.maxLod));
        GL_CHECK(glSamplerParameterfv(shared.name, GL_TEXTURE_BORDER_COLOR, desc.borderColor));
        if (m_hasAnisotropy) GL_CHECK(glSamplerParameterf(shared.name, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy));
    }
    // The handle's record keeps the key, which Release needs to find the shared object again.
    state->id = m_samplers.Add(GlSampler{shared.name, key});
    if (!state->id) {
        // A new object whose handle failed has no holder, so it joins the unheld count. One that
        // existed before is counted already if nobody holds it.
        if (made) ++m_unheldSamplers;
        TrimSamplerObjects();
        return kGpuErrorOutOfMemory;
    }
    // An unheld object is taken into use again and leaves the count. A new one was never in it.
    if (!made && shared.handles == 0) --m_unheldSamplers;
    ++shared.handles;
    return kGpuOk;
}

// Deletes unheld objects until no more than kKeptUnheldSamplers remain. It goes in the map's
// order, not by age, so the object released last may be the first to go.
void CGlDevice::TrimSamplerObjects()
{
    for (auto it = m_samplerObjects.begin(); it != m_samplerObjects.end() && m_unheldSamplers > kKeptUnheldSamplers;) {
        if (it->second.handles > 0) {
            ++it;
            continue;
        }
        // The context is told before the delete: GL may give the same name to a later sampler, and
        // a remembered binding would then seem to match it.
        m_context.ForgetSampler(it->second.name);
        GL_CHECK(glDeleteSamplers(1, &it->second.name));
        // erase returns the next entry, so the loop doesn't advance here.
        it = m_samplerObjects.erase(it);
        --m_unheldSamplers;
    }
}

// Releasing a handle twice, or one with id 0, does nothing, because Remove finds no record. The
// context forgets its vertex buffers since GL may hand the deleted name out again.
void CGlDevice::Release(GpuBufferHandle handle)
{
    GlBuffer record;
    if (!m_buffers.Remove(handle.id, &record)) return;
    GL_CHECK(glDeleteBuffers(1, &record.name));
    m_context.ForgetVertexBuffers();
}

// Several textures can share one GL name, so it isn't deleted here; the context gets the record
// and deals with the name. Views of the texture keep their slots and must be released on their
// own.
void CGlDevice::Release(GpuTextureHandle handle)
{
    GlTexture record;
    if (m_textures.Remove(handle.id, &record)) m_context.DropName(record);
}

void CGlDevice::ReleaseView(CGpuSlotTable<GlView>& table, uint32_t id)
{
    GlView view;
    if (!table.Remove(id, &view)) return;
    // The texture may have been released before its view. The id then finds nothing, and there is
    // no count to lower.
    if (GlTexture* texture = m_textures.Get(view.texture)) --texture->views;
}

void CGlDevice::Release(GpuShaderResourceViewHandle handle)
{
    ReleaseView(m_shaderViews, handle.id);
}
void CGlDevice::Release(GpuRenderTargetViewHandle handle)
{
    ReleaseView(m_targetViews, handle.id);
}
void CGlDevice::Release(GpuDepthStencilViewHandle handle)
{
    ReleaseView(m_depthViews, handle.id);
}

// Removes the shader and each program linked with it. With programs for the pairs (3, 8), (3, 9)
// and (4, 8), releasing vertex shader 3 deletes the first two, while releasing pixel shader 8
// deletes the first and the last.
void CGlDevice::ReleaseShader(CGpuSlotTable<GlShader>& table, uint32_t id, bool vertex)
{
    GlShader shader;
    if (!table.Remove(id, &shader)) return;
    for (auto it = m_programs.begin(); it != m_programs.end();) {
        // Either half of the pair can match, so the whole map is walked instead of looking up one
        // key.
        if ((vertex ? it->first.first : it->first.second) == id) {
            m_context.ForgetProgram(it->second);
            GL_CHECK(glDeleteProgram(it->second));
            it = m_programs.erase(it);
        } else {
            ++it;
        }
    }
    // Comes after the programs, because GL keeps a deleted shader alive for as long as it is
    // attached to one.
    GL_CHECK(glDeleteShader(shader.name));
}

void CGlDevice::Release(GpuVertexShaderHandle handle)
{
    ReleaseShader(m_vertexShaders, handle.id, true);
}
void CGlDevice::Release(GpuPixelShaderHandle handle)
{
    ReleaseShader(m_pixelShaders, handle.id, false);
}

// A layout owns no GL object, so it is enough to move the record out and let it go at the end of
// the scope. The three state releases below do the same.
void CGlDevice::Release(GpuInputLayoutHandle handle)
{
    GlInputLayout record;
    m_layouts.Remove(handle.id, &record);
}

void CGlDevice::Release(GpuBlendStateHandle handle)
{
    GpuBlendDesc record;
    m_blendStates.Remove(handle.id, &record);
}

void CGlDevice::Release(GpuDepthStencilStateHandle handle)
{
    GpuDepthStencilDesc record;
    m_depthStates.Remove(handle.id, &record);
}

void CGlDevice::Release(GpuRasterizerStateHandle handle)
{
    GpuRasterizerDesc record;
    m_rasterStates.Remove(handle.id, &record);
}

// Gives up one hold on the shared object. When the last one goes, the object is kept for reuse and
// deleted only if too many are unheld, so releasing and remaking the same sampler rarely reaches
// the driver.
void CGlDevice::Release(GpuSamplerStateHandle handle)
{
    GlSampler record;
    if (!m_samplers.Remove(handle.id, &record)) return;
    auto shared = m_samplerObjects.find(record.key);
    // Keeps the handle count from dropping below 0 and the unheld count from being raised twice.
    if (shared == m_samplerObjects.end() || shared->second.handles == 0) return;
    if (--shared->second.handles == 0) {
        ++m_unheldSamplers;
        TrimSamplerObjects();
    }
}
