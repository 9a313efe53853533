#include "sprite/ReadPNG.h"

#include <png.h>

#include <cstring>
#include <memory>

#include "core/Console.h"
#include "core/MemoryManager.h"
#include "sprite/Image.h"

// libpng reports errors by longjmp to the point set in Decode. Nothing in Decode or in the read
// callback holds an object with a destructor, so the jump skips no C++ cleanup; the memory
// manager's failure handler may throw from Decode (never from inside a libpng frame), and
// ReadPNG catches that to destroy the structures before passing it on.
//
// The structures are made with the installed library's own version string: libpng 1.6 refuses
// a caller built against another minor version.

namespace {

constexpr uint32_t kSignatureBytes = 8;

PNGReadContext* s_sharedContext = nullptr;

void PNG_ReadData(png_structp png, png_bytep out, size_t count)
{
    auto* ctx = static_cast<PNGReadContext*>(png_get_io_ptr(png));
    if (count > ctx->length - ctx->cursor) png_error(png, "Read past the end of the PNG data");
    std::memcpy(out, ctx->data + ctx->cursor, count);
    ctx->cursor += uint32_t(count);
}

// libpng's own handlers print to standard error, and a damaged file can repeat a warning per row
// (one fuzzing run wrote hundreds of megabytes of them). Its messages go nowhere: a failure is
// reported by Run's own line, and a warning changes nothing the caller sees.
[[noreturn]] void PNG_Error(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void PNG_Warning(png_structp, png_const_charp)
{}

void DestroyStructs(PNGReadContext* ctx)
{
    if (ctx->png) png_destroy_read_struct(&ctx->png, &ctx->info, &ctx->endInfo);
    ctx->png = nullptr;
    ctx->info = nullptr;
    ctx->endInfo = nullptr;
}

// Every colour type and bit depth is brought to 8-bit RGBA, because every caller takes the
// pixels as width x height x 4 bytes (the decode job even sizes its buffer that way).
void SetTransformations(png_structp png, png_infop info)
{
    const int bitDepth = png_get_bit_depth(png, info);
    const int colourType = png_get_color_type(png, info);
    const bool hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;

    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if ((colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_RGB ||
         colourType == PNG_COLOR_TYPE_PALETTE) &&
        !hasTransparency)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    // Grey or RGB with a transparency chunk has no alpha channel and gets no filler: the
    // chunk itself becomes the alpha.
    if (hasTransparency && colourType != PNG_COLOR_TYPE_PALETTE) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_scale_16(png);
    png_set_interlace_handling(png);
}

// The libpng calls, under the error jump. False on any failure; the caller cleans up.
bool Decode(PNGReadContext* ctx, bool readPixels)
{
    if (ctx->data == nullptr || ctx->length < kSignatureBytes || png_sig_cmp(ctx->data, 0, kSignatureBytes) != 0) {
        g_DebugConsole->Output("Not a PNG\n");
        return false;
    }
    ctx->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PNG_Error, PNG_Warning);
    if (!ctx->png) return false;
    ctx->info = png_create_info_struct(ctx->png);
    ctx->endInfo = png_create_info_struct(ctx->png);
    if (!ctx->info || !ctx->endInfo) return false;
    if (setjmp(png_jmpbuf(ctx->png))) return false;

    // libpng allocates an ancillary chunk at the length its header claims before reading it
    // (a length past its limit is only a warning), so a file of a hundred bytes could ask for
    // 2 GB. None of them matter to the pixels here: every chunk but IHDR, PLTE, tRNS, IDAT and
    // IEND is skipped unread.
    png_set_keep_unknown_chunks(ctx->png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    ctx->cursor = kSignatureBytes;
    png_set_read_fn(ctx->png, ctx, PNG_ReadData);
    png_set_sig_bytes(ctx->png, int(kSignatureBytes));
    png_read_info(ctx->png, ctx->info);

    SetTransformations(ctx->png, ctx->info);
    ctx->width = png_get_image_width(ctx->png, ctx->info);
    ctx->height = png_get_image_height(ctx->png, ctx->info);
    png_read_update_info(ctx->png, ctx->info);
    const size_t rowBytes = png_get_rowbytes(ctx->png, ctx->info);
    if (rowBytes != size_t(ctx->width) * 4) png_error(ctx->png, "PNG rows did not come out as 8-bit RGBA");
    if (!readPixels) return true;
    // The header alone may claim any size up to libpng's own limit of a million a side; nothing
    // is allocated for an image the size rule refuses.
    if (!Image_OutsideSizeAllowed(ctx->width, ctx->height)) {
        g_DebugConsole->Output("ReadPNG :: an image of %u x %u pixels is larger than allowed\n", ctx->width,
                               ctx->height);
        return false;
    }

    if (!ctx->pixels) ctx->pixels = static_cast<uint8_t*>(MemoryManager_AllocNoClear(rowBytes * ctx->height));
    ctx->rows = static_cast<uint8_t**>(MemoryManager_AllocNoClear(sizeof(uint8_t*) * ctx->height));
    if (!ctx->pixels || !ctx->rows) return false;
    for (uint32_t i = 0; i < ctx->height; ++i) ctx->rows[i] = ctx->pixels + size_t(i) * rowBytes;
    png_read_image(ctx->png, ctx->rows);
    return true;
}

int Run(PNGReadContext* ctx, bool readPixels)
{
    const bool pixelsPreset = ctx->pixels != nullptr;
    bool ok = false;
    try {
        ok = Decode(ctx, readPixels);
    } catch (...) {
        PNGReadContext_Release(ctx, pixelsPreset);
        ctx->failed = 1;
        throw;
    }
    if (ok) return 1;
    PNGReadContext_Release(ctx, pixelsPreset);
    ctx->failed = 1;
    g_DebugConsole->Output("ReadPNG :: a PNG error occured\n");
    return 0;
}

} // namespace

int ReadPNG(PNGReadContext* ctx)
{
    return Run(ctx, true);
}

int ReadPNG_ReadInfo(PNGReadContext* ctx)
{
    return Run(ctx, false);
}

void PNGReadContext_Release(PNGReadContext* ctx, bool keepPixels)
{
    DestroyStructs(ctx);
    MemoryManager::Free(ctx->rows);
    ctx->rows = nullptr;
    if (!keepPixels) {
        MemoryManager::Free(ctx->pixels);
        ctx->pixels = nullptr;
    }
}

uint8_t* ReadPNG_Decode(const uint8_t* data, uint32_t length, int* width, int* height, bool allowScaling)
{
    // A context still held is an image its caller never released; handing it back again would
    // give the caller the wrong picture, so it is dropped and the new data decoded.
    ReadPNG_FreeContext();
    *width = -1;
    *height = -1;
    auto ctx = std::make_unique<PNGReadContext>();
    ctx->data = data;
    ctx->length = length;
    if (!ReadPNG(ctx.get())) return nullptr;

    int w = int(ctx->width);
    int h = int(ctx->height);
    Image_ApplyScale(ctx->pixels, &w, &h, allowScaling ? Image_GetGlobalTextureScale() : 1);
    *width = w;
    *height = h;
    s_sharedContext = ctx.release();
    return s_sharedContext->pixels;
}

void ReadPNG_FreeContext()
{
    if (!s_sharedContext) return;
    PNGReadContext_Release(s_sharedContext, false);
    delete s_sharedContext;
    s_sharedContext = nullptr;
}

bool ReadPNG_GetSize(const uint8_t* data, uint32_t length, int* width, int* height)
{
    PNGReadContext ctx;
    ctx.data = data;
    ctx.length = length;
    const bool ok = ReadPNG_ReadInfo(&ctx) != 0;
    *width = ok ? int(ctx.width) : -1;
    *height = ok ? int(ctx.height) : -1;
    PNGReadContext_Release(&ctx, false);
    return ok;
}
