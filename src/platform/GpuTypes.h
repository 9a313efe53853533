/*
 * These are plain values that callers fill in and pass to a device: descriptors say what to
 * create, handles name what was created, and result codes say how it went. Descriptor defaults
 * describe an ordinary opaque setup, so a caller sets just the fields that differ, while sizes
 * start at 0 and have to be given. Because the numbers are stored and compared outside this
 * header, an enumerator keeps its value even where that leaves gaps.
 */
#pragma once
// GpuTypes: result codes, typed handles, enumerations and descriptors of the GPU device layer.
//
// Numbering follows Direct3D 11 and DXGI throughout (formats, blend factors, comparisons,
// filters, result codes), so that values stored by the graphics code and the data file mean
// the same thing on every back end.

#include <cstdint>

// HRESULT-style: negative is failure.
using GpuResult = int32_t;

constexpr GpuResult kGpuOk = 0;
constexpr GpuResult kGpuFalse = 1;
// Positive, so Gpu_Failed is false for it: a caller that cares about a hidden window has to
// compare with this value itself.
constexpr GpuResult kGpuStatusOccluded = 0x087A0001;
// The top bit makes the code negative once cast to 32 signed bits: 0x80004005 becomes -2147467259.
constexpr GpuResult kGpuErrorFail = int32_t(0x80004005u);
constexpr GpuResult kGpuErrorInvalidArg = int32_t(0x80070057u);
constexpr GpuResult kGpuErrorOutOfMemory = int32_t(0x8007000Eu);
constexpr GpuResult kGpuErrorInvalidCall = int32_t(0x887A0001u);
constexpr GpuResult kGpuErrorNotFound = int32_t(0x887A0002u);
constexpr GpuResult kGpuErrorUnsupported = int32_t(0x887A0004u);
constexpr GpuResult kGpuErrorDeviceRemoved = int32_t(0x887A0005u);
constexpr GpuResult kGpuErrorDeviceReset = int32_t(0x887A0007u);
constexpr GpuResult kGpuErrorNotCurrentlyAvailable = int32_t(0x887A0022u);

inline bool Gpu_Failed(GpuResult result)
{
    // Testing for kGpuOk instead would treat kGpuFalse and the occluded status as failures.
    return result < 0;
}

// A handle names an object of one device; id 0 is "none". A handle of a released object, or
// of a device that has since been destroyed, is refused rather than reaching another object.
template <class Tag>
struct GpuHandle {
    uint32_t id = 0;
    // Explicit, so a handle works in a condition but does not turn into a number by accident; the
    // tag likewise keeps a buffer handle from being passed as a texture handle.
    explicit operator bool() const { return id != 0; }
    friend bool operator==(GpuHandle a, GpuHandle b) { return a.id == b.id; }
};

using GpuBufferHandle = GpuHandle<struct GpuBufferTag>;
using GpuTextureHandle = GpuHandle<struct GpuTextureTag>;
using GpuShaderResourceViewHandle = GpuHandle<struct GpuShaderResourceViewTag>;
using GpuRenderTargetViewHandle = GpuHandle<struct GpuRenderTargetViewTag>;
using GpuDepthStencilViewHandle = GpuHandle<struct GpuDepthStencilViewTag>;
using GpuVertexShaderHandle = GpuHandle<struct GpuVertexShaderTag>;
using GpuPixelShaderHandle = GpuHandle<struct GpuPixelShaderTag>;
using GpuInputLayoutHandle = GpuHandle<struct GpuInputLayoutTag>;
using GpuBlendStateHandle = GpuHandle<struct GpuBlendStateTag>;
using GpuDepthStencilStateHandle = GpuHandle<struct GpuDepthStencilStateTag>;
using GpuRasterizerStateHandle = GpuHandle<struct GpuRasterizerStateTag>;
using GpuSamplerStateHandle = GpuHandle<struct GpuSamplerStateTag>;

enum class GpuDriverType : uint32_t { Hardware = 1, Reference = 2, Null = 3, Software = 4, Warp = 5 };

// 0xB100 is 11_1 down to 0x9100 for 9_1.
using GpuFeatureLevel = uint32_t;

// A format added here takes its DXGI number, and also needs a size in kFormatSizes or
// GpuKit_BlockBytes before GpuKit_FormatKnown accepts it.
enum class GpuFormat : uint32_t {
    Unknown = 0,
    R32G32B32A32Float = 2,
    R32G32B32Float = 6,
    R16G16B16A16Float = 10,
    R32G32Float = 16,
    R8G8B8A8Unorm = 28,
    R8G8B8A8Uint = 30,
    R32Float = 41,
    // This and R16Uint have a size in GpuKit_IndexBytes alone, so GpuKit_FormatKnown is false for
    // them.
    R32Uint = 42,
    D24UnormS8Uint = 45,
    R8G8Unorm = 49,
    R16Float = 54,
    R16Uint = 57,
    R8Unorm = 61,
    BC1Unorm = 71,
    BC2Unorm = 74,
    BC3Unorm = 77,
    B5G6R5Unorm = 85,
    B8G8R8A8Unorm = 87,
};

// What a device may lack; asked with IGpuDevice::HasCapability.
enum class GpuCapability : uint32_t {
    // Block-compressed textures (BC1 to BC3, S3TC's DXT1, DXT3 and DXT5).
    TextureCompressionS3TC = 1,
    // A copy of a whole texture into another of its size and colour layout hands the driver no
    // texels: the two hold one picture until either is drawn into or written.
    WholeCopiesShareTexels = 2,
};

enum class GpuUsage : uint32_t { Default = 0, Immutable = 1, Dynamic = 2, Staging = 3 };

// Bind flags are bits to be combined: a back buffer is 0x20 | 0x8 = 0x28. The unused 0x10 is
// Direct3D's stream output.
constexpr uint32_t kGpuBindVertexBuffer = 0x1;
constexpr uint32_t kGpuBindIndexBuffer = 0x2;
constexpr uint32_t kGpuBindConstantBuffer = 0x4;
constexpr uint32_t kGpuBindShaderResource = 0x8;
constexpr uint32_t kGpuBindRenderTarget = 0x20;
constexpr uint32_t kGpuBindDepthStencil = 0x40;

constexpr uint32_t kGpuCpuAccessWrite = 0x10000;
constexpr uint32_t kGpuCpuAccessRead = 0x20000;

// These are values to compare, not bits to test: WriteDiscard is 4 and shares no bit with Write,
// which is 2.
enum class GpuMap : uint32_t { Read = 1, Write = 2, ReadWrite = 3, WriteDiscard = 4, WriteNoOverwrite = 5 };

constexpr uint32_t kGpuClearDepth = 0x1;
constexpr uint32_t kGpuClearStencil = 0x2;

enum class GpuTopology : uint32_t {
    Undefined = 0,
    PointList = 1,
    LineList = 2,
    LineStrip = 3,
    TriangleList = 4,
    TriangleStrip = 5
};

// Factors start at 1, so a zeroed field names no factor at all rather than Zero.
enum class GpuBlend : uint32_t {
    Zero = 1,
    One = 2,
    SrcColor = 3,
    InvSrcColor = 4,
    SrcAlpha = 5,
    InvSrcAlpha = 6,
    DestAlpha = 7,
    InvDestAlpha = 8,
    DestColor = 9,
    InvDestColor = 10,
    SrcAlphaSat = 11,
    BlendFactor = 14,
    InvBlendFactor = 15,
};
enum class GpuBlendOp : uint32_t { Add = 1, Subtract = 2, RevSubtract = 3, Min = 4, Max = 5 };
enum class GpuComparison : uint32_t {
    Never = 1,
    Less = 2,
    Equal = 3,
    LessEqual = 4,
    Greater = 5,
    NotEqual = 6,
    GreaterEqual = 7,
    Always = 8
};
enum class GpuStencilOp : uint32_t {
    Keep = 1,
    Zero = 2,
    Replace = 3,
    IncrSat = 4,
    DecrSat = 5,
    Invert = 6,
    Incr = 7,
    Decr = 8
};
enum class GpuFillMode : uint32_t { Wireframe = 2, Solid = 3 };
enum class GpuCullMode : uint32_t { None = 1, Front = 2, Back = 3 };
enum class GpuAddress : uint32_t { Wrap = 1, Mirror = 2, Clamp = 3, Border = 4, MirrorOnce = 5 };

// Filters combine these bits as Direct3D's point/linear filter values do; anisotropic is its own.
constexpr uint32_t kGpuFilterMipLinear = 0x1;
constexpr uint32_t kGpuFilterMagLinear = 0x4;
// The three linear bits together give trilinear filtering, 0x10 | 0x4 | 0x1 = 0x15; with none set
// all three steps are point sampled.
constexpr uint32_t kGpuFilterMinLinear = 0x10;
// Contains all three linear bits as well as 0x40, so code that tells it apart has to compare the
// whole value, not test single bits.
constexpr uint32_t kGpuFilterAnisotropic = 0x55;

// One bit for each channel: red 1, green 2, blue 4, alpha 8.
constexpr uint32_t kGpuColorWriteAll = 0xF;

struct GpuBufferDesc {
    // Has to be set, since GpuKit_BufferDescAllowed refuses 0.
    uint32_t byteWidth = 0;
    GpuUsage usage = GpuUsage::Default;
    uint32_t bindFlags = 0;
    uint32_t cpuAccessFlags = 0;
};

struct GpuTexture2DDesc {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t mipLevels = 1; // 0: the full chain
    GpuFormat format = GpuFormat::R8G8B8A8Unorm;
    uint32_t sampleCount = 1;
    uint32_t sampleQuality = 0;
    GpuUsage usage = GpuUsage::Default;
    uint32_t bindFlags = 0;
    uint32_t cpuAccessFlags = 0;
};

struct GpuSubresourceData {
    const void* data = nullptr;
    // Bytes from the start of one row to the next; for a compressed format a row is one of 4 x 4
    // blocks.
    uint32_t rowPitch = 0;
};

struct GpuMappedSubresource {
    void* data = nullptr;
    uint32_t rowPitch = 0;
    uint32_t depthPitch = 0;
};

struct GpuBox {
    // The right, bottom and back edges lie outside the box, so its width is right - left. The
    // default back of 1 gives a flat texture's box its single layer of depth.
    uint32_t left = 0, top = 0, front = 0, right = 0, bottom = 0, back = 1;
};

struct GpuInputElementDesc {
    // A borrowed pointer: the text has to stay alive as long as the description is read.
    const char* semanticName = nullptr;
    uint32_t semanticIndex = 0;
    GpuFormat format = GpuFormat::Unknown;
    uint32_t inputSlot = 0;
    uint32_t alignedByteOffset = 0;
};

struct GpuRenderTargetBlendDesc {
    bool blendEnable = false;
    // One and Zero with Add give source * 1 + target * 0, the source unchanged, so turning
    // blending on without choosing factors still draws opaque.
    GpuBlend srcBlend = GpuBlend::One;
    GpuBlend destBlend = GpuBlend::Zero;
    GpuBlendOp blendOp = GpuBlendOp::Add;
    GpuBlend srcBlendAlpha = GpuBlend::One;
    GpuBlend destBlendAlpha = GpuBlend::Zero;
    GpuBlendOp blendOpAlpha = GpuBlendOp::Add;
    uint8_t renderTargetWriteMask = kGpuColorWriteAll;
};

struct GpuBlendDesc {
    bool alphaToCoverageEnable = false;
    // While false, renderTarget[0] applies to every target and the other seven entries are
    // ignored, as in Direct3D.
    bool independentBlendEnable = false;
    GpuRenderTargetBlendDesc renderTarget[8];
};

struct GpuStencilOpDesc {
    GpuStencilOp stencilFailOp = GpuStencilOp::Keep;
    GpuStencilOp stencilDepthFailOp = GpuStencilOp::Keep;
    GpuStencilOp stencilPassOp = GpuStencilOp::Keep;
    // Always passing and keeping on each outcome leaves the stencil contents as they were.
    GpuComparison stencilFunc = GpuComparison::Always;
};

struct GpuDepthStencilDesc {
    bool depthEnable = true;
    // Stands for Direct3D's depth write mask: true is all, false is zero, which still tests depth
    // but does not store it.
    bool depthWriteAll = true;
    GpuComparison depthFunc = GpuComparison::Less;
    bool stencilEnable = false;
    uint8_t stencilReadMask = 0xFF;
    uint8_t stencilWriteMask = 0xFF;
    GpuStencilOpDesc frontFace;
    GpuStencilOpDesc backFace;
};

struct GpuRasterizerDesc {
    GpuFillMode fillMode = GpuFillMode::Solid;
    GpuCullMode cullMode = GpuCullMode::Back;
    // False makes clockwise triangles the front, so with the default cull mode the
    // counter-clockwise ones vanish.
    bool frontCounterClockwise = false;
    int32_t depthBias = 0;
    float depthBiasClamp = 0.0f;
    float slopeScaledDepthBias = 0.0f;
    bool depthClipEnable = true;
    bool scissorEnable = false;
    bool multisampleEnable = false;
    bool antialiasedLineEnable = false;
};

struct GpuSamplerDesc {
    uint32_t filter = kGpuFilterMinLinear | kGpuFilterMagLinear | kGpuFilterMipLinear;
    GpuAddress addressU = GpuAddress::Clamp;
    GpuAddress addressV = GpuAddress::Clamp;
    GpuAddress addressW = GpuAddress::Clamp;
    float mipLodBias = 0.0f;
    // Matters just with the anisotropic filter.
    uint32_t maxAnisotropy = 1;
    GpuComparison comparisonFunc = GpuComparison::Never;
    float borderColor[4] = {0, 0, 0, 0};
    float minLod = 0.0f;
    // The largest float, so the level of detail has no upper limit and the smallest mip can be
    // reached.
    float maxLod = 3.402823466e+38f;
};

struct GpuViewport {
    // Depth covers the full 0 to 1 by default, but the area is empty until width and height are
    // set.
    float topLeftX = 0, topLeftY = 0, width = 0, height = 0, minDepth = 0, maxDepth = 1;
};

struct GpuRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Declared here because a pointer is all the description needs, which spares this header from
// including Window.h.
class IWindow;

struct GpuSwapChainDesc {
    uint32_t width = 0;
    uint32_t height = 0;
    // The rate is a fraction, so 60000 / 1001 can be given exactly; the denominator starts at 1 to
    // keep it valid.
    uint32_t refreshNumerator = 0;
    uint32_t refreshDenominator = 1;
    GpuFormat format = GpuFormat::B8G8R8A8Unorm;
    uint32_t sampleCount = 1;
    uint32_t sampleQuality = 0;
    uint32_t bufferUsage = 0x20; // render-target output
    uint32_t bufferCount = 1;
    // May be null: RemakeBackBuffer then falls back on the size already in the description.
    IWindow* window = nullptr;
    bool windowed = true;
    uint32_t swapEffect = 0;
    uint32_t flags = 0;
};

struct GpuAdapterDesc {
    // Zero-filled, so it reads as an empty string until set; the terminator leaves room for 127
    // bytes of text.
    char description[128] = {};
    uint32_t vendorId = 0;
    uint32_t deviceId = 0;
};

struct GpuOutputDesc {
    char deviceName[32] = {};
    GpuRect desktopCoordinates;
};
