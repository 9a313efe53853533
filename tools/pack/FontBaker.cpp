#include "FontBaker.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>

#include "font/TrueTypeFace.h"
#include "sprite/Image.h"

namespace {

constexpr int32_t kBorder = 1;

// Shelves from the top: the widest sheet side the images need, up to 1024 pixels.
int32_t SheetWidth(const std::vector<TrueTypeFace::Image>& images)
{
    int64_t area = 0;
    int32_t widest = 1;
    for (const TrueTypeFace::Image& image : images) {
        area += int64_t(image.width + 2 * kBorder) * (image.height + 2 * kBorder);
        widest = std::max(widest, image.width + 2 * kBorder);
    }
    int32_t width = 64;
    while (width < 1024 && int64_t(width) * width < area * 2) width *= 2;
    return std::max(width, widest);
}

} // namespace

bool FontBaker_Bake(const std::vector<uint8_t>& file, float size,
                    const std::vector<std::pair<uint32_t, uint32_t>>& ranges, bool antialias, BakedFont* out,
                    std::string* error)
{
    TrueTypeFace face;
    if (!face.Open(file.data(), file.size(), size, error)) return false;
    std::set<uint32_t> codes{32};
    for (const auto& [first, last] : ranges)
        for (uint32_t c = first; c <= std::min<uint32_t>(last, 0xFFFF); ++c)
            if (face.HasCode(c)) codes.insert(c);
    *out = BakedFont{};
    out->faceName = face.FamilyName();
    out->ascender = face.Ascender();
    out->lineHeight = face.LineHeight();
    std::vector<TrueTypeFace::Image> images;
    for (uint32_t code : codes) {
        FontGlyph glyph;
        glyph.character = uint16_t(code);
        TrueTypeFace::Image image;
        if (!face.Render(code, antialias, &glyph, &image)) image = TrueTypeFace::Image{};
        // The space stands as tall as the line, so the font's line height is the face's as it is
        // for the same face added at run time, and as wide as it advances: text laid out from the
        // glyph boxes (a script library's) takes a space's box as its width, and an empty box ran
        // words together.
        if (code == 32) {
            image.width = std::max(image.width, int32_t(glyph.shift));
            image.height = std::max(image.height, out->lineHeight);
            image.coverage.assign(size_t(image.width) * size_t(image.height), 0);
            glyph.width = int16_t(image.width);
            glyph.height = int16_t(image.height);
        }
        // A font's line height is its tallest glyph's: a glyph reaching below the line (a deep
        // descender) records the line's height, as the same face added at run time measures. Its
        // image stays whole on the sheet; the drawn box's lower border takes one more row.
        glyph.height = int16_t(std::min<int32_t>(glyph.height, out->lineHeight));
        // A pair stored on a glyph is applied when the glyph follows the pair's character, so it
        // holds FreeType's kerning of that character followed by this one.
        glyph.firstPair = uint32_t(out->pairs.size());
        if (face.HasKerning())
            for (uint32_t other : codes) {
                int16_t amount = 0;
                if (face.Kerning(other, code, &amount)) out->pairs.push_back({int16_t(other), amount});
            }
        glyph.kerningCount = int16_t(out->pairs.size() - glyph.firstPair);
        out->glyphs.push_back(glyph);
        images.push_back(std::move(image));
    }
    const int32_t width = SheetWidth(images);
    // Placed in 32 bits first: only a sheet that passes the size rule below gets its 16-bit fields.
    std::vector<std::pair<int32_t, int32_t>> positions(images.size());
    int32_t x = 0, y = 0, shelf = 0;
    for (size_t i = 0; i < images.size(); ++i) {
        const int32_t w = images[i].width + 2 * kBorder, h = images[i].height + 2 * kBorder;
        if (x + w > width) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        positions[i] = {x + kBorder, y + kBorder};
        x += w;
        shelf = std::max(shelf, h);
    }
    // The sheet is one image on one texture page, held to the image size rule; within it every
    // glyph's position fits the chunk's 16-bit fields.
    const int32_t sheetHeight = std::max(y + shelf, 1);
    if (!Image_OutsideSizeAllowed(width, sheetHeight)) {
        char size_text[32];
        std::snprintf(size_text, sizeof size_text, "%g", double(size));
        *error = "a size of " + std::string(size_text) + " needs a glyph sheet of " + std::to_string(width) + " x " +
                 std::to_string(sheetHeight) + " pixels, more than the " + std::to_string(Image_MaxSide()) +
                 " a side one sheet may have";
        *out = BakedFont{};
        return false;
    }
    static_assert(kOutsideImageMaxSide < INT16_MAX, "glyph positions are 16-bit");
    for (size_t i = 0; i < images.size(); ++i) {
        out->glyphs[i].x = int16_t(positions[i].first);
        out->glyphs[i].y = int16_t(positions[i].second);
    }
    out->sheetWidth = width;
    out->sheetHeight = sheetHeight;
    out->rgba.assign(size_t(out->sheetWidth) * size_t(out->sheetHeight) * 4, 0);
    for (size_t p = 0; p < out->rgba.size(); p += 4) out->rgba[p] = out->rgba[p + 1] = out->rgba[p + 2] = 0xFF;
    for (size_t i = 0; i < images.size(); ++i) {
        const TrueTypeFace::Image& image = images[i];
        for (int32_t r = 0; r < image.height; ++r)
            for (int32_t c = 0; c < image.width; ++c)
                out->rgba[((size_t(out->glyphs[i].y) + size_t(r)) * size_t(out->sheetWidth) + size_t(out->glyphs[i].x) +
                           size_t(c)) *
                              4 +
                          3] = image.coverage[size_t(r) * size_t(image.width) + size_t(c)];
    }
    return true;
}
