// The markup parser's tag epilogue: after every tag, the alignment it asked for. A new horizontal
// alignment is a control row and ends the line the text is in; a vertical alignment is the
// model's, set once.

#include "typeset/ParserInternal.h"

using namespace twl;
using namespace typeset;

//  1 if ((_new_halign != undefined) && (_new_halign != _state_halign)) {
//  2     _state_halign = _new_halign; _new_halign = undefined;
//  3     (control row HALIGN _state_halign)
//  4     if (_glyph_count > 0) {
//  5         if ((_glyph_prev != 0) && (_glyph_prev != 10)) (the line-break row)
//  6         else ++_glyph_grid[# _glyph_count-1, __TYPESET_GEN_GLYPH.CONTROL_COUNT];
//  7     }
//  8 }
//  9 if (_new_valign != undefined) {
// 10     if (__valign == undefined) __valign = _new_valign;
// 11     else if (__valign != _new_valign) __typeset_error("In-line vertical alignment cannot be set more than once");
// 12     _new_valign = undefined;
// 13 }
void typeset::Parser_TagEpilogue(Parser& p)
{
    if (!p.newHalign.IsUndefined() && p.newHalign != p.stateHalign) {
        p.stateHalign = p.newHalign;
        p.newHalign = Undefined();
        Parser_AppendControl(p, TypesetGenControlType::HALIGN, p.stateHalign);
        if (p.glyphCount > 0) {
            if (p.glyphPrev != 0 && p.glyphPrev != 10) {
                Parser_WriteSpaceRow(p, 10);
            } else {
                GenTable& rows = p.tables->glyphs.Rows();
                const int32_t last = p.glyphCount - 1;
                rows.Set(last, TypesetGenGlyph::CONTROL_COUNT,
                         rows.Get(last, TypesetGenGlyph::CONTROL_COUNT) + Real(1));
            }
        }
    }
    if (!p.newValign.IsUndefined()) {
        const Value valign = Get(p.self, n___valign);
        if (valign.IsUndefined())
            Set(p.self, n___valign, p.newValign);
        else if (valign != p.newValign)
            ReportError(p.self, p.other, kValignTwice);
        p.newValign = Undefined();
    }
}
