// Superfonts: font records the game assembles from glyphs of registered fonts (typeset_super_create,
// typeset_super_glyph_copy, typeset_super_glyph_copy_all), edits (typeset_super_glyph_delete) and
// empties (typeset_super_clear). A copied glyph takes its 19 properties along, its texture and
// texture coordinates among them; kerning is never copied.
//
// Everything that can refuse a copy is checked before anything changes: the names, the glyph
// selectors (an array must hold two numbers) and the MSDF states. A copy then grows the target's
// grid once, to the width adding the new glyphs one by one would reach, so each new glyph takes the
// index it would have taken alone.

#include "typeset/ModelInternal.h"

using namespace twl;
using namespace typeset;

namespace {

namespace Column = TypesetGlyphColumn;

struct GlyphTables {
    Value sourceMap, sourceGrid, targetMap, targetGrid;
};

GlyphTables TablesOf(const Value& target, const Value& source)
{
    return {Get(source, n___glyphs_map), Get(source, n___glyph_data_grid), Get(target, n___glyphs_map),
            Get(target, n___glyph_data_grid)};
}

// Copies the glyph of each code point, in order, from the source's slot into the target's: a code
// point the target lacks takes the next new slot, one it has is overwritten only when asked; one
// the source lacks is traced and skipped. The grid is resized once, before the slots are copied.
void CopyGlyphs(PTObjectBase* self, PTObjectBase* other, const GlyphTables& tables, const std::vector<Value>& codes,
                bool overwrite)
{
    struct SlotCopy {
        Value from, to;
    };
    std::vector<SlotCopy> copies;
    copies.reserve(codes.size());
    const Value width = Call(f_ds_grid_width, self, other, tables.targetGrid);
    Value next = width;
    for (const Value& code : codes) {
        const Value from = Call(f_ds_map_find_value, self, other, tables.sourceMap, code);
        if (from.IsUndefined()) {
            Trace(self, other, kWarningGlyph, code, kSpaceParenthesis, Call(f_chr, self, other, code),
                  kNotFoundInSourceFont);
            continue;
        }
        Value to = Call(f_ds_map_find_value, self, other, tables.targetMap, code);
        if (to.IsUndefined()) {
            to = next;
            next += Real(1);
            Call(f_ds_map_set, self, other, tables.targetMap, code, to);
        } else if (!overwrite) {
            continue;
        }
        copies.push_back({from, to});
    }
    if (next != width) Call(f_ds_grid_resize, self, other, tables.targetGrid, next, Real(Column::COUNT));
    const Value top = Real(0), bottom = Real(Column::COUNT - 1);
    for (const SlotCopy& copy : copies)
        Call(f_ds_grid_set_grid_region, self, other, tables.targetGrid, tables.sourceGrid, copy.from, top, copy.from,
             bottom, copy.to, top);
}

// Every slot of the grid, mapped or not, gets the line height.
void SetFontHeight(PTObjectBase* self, PTObjectBase* other, const Value& grid, const Value& height)
{
    const Value row = Real(Column::FONT_HEIGHT);
    Call(f_ds_grid_set_region, self, other, grid, Real(0), row, Call(f_ds_grid_width, self, other, grid) - Real(1), row,
         height);
}

// The code points a range list covers, in order: from the first, 1 + last - first of them
// (truncated; none when the first is above the last).
std::vector<Value> CodesOf(PTObjectBase* self, PTObjectBase* other, const Value& ranges)
{
    std::vector<Value> codes;
    const int64_t count = Call(f_array_length, self, other, ranges).ToInt64();
    for (int64_t r = 0; r < count; ++r) {
        const Value range = ranges.At(Real(double(r)));
        Value glyph = range.At(Real(0));
        for (int64_t n = RepeatCount(Real(1) + range.At(Real(1)) - glyph); n > 0; --n) {
            codes.push_back(glyph);
            glyph += Real(1);
        }
    }
    return codes;
}

// The selectors from argument first on, as an array.
Value WorkArray(Frame& frame, PTObjectBase* self, PTObjectBase* other, int32_t first)
{
    const int32_t count = frame.ArgCount() - first;
    Value work = Call(f_array_create, self, other, Real(count > 0 ? count : 0));
    for (int32_t i = 0; i < count; ++i) work.SetAt(Real(i), frame.Arg(first + i));
    return work;
}

} // namespace

//  1 function __typeset_prepare_super_work_array(_work_array) {
//  2     var _i = 0;
//  3     repeat(array_length(_work_array)) {
//  4         var _value = _work_array[_i];
//  5         if (is_array(_value) && ((array_length(_value) < 2) || !is_numeric(_value[0]) || !is_numeric(_value[1])))
//  6             __typeset_error("Glyph range ", _value, " should hold two numbers, the first and the last code point");
//  7         ++_i;
//  8     }
//  9     var _output = [];
// 10     var _i = 0;
// 11     repeat(array_length(_work_array)) {
// 12         var _value = _work_array[_i];
// 13         if (is_string(_value)) {
// 14             var _j = 1;
// 15             repeat(string_length(_value)) { var _code = ord(string_char_at(_value, _j)); array_push(_output, [_code, _code]); ++_j; }
// 16             _value = undefined;
// 17         }
// 18         if (is_numeric(_value)) _value = [_value, _value];
// 19         if (is_array(_value)) array_push(_output, _value);
// 20         ++_i;
// 21     }
// 22     return _output;
// 23 }
//
// Lines 2 to 8 refuse a range that cannot be walked before any selector is applied, so a bad one
// late in the list leaves the fonts as they were; bounds that are NaN or infinite are no numbers.
TWL_SCRIPT(__typeset_prepare_super_work_array)
{
    const Value work = frame.Arg(0);
    frame.Line(2);
    const int64_t count = Call(f_array_length, self, other, work).ToInt64();
    frame.Line(3);
    for (int64_t i = 0; i < count; ++i) {
        frame.Line(4);
        const Value value = work.At(Real(double(i)));
        frame.Line(5);
        if (Call(f_is_array, self, other, value) &&
            (Call(f_array_length, self, other, value) < Real(2) || !IsFiniteNumber(value.At(Real(0))) ||
             !IsFiniteNumber(value.At(Real(1)))))
            ReportError(self, other, kGlyphRange, value, kGlyphRangeNeedsTwo);
    }
    frame.Line(9);
    const Value output = Call(f_array_create, self, other, Real(0));
    frame.Line(11);
    for (int64_t i = 0; i < count; ++i) {
        frame.Line(12);
        Value value = work.At(Real(double(i)));
        frame.Line(13);
        if (Call(f_is_string, self, other, value)) {
            frame.Line(14);
            Value j = Real(1);
            frame.Line(15);
            for (int64_t n = RepeatCount(Call(f_string_length, self, other, value)); n > 0; --n) {
                const Value code = Call(f_ord, self, other, Call(f_string_char_at, self, other, value, j));
                const Value pair = Call(f_array_create, self, other, Real(2), code);
                Call(f_array_push, self, other, output, pair);
                j += Real(1);
            }
            frame.Line(16);
            value = Undefined();
        }
        frame.Line(18);
        if (Call(f_is_numeric, self, other, value)) {
            const Value pair = Call(f_array_create, self, other, Real(2), value);
            value = pair;
        }
        frame.Line(19);
        if (Call(f_is_array, self, other, value)) Call(f_array_push, self, other, output, value);
    }
    frame.Line(22);
    return output;
}

//  1 function __typeset_super_glyph_copy_common(_target_font_data, _source_font_data) {
//  2     if (_source_font_data.__msdf == undefined) __typeset_error("Cannot determine if the source font is an MSDF font. Please add glyphs to it");
//  3     if ((_target_font_data.__msdf != undefined) && (_target_font_data.__msdf || _source_font_data.__msdf)) {
//  4         if (_target_font_data.__msdf == false) __typeset_error("Cannot mix standard/sprite fonts with MSDF fonts (target is not an MSDF font)");
//  5         if (_source_font_data.__msdf == false) __typeset_error("Cannot mix standard/sprite fonts with MSDF fonts (source is not an MSDF font)");
//  6         if (_source_font_data.__msdf_pxrange == undefined) __typeset_error("Source font's MSDF pxrange must be defined before copying glyphs");
//  7         if ((_target_font_data.__msdf_pxrange != undefined) && (_target_font_data.__msdf_pxrange != _source_font_data.__msdf_pxrange))
//  8             __typeset_error("MSDF font pxrange must match (target = ", _target_font_data.__msdf_pxrange, " vs. source = ", _source_font_data.__msdf_pxrange, ")");
//  9     }
// 10     _target_font_data.__msdf = _source_font_data.__msdf;
// 11     _target_font_data.__msdf_pxrange = _source_font_data.__msdf_pxrange;
// 12 }
TWL_SCRIPT(__typeset_super_glyph_copy_common)
{
    const Value target = frame.Arg(0);
    const Value source = frame.Arg(1);
    const Value sourceMsdf = Get(source, n___msdf);
    frame.Line(2);
    if (sourceMsdf == Undefined()) ReportError(self, other, kSourceMsdfUndecided);
    frame.Line(3);
    const Value targetMsdf = Get(target, n___msdf);
    if (targetMsdf != Undefined() && (bool(targetMsdf) || bool(sourceMsdf))) {
        frame.Line(4);
        if (targetMsdf == Bool(false)) ReportError(self, other, kTargetNotMsdf);
        frame.Line(5);
        if (sourceMsdf == Bool(false)) ReportError(self, other, kSourceNotMsdf);
        frame.Line(6);
        const Value sourceRange = Get(source, n___msdf_pxrange);
        if (sourceRange == Undefined()) ReportError(self, other, kSourcePxrangeUndefined);
        frame.Line(7);
        const Value targetRange = Get(target, n___msdf_pxrange);
        if (targetRange != Undefined() && targetRange != sourceRange)
            ReportError(self, other, kPxrangeMustMatch, targetRange, kPxrangeVsSource, sourceRange, kParenthesisClose);
    }
    frame.Line(10);
    Set(target, n___msdf, sourceMsdf);
    frame.Line(11);
    Set(target, n___msdf_pxrange, Get(source, n___msdf_pxrange));
    return Undefined();
}

// 1 function __typeset_glyph_duplicate(_source_glyphs_map, _source_glyph_grid, _target_glyphs_map, _target_glyph_grid, _code_point, _overwrite) {
// 2     (CopyGlyphs of the one code point)
// 3 }
TWL_SCRIPT(__typeset_glyph_duplicate)
{
    frame.Line(2);
    CopyGlyphs(self, other, {frame.Arg(0), frame.Arg(1), frame.Arg(2), frame.Arg(3)}, {frame.Arg(4)},
               bool(frame.Arg(5)));
    return Undefined();
}

// 1 function typeset_super_create(_font_name) {
// 2     __typeset_initialize();
// 3     var _font_data = new __typeset_class_font(_font_name, 1, undefined);
// 4     _font_data.__runtime = true;
// 5     _font_data.__superfont = true;
// 6 }
TWL_SCRIPT(typeset_super_create)
{
    frame.Line(2);
    Call(twl_Script___typeset_initialize, self, other);
    frame.Line(3);
    const Value fontData = New(twl_Script___typeset_class_font, self, other, frame.Arg(0), Real(1), Undefined());
    frame.Line(4);
    Set(fontData, n___runtime, Bool(true));
    frame.Line(5);
    Set(fontData, n___superfont, Bool(true));
    return Undefined();
}

//  1 function typeset_super_glyph_copy(_target_font_name, _source_font_name, _overwrite) {
//  2     var _target_font_data = __typeset_get_font_data(_target_font_name);
//  3     var _source_font_data = __typeset_get_font_data(_source_font_name);
//  4     var _work_array = array_create(argument_count - 3); (arguments 3 on)
//  5     var _ranges = __typeset_prepare_super_work_array(_work_array);
//  6     __typeset_super_glyph_copy_common(_target_font_data, _source_font_data);
//  7     (CopyGlyphs of every code point of _ranges, in order, from the source's map and grid into the target's)
//  8     var _grid = _target_font_data.__glyph_data_grid;
//  9     ds_grid_set_region(_grid, 0, TypesetGlyphColumn.FONT_HEIGHT, ds_grid_width(_grid) - 1, TypesetGlyphColumn.FONT_HEIGHT, max(_target_font_data.__height, _source_font_data.__height));
// 10 }
//
// The selectors are turned into ranges (and refused) before the MSDF states are compared and
// transferred (line 6), so a refused selector leaves the target's state as it was.
TWL_SCRIPT(typeset_super_glyph_copy)
{
    frame.Line(2);
    const Value target = Call(twl_Script___typeset_get_font_data, self, other, frame.Arg(0));
    frame.Line(3);
    const Value source = Call(twl_Script___typeset_get_font_data, self, other, frame.Arg(1));
    frame.Line(4);
    const Value work = WorkArray(frame, self, other, 3);
    frame.Line(5);
    const Value ranges = Call(twl_Script___typeset_prepare_super_work_array, self, other, work);
    frame.Line(6);
    Call(twl_Script___typeset_super_glyph_copy_common, self, other, target, source);
    frame.Line(7);
    CopyGlyphs(self, other, TablesOf(target, source), CodesOf(self, other, ranges), bool(frame.Arg(2)));
    frame.Line(9);
    SetFontHeight(self, other, Get(target, n___glyph_data_grid),
                  Call(f_max, self, other, Get(target, n___height), Get(source, n___height)));
    return Undefined();
}

// 1 function typeset_super_glyph_copy_all(_target_font_name, _source_font_name, _overwrite) {
// 2     var _target_font_data = __typeset_get_font_data(_target_font_name);
// 3     var _source_font_data = __typeset_get_font_data(_source_font_name);
// 4     __typeset_super_glyph_copy_common(_target_font_data, _source_font_data);
// 5     var _keys = ds_map_keys_to_array(_source_font_data.__glyphs_map);
// 6     (CopyGlyphs of every key, in the array's order, from the source's map and grid into the target's)
// 7     _target_font_data.__height = max(_target_font_data.__height, _source_font_data.__height);
// 8     (FONT_HEIGHT of every slot of the target's grid = _target_font_data.__height)
// 9 }
TWL_SCRIPT(typeset_super_glyph_copy_all)
{
    frame.Line(2);
    const Value target = Call(twl_Script___typeset_get_font_data, self, other, frame.Arg(0));
    frame.Line(3);
    const Value source = Call(twl_Script___typeset_get_font_data, self, other, frame.Arg(1));
    frame.Line(4);
    Call(twl_Script___typeset_super_glyph_copy_common, self, other, target, source);
    frame.Line(5);
    const Value keys = Call(f_ds_map_keys_to_array, self, other, Get(source, n___glyphs_map));
    frame.Line(6);
    std::vector<Value> codes;
    const int64_t count = Call(f_array_length, self, other, keys).ToInt64();
    codes.reserve(size_t(count));
    for (int64_t i = 0; i < count; ++i) codes.push_back(keys.At(Real(double(i))));
    CopyGlyphs(self, other, TablesOf(target, source), codes, bool(frame.Arg(2)));
    frame.Line(7);
    Set(target, n___height, Call(f_max, self, other, Get(target, n___height), Get(source, n___height)));
    frame.Line(8);
    SetFontHeight(self, other, Get(target, n___glyph_data_grid), Get(target, n___height));
    return Undefined();
}

// 1 function typeset_super_glyph_delete(_font_name) {
// 2     static _font_data_map = __typeset_get_font_data_map();
// 3     var _font_data = _font_data_map[? _font_name];
// 4     if (_font_data == undefined) __typeset_error("Font \"", _font_name, "\" not found");
// 5     var _glyphs_map = _font_data.__glyphs_map;
// 6     var _work_array = array_create(argument_count - 1); (arguments 1 on)
// 7     var _ranges = __typeset_prepare_super_work_array(_work_array);
// 8     (ds_map_delete(_glyphs_map, code) for every code point of _ranges, in order)
// 9 }
TWL_SCRIPT(typeset_super_glyph_delete)
{
    const Value statics = frame.Statics();
    if (frame.FirstRun()) {
        frame.Line(2);
        Set(statics, n__font_data_map, Call(twl_Script___typeset_get_font_data_map, self, other));
    }
    frame.Line(3);
    const Value fontData = Call(f_ds_map_find_value, self, other, Get(statics, n__font_data_map), frame.Arg(0));
    frame.Line(4);
    if (fontData == Undefined()) ReportError(self, other, kFont, frame.Arg(0), kQuoteNotFound);
    frame.Line(5);
    const Value glyphsMap = Get(fontData, n___glyphs_map);
    frame.Line(6);
    const Value work = WorkArray(frame, self, other, 1);
    frame.Line(7);
    const Value ranges = Call(twl_Script___typeset_prepare_super_work_array, self, other, work);
    frame.Line(8);
    for (const Value& code : CodesOf(self, other, ranges)) Call(f_ds_map_delete, self, other, glyphsMap, code);
    return Undefined();
}

// 1 function typeset_super_clear(_font_name) {
// 2     __typeset_get_font_data(_font_name).__clear();
// 3 }
TWL_SCRIPT(typeset_super_clear)
{
    frame.Line(2);
    CallMember(Call(twl_Script___typeset_get_font_data, self, other, frame.Arg(0)), n___clear, self);
    return Undefined();
}

// 1 (the file's eight functions, bound to the globals of their names in this order)
TWL_GLOBAL_SCRIPT(typeset_super_create)
{
    frame.Line(1);
    BindGlobals(self, {{n_typeset_super_create, twl_Script_typeset_super_create},
                       {n_typeset_super_glyph_copy, twl_Script_typeset_super_glyph_copy},
                       {n_typeset_super_glyph_copy_all, twl_Script_typeset_super_glyph_copy_all},
                       {n_typeset_super_glyph_delete, twl_Script_typeset_super_glyph_delete},
                       {n_typeset_super_clear, twl_Script_typeset_super_clear},
                       {n___typeset_super_glyph_copy_common, twl_Script___typeset_super_glyph_copy_common},
                       {n___typeset_prepare_super_work_array, twl_Script___typeset_prepare_super_work_array},
                       {n___typeset_glyph_duplicate, twl_Script___typeset_glyph_duplicate}});
    return Undefined();
}
