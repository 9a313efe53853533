#pragma once
// The layout stages' tests: the parser's game (DejaVu Sans baked by the packer), the layout
// fixture's stand-in model and a text element, the generator's stages run on them one by one, glyph and
// control rows set by hand where a case needs exact advances, and the word, line and glyph rows
// the stages leave.

#include <cstdint>
#include <string>
#include <vector>

#include "ParserTestSupport.h"
#include "typeset/LayoutInternal.h"

// A glyph row set by hand: its code point, class, advance (also its quad width), height (its
// quad and layout height), left overhang and the number of control rows before it.
struct HandGlyph {
    double code;
    int64_t bidi;
    double advance = 10;
    double height = 10;
    double overhang = 0;
    double controls = 0;
};

class LayoutTest : public ParserTest {
public:
    // A new stand-in model (the layout fixture's).
    static twl::Value NewModel();
    // A text element in the tests' font wrapped (or fitted to the box) at max width and height (-1
    // none), per character when asked.
    static twl::Value LayoutElement(const std::string& text, double maxWidth = -1, double maxHeight = -1,
                                    bool fit = false, bool perChar = false);
    // The generator state reset for the element and stage 1 run on the model.
    static void Begin(const twl::Value& element, const twl::Value& model);
    // One stage with the model as self.
    static void Stage(CompiledFunction stage, const twl::Value& model);
    // Stages 4 to 8 (or to last) on what the earlier stages left.
    static void Layout(const twl::Value& model, int lastStage = 8);
    // The element's text through stages 1 to 8 on a new model; the model.
    static twl::Value Build(const twl::Value& element);

    // Hand rows: glyph rows 0 .. n - 1 (x, y 0; the glyph count set to n; rows past them not
    // touched), a glyph row's overhang, control rows (the control count set).
    static void SetGlyphs(const std::vector<HandGlyph>& glyphs);
    static void SetControls(const std::vector<std::pair<int64_t, twl::Value>>& controls);
    // Letters of class L2R (code 97), spaces (class 0), Hebrew letters (class 6) of the advance.
    static HandGlyph Letter(double advance = 10) { return {97, typeset::TypesetBidi::L2R, advance}; }
    static HandGlyph Space(double advance = 10) { return {32, typeset::TypesetBidi::WHITESPACE, advance}; }
    static HandGlyph Hebrew(double advance = 10) { return {1488, typeset::TypesetBidi::R2L, advance}; }
    // A newline row of the height, a page-break row.
    static HandGlyph Newline(double height = 10) { return {10, typeset::TypesetBidi::NEWLINE, 0, height}; }
    static HandGlyph PageBreak() { return {0, typeset::TypesetBidi::NEWLINE, 0}; }
    // The terminating row of a paragraph of the direction.
    static HandGlyph End(int64_t bidi = typeset::TypesetBidi::L2R) { return {0, bidi, 0, 0}; }
    // Sets a generator state member.
    static void SetState(const twl::Name& member, const twl::Value& value);

    // What the stages left.
    static int32_t WordCount();
    static int32_t LineCount();
    static twl::Value Word(int32_t row, int32_t column);
    static twl::Value Line(int32_t row, int32_t column);
    static double GlyphReal(int32_t row, int32_t column) { return Cell(row, column).ToReal(); }
    // Word rows as "raw bidi start-end width height", line rows as "start-end width height halign
    // page", one text per row.
    static Lines Words(int32_t count);
    static Lines LineRows(int32_t count);
    // Glyph column column of rows 0 .. count - 1.
    static std::vector<double> GlyphColumn(int32_t column, int32_t count);
    static twl::Value Page(const twl::Value& model, int32_t index);
    static double Number(const twl::Value& target, const twl::Name& member)
    {
        return twl::Get(target, member).ToReal();
    }
};
