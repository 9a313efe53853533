#pragma once
// TrueTypeFace: a TrueType or OpenType face opened from memory with FreeType and sized as fonts
// are sized at 96 dpi, its glyph records (one per character of its Unicode map below 0x10000,
// with kerning within a range) and the rendering of one glyph's image. The run-time fonts and
// the packer's font baker both stand on it, so a baked font and the same file added at run time
// measure alike.

#include "font/Font.h"

#include <cstdint>
#include <string>
#include <vector>

struct FT_FaceRec_;

// FreeType's library instance, made on first use; null when FreeType cannot start.
struct FT_LibraryRec_* TrueType_Library();
// Makes the instance unless it exists; FreeType's error, 0 when it runs.
int TrueType_InitLibrary();

class TrueTypeFace {
public:
    TrueTypeFace() = default;
    ~TrueTypeFace();
    TrueTypeFace(const TrueTypeFace&) = delete;
    TrueTypeFace& operator=(const TrueTypeFace&) = delete;

    // Opens the face (index 0) from the bytes, which must outlive it, sizes it to size points at
    // 96 dpi and selects its Unicode map; false with FreeType's message in error.
    bool Open(const uint8_t* data, size_t size, float pointSize, std::string* error);
    FT_FaceRec_* Face() const { return m_face; }

    // 26.6 values rounded up to whole pixels.
    int32_t Ascender() const;
    int32_t LineHeight() const;
    int32_t MaxAdvance() const;
    // A glyph cache cell's height: 9/8 of the line, truncated before rounding up.
    int32_t CellHeight() const;
    bool HasKerning() const;
    bool HasCode(uint32_t code) const;
    // The pair stored on code's glyph for other: FreeType's kerning of code followed by other,
    // rounded up; false for none.
    bool Kerning(uint32_t code, uint32_t other, int16_t* amount) const;
    std::string FamilyName() const;
    // Codes of the Unicode map in every plane.
    int32_t CodeCount() const;

    // The glyphs before rendering: a space first, then every code of the map below 0x10000 in
    // map order (x and y -1), with kerning pairs against the codes within [first, last] when the
    // code itself lies there; sorted by code.
    void BuildGlyphs(uint32_t first, uint32_t last, std::vector<FontGlyph>* glyphs,
                     std::vector<KerningPair>* pairs) const;

    // One glyph's image, rows from the line's ascender: coverage is width x height bytes. The
    // glyph's width, height, shift and offset are set; false (nothing set) when FreeType cannot
    // load or render it.
    struct Image {
        int32_t width = 0;
        int32_t height = 0;
        int32_t top = 0;
        std::vector<uint8_t> coverage;
    };
    bool Render(uint32_t code, bool antialias, FontGlyph* glyph, Image* image) const;

    // The same without the image: the glyph is rendered into the face's slot, where it stays
    // until the next render, and placement takes the image's width, height and top (coverage
    // left empty). CopyRow then writes the coverage of the first columns pixels of the rendered
    // row (image row top + row; 0 past the rendering) to out, step bytes apart, for callers
    // that place the rows themselves.
    bool RenderInSlot(uint32_t code, bool antialias, FontGlyph* glyph, Image* placement) const;
    void CopyRow(int32_t row, int32_t columns, uint8_t* out, size_t step) const;

private:
    FT_FaceRec_* m_face = nullptr;
};

// trunc(size x 64), held within what a 26.6 size can be.
long TrueType_CharSize(float size);
