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

// The columns a font's row does not fill: character index 0, no sprite.
void WriteNoSprite(int32_t grid, int32_t row)
{
    DsGridSet_Fast(grid, row, G::CHARACTER_INDEX, Real(0));
    DsGridSet_Fast(grid, row, G::SPRITE_INDEX, Real(-1));
    DsGridSet_Fast(grid, row, G::IMAGE_INDEX, Real(0));
    DsGridSet_Fast(grid, row, G::IMAGE_SPEED, Real(0));
}

} // namespace

void typeset::Parser_ReserveGlyphRow(Parser& p)
{
    p.glyphRows = GeneratorGrid_ReserveRow(p.self, p.other, p.glyphGrid, p.glyphCount, p.glyphRows);
}

void typeset::Parser_WriteMadeRow(Parser& p, const MadeRow& row, int64_t code)
{
    Parser_ReserveGlyphRow(p);
    const int32_t grid = p.glyphGrid.ToInt32();
    const int32_t x = p.glyphCount;
    DsGridSet_Fast(grid, x, G::UNICODE, row.unicode);
    DsGridSet_Fast(grid, x, G::BIDI, Int64(row.bidi));
    DsGridSet_Fast(grid, x, G::X, Real(0));
    DsGridSet_Fast(grid, x, G::Y, Real(0));
    DsGridSet_Fast(grid, x, G::WIDTH, row.width);
    DsGridSet_Fast(grid, x, G::HEIGHT, row.height);
    DsGridSet_Fast(grid, x, G::FONT_HEIGHT, row.fontHeight);
    DsGridSet_Fast(grid, x, G::SEPARATION, row.separation);
    DsGridSet_Fast(grid, x, G::LEFT_OFFSET, Real(0));
    DsGridSet_Fast(grid, x, G::SCALE, Real(1));
    DsGridSet_Fast(grid, x, G::TEXTURE, row.texture);
    DsGridSet_Fast(grid, x, G::QUAD_U0, Real(0));
    DsGridSet_Fast(grid, x, G::QUAD_U1, row.u1);
    DsGridSet_Fast(grid, x, G::QUAD_V0, Real(0));
    DsGridSet_Fast(grid, x, G::QUAD_V1, row.v1);
    DsGridSet_Fast(grid, x, G::MSDF_PXRANGE, Undefined());
    DsGridSet_Fast(grid, x, G::MSDF_THICKNESS_OFFSET, Undefined());
    DsGridSet_Fast(grid, x, G::BILINEAR, Undefined());
    DsGridSet_Fast(grid, x, G::CONTROL_COUNT, Real(p.controlCount));
    DsGridSet_Fast(grid, x, G::CHARACTER_INDEX, Real(0));
    DsGridSet_Fast(grid, x, G::SPRITE_INDEX, row.sprite);
    DsGridSet_Fast(grid, x, G::IMAGE_INDEX, row.image);
    DsGridSet_Fast(grid, x, G::IMAGE_SPEED, row.imageSpeed);
    ++p.glyphCount;
    p.glyphPrevArabicJoinNext = false;
    Remember(p, code);
}

void typeset::Parser_WriteSpaceRow(Parser& p, int64_t code)
{
    const Value none = Real(0);
    const Value& space = p.fontSpaceWidth;
    const Value tab = Real(4) * space;
    const Value& height = p.fontLineHeight;
    switch (code) {
    case 10: // line break
        return Parser_WriteMadeRow(p, {Real(10), TypesetBidi::NEWLINE, none, height, height, none}, code);
    case 9: // tab: four spaces wide
        return Parser_WriteMadeRow(p, {Real(9), TypesetBidi::WHITESPACE, tab, height, height, tab}, code);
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
    const int32_t grid = p.glyphGrid.ToInt32();
    DsGridSet_Fast(grid, p.glyphCount, G::UNICODE, Int64(p.glyphWrite));
    DsGridSet_Fast(grid, p.glyphCount, G::CONTROL_COUNT, Real(p.controlCount));
    // The font's scale, which the scale flush turns into the scale in force as on a font's row:
    // stage 3 keeps it when it loads the row from its font.
    DsGridSet_Fast(grid, p.glyphCount, G::SCALE, Get(p.fontData, n___scale));
    ++p.glyphCount;
    Remember(p, p.glyphWrite);
}

void typeset::Parser_GlyphWrite(Parser& p)
{
    PTObjectBase* self = p.self;
    PTObjectBase* other = p.other;
    const Value write = Int64(p.glyphWrite);
    Value index = Call(f_ds_map_find_value, self, other, p.fontGlyphsMap, write);
    // A Krutidev font holds its glyphs, "?" among them, only under the codes stage 3 converts to:
    // the character keeps a row of its own for stage 3, which maps punctuation and reports what it
    // cannot draw, instead of vanishing here.
    if (index.IsUndefined() && p.fontKrutidev) return Parser_WriteBareRow(p);
    if (index.IsUndefined()) {
        Trace(self, other,
              kNoGlyphData + Call(f_string, self, other, write) + kOpenBracketSpaced + Call(f_chr, self, other, write) +
                  kInFont + Call(f_string, self, other, p.fontName) + kQuote);
        index = Call(f_ds_map_find_value, self, other, p.fontGlyphsMap, Real(63));
        if (index.IsUndefined()) {
            Trace(self, other,
                  kNoMissingGlyph + Call(f_string, self, other, Real(63)) + kOpenBracketSpaced + kQuestionMark +
                      kInFont + Call(f_string, self, other, p.fontName) + kQuote);
            return;
        }
    }
    Parser_ReserveGlyphRow(p);
    const int32_t grid = p.glyphGrid.ToInt32();
    Call(f_ds_grid_set_grid_region, self, other, p.glyphGrid, p.fontGlyphDataGrid, index,
         Real(TypesetGlyphColumn::UNICODE), index, Real(TypesetGlyphColumn::BILINEAR), Real(p.glyphCount), Real(0));
    DsGridSet_Fast(grid, p.glyphCount, G::CONTROL_COUNT, Real(p.controlCount));
    WriteNoSprite(grid, p.glyphCount);
    const int64_t key = ((p.glyphWrite & 0xFFFF) << 16) | (p.glyphPrev & 0xFFFF);
    const Value kerning = Call(f_ds_map_find_value, self, other, p.fontKerningMap, Int64(key));
    if (!kerning.IsUndefined() && p.glyphCount > 0) {
        const int32_t previous = p.glyphCount - 1;
        DsGridSet_Fast(grid, previous, G::SEPARATION, DsGridGet_Fast(grid, previous, G::SEPARATION) + kerning);
    }
    ++p.glyphCount;
    Remember(p, p.glyphWrite);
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
    if (p.stateScale != Real(1))
        Call(f_ds_grid_multiply_region, p.self, p.other, p.glyphGrid, p.stateScaleStart, Real(G::X), Real(p.glyphCount),
             Real(G::SCALE), p.stateScale);
    p.stateScaleStart = Real(p.glyphCount);
}
