/*
 * Turns font bytes in memory into glyph measurements, kerning pairs and coverage images through
 * FreeType. One library instance is shared by the faces and made on first need; each face must be
 * opened successfully before its other methods are used, because they read the face without
 * checking it. FreeType measures in 64ths of a pixel, and the results are rounded up to whole
 * pixels and clamped to the 16-bit glyph fields. Rendering goes through the face's single glyph
 * slot, so a row can be copied out only until the next glyph is loaded.
 */
#include "font/TrueTypeFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

FT_Library s_library = nullptr;
// Remembers a failed start so that TrueType_Library does not try again on each call. A direct call
// to TrueType_InitLibrary still retries, and success clears the flag.
bool s_libraryFailed = false;

// Adding 63 before the shift rounds up: 64 gives 1, 65 gives 2, and -65 gives -1. The value is
// widened first so the addition cannot overflow where FT_Pos has 32 bits.
int32_t Ceil64(FT_Pos value)
{
    return int32_t(std::clamp<int64_t>((int64_t(value) + 63) >> 6, INT32_MIN, INT32_MAX));
}

int16_t Short(int64_t value)
{
    return int16_t(std::clamp<int64_t>(value, -32768, 32767));
}

uint8_t Coverage(const FT_Bitmap& bitmap, const uint8_t* row, uint32_t x)
{
    switch (bitmap.pixel_mode) {
    case FT_PIXEL_MODE_MONO:
        // Mono rows pack eight pixels to a byte, leftmost in the highest bit: x = 10 tests mask
        // 0x20 of byte 1.
        return (row[x >> 3] & (0x80u >> (x & 7))) != 0 ? 255 : 0;
    case FT_PIXEL_MODE_GRAY2:
        return uint8_t(((row[x >> 2] >> (6 - 2 * (x & 3))) & 3) * 63);
    case FT_PIXEL_MODE_GRAY4:
        return uint8_t(((row[x >> 1] >> ((x & 1) != 0 ? 0 : 4)) & 15) * 7);
    default:
        return row[x];
    }
}

// The pair of a glyph and the glyph that follows it: false for none or a zero amount.
bool KerningByIndex(FT_Face face, FT_UInt glyph, FT_UInt following, int16_t* amount)
{
    FT_Vector vector{};
    if (FT_Get_Kerning(face, glyph, following, FT_KERNING_DEFAULT, &vector) != 0 || vector.x == 0) return false;
    *amount = Short(Ceil64(vector.x));
    return true;
}

std::string Message(const char* format, FT_Error e)
{
    char text[160];
    std::snprintf(text, sizeof text, format, unsigned(e), int(e));
    return text;
}

} // namespace

FT_LibraryRec_* TrueType_Library()
{
    if (s_library == nullptr && !s_libraryFailed) TrueType_InitLibrary();
    return s_library;
}

int TrueType_InitLibrary()
{
    if (s_library != nullptr) return 0;
    const FT_Error e = FT_Init_FreeType(&s_library);
    s_libraryFailed = e != 0;
    // TrueType_Library tests this pointer, so a failed start must leave it null.
    if (e != 0) s_library = nullptr;
    return int(e);
}

long TrueType_CharSize(float size)
{
    const double scaled = std::trunc(double(size) * 64.0);
    // Only NaN differs from itself. It has to be caught here, since clamping would not remove it
    // and converting it to long is undefined; infinities are handled by the clamp.
    if (!(scaled == scaled)) return 0;
    return long(std::clamp(scaled, -2147483648.0, 2147483647.0));
}

TrueTypeFace::~TrueTypeFace()
{
    if (m_face != nullptr) FT_Done_Face(m_face);
}

bool TrueTypeFace::Open(const uint8_t* data, size_t size, float pointSize, std::string* error)
{
    FT_Library library = TrueType_Library();
    if (library == nullptr) {
        *error = "FreeType :: not initialised\n";
        return false;
    }
    // The size is capped because FT_Long has 32 bits on some platforms, where a larger value would
    // turn negative.
    FT_Error e = FT_New_Memory_Face(library, data, FT_Long(std::min<size_t>(size, 0x7FFFFFFF)), 0, &m_face);
    if (e != 0) {
        m_face = nullptr;
        *error = Message("FreeType :: error = %08x(%d) :: Unable to open font file", e);
        return false;
    }
    // A width of 0 means the same as the height. At 96 dpi, 12 points become 768 in 26.6 form and
    // 16 pixels per em. If this or the next step fails, the face stays held and the destructor
    // releases it.
    e = FT_Set_Char_Size(m_face, 0, TrueType_CharSize(pointSize), 96, 96);
    if (e != 0) {
        *error = Message("FreeType :: error = %08x(%d) :: Unable to set font pixel size\n", e);
        return false;
    }
    // The later lookups pass Unicode codes, so a face without such a map is refused.
    e = FT_Select_Charmap(m_face, FT_ENCODING_UNICODE);
    if (e != 0) {
        *error = Message("FreeType :: error = %08x(%d) :: Unable to select unicode font character map\n", e);
        return false;
    }
    return true;
}

int32_t TrueTypeFace::Ascender() const
{
    return Ceil64(m_face->size->metrics.ascender);
}

int32_t TrueTypeFace::LineHeight() const
{
    return Ceil64(m_face->size->metrics.height);
}

int32_t TrueTypeFace::MaxAdvance() const
{
    return Ceil64(m_face->size->metrics.max_advance);
}

bool TrueTypeFace::HasKerning() const
{
    return FT_HAS_KERNING(m_face);
}

bool TrueTypeFace::HasCode(uint32_t code) const
{
    // Index 0 is FreeType's answer for a code the map lacks.
    return FT_Get_Char_Index(m_face, code) != 0;
}

bool TrueTypeFace::Kerning(uint32_t code, uint32_t other, int16_t* amount) const
{
    return KerningByIndex(m_face, FT_Get_Char_Index(m_face, code), FT_Get_Char_Index(m_face, other), amount);
}

std::string TrueTypeFace::FamilyName() const
{
    return m_face->family_name != nullptr ? m_face->family_name : "";
}

int32_t TrueTypeFace::CellHeight() const
{
    // A height of 1280 (20 pixels) becomes 1440, or 22.5 pixels, and so a cell of 23.
    return Ceil64((int64_t(m_face->size->metrics.height) * 9) / 8);
}

int32_t TrueTypeFace::CodeCount() const
{
    int32_t count = 0;
    FT_UInt index = 0;
    // The index ends the walk, not the code, because 0 can be a mapped character code.
    for (FT_ULong code = FT_Get_First_Char(m_face, &index); index != 0; code = FT_Get_Next_Char(m_face, code, &index))
        ++count;
    return count;
}

void TrueTypeFace::BuildGlyphs(uint32_t first, uint32_t last, std::vector<FontGlyph>* glyphs,
                               std::vector<KerningPair>* pairs) const
{
    struct Code {
        uint32_t code;
        FT_UInt index;
    };
    std::vector<Code> codes;
    FT_UInt index = 0;
    for (FT_ULong code = FT_Get_First_Char(m_face, &index); index != 0; code = FT_Get_Next_Char(m_face, code, &index))
        if (code < 0x10000) codes.push_back({uint32_t(code), index});
    glyphs->clear();
    pairs->clear();
    glyphs->reserve(codes.size() + 1);
    FontGlyph space;
    space.character = 32;
    if (FT_Load_Glyph(m_face, FT_Get_Char_Index(m_face, 32), FT_LOAD_DEFAULT) == 0)
        space.shift = Short(Ceil64(m_face->glyph->advance.x));
    glyphs->push_back(space);
    const bool kerning = FT_HAS_KERNING(m_face);
    const FT_Pos ascender = m_face->size->metrics.ascender;
    for (const Code& c : codes) {
        FontGlyph glyph;
        glyph.character = uint16_t(c.code);
        glyph.x = glyph.y = -1;
        // Pairs are appended glyph by glyph, so each glyph owns one contiguous run starting here.
        // The run is found by index, so sorting the glyphs later does not disturb it.
        glyph.firstPair = uint32_t(pairs->size());
        // A glyph that fails to load still gets a record, with its measurements left at their
        // defaults.
        if (FT_Load_Glyph(m_face, c.index, FT_LOAD_DEFAULT) == 0) {
            const FT_Glyph_Metrics& m = m_face->glyph->metrics;
            glyph.width = Short(Ceil64(m.width));
            // Height runs from the line's top to the glyph's bottom: ascender 1000, bearing 700
            // and height 720 give 1020, which rounds up to 16 pixels.
            glyph.height = Short(Ceil64(ascender + m.height - m.horiBearingY));
            glyph.shift = Short(Ceil64(m.horiAdvance));
            glyph.offset = Short(Ceil64(m.horiBearingX));
        }
        if (kerning && first <= c.code && c.code <= last) {
            // Each code in the range is looked up against each other one and itself, so the work
            // grows with the square of the range.
            for (const Code& other : codes) {
                if (other.code < first || other.code > last) continue;
                int16_t amount = 0;
                if (KerningByIndex(m_face, c.index, other.index, &amount))
                    pairs->push_back({int16_t(other.code), amount});
            }
        }
        glyph.kerningCount = Short(int64_t(pairs->size()) - glyph.firstPair);
        glyphs->push_back(glyph);
    }
    // Stability matters when the map also holds code 32: the space added above stays ahead of the
    // map's own record.
    std::stable_sort(glyphs->begin(), glyphs->end(),
                     [](const FontGlyph& a, const FontGlyph& b) { return a.character < b.character; });
}

bool TrueTypeFace::RenderInSlot(uint32_t code, bool antialias, FontGlyph* glyph, Image* placement) const
{
    if (FT_Load_Glyph(m_face, FT_Get_Char_Index(m_face, code), FT_LOAD_DEFAULT) != 0) return false;
    if (FT_Render_Glyph(m_face->glyph, antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0) return false;
    const FT_GlyphSlot slot = m_face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // A glyph rising above the ascender would give a negative top, so it is held at 0. Limiting
    // top and rows to 0x3FFF each keeps their sum at 32766 or less, which fits the 16-bit height.
    placement->top = std::clamp(Ceil64(m_face->size->metrics.ascender - slot->metrics.horiBearingY), 0, 0x3FFF);
    placement->width = int32_t(std::min<uint32_t>(bitmap.width, 0x3FFF));
    placement->height = placement->top + int32_t(std::min<uint32_t>(bitmap.rows, 0x3FFF));
    placement->coverage.clear();
    glyph->width = Short(placement->width);
    glyph->height = Short(placement->height);
    glyph->shift = Short(Ceil64(slot->metrics.horiAdvance));
    glyph->offset = Short(Ceil64(slot->metrics.horiBearingX));
    return true;
}

void TrueTypeFace::CopyRow(int32_t row, int32_t columns, uint8_t* out, size_t step) const
{
    const FT_Bitmap& bitmap = m_face->glyph->bitmap;
    const size_t wanted = size_t(std::max(columns, 0));
    size_t x = 0;
    if (bitmap.buffer != nullptr && row >= 0 && uint32_t(row) < bitmap.rows) {
        // The pitch is signed and may exceed the width through padding, so rows are stepped by it
        // in signed arithmetic.
        const uint8_t* in = bitmap.buffer + ptrdiff_t(row) * bitmap.pitch;
        const size_t count = std::min<size_t>(wanted, bitmap.width);
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            for (; x < count; ++x) out[x * step] = in[x];
        } else {
            for (; x < count; ++x) out[x * step] = Coverage(bitmap, in, uint32_t(x));
        }
    }
    // Columns the bitmap lacks have no coverage.
    for (; x < wanted; ++x) out[x * step] = 0;
}

bool TrueTypeFace::Render(uint32_t code, bool antialias, FontGlyph* glyph, Image* image) const
{
    if (!RenderInSlot(code, antialias, glyph, image)) return false;
    image->coverage.assign(size_t(image->width) * size_t(image->height), 0);
    // Rows above top keep the zeros from assign. The width test avoids indexing an empty buffer
    // for glyphs without pixels, such as a space.
    for (int32_t r = 0; image->width > 0 && r < image->height - image->top; ++r)
        CopyRow(r, image->width, &image->coverage[size_t(image->top + r) * size_t(image->width)], 1);
    return true;
}
