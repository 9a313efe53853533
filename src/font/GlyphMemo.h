#pragma once
// GlyphMemo: the glyphs one text operation has found in its font. A character below 256 is
// looked up (and its cache cell stamped with the frame) once; later lookups read the table while
// the glyph keeps its cell, so wrapping and measuring a long text cost a search per distinct
// character instead of one per character. A memo lives no longer than its operation: the frame
// and the font's glyph list must not change under it.

#include "font/Font.h"

#include <array>

class GlyphMemo {
public:
    explicit GlyphMemo(CFontTW& font) : m_font(font) {}

    CFontTW& Font() const { return m_font; }

    // As CFontTW::FindGlyph.
    FontGlyph* Find(uint32_t character)
    {
        if (character >= m_glyphs.size()) return m_font.FindGlyph(character);
        FontGlyph*& glyph = m_glyphs[character];
        // An evicted glyph is found again, which brings it back into the cache.
        if (glyph == nullptr || !m_font.Drawable(*glyph)) glyph = m_font.FindGlyph(character);
        return glyph;
    }
    int32_t Shift(uint32_t character)
    {
        const FontGlyph* glyph = Find(character);
        return glyph != nullptr ? glyph->shift : 0;
    }

private:
    CFontTW& m_font;
    std::array<FontGlyph*, 256> m_glyphs{};
};
