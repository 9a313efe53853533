#pragma once
// FontTestSupport: font data images built by the packer's own writers (texture chunks and FONT)
// and read back through the loader's readers, and the table emptied after each test.

#include "FontWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A font of glyphs given directly (not baked): the sheet is a width x height image, white with
// alpha 255 inside every glyph's rectangle. Inline, for the test programs that make fonts without
// this file's loader.
inline PackFont FontTest_Font(const std::string& name, std::vector<FontGlyph> glyphs, std::vector<KerningPair> pairs,
                              int32_t sheetWidth = 32, int32_t sheetHeight = 16)
{
    PackFont font;
    font.name = name;
    font.baked.faceName = "Test Face";
    font.baked.ascender = 7;
    font.baked.sheetWidth = sheetWidth;
    font.baked.sheetHeight = sheetHeight;
    font.baked.rgba.assign(size_t(sheetWidth) * size_t(sheetHeight) * 4, 0xFF);
    for (size_t p = 3; p < font.baked.rgba.size(); p += 4) font.baked.rgba[p] = 0;
    for (const FontGlyph& g : glyphs)
        for (int32_t y = g.y; y < g.y + g.height && y < sheetHeight; ++y)
            for (int32_t x = g.x; x < g.x + g.width && x < sheetWidth; ++x)
                font.baked.rgba[(size_t(y) * size_t(sheetWidth) + size_t(x)) * 4 + 3] = 0xFF;
    font.baked.glyphs = std::move(glyphs);
    font.baked.pairs = std::move(pairs);
    return font;
}
// Packs the fonts' sheets and the fonts in that format version's layout into *image, then runs
// the texture readers and FONT_Load over it; false with the first refusal in error.
bool FontTest_Load(std::vector<PackFont> fonts, uint8_t formatVersion, std::vector<uint8_t>* image, std::string* error);
// The font table, the text state and the pages emptied.
void FontTest_Reset();
