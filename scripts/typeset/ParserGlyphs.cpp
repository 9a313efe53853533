// The markup parser's glyph rows: the characters outside tags that no font draws (line break, tab,
// the three spaces, the other control characters), the rows the parser makes itself, the glyph
// write from the current font with its "?" fallback and kerning, and the scale flush.

#include "typeset/ParserInternal.h"

using namespace twl;
using namespace typeset;

namespace G = TypesetGenGlyph;

namespace {

// The previous-glyph rule: the last two code points written.
void Remember(Parser& p, int64_t code)
{
    p.glyphPrevPrev = p.glyphPrev;
    p.glyphPrev = code;
}

} // namespace

void typeset::Parser_ReserveGlyphRow(Parser& p)
{
    p.glyphRows = p.tables->glyphs.ReserveRow(p.glyphCount, p.glyphRows);
}

void typeset::Parser_WriteMadeRow(Parser& p, const MadeRow& row, int64_t code)
{
    Parser_ReserveGlyphRow(p);
    GlyphTable& glyphs = p.tables->glyphs;
    GenTable& rows = glyphs.Rows();
    const int32_t x = p.glyphCount;
    rows.Set(x, G::UNICODE, row.unicode);
    rows.Set(x, G::BIDI, Int64(row.bidi));
    rows.SetNumber(x, G::X, 0);
    rows.SetNumber(x, G::Y, 0);
    rows.Set(x, G::WIDTH, row.width);
    rows.Set(x, G::HEIGHT, row.height);
    rows.Set(x, G::FONT_HEIGHT, row.fontHeight);
    rows.Set(x, G::SEPARATION, row.separation);
    rows.SetNumber(x, G::LEFT_OFFSET, 0);
    rows.SetNumber(x, G::SCALE, 1);
    rows.SetNumber(x, G::CONTROL_COUNT, double(p.controlCount));
    rows.SetNumber(x, G::CHARACTER_INDEX, 0);
    glyphs.SetLook(x, Generator_MadeLook(p.self, p.other, p.textures, row.texture, row.u1, row.v1, row.sprite,
                                         row.image, row.imageSpeed));
    ++p.glyphCount;
    p.glyphPrevArabicJoinNext = false;
    Remember(p, code);
}

void typeset::Parser_WriteSpaceRow(Parser& p, int64_t code)
{
    const Value none = Real(0);
    const Value& space = p.fontSpaceWidth;
    const Value& height = p.fontLineHeight;
    switch (code) {
    case 10: // line break
        return Parser_WriteMadeRow(p, {Real(10), TypesetBidi::NEWLINE, none, height, height, none}, code);
    case 9: { // tab: four spaces wide
        const Value tab = Real(4) * space;
        return Parser_WriteMadeRow(p, {Real(9), TypesetBidi::WHITESPACE, tab, height, height, tab}, code);
    }
    case 32:
        return Parser_WriteMadeRow(p, {Real(32), TypesetBidi::WHITESPACE, space, height, height, space}, code);
    case 160: // the word stage does not break at a symbol
        return Parser_WriteMadeRow(p, {Real(160), TypesetBidi::SYMBOL, space, height, height, space}, code);
    case 8203:
        return Parser_WriteMadeRow(p, {Real(8203), TypesetBidi::WHITESPACE, none, height, height, none}, code);
    default: // 0: the page break, which is no space and ends the line
        return Parser_WriteMadeRow(p, {Real(0), TypesetBidi::NEWLINE, none, height, height, none}, code);
    }
}

void typeset::Parser_WriteBareRow(Parser& p)
{
    Parser_ReserveGlyphRow(p);
    GenTable& rows = p.tables->glyphs.Rows();
    rows.Set(p.glyphCount, G::UNICODE, Int64(p.glyphWrite));
    rows.SetNumber(p.glyphCount, G::CONTROL_COUNT, double(p.controlCount));
    // The font's scale, which the scale flush turns into the scale in force as on a font's row:
    // stage 3 keeps it when it loads the row from its font.
    rows.Set(p.glyphCount, G::SCALE, Get(p.fontData, n___scale));
    ++p.glyphCount;
    Remember(p, p.glyphWrite);
}

namespace {

// The current font's row of a code below 256 the build met before, through its line.
const FontGlyphRow* KnownGlyph(Parser& p, int64_t code)
{
    if (code < 0 || code >= CurrentFontLines::kGlyphCodes) return nullptr;
    const CurrentFontLines& lines = *p.tables->currentFont;
    const CurrentFontLines::Glyph& line = lines.glyphs[code];
    return line.stamp == lines.stamp ? &p.tables->fontRows[size_t(line.fontRow)] : nullptr;
}

void RememberGlyph(Parser& p, int64_t code, const FontGlyphRow* font)
{
    if (code < 0 || code >= CurrentFontLines::kGlyphCodes) return;
    CurrentFontLines& lines = *p.tables->currentFont;
    lines.glyphs[code] = {lines.stamp, int32_t(font - p.tables->fontRows.data())};
}

// The current font's kerning of the pair key, through its line for codes below 128.
double Kerning(Parser& p, int64_t write, int64_t previous, int64_t key)
{
    constexpr int64_t n = CurrentFontLines::kKerningCodes;
    if (write < 0 || write >= n || previous < 0 || previous >= n)
        return GenCell::Of(Generator_Kerning(p.self, p.other, p.fontKerningMap, key));
    CurrentFontLines& lines = *p.tables->currentFont;
    CurrentFontLines::Kerning& line = lines.kerning[write * n + previous];
    if (line.stamp != lines.stamp)
        line = {lines.stamp, GenCell::Of(Generator_Kerning(p.self, p.other, p.fontKerningMap, key))};
    return line.cell;
}

} // namespace

void typeset::Parser_GlyphWrite(Parser& p)
{
    GlyphTable& glyphs = p.tables->glyphs;
    // A glyph of the current font met before in this build goes straight in.
    if (const FontGlyphRow* known = KnownGlyph(p, p.glyphWrite)) {
        Parser_ReserveGlyphRow(p);
        Generator_WriteFontRow(glyphs, p.glyphCount, *known);
    } else if (!Parser_GlyphFromFont(p)) {
        return;
    }
    glyphs.SetNumber(p.glyphCount, G::CONTROL_COUNT, double(p.controlCount));
    glyphs.SetNumber(p.glyphCount, G::CHARACTER_INDEX, 0);
    const int64_t key = ((p.glyphWrite & 0xFFFF) << 16) | (p.glyphPrev & 0xFFFF);
    const double kerning = Kerning(p, p.glyphWrite, p.glyphPrev, key);
    if (!(GenCell::IsBox(kerning) && GenCell::ValueOf(kerning).IsUndefined()) && p.glyphCount > 0) {
        const int32_t previous = p.glyphCount - 1;
        glyphs.Rows().Set(previous, G::SEPARATION,
                          glyphs.Rows().Get(previous, G::SEPARATION) + GenCell::ValueOf(kerning));
    }
    ++p.glyphCount;
    Remember(p, p.glyphWrite);
}

bool typeset::Parser_GlyphFromFont(Parser& p)
{
    PTObjectBase* self = p.self;
    PTObjectBase* other = p.other;
    const Value write = Int64(p.glyphWrite);
    Value index = Generator_FontGlyph(self, other, p.fontGlyphsMap, p.glyphWrite);
    // A Krutidev font holds its glyphs, "?" among them, only under the codes stage 3 converts to:
    // the character keeps a row of its own for stage 3, which maps punctuation and reports what it
    // cannot draw, instead of vanishing here. The row is complete: the write goes no further.
    if (index.IsUndefined() && p.fontKrutidev) {
        Parser_WriteBareRow(p);
        return false;
    }
    bool found = true;
    if (index.IsUndefined()) {
        Trace(self, other,
              kNoGlyphData + Call(f_string, self, other, write) + kOpenBracketSpaced + Call(f_chr, self, other, write) +
                  kInFont + Call(f_string, self, other, p.fontName) + kQuote);
        index = Generator_FontGlyph(self, other, p.fontGlyphsMap, 63);
        if (index.IsUndefined()) {
            Trace(self, other,
                  kNoMissingGlyph + Call(f_string, self, other, Real(63)) + kOpenBracketSpaced + kQuestionMark +
                      kInFont + Call(f_string, self, other, p.fontName) + kQuote);
            return false;
        }
        found = false;
    }
    Parser_ReserveGlyphRow(p);
    // The font's row copied (a row the font's grid lacks copies nothing); its columns a font row
    // does not fill come after: character index 0, no sprite (the font row's look has none).
    if (const FontGlyphRow* font = Generator_FontRow(self, other, p.textures, p.fontGlyphDataGrid, index)) {
        Generator_WriteFontRow(p.tables->glyphs, p.glyphCount, *font);
        // A code the font draws itself goes straight in the next time.
        if (found) RememberGlyph(p, p.glyphWrite, font);
    }
    return true;
}

void typeset::Parser_Character(Parser& p)
{
    switch (p.glyphOrd) {
    case 10:
    case 9:
    case 32:
    case 160:
    case 8203:
        return Parser_WriteSpaceRow(p, p.glyphOrd);
    default:
        break;
    }
    if (p.glyphOrd <= 32) return; // the other control characters (a carriage return among them)
    p.glyphWrite = p.glyphOrd;
    p.glyphUnshaped = p.glyphOrd;
    Parser_ComplexScript(p);
    if (p.glyphOrd == 91) p.bracketEscape = true;
}

void typeset::Parser_ScaleFlush(Parser& p)
{
    if (p.stateScale != Real(1)) {
        GenTable& rows = p.tables->glyphs.Rows();
        const double scale = p.stateScale.ToReal();
        for (int32_t column = G::X; column <= G::SCALE; ++column)
            rows.MultiplyRegion(p.stateScaleStart.ToInt32(), p.glyphCount, column, scale);
    }
    p.stateScaleStart = Real(p.glyphCount);
}
