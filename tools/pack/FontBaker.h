#pragma once
// The font baker: a TrueType or OpenType face rendered at 96 dpi into a glyph sheet, sized and
// laid out as the runner's glyph cache renders the same face (rows from the ascender line), so a
// baked font and the same file added at run time measure alike glyph by glyph. Every glyph keeps
// at least one transparent pixel around it on the sheet, since glyph drawing samples that border.
// Its kerning pairs are the data file's: a pair on a glyph is the face's kerning of the pair's
// character followed by the glyph (a font added at run time stores the face's kerning of the glyph
// followed by the character there).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "font/Font.h"

struct BakedFont {
    std::string faceName;
    int32_t ascender = 0;
    int32_t lineHeight = 0;
    // Ascending by character; pairs only between characters of the ranges.
    std::vector<FontGlyph> glyphs;
    std::vector<KerningPair> pairs;
    int32_t sheetWidth = 0;
    int32_t sheetHeight = 0;
    std::vector<uint8_t> rgba; // white, the coverage in alpha
};

// The characters of the ranges (inclusive, below 0x10000) that the face has, and the space.
// False with the reason in error when the face cannot be opened or sized.
bool FontBaker_Bake(const std::vector<uint8_t>& file, float size,
                    const std::vector<std::pair<uint32_t, uint32_t>>& ranges, bool antialias, BakedFont* out,
                    std::string* error);
