#pragma once
// CFontTW: one font of the font table. A set of glyphs sorted by character code, each placing a
// character's image on the font's glyph sheet (a page entry, or a page of the font's own) with
// its advance, offset and kerning pairs; or, for a sprite font, naming the sprite frame to draw.
//
// Fonts come from the data file (FONT), from sprites, from TrueType files at run time (their
// glyphs rendered on first use into a glyph cache, GlyphCache.h) and from the two built-in
// descriptions. Every kind keeps its glyphs and pairs in the font, so none points into the data
// file's image.

#include "runner/data/format/FontFormat.h"
#include "runner/data/format/TextureFormat.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DataReader;
class GlyphCache;
class GlyphMemo;
class TrueTypeFace;

// The replacement character drawn for characters a font lacks (a white vertical rectangle).
constexpr uint32_t kFontMissingGlyph = 0x25AF;

struct FontGlyph {
    uint16_t character = 0;
    // Top-left on the sheet; -1 and -1 for a TrueType glyph that is not in the cache. In a
    // sprite font width is the frame to draw.
    int16_t x = 0;
    int16_t y = 0;
    int16_t width = 0;
    int16_t height = 0;
    int16_t shift = 0;
    int16_t offset = 0;
    int16_t kerningCount = 0;
    // The glyph's first pair in the font's pair list.
    uint32_t firstPair = 0;
};

// A built-in font description compiled into the runner (the default font): the glyphs with
// their pairs and the encoded image of the sheet.
struct FontDescription {
    const char* name;
    const char* faceName;
    int32_t size;
    int32_t bold;
    int32_t italic;
    uint32_t range;
    uint32_t last;
    float scaleX;
    float scaleY;
    int32_t ascenderOffset;
    int32_t ascender;
    int32_t glyphCount;
    const GlyphRecord* glyphs;
    // Every glyph's pairs, back to back in glyph order.
    int32_t pairCount;
    const KerningPair* pairs;
    const uint8_t* image;
    uint32_t imageSize;
};

class CFontTW {
public:
    CFontTW();
    ~CFontTW();
    CFontTW(const CFontTW&) = delete;
    CFontTW& operator=(const CFontTW&) = delete;

    // Releases everything the font owns and resets it (size 12, characters 32 to 128, no
    // sprite or page, scales 1, valid).
    void Clear();

    // A FONT record of that format version; false for a record that lies outside the chunk,
    // names no page entry, or whose glyphs are out of order or lie outside the chunk.
    bool LoadFromChunk(DataReader& record, uint8_t formatVersion);
    // A sprite font: one glyph per character of the map (UTF-8) while frames last, plus a
    // space when the map has none. Not valid for a sprite without frames.
    void InitFromSprite(int32_t sprite, const char* map, bool proportional, int32_t separation);
    // The debug bitmap font: 4 bytes {x, y, width, height} per character from first on, on the
    // page given. Never valid: it is never added to the table.
    void InitBitmapFont(const uint8_t* table, int32_t first, int32_t last, int32_t page);
    // A built-in description; its sheet becomes a page of the font's own.
    void InitFromRecord(const FontDescription& description);
    // A TrueType or OpenType file found in the save area, the game's files or the system's
    // fonts (FontTrueType.cpp).
    void InitTrueType(const char* file, float size, bool bold, bool italic, int32_t first, int32_t last);
    // The same from a file's bytes already read (named for messages), which the font keeps.
    void InitTrueTypeFromData(const char* name, std::vector<uint8_t> data, float size, bool bold, bool italic,
                              int32_t first, int32_t last);

    // The glyph of a character (binary search; characters above 0xFFFF never found), falling
    // back to kFontMissingGlyph; null when neither exists. A TrueType glyph is brought into the
    // cache and stamped with the frame.
    FontGlyph* FindGlyph(uint32_t character);
    const KerningPair* FindKerning(int32_t previous, const FontGlyph* glyph) const;
    int32_t GetShift(uint32_t character);
    // Each advance and separation truncated as it is added; the second form finds the glyphs
    // through an operation's memo of this font.
    int32_t TextWidth(const uint32_t* text, float separation);
    int32_t TextWidth(const uint32_t* text, float separation, GlyphMemo& memo);
    // Over at most n code points, without truncation.
    float TextWidthN(const uint32_t* text, int32_t n, float separation);
    int32_t LineHeight() const;
    // False for a TrueType glyph the cache could not take (a cache without cells) or has given
    // to another glyph since: it is measured but not drawn until found again.
    bool Drawable(const FontGlyph& glyph) const { return !(m_cache && glyph.x == -1 && glyph.y == -1); }

    // The glyph drawing of one line (FontDraw.cpp); colours 0xBBGGRR, alpha 0 to 1, angles in
    // degrees.
    void DrawText(float x, float y, const uint32_t* text, uint32_t colour, float alpha);
    void DrawTextColour(float x, float y, const uint32_t* text, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                        float alpha);
    void DrawTextSpaced(float x, float y, const uint32_t* text, uint32_t colour, float alpha, float spacing,
                        float spaceExtra);
    void DrawTextTransformedExt(float x, float y, const uint32_t* text, float xscale, float yscale, float angle,
                                uint32_t colour, float alpha);
    void DrawTextTransformedColour(float x, float y, const uint32_t* text, float xscale, float yscale, float angle,
                                   uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha);

    // Frees the font's own page.
    void FreeTexture();

    const TexturePageEntry* SheetEntry() const { return m_entry; }
    // The font's own page (a TrueType font's is its cache's), or -1.
    int32_t PageId() const;
    const std::vector<FontGlyph>& Glyphs() const { return m_glyphs; }
    const std::vector<KerningPair>& Pairs() const { return m_pairs; }
    GlyphCache* Cache() const { return m_cache.get(); }

    std::string m_faceName;
    bool m_hasFaceName = false;
    float m_size = 12.0f;
    int32_t m_ascenderOffset = 0;
    int32_t m_ascender = 0;
    int32_t m_charset = 0;
    int32_t m_antialias = 0;
    uint32_t m_first = 32;
    uint32_t m_last = 128;
    int32_t m_sprite = -1;
    int32_t m_sheetWidth = 0;
    int32_t m_sheetHeight = 0;
    int32_t m_tallest = 0;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    float m_padding = 0.0f;
    bool m_bold = false;
    bool m_italic = false;
    bool m_valid = true;

private:
    FontGlyph* FindExact(uint32_t character);
    void TakeTallest();
    // The page the glyph quads sample, or -1.
    int32_t SheetPage() const;

    // The data file's entry, or m_ownEntry.
    const TexturePageEntry* m_entry = nullptr;
    TexturePageEntry m_ownEntry{};
    int32_t m_pageId = -1;
    std::vector<FontGlyph> m_glyphs;
    std::vector<KerningPair> m_pairs;
    // TrueType fonts: the file's bytes for the face's lifetime, and the cache.
    std::vector<uint8_t> m_fileData;
    std::unique_ptr<TrueTypeFace> m_face;
    std::unique_ptr<GlyphCache> m_cache;
};

// Code points before the terminating 0.
int32_t UTF32_Length(const uint32_t* text);
// UTF-8 to code points, ending in 0 (Utf8 decoding of the string library).
std::vector<uint32_t> Font_DecodeUtf8(const char* text);
