#pragma once
// The fonts chunk (FONT): an offset table of font records (an absent entry leaves its slot
// empty). A record (FontRecord, then a u32 count and that many glyph record offsets, in
// ascending character order) names its glyph sheet (a TPAG entry); each glyph record is followed by its kerning pairs. Files of
// format version 17 or later store the size as a float and carry the ascender fields.

#include "runner/data/format/Layout.h"

// From this format version (the general information's) on, a font record has the newer layout.
constexpr uint8_t FONT_RECORD_ASCENDER_FORMAT = 17;

// The range word: the first character, the character set and the antialiasing level plus one.
constexpr uint32_t FontRange_Make(uint32_t first, uint32_t charset, uint32_t antialiasPlusOne)
{
    return (first & 0xFFFFu) | ((charset & 0xFFu) << 16) | ((antialiasPlusOne & 0xFFu) << 24);
}

struct FontRecord {
    const char* name = nullptr;
    const char* faceName = nullptr;
    // A float in the newer layout (a negative value stands for its absolute value), a whole
    // number in the older one.
    float size = 0.0f;
    int32_t oldSize = 0;
    bool bold = false;
    bool italic = false;
    uint32_t range = 0;
    uint32_t last = 0;
    FileOffset sheet; // a TPAG entry
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    int32_t ascenderOffset = 0;
    int32_t ascender = 0;

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit, uint8_t formatVersion)
    {
        const bool newer = formatVersion >= FONT_RECORD_ASCENDER_FORMAT;
        visit(r.name);
        visit(r.faceName);
        if (newer) {
            visit(r.size);
        } else {
            visit(r.oldSize);
        }
        visit(r.bold);
        visit(r.italic);
        visit(r.range);
        visit(r.last);
        visit(r.sheet);
        visit(r.scaleX);
        visit(r.scaleY);
        if (newer) {
            visit(r.ascenderOffset);
            visit(r.ascender);
        }
    }
};

// One character's image on the sheet (x, y its top-left, in the sheet's pixels), its advance
// (shift) and the image's offset from the pen; kerningCount pairs follow.
struct GlyphRecord {
    uint16_t character = 0;
    int16_t x = 0;
    int16_t y = 0;
    int16_t width = 0;
    int16_t height = 0;
    int16_t shift = 0;
    int16_t offset = 0;
    int16_t kerningCount = 0;

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit(r.character);
        visit(r.x);
        visit(r.y);
        visit(r.width);
        visit(r.height);
        visit(r.shift);
        visit(r.offset);
        visit(r.kerningCount);
    }
};

// Applied when the glyph that carries it follows the character other.
struct KerningPair {
    int16_t other = 0;
    int16_t amount = 0;

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit(r.other);
        visit(r.amount);
    }
};
