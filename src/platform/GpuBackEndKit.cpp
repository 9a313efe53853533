/*
 * Format questions come down to two lookups, bytes per texel and bytes per block, where 0 means
 * the format is not of that kind; the row, support and known-format answers are built on them. The
 * fault takers read a test hook and reset it in the same call. In the swap chain half,
 * MakeBackBuffer creates the texture from the chain's description, and RemakeBackBuffer changes
 * that description first, releases the old texture and then goes through MakeBackBuffer.
 */
#include "platform/GpuBackEndKit.h"

#include "platform/Window.h"

#include <algorithm>
#include <atomic>

namespace {

std::atomic<uint32_t> s_deviceSerial{0};

struct FormatSize {
    GpuFormat format;
    uint32_t bytes;
};

constexpr FormatSize kFormatSizes[] = {
    {GpuFormat::R32G32B32A32Float, 16}, {GpuFormat::R32G32B32Float, 12},
    {GpuFormat::R16G16B16A16Float, 8},  {GpuFormat::R32G32Float, 8},
    {GpuFormat::R8G8B8A8Unorm, 4},      {GpuFormat::R8G8B8A8Uint, 4},
    {GpuFormat::R32Float, 4},           {GpuFormat::D24UnormS8Uint, 4},
    {GpuFormat::R8G8Unorm, 2},          {GpuFormat::R8Unorm, 1},
    {GpuFormat::B8G8R8A8Unorm, 4},      {GpuFormat::R16Float, 2},
    {GpuFormat::B5G6R5Unorm, 2},
};

// Clearing the flag as it is read makes one request fail one call: the first gives out-of-memory,
// the next kGpuOk.
GpuResult TakeFault(bool& flag)
{
    bool set = flag;
    flag = false;
    return set ? kGpuErrorOutOfMemory : kGpuOk;
}

} // namespace

uint32_t GpuKit_NewDeviceSerial()
{
    return ++s_deviceSerial;
}

uint32_t GpuKit_FormatBytes(GpuFormat format)
{
    for (const FormatSize& size : kFormatSizes)
        if (size.format == format) return size.bytes;
    return 0;
}

uint32_t GpuKit_IndexBytes(GpuFormat format)
{
    if (format == GpuFormat::R16Uint) return 2;
    if (format == GpuFormat::R32Uint) return 4;
    return 0;
}

bool GpuKit_BufferDescAllowed(const GpuBufferDesc& desc)
{
    if (desc.byteWidth == 0) return false;
    // Constant buffers come in whole 16-byte registers: 20 bytes is refused, 32 passes.
    if ((desc.bindFlags & kGpuBindConstantBuffer) && (desc.byteWidth % 16) != 0) return false;
    return !(desc.bindFlags & kGpuBindIndexBuffer) || desc.cpuAccessFlags == 0;
}

uint32_t GpuKit_BlockBytes(GpuFormat format)
{
    switch (format) {
    case GpuFormat::BC1Unorm:
        return 8;
    case GpuFormat::BC2Unorm:
    case GpuFormat::BC3Unorm:
        return 16;
    default:
        break;
    }
    return 0;
}

bool GpuKit_FormatKnown(GpuFormat format)
{
    return GpuKit_FormatBytes(format) != 0 || GpuKit_BlockBytes(format) != 0;
}

uint32_t GpuKit_RowBytes(GpuFormat format, uint32_t width)
{
    // A partly covered block is stored whole: BC1 at width 5 is (5 + 3) / 4 = 2 blocks, 16 bytes.
    if (uint32_t block = GpuKit_BlockBytes(format)) return ((width + 3) / 4) * block;
    return width * GpuKit_FormatBytes(format);
}

uint32_t GpuKit_RowCount(GpuFormat format, uint32_t height)
{
    return GpuKit_BlockBytes(format) ? (height + 3) / 4 : height;
}

bool GpuKit_FormatSupported(const IGpuDevice& device, GpuFormat format)
{
    if (!GpuKit_FormatKnown(format)) return false;
    return GpuKit_BlockBytes(format) == 0 || device.HasCapability(GpuCapability::TextureCompressionS3TC);
}

GpuResult GpuKit_TakeBufferFault()
{
    return TakeFault(Gpu_TestHooks().failNextBuffer);
}

GpuResult GpuKit_TakeTextureFault()
{
    return TakeFault(Gpu_TestHooks().failNextTexture);
}

GpuResult GpuKit_TakeMapFault()
{
    return TakeFault(Gpu_TestHooks().failNextMap);
}

uint32_t GpuKit_FullMipCount(uint32_t width, uint32_t height)
{
    uint32_t levels = 1;
    // Halving rounds down: 5 x 3 goes 5, 2, 1, which is 3 levels.
    for (uint32_t size = std::max(width, height); size > 1; size >>= 1) ++levels;
    return levels;
}

bool GpuKit_MapAllowed(GpuMap type, uint32_t cpuAccessFlags)
{
    bool reads = type == GpuMap::Read || type == GpuMap::ReadWrite;
    // Both WriteDiscard and WriteNoOverwrite count as writes, and ReadWrite needs both access
    // flags.
    bool writes = type != GpuMap::Read;
    return (!reads || (cpuAccessFlags & kGpuCpuAccessRead)) && (!writes || (cpuAccessFlags & kGpuCpuAccessWrite));
}

GpuResult GpuKit_TakePresentFault()
{
    GpuTestHooks& hooks = Gpu_TestHooks();
    GpuResult result = hooks.nextPresentResult;
    hooks.nextPresentResult = kGpuOk;
    return result;
}

GpuResult CGpuSwapChainBase::MakeBackBuffer()
{
    GpuTexture2DDesc desc;
    desc.width = m_desc.width;
    desc.height = m_desc.height;
    desc.format = m_desc.format;
    desc.bindFlags = kGpuBindRenderTarget | kGpuBindShaderResource;
    return m_device.CreateTexture2D(desc, nullptr, &m_backBuffer);
}

GpuResult CGpuSwapChainBase::GetBuffer(uint32_t index, GpuTextureHandle* texture)
{
    if (!texture || index != 0) return kGpuErrorInvalidArg;
    *texture = m_backBuffer;
    return kGpuOk;
}

GpuResult CGpuSwapChainBase::GetFullscreenState(bool* fullscreen)
{
    if (!fullscreen) return kGpuErrorInvalidArg;
    *fullscreen = m_fullscreen;
    return kGpuOk;
}

GpuResult CGpuSwapChainBase::RemakeBackBuffer(bool viewed, uint32_t width, uint32_t height, GpuFormat format)
{
    // Refusing before anything changes leaves the chain with its old texture and description.
    if (viewed) return kGpuErrorInvalidCall;
    // One zero is enough to replace both sizes, so 800 x 0 does not keep the 800.
    if (width == 0 || height == 0) {
        int w = int(m_desc.width), h = int(m_desc.height);
        if (m_desc.window) m_desc.window->GetSize(&w, &h);
        // At least 1, so that a window reporting no area still gives a texture with a texel.
        width = uint32_t(std::max(1, w));
        height = uint32_t(std::max(1, h));
    }
    m_desc.width = width;
    m_desc.height = height;
    if (format != GpuFormat::Unknown) m_desc.format = format;
    m_device.Release(m_backBuffer);
    // The released id is dropped before the new texture is made, so it does not linger as the
    // chain's buffer.
    m_backBuffer = {};
    return MakeBackBuffer();
}
