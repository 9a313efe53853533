/*
 * Builds image fixtures in memory: repeatable pixel patterns, files encoded with libpng, giflib
 * and libjpeg, and a scope that changes the device's texture limit. libpng and giflib write
 * through callbacks whose user pointer is the output vector, while libjpeg fills a buffer of its
 * own that is copied afterwards. Errors surface differently: a libpng error gives an empty result,
 * and a failed EGifOpen throws.
 */
#include "ImageTestSupport.h"

#include <cstdio>
#include <jpeglib.h>
#include <gif_lib.h>
#include <png.h>

#include <cstring>
#include <stdexcept>

#include "gfx/GraphicsDevice.h"
#include "gfx/Texture.h"

Bytes TestImage_Pattern(int width, int height, uint32_t seed)
{
    Bytes pixels(size_t(width) * size_t(height) * 4);
    // Unsigned arithmetic wraps, so a seed gives the same pixels on every run.
    uint32_t state = seed * 2654435761u + 1;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        state = state * 1664525u + 1013904223u;
        // Mostly smooth with runs and jumps, so that every kind of op gets used.
        const uint32_t kind = (state >> 28) & 7;
        // Of the eight kinds, 0 to 2 copy the previous pixel, 3 to 5 step from it, and 6 and 7
        // start afresh. The first pixel has no predecessor and takes the last branch whatever its
        // kind.
        if (kind < 3 && i >= 4) {
            std::memcpy(&pixels[i], &pixels[i - 4], 4);
        } else if (kind < 6 && i >= 4) {
            // Each channel takes three bits of its own, giving a step of -3 to +4. The cast wraps:
            // 254 + 4 becomes 2.
            for (int c = 0; c < 4; ++c)
                pixels[i + size_t(c)] = uint8_t(pixels[i - 4 + size_t(c)] + int((state >> (c * 5)) & 7) - 3);
        } else {
            for (int c = 0; c < 4; ++c) pixels[i + size_t(c)] = uint8_t(state >> (c * 7));
        }
    }
    return pixels;
}

std::string TestImage_Describe(const uint8_t* rgba, size_t pixels)
{
    std::string text;
    // The longest item, a space and four three-digit values, needs 19 bytes with its terminator.
    char item[32];
    for (size_t i = 0; i < pixels; ++i) {
        std::snprintf(item, sizeof item, "%s(%d,%d,%d,%d)", i ? " " : "", rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2],
                      rgba[i * 4 + 3]);
        text += item;
    }
    return text;
}

namespace {

void Png_Append(png_structp png, png_bytep data, size_t count)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}

// Nothing is pending in a vector, but the function has to exist: given null, libpng uses its stdio
// flush, which treats the I/O pointer as a FILE.
void Png_Flush(png_structp)
{}

int Gif_Append(GifFileType* gif, const GifByteType* data, int count)
{
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + count);
    // giflib compares this with the length it asked for and takes a difference as a write error.
    return count;
}

// Returns null for an empty list, which giflib takes as no map. The number of triples must be a
// power of two, as GifMakeMapObject accepts no other count. The caller frees the map.
ColorMapObject* MakeMap(const Bytes& rgb)
{
    if (rgb.empty()) return nullptr;
    const int count = int(rgb.size() / 3);
    ColorMapObject* map = GifMakeMapObject(count, nullptr);
    for (int i = 0; i < count; ++i) {
        map->Colors[i].Red = rgb[size_t(i) * 3];
        map->Colors[i].Green = rgb[size_t(i) * 3 + 1];
        map->Colors[i].Blue = rgb[size_t(i) * 3 + 2];
    }
    return map;
}

} // namespace

Bytes TestPng_Encode(const PngSpec& spec)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, where setjmp then returns non-zero.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, Png_Append, Png_Flush);
    png_set_IHDR(png, info, png_uint_32(spec.width), png_uint_32(spec.height), spec.bitDepth, spec.colourType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    // Stops before an incomplete triple: 7 bytes give two entries.
    for (size_t i = 0; i + 2 < spec.palette.size(); i += 3)
        palette.push_back(png_color{spec.palette[i], spec.palette[i + 1], spec.palette[i + 2]});
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    png_color_16 colour{};
    // libpng reads gray for grey images and the other three for RGB, so the first value goes to
    // both gray and red.
    colour.gray = spec.trnsColour[0];
    colour.red = spec.trnsColour[0];
    colour.green = spec.trnsColour[1];
    colour.blue = spec.trnsColour[2];
    if (!spec.trns.empty() || spec.hasTrnsColour)
        png_set_tRNS(png, info, spec.trns.empty() ? nullptr : spec.trns.data(), int(spec.trns.size()),
                     spec.hasTrnsColour ? &colour : nullptr);
    png_write_info(png, info);
    // The row size comes from the samples, not from width and bit depth, so they must hold exactly
    // height packed rows.
    const size_t rowBytes = spec.samples.size() / size_t(spec.height);
    std::vector<png_bytep> rows;
    for (int y = 0; y < spec.height; ++y)
        rows.push_back(const_cast<png_bytep>(spec.samples.data()) + size_t(y) * rowBytes);
    // Takes whole rows even for an interlaced image; libpng picks out the Adam7 passes itself.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes TestGif_Encode(const GifSpec& spec)
{
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, Gif_Append, &error);
    if (!gif) throw std::runtime_error("EGifOpen failed");
    // Selects GIF89a, the version that defines extension blocks.
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = MakeMap(spec.globalMap);
    ColorMapObject* local = MakeMap(spec.localMap);
    EGifPutScreenDesc(gif, spec.screenWidth, spec.screenHeight, spec.bitsPerPixel, 0, global);
    for (const Bytes& block : spec.controlBlocks)
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(block.size()), block.data());
    EGifPutImageDesc(gif, spec.left, spec.top, spec.width, spec.height, false, local);
    // EGifPutLine takes a non-const line and masks its pixels in place, so it works on a copy.
    Bytes raster = spec.raster;
    for (int y = 0; y < spec.height; ++y) EGifPutLine(gif, raster.data() + size_t(y) * size_t(spec.width), spec.width);
    EGifCloseFile(gif, &error);
    // giflib made its own copies of the maps, so these are still ours to free.
    GifFreeMapObject(global);
    GifFreeMapObject(local);
    if (spec.shrinkGlobalMapTo >= 0 && !spec.globalMap.empty()) {
        // The global table follows the 13-byte header and screen descriptor.
        const size_t oldBytes = spec.globalMap.size();
        const size_t newBytes = size_t(spec.shrinkGlobalMapTo) * 3;
        // Cutting 8 entries to 2 removes bytes 19 to 36: 13 + 6 up to 13 + 24.
        out.erase(out.begin() + 13 + ptrdiff_t(newBytes), out.begin() + 13 + ptrdiff_t(oldBytes));
        if (spec.shrinkGlobalMapTo == 0) {
            // Bit 7 of this byte says that a global table follows.
            out[10] &= 0x7F;
        } else {
            // The low three bits hold n for a table of 2 << n entries, so 4 entries are stored as
            // 1.
            int bits = 0;
            while ((2 << bits) < spec.shrinkGlobalMapTo) ++bits;
            out[10] = uint8_t((out[10] & 0xF8) | bits);
        }
    }
    return out;
}

Bytes TestJpeg_Encode(int width, int height, int colourSpace, const Bytes& samples)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    // The standard handlers end the process on a fatal error, so there is no failure result.
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer makes libjpeg allocate one with malloc and enlarge it as needed.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    const J_COLOR_SPACE space = colourSpace == 1 ? JCS_GRAYSCALE : colourSpace == 4 ? JCS_CMYK : JCS_RGB;
    cinfo.input_components = colourSpace == 1 ? 1 : colourSpace == 4 ? 4 : 3;
    cinfo.in_color_space = space;
    jpeg_set_defaults(&cinfo);
    // Must follow jpeg_set_defaults, which reads in_color_space and would choose YCbCr for RGB
    // input.
    jpeg_set_colorspace(&cinfo, space);
    jpeg_set_quality(&cinfo, 100, TRUE);
    for (int i = 0; i < cinfo.num_components; ++i)
        cinfo.comp_info[i].h_samp_factor = cinfo.comp_info[i].v_samp_factor = 1;
    jpeg_start_compress(&cinfo, TRUE);
    const size_t rowBytes = size_t(width) * size_t(cinfo.input_components);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data()) + cinfo.next_scanline * rowBytes;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // jpeg_finish_compress has stored the final pointer and length. Destroying the compressor
    // doesn't free the buffer, so that is done here after the copy.
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

TextureLimitScope::TextureLimitScope(int32_t featureLevel)
    : m_level(featureLevel), m_previous(uint32_t(g_GraphicsDevice.featureLevel))
{
    if (m_level == 0) return;
    g_GraphicsDevice.featureLevel = GpuFeatureLevel(m_level);
    GR_D3D_SetMaxTextureSize();
}

TextureLimitScope::~TextureLimitScope()
{
    if (m_level == 0) return;
    // The limit is recomputed at this fixed level, not the saved one. The saved level is put back
    // afterwards without another call, so the limit stays as just set.
    g_GraphicsDevice.featureLevel = GpuFeatureLevel(0xB000);
    GR_D3D_SetMaxTextureSize();
    g_GraphicsDevice.featureLevel = GpuFeatureLevel(m_previous);
}
