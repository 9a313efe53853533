// Texture objects: creation from sizes, pixels and page data, the pixel store, freeing and the
// list of all textures.
#include "gfx/Texture.h"

#include "core/Console.h"
#include "core/Error.h"
#include "core/MemoryManager.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/RenderTarget.h"
#include "gfx/VertexBatch.h"

#include <algorithm>
#include <cstring>

namespace {

// Creates textures on the CPU side, links them into the list headed here, and takes them down
// again; the creation calls build no device objects. The picture lives either in the pixels
// vector, filled by GR_Texture_CopyPixels, or in page data that the texture only points to until
// the device build reads it. The copy and rectangle functions also send pixels to the device
// texture when one exists. GR_Texture_Free first cuts the ties to the batch, the render targets
// and the stages, then releases the device side, and deletes the object last.
Texture* s_first = nullptr;
TextureServices s_services;

struct FormatRow {
    GpuFormat device;
    uint32_t blockBytes; // per 4 x 4 block; 0 for texel formats
    // Each row with a device format sets exactly one of the two sizes, and Texture_RowPitch uses
    // the zero in blockBytes to tell texel formats apart.
    uint32_t texelBytes;
};

// Indexed by the runner's format; 7, 8 and 12 up make no texture.
constexpr FormatRow kFormats[] = {
    {GpuFormat::Unknown, 0, 0},       {GpuFormat::BC1Unorm, 8, 0},  {GpuFormat::BC1Unorm, 8, 0},
    {GpuFormat::BC2Unorm, 16, 0},     {GpuFormat::BC2Unorm, 16, 0}, {GpuFormat::BC3Unorm, 16, 0},
    {GpuFormat::R8G8B8A8Unorm, 0, 4}, {GpuFormat::Unknown, 0, 0},   {GpuFormat::Unknown, 0, 0},
    {GpuFormat::R16Float, 0, 2},      {GpuFormat::R32Float, 0, 4},  {GpuFormat::B5G6R5Unorm, 0, 2},
};

void Link(Texture* texture)
{
    texture->next = s_first;
    s_first = texture;
}

void Unlink(Texture* texture)
{
    // Walking the links instead of the nodes lets one assignment remove the head and a middle
    // entry alike. A texture that is not listed leaves the list as it was.
    for (Texture** link = &s_first; *link; link = &(*link)->next) {
        if (*link == texture) {
            *link = texture->next;
            return;
        }
    }
}

uint32_t ReadU32(const uint8_t* data)
{
    // The copy allows an unaligned address; the value comes out in the byte order of the machine.
    uint32_t value;
    std::memcpy(&value, data, 4);
    return value;
}

void Describe(TexturePageDescription* description, int32_t width, int32_t height, int32_t bits, uint32_t format)
{
    if (!description) return;
    description->width = width;
    description->height = height;
    description->bitsPerPixel = bits;
    description->mips = 0;
    description->format = format;
}

} // namespace

TextureServices& GR_TextureServices()
{
    return s_services;
}

GpuFormat Texture_DeviceFormat(uint32_t format)
{
    return format < std::size(kFormats) ? kFormats[format].device : GpuFormat::Unknown;
}

uint32_t Texture_RowPitch(uint32_t format, int32_t width)
{
    if (format >= std::size(kFormats) || width <= 0) return 0;
    const FormatRow& row = kFormats[format];
    // A row here is a row of blocks, so the width rounds up. Width 10 in format 1 gives (10 + 3) /
    // 4 = 3 blocks of 8 bytes, 24 in all; in format 6 it gives 10 x 4 = 40.
    if (row.blockBytes) return uint32_t((width + 3) / 4) * row.blockBytes;
    return uint32_t(width) * row.texelBytes;
}

Texture* GR_Texture_Create(int32_t width, int32_t height, int32_t mips, uint32_t flags, uint32_t format)
{
    auto* texture = new Texture;
    texture->format = format;
    // Linked before the size check, so an empty texture is on the list too and also ends with
    // GR_Texture_Free.
    Link(texture);
    if (width <= 0 || height <= 0) return texture;
    bool renderTarget = (flags & kTextureCreateRenderTarget) != 0;
    // Each side is clamped on its own: with a limit of 8192, 10000 x 300 becomes 8192 x 300.
    // Render targets keep the requested size and meet a limit only in SetupD3DTexture.
    if (!renderTarget) {
        int32_t limit = GR_D3D_GetMaxTextureSize();
        width = std::min(width, limit);
        height = std::min(height, limit);
    }
    texture->width = width;
    texture->height = height;
    texture->mipCount = renderTarget ? 0 : mips;
    if (renderTarget && (flags & kTextureCreateDepth)) texture->flags |= kTextureHasDepth;
    if (flags & kTextureCreateWantsMips) texture->flags |= kTextureWantsMips;
    if (flags & kTextureCreateKeepOverFlush) texture->flags |= kTextureKeepOverFlush;
    // The empty store is what marks a render target later: SetupD3DTexture treats a texture with
    // neither page data nor pixels as one.
    if (!renderTarget) texture->pixels.assign(size_t(width) * size_t(height) * 4 + 16, 0);
    return texture;
}

Texture* GR_Texture_CreateFromRGBA(const uint8_t* pixels, int32_t width, int32_t height,
                                   TexturePageDescription* description)
{
    Texture* texture = GR_Texture_Create(width, height, 0, 0, 6);
    // The unclamped width is passed because it is the stride of the source rows; columns and rows
    // beyond the clamped size are dropped.
    GR_Texture_CopyPixels(texture, width, height, pixels);
    int32_t limit = GR_D3D_GetMaxTextureSize();
    Describe(description, std::min(width, limit), std::min(height, limit), 32, 6);
    return texture;
}

Texture* GR_Texture_CreateFromData(const uint8_t* data, uint32_t size, TexturePageDescription* description, uint32_t,
                                   bool scalable)
{
    if (!data || size < 4) return nullptr;
    if (std::memcmp(data, "RAW ", 4) == 0) {
        if (size < 16) {
            g_DebugConsole->Output("Texture page data too short for its header (%u bytes)\n", size);
            return nullptr;
        }
        uint32_t width = ReadU32(data + 4), height = ReadU32(data + 8);
        uint32_t format = ReadU32(data + 12) == 1 ? 11 : 6;
        // Widened to 64 bits before multiplying so large sizes cannot wrap. A 100 x 50 page in
        // format 6 needs 20000 bytes, so with the 16-byte header size must be at least 20016.
        uint64_t bytes = uint64_t(width) * height * (format == 11 ? 2 : 4);
        // A page whose pixels end before its header says is refused rather than read past.
        if (width > 0x7FFFFFFF || height > 0x7FFFFFFF || bytes > uint64_t(size) - 16) {
            g_DebugConsole->Output("Texture page data holds %u bytes, too few for %u x %u pixels\n", size - 16, width,
                                   height);
            return nullptr;
        }
        auto* texture = new Texture;
        Link(texture);
        texture->format = format;
        texture->width = int32_t(width);
        texture->height = int32_t(height);
        // ownsPageData stays false, so the caller must keep these bytes alive for as long as the
        // device side may be built from them.
        texture->pageData = data;
        texture->pageDataSize = size;
        Describe(description, texture->width, texture->height, format == 11 ? 16 : 32, format);
        return texture;
    }
    static const uint8_t kPng[4] = {0x89, 'P', 'N', 'G'};
    bool png = std::memcmp(data, kPng, 4) == 0;
    bool qoi = std::memcmp(data, "fioq", 4) == 0 || std::memcmp(data, "2zoq", 4) == 0;
    if (!png && !qoi) return nullptr;
    auto* texture = new Texture;
    Link(texture);
    texture->format = 6;
    // These sizes stand when the header cannot be read: the texture is still returned, described
    // as 1 x 1.
    texture->width = texture->height = 1;
    if (!scalable) texture->flags |= kTextureKeepFullSize;
    texture->pageData = data;
    texture->pageDataSize = size;
    int width = -1, height = -1;
    const auto& sizeOf = GR_TextureServices().pageDataSize;
    if (sizeOf && sizeOf(data, size, &width, &height) && width > 0 && height > 0) {
        texture->width = width;
        texture->height = height;
    } else {
        g_DebugConsole->Output("an error occured");
    }
    Describe(description, texture->width, texture->height, texture->format == 6 ? 32 : 16, texture->format);
    return texture;
}

bool GR_Texture_CopyPixels(Texture* texture, int32_t width, int32_t height, const uint8_t* pixels)
{
    int32_t W = texture->width, H = texture->height;
    // A skipped copy also reports true, so the result does not tell whether anything was written.
    if (W <= 0 || H <= 0 || width <= 0 || height <= 0 || !pixels) return true;
    if (texture->format == 11 || texture->pixels.empty()) return true;
    // A 10 x 10 image in a 16 x 16 store fills columns 0 to 9, repeats column 9 into column 10 and
    // row 9 into row 10, and leaves the rest of the store as it was.
    int32_t columns = std::min(width, W), rows = std::min(height, H);
    uint8_t* store = texture->pixels.data();
    for (int32_t y = 0; y < rows; ++y) {
        const uint8_t* from = pixels + size_t(y) * size_t(width) * 4;
        uint8_t* to = store + size_t(y) * size_t(W) * 4;
        std::memcpy(to, from, size_t(columns) * 4);
        // The edge texel is repeated so filtering at the image's border finds no garbage.
        if (width < W) std::memcpy(to + size_t(width) * 4, from + size_t(width - 1) * 4, 4);
    }
    if (height < H) {
        const uint8_t* last = pixels + size_t(height - 1) * size_t(width) * 4;
        uint8_t* to = store + size_t(height) * size_t(W) * 4;
        std::memcpy(to, last, size_t(columns) * 4);
        // Fills the corner texel at (width, height), which neither the row loop nor the row copy
        // above reaches.
        if (width < W) std::memcpy(to + size_t(width) * 4, last + size_t(width - 1) * 4, 4);
    }
    D3DTextureRecord* record = texture->record.get();
    if (record && record->texture && GR_D3D_Context) {
        GpuBox box;
        box.right = uint32_t(W);
        box.bottom = uint32_t(H);
        GR_D3D_Context->UpdateSubresource(record->texture, 0, &box, store, uint32_t(W) * 4);
    }
    return true;
}

bool GR_Texture_UpdateRect(Texture* texture, int32_t x, int32_t y, int32_t width, int32_t height)
{
    // False means there is no CPU store to read from. A missing device side or an empty rectangle
    // still counts as success.
    if (texture->pixels.empty()) return false;
    D3DTextureRecord* record = texture->record.get();
    if (!record || !record->texture || !GR_D3D_Context) return true;
    int32_t left = std::max(x, 0), top = std::max(y, 0);
    // The sum is taken in 64 bits so a large x plus width cannot overflow. With x = -5 and width =
    // 20, left is 0 and right is 15.
    int32_t right = std::min<int64_t>(int64_t(x) + width, texture->width);
    int32_t bottom = std::min<int64_t>(int64_t(y) + height, texture->height);
    if (right <= left || bottom <= top) return true;
    int32_t w = right - left, h = bottom - top;
    // The rectangle's rows are packed together because the upload below uses a pitch of w * 4, not
    // the pitch of the whole store.
    std::vector<uint8_t> block(size_t(w) * size_t(h) * 4);
    for (int32_t row = 0; row < h; ++row)
        std::memcpy(block.data() + size_t(row) * size_t(w) * 4,
                    texture->pixels.data() + (size_t(top + row) * size_t(texture->width) + size_t(left)) * 4,
                    size_t(w) * 4);
    GpuBox box;
    box.left = uint32_t(left);
    box.top = uint32_t(top);
    box.right = uint32_t(right);
    box.bottom = uint32_t(bottom);
    GR_D3D_Context->UpdateSubresource(record->texture, 0, &box, block.data(), uint32_t(w) * 4);
    return true;
}

// The texture stays on the list with its pixels or page data, so GR_Texture_EnsureGPU can build
// the device side again.
void GR_Texture_Release(Texture* texture)
{
    if (!texture) return;
    // Vertices queued with the texture are drawn with it before it goes.
    if (GR_VB_GetBatchTexture() == texture) GR_VB_Flush();
    GR_D3D_ForgetRenderTarget(texture);
    GR_Texture_ReleaseGPU(texture);
}

void GR_Texture_Free(Texture* texture)
{
    if (!texture) return;
    if (GR_VB_GetBatchTexture() == texture) GR_VB_Flush();
    // The refusal comes before anything is released, so a refused texture remains complete and
    // listed. The screen target is exempt from this test.
    if (texture != GR_D3D_GetScreenTarget() && GR_D3D_IsColourTargetOnStack(texture)) {
        PTError("Cannot free this surface - call surface_reset_target before calling surface_free\n");
        return;
    }
    GR_D3D_ForgetRenderTarget(texture);
    // The stages hold plain pointers, so they must let go before the delete below or they would
    // point at freed memory.
    GR_D3D_UnbindTextureEverywhere(texture);
    GR_Texture_ReleaseGPU(texture);
    texture->spare = 0;
    if (texture->ownsPageData) MemoryManager::Free(const_cast<uint8_t*>(texture->pageData));
    Unlink(texture);
    delete texture;
}

void GR_Texture_Preload(Texture*)
{}

void GR_Texture_SetPriority(Texture*, int)
{}

Texture* GR_Texture_First()
{
    return s_first;
}
