// The device side of textures: building it from pixels, page data or nothing (render
// targets), the CPU mip chain, keeping it current and releasing it.
#include "gfx/Texture.h"

#include "core/Console.h"
#include "gfx/CheckHR.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/RenderState.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Builds the device objects of a texture on demand and releases them. GR_Texture_EnsureGPU
// compares the existing record with the device generation and the mip mode, releases one that no
// longer fits and calls SetupD3DTexture for a new one. That build gets its pixels from FindPixels
// and its level count from MipLevels, uploads level 0 and then the filtered levels, and adds
// target views when the texture is a render target. The record is attached only at the end, so a
// build that gives up early attaches nothing; callers look at the record afterwards, since no
// result is returned.
constexpr const char* kSourceFile = "TexturesM";

// Where the pixels of a build come from; decoded pages are held here until the build ends.
struct BuildSource {
    // Points into decoded, the texture's own data or the caller's buffer, and owns nothing; it is
    // valid only while that buffer lives.
    const uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> decoded;
};

// The caller's pixels win over page data, but they count only for a texture that has page data;
// otherwise data is ignored and the store is used. Null pixels in the result mean a render target
// or a page that could not be decoded.
BuildSource FindPixels(Texture* texture, const uint8_t* data, int32_t width, int32_t height)
{
    BuildSource source;
    source.width = texture->width;
    source.height = texture->height;
    if (texture->pageData && data) {
        source.pixels = data;
        source.width = width;
        source.height = height;
    } else if (texture->pageData) {
        if (std::memcmp(texture->pageData, "RAW ", 4) == 0) {
            // Skips the 16-byte header. The size stays the texture's own, which
            // GR_Texture_CreateFromData checked against the length of the data.
            source.pixels = texture->pageData + 16;
        } else {
            int w = -1, h = -1;
            const auto& decode = GR_TextureServices().pageDataDecode;
            bool scaling = !(texture->flags & kTextureKeepFullSize);
            // The length test keeps the later upload from reading past the decoded buffer: 64 x 32
            // needs at least 8192 bytes. On failure pixels stays null and the build stops.
            if (decode && decode(texture->pageData, texture->pageDataSize, scaling, &source.decoded, &w, &h) && w > 0 &&
                h > 0 && source.decoded.size() >= size_t(w) * size_t(h) * 4) {
                source.pixels = source.decoded.data();
                // The decoder may have scaled the image down, so the device texture can be smaller
                // than texture->width and height, which keep their values.
                source.width = w;
                source.height = h;
            }
        }
    } else if (!texture->pixels.empty()) {
        source.pixels = texture->pixels.data();
    }
    // Returning moves the vector or builds it in place, so its buffer keeps its address and pixels
    // stays valid. Copying a BuildSource would leave the copy pointing into the first one's
    // buffer.
    return source;
}

uint32_t MipLevels(const Texture* texture, int mipMode, bool possible, int32_t width, int32_t height)
{
    bool wanted = mipMode == 1 || (mipMode == 2 && (texture->flags & kTextureWantsMips));
    if (!possible || !wanted) return 1;
    uint32_t levels = 1;
    // Counts halvings of the longer side down to 1: 256 x 64 takes 8, giving 9 levels. With
    // mipCount 3 the cap below reduces that to 4.
    for (int32_t size = std::max(width, height); size > 1; size /= 2) ++levels;
    if (texture->mipCount > 0 && levels >= uint32_t(texture->mipCount) + 1) levels = uint32_t(texture->mipCount) + 1;
    return levels;
}

void UploadMipChain(GpuTextureHandle handle, const uint8_t* pixels, int32_t width, int32_t height, uint32_t levels)
{
    // Two buffers take turns, because each level is filtered from the one before it. Level 1 is
    // written to scratch[1], level 2 reads that and writes scratch[0], so resizing the output
    // never disturbs the source.
    std::vector<uint8_t> scratch[2];
    const uint8_t* source = pixels;
    int32_t w = width, h = height;
    // Starts at 1 because SetupD3DTexture has already uploaded level 0. The size test also keeps a
    // 1 x 1 source away from the filter.
    for (uint32_t level = 1; level < levels && (w > 1 || h > 1); ++level) {
        int32_t nw = std::max(w / 2, 1), nh = std::max(h / 2, 1);
        std::vector<uint8_t>& out = scratch[level & 1];
        out.resize(size_t(nw) * size_t(nh) * 4);
        Texture_BoxFilterLevel(source, w, h, out.data());
        GpuBox box;
        box.right = uint32_t(nw);
        box.bottom = uint32_t(nh);
        GR_D3D_Context->UpdateSubresource(handle, level, &box, out.data(), uint32_t(nw) * 4);
        source = out.data();
        w = nw;
        h = nh;
    }
}

void MakeTargetViews(Texture* texture, D3DTextureRecord& record, uint32_t samples)
{
    // Drawing goes to the multisampled texture when there is one; the plain texture then gets its
    // contents from the resolve in GR_Texture_EnsureGPU.
    GpuTextureHandle colour = (record.flags & kTextureRecordMultisampled) ? record.msaaTexture : record.texture;
    GR_D3D_CheckHR(GR_D3D_Device->CreateRenderTargetView(colour, &record.targetView),
                   "GR_D3D_Device->CreateRenderTargetView", kSourceFile, __LINE__);
    if (!(texture->flags & kTextureHasDepth)) return;
    // Copied for the width and height, which must match the colour texture; the fields that differ
    // for depth are replaced below.
    GpuTexture2DDesc depth = record.desc;
    depth.mipLevels = 1;
    depth.format = GpuFormat::D24UnormS8Uint;
    depth.bindFlags = kGpuBindDepthStencil;
    depth.sampleCount = 1;
    if (record.flags & kTextureRecordMultisampled) {
        uint32_t levels = 0;
        GR_D3D_CheckHR(GR_D3D_Device->CheckMultisampleQualityLevels(GpuFormat::D24UnormS8Uint, samples, &levels),
                       "GR_D3D_Device->CheckMultisampleQualityLevels", kSourceFile, __LINE__);
        if (levels > 0) depth.sampleCount = samples;
    }
    GR_D3D_CheckHR(GR_D3D_Device->CreateTexture2D(depth, nullptr, &record.depthTexture),
                   "GR_D3D_Device->CreateTexture2D", kSourceFile, __LINE__);
    GR_D3D_CheckHR(GR_D3D_Device->CreateDepthStencilView(record.depthTexture, &record.depthView),
                   "GR_D3D_Device->CreateDepthStencilView", kSourceFile, __LINE__);
}

} // namespace

void Texture_BoxFilterLevel(const uint8_t* source, int32_t width, int32_t height, uint8_t* destination)
{
    // Sizes round down, so an odd last column or row is not read: 5 x 3 becomes 2 x 1, made from
    // columns 0 to 3 of rows 0 and 1. The destination must hold nw * nh * 4 bytes.
    int32_t nw = std::max(width / 2, 1), nh = std::max(height / 2, 1);
    for (int32_t y = 0; y < nh; ++y) {
        for (int32_t x = 0; x < nw; ++x) {
            uint8_t* out = destination + (size_t(y) * size_t(nw) + size_t(x)) * 4;
            // The source must not be 1 x 1, since this branch reads a second texel next to the
            // first.
            if (width == 1 || height == 1) {
                // A one-texel-wide level halves only along its long side.
                size_t a = width == 1 ? size_t(2 * y) : size_t(2 * x);
                const uint8_t* p = source + a * 4;
                for (int c = 0; c < 4; ++c) out[c] = uint8_t((p[c] + p[4 + c]) / 2);
                continue;
            }
            const uint8_t* top = source + (size_t(2 * y) * size_t(width) + size_t(2 * x)) * 4;
            const uint8_t* bottom = top + size_t(width) * 4;
            // The bytes are added as int, so four values of 255 do not overflow; the division
            // drops the fraction, so 10, 10, 10 and 13 give 10.
            for (int c = 0; c < 4; ++c) out[c] = uint8_t((top[c] + top[4 + c] + bottom[c] + bottom[4 + c]) / 4);
        }
    }
}

void SetupD3DTexture(Texture* texture, int mipMode, const uint8_t* data, int32_t width, int32_t height)
{
    if (!GR_D3D_Device || !texture) return;
    BuildSource source = FindPixels(texture, data, width, height);
    // Decided by the absence of any pixel source, not by a flag. Pixels passed in data do not
    // change it.
    bool renderTarget = !texture->pageData && texture->pixels.empty();
    if (!renderTarget && !source.pixels) {
        g_DebugConsole->Output("Texture %d has no pixels to build from\n", texture->id);
        return;
    }
    // Tests the size about to be built, which can differ from the texture's when the pixels were
    // decoded or passed in. It also covers render targets, which GR_Texture_Create does not clamp.
    if (source.width > kTextureMaxDimension || source.height > kTextureMaxDimension) {
        char text[256];
        std::snprintf(
            text, sizeof text,
            "Attempting to create a texture of size %d x %d in SetupD3DTexture, this is bigger than the maximum "
            "allowable dimension (%d)\n",
            source.width, source.height, kTextureMaxDimension);
        g_DebugConsole->Output("%s", text);
        static const MessageBoxButton kOk[] = {{0, "OK"}};
        MessageBox_Show(MessageBoxKind::Error, "Error", text, kOk, 1);
        return;
    }
    // An empty texture from GR_Texture_Create passes as a render target above and ends here
    // without a record.
    if (source.width <= 0 || source.height <= 0) return;

    auto record = std::make_unique<D3DTextureRecord>();
    uint32_t format = renderTarget ? 6 : texture->format;
    GpuFormat deviceFormat = Texture_DeviceFormat(format);
    // Levels are filtered on the CPU from the source pixels, so a render target, having none, gets
    // a single level.
    bool possible = source.pixels && (deviceFormat == GpuFormat::R8G8B8A8Unorm || deviceFormat == GpuFormat::R32Float);
    if (possible) record->flags |= kTextureRecordMipsPossible;
    uint32_t levels = MipLevels(texture, mipMode, possible, source.width, source.height);

    // A reference into the record, so the bind flags added below are kept there too;
    // MakeTargetViews copies this description and the resolve takes its format from it.
    GpuTexture2DDesc& desc = record->desc;
    desc.width = uint32_t(source.width);
    desc.height = uint32_t(source.height);
    desc.mipLevels = levels;
    desc.format = deviceFormat;
    desc.bindFlags = kGpuBindShaderResource;
    uint32_t samples = g_GraphicsDevice.msaaLevel;
    if (renderTarget) {
        uint32_t quality = 0;
        if (samples > 0)
            GR_D3D_CheckHR(GR_D3D_Device->CheckMultisampleQualityLevels(deviceFormat, samples, &quality),
                           "GR_D3D_Device->CheckMultisampleQualityLevels", kSourceFile, __LINE__);
        // With multisampling there are two textures: one is drawn into, the other is resolved into
        // and sampled, so only the first needs the render-target flag. When the sample count has
        // no quality level, the plain texture does both jobs.
        if (samples > 0 && quality > 0) {
            GpuTexture2DDesc msaa = desc;
            msaa.sampleCount = samples;
            msaa.bindFlags = kGpuBindRenderTarget;
            GR_D3D_CheckHR(GR_D3D_Device->CreateTexture2D(msaa, nullptr, &record->msaaTexture),
                           "GR_D3D_Device->CreateTexture2D", kSourceFile, __LINE__);
            record->flags |= kTextureRecordMultisampled;
        } else {
            desc.bindFlags |= kGpuBindRenderTarget;
        }
    }
    GR_D3D_CheckHR(GR_D3D_Device->CreateTexture2D(desc, nullptr, &record->texture), "GR_D3D_Device->CreateTexture2D",
                   kSourceFile, __LINE__);
    if (record->texture && source.pixels) {
        GpuBox box;
        box.right = desc.width;
        box.bottom = desc.height;
        GR_D3D_Context->UpdateSubresource(record->texture, 0, &box, source.pixels,
                                          Texture_RowPitch(format, source.width));
        if (levels > 1) {
            UploadMipChain(record->texture, source.pixels, source.width, source.height, levels);
            record->flags |= kTextureRecordMipsMade;
        }
    }
    if (record->texture)
        GR_D3D_CheckHR(GR_D3D_Device->CreateShaderResourceView(record->texture, &record->view),
                       "GR_D3D_Device->CreateShaderResourceView", kSourceFile, __LINE__);
    if (renderTarget && record->texture) MakeTargetViews(texture, *record, samples);

    // A record whose texture could not be created is attached as well. While its generation
    // matches it does not count as stale, so callers must test the handle inside it.
    record->generation = g_GraphicsDevice.generation;
    texture->record = std::move(record);
    // The flag pairs the reports: one when the device side is made and one when
    // GR_Texture_ReleaseGPU clears it, with no second report from a repeated build.
    if (!(texture->flags & kTextureDeviceMade)) {
        texture->flags |= kTextureDeviceMade;
        if (GR_TextureServices().textureDebugLogUnpacked) GR_TextureServices().textureDebugLogUnpacked(texture);
        if (GR_TextureServices().texturePageUpdateGroupStatus)
            GR_TextureServices().texturePageUpdateGroupStatus(texture->id);
    }
}

void GR_Texture_EnsureGPU(Texture* texture, bool resolve, int mipMode, const uint8_t* data, int32_t width,
                          int32_t height)
{
    if (!texture || !GR_D3D_Device) return;
    D3DTextureRecord* record = texture->record.get();
    bool stale = !record || record->generation != g_GraphicsDevice.generation;
    bool rebuild = false;
    // Mode -1 never replaces a current record. A stale or absent one is still built, and with that
    // mode it gets one level.
    if (mipMode != -1 && record && !stale) {
        bool made = (record->flags & kTextureRecordMipsMade) != 0;
        bool possible = (record->flags & kTextureRecordMipsPossible) != 0;
        bool wants = (texture->flags & kTextureWantsMips) != 0;
        // A chain that cannot be made is never asked for again, or every bind would rebuild.
        rebuild = (mipMode == 1 && !made && possible) || (mipMode == 0 && made) ||
                  (mipMode == 2 && wants && !made && possible) || (mipMode == 2 && !wants && made);
    }
    if (rebuild || stale) {
        // The release must come first, while the old record still holds the handles and the
        // generation that decides whether they can be released.
        if (record) GR_Texture_ReleaseGPU(texture);
        SetupD3DTexture(texture, mipMode, data, width, height);
        // Read again because the earlier pointer died with the release; it is null when the build
        // gave up.
        record = texture->record.get();
    }
    // The shader view reads the plain texture, so without this step sampling would miss what was
    // last drawn into the multisampled one. Clearing the flag avoids resolving again until it is
    // next set.
    if (resolve && record && (record->flags & kTextureRecordMsaaNewer) &&
        (record->flags & kTextureRecordMultisampled)) {
        GR_D3D_Context->ResolveSubresource(record->texture, 0, record->msaaTexture, 0, record->desc.format);
        record->flags &= ~kTextureRecordMsaaNewer;
    }
}

bool GR_Texture_Prepare(Texture* texture)
{
    if (!texture) return false;
    GR_Texture_EnsureGPU(texture, true, int(g_RenderStateManager.GetCommittedSamplerState(0, eSS_MipEnable)));
    return texture->record && texture->record->texture;
}

bool GR_Texture_PrepareWithData(Texture* texture, const uint8_t* pixels, int32_t width, int32_t height)
{
    if (!texture || !pixels) return false;
    // The pixels are used only if this call has to build. When the device side is current they are
    // ignored, so this is no way to update a picture.
    GR_Texture_EnsureGPU(texture, true, int(g_RenderStateManager.GetCommittedSamplerState(0, eSS_MipEnable)), pixels,
                         width, height);
    return texture->record && texture->record->texture;
}

void GR_Texture_ReleaseGPU(Texture* texture)
{
    if (!texture) return;
    if (D3DTextureRecord* record = texture->record.get()) {
        // Objects of an earlier device went with it; only the current device's are released.
        if (GR_D3D_Device && record->generation == g_GraphicsDevice.generation) {
            auto release = [](auto handle) {
                if (handle) GR_D3D_Device->Release(handle);
            };
            // The views go before the textures they were made from.
            release(record->targetView);
            release(record->view);
            release(record->texture);
            release(record->depthView);
            release(record->depthTexture);
            release(record->msaaTexture);
        }
        // The record is dropped for an earlier generation too, so the next GR_Texture_EnsureGPU
        // finds none and builds afresh.
        texture->record.reset();
    }
    if (texture->flags & kTextureDeviceMade) {
        // Cleared before the callbacks, so one that reads the flag sees the texture as released.
        texture->flags &= ~kTextureDeviceMade;
        if (GR_TextureServices().textureDebugLogFlushed) GR_TextureServices().textureDebugLogFlushed(texture);
        if (GR_TextureServices().texturePageUpdateGroupStatus)
            GR_TextureServices().texturePageUpdateGroupStatus(texture->id);
    }
}
