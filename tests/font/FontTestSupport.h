#pragma once
// FontTestSupport: font data images built by the packer's own writers (texture chunks and FONT)
// and read back through the loader's readers, and the table emptied after each test.

#include "FontWriter.h"

#include <cstdint>
#include <string>
#include <vector>

// A font of glyphs given directly (not baked): the sheet is a width x height image, white with
// alpha 255 inside every glyph's rectangle.
PackFont FontTest_Font(const std::string& name, std::vector<FontGlyph> glyphs, std::vector<KerningPair> pairs,
                       int32_t sheetWidth = 32, int32_t sheetHeight = 16);
// Packs the fonts' sheets and the fonts in that format version's layout into *image, then runs
// the texture readers and FONT_Load over it; false with the first refusal in error.
bool FontTest_Load(std::vector<PackFont> fonts, uint8_t formatVersion, std::vector<uint8_t>* image, std::string* error);
// The font table, the text state and the pages emptied.
void FontTest_Reset();
