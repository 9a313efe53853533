// Glyph property access (__typeset_glyph_properties): one property of one glyph or of every glyph
// set, with the space glyph's linked properties and the font's line height kept consistent; one
// property read; whether a font has a character; the runs of code points a font covers.
//
// A character is a code point when it is a real number, else the code point of its text's first
// character (ord). Property numbers and characters are compared as the runtime's == compares
// them, which answers "unequal" for a text that reads as no number.

#include "typeset/TypesetInternal.h"

using namespace twl;
using namespace typeset;

namespace {

namespace Column = TypesetGlyphColumn;

// The property of the space that follows when a property of the space is set, in the order the
// four tests are made.
struct LinkedProperty {
    int32_t set;
    int32_t follows;
};
constexpr LinkedProperty kSpaceLinks[] = {
    {Column::ADVANCE, Column::WIDTH},
    {Column::WIDTH, Column::ADVANCE},
    {Column::HEIGHT, Column::FONT_HEIGHT},
    {Column::FONT_HEIGHT, Column::HEIGHT},
};

bool IsProperty(const Value& property, int32_t column)
{
    return QuietEqual(property, Real(column));
}

// Setting either of the two height properties gives every glyph slot the space's line height.
bool SetsHeight(const Value& property)
{
    return IsProperty(property, Column::HEIGHT) || IsProperty(property, Column::FONT_HEIGHT);
}

// One row of a glyph range list: its two bounds as numbers, or as the text of the pointer each
// makes (16 hexadecimal digits, "null" for 0).
Value RangeOf(const Value& first, const Value& last, const Value& hex, PTObjectBase* self, PTObjectBase* other)
{
    if (!hex) return Array(first, last);
    return Array(Call(f_string, self, other, Call(f_ptr, self, other, first)),
                 Call(f_string, self, other, Call(f_ptr, self, other, last)));
}

} // namespace

//  1 function typeset_glyph_set(_font_name, _character, _property, _value, _relative = false) {
//  2     var _font_data = __typeset_get_font_data(_font_name);
//  3     var _grid = _font_data.__glyph_data_grid;
//  4     var _map = _font_data.__glyphs_map;
//  5     if ((_character == all) || (_character == "all")) {
//  6         var _space_index = _map[? 32];
//  7         if (_space_index == undefined) __typeset_error("Space character not found for font \"", _font_name, "\"");
//  8         if (_relative) ds_grid_add_region(_grid, 0, _property, ds_grid_width(_grid) - 1, _property, _value);
//  9         else ds_grid_set_region(_grid, 0, _property, ds_grid_width(_grid) - 1, _property, _value);
// 10         if (_property == TypesetGlyphColumn.ADVANCE) _grid[# _space_index, TypesetGlyphColumn.WIDTH] = _grid[# _space_index, TypesetGlyphColumn.ADVANCE];
// 11         if (_property == TypesetGlyphColumn.WIDTH) _grid[# _space_index, TypesetGlyphColumn.ADVANCE] = _grid[# _space_index, TypesetGlyphColumn.WIDTH];
// 12         if (_property == TypesetGlyphColumn.HEIGHT) _grid[# _space_index, TypesetGlyphColumn.FONT_HEIGHT] = _grid[# _space_index, TypesetGlyphColumn.HEIGHT];
// 13         if (_property == TypesetGlyphColumn.FONT_HEIGHT) _grid[# _space_index, TypesetGlyphColumn.HEIGHT] = _grid[# _space_index, TypesetGlyphColumn.FONT_HEIGHT];
// 14         if ((_property == TypesetGlyphColumn.HEIGHT) || (_property == TypesetGlyphColumn.FONT_HEIGHT)) {
// 15             ds_grid_set_region(_grid, 0, TypesetGlyphColumn.FONT_HEIGHT, ds_grid_width(_grid) - 1, TypesetGlyphColumn.FONT_HEIGHT, _grid[# _space_index, TypesetGlyphColumn.FONT_HEIGHT]);
// 16             _font_data.__calculate_font_height();
// 17         }
// 18         return undefined;
// 19     }
// 20     var _code_point = is_real(_character) ? _character : ord(_character);
// 21     var _glyph_index = _map[? _code_point];
// 22     if (_glyph_index == undefined) __typeset_error("Character \"", _character, "\" not found for font \"", _font_name, "\"");
// 23     var _new_value = _relative ? (_grid[# _glyph_index, _property] + _value) : _value;
// 24     _grid[# _glyph_index, _property] = _new_value;
// 25     if (_code_point == 32) {
// 26         if (_property == TypesetGlyphColumn.ADVANCE) _grid[# _glyph_index, TypesetGlyphColumn.WIDTH] = _new_value;
// 27         if (_property == TypesetGlyphColumn.WIDTH) _grid[# _glyph_index, TypesetGlyphColumn.ADVANCE] = _new_value;
// 28         if (_property == TypesetGlyphColumn.HEIGHT) _grid[# _glyph_index, TypesetGlyphColumn.FONT_HEIGHT] = _new_value;
// 29         if (_property == TypesetGlyphColumn.FONT_HEIGHT) _grid[# _glyph_index, TypesetGlyphColumn.HEIGHT] = _new_value;
// 30         if ((_property == TypesetGlyphColumn.HEIGHT) || (_property == TypesetGlyphColumn.FONT_HEIGHT)) {
// 31             ds_grid_set_region(_grid, 0, TypesetGlyphColumn.FONT_HEIGHT, ds_grid_width(_grid) - 1, TypesetGlyphColumn.FONT_HEIGHT, _new_value);
// 32             _font_data.__calculate_font_height();
// 33         }
// 34     }
// 35     return _new_value;
// 36 }
//
// With every glyph, the space is found before any cell changes: a font without one raises with
// its glyphs as they were.
TWL_SCRIPT(typeset_glyph_set)
{
    const Value fontName = frame.Arg(0);
    const Value character = frame.Arg(1);
    const Value property = frame.Arg(2);
    const Value value = frame.Arg(3);
    const Value relative = frame.Arg(4).IsUndefined() ? Bool(false) : frame.Arg(4);
    frame.Line(2);
    const Value fontData = Call(twl_Script___typeset_get_font_data, self, other, fontName);
    frame.Line(3);
    const Value grid = Get(fontData, n___glyph_data_grid);
    frame.Line(4);
    const Value map = Get(fontData, n___glyphs_map);
    // The one region of property over every glyph slot: ds_grid_<add|set>_region(_grid, 0, y, w - 1, y, v).
    const auto everySlot = [&](const Function& region, const Value& y, const Value& v) {
        Call(region, self, other, grid, Real(0), y, Call(f_ds_grid_width, self, other, grid) - Real(1), y, v);
    };
    frame.Line(5);
    if (QuietEqual(character, Real(all)) || QuietEqual(character, kAll)) {
        frame.Line(6);
        const Value spaceIndex = Call(f_ds_map_find_value, self, other, map, Real(kSpaceCode));
        frame.Line(7);
        if (spaceIndex.IsUndefined()) ReportError(self, other, kSpaceNotFound, fontName, kQuote);
        frame.Line(8);
        if (relative) {
            everySlot(f_ds_grid_add_region, property, value);
        } else {
            frame.Line(9);
            everySlot(f_ds_grid_set_region, property, value);
        }
        int32_t line = 10;
        for (const LinkedProperty& link : kSpaceLinks) {
            frame.Line(line++);
            if (IsProperty(property, link.set))
                DsGridSet_Fast(grid, spaceIndex, Real(link.follows), DsGridGet_Fast(grid, spaceIndex, Real(link.set)));
        }
        frame.Line(14);
        if (SetsHeight(property)) {
            frame.Line(15);
            everySlot(f_ds_grid_set_region, Real(Column::FONT_HEIGHT),
                      DsGridGet_Fast(grid, spaceIndex, Real(Column::FONT_HEIGHT)));
            frame.Line(16);
            CallMember(fontData, n___calculate_font_height, self);
        }
        frame.Line(18);
        return Undefined();
    }
    frame.Line(20);
    const Value codePoint = CharacterCodePoint(character, self, other);
    frame.Line(21);
    const Value glyphIndex = Call(f_ds_map_find_value, self, other, map, codePoint);
    frame.Line(22);
    if (glyphIndex.IsUndefined()) ReportError(self, other, kCharacter, character, kNotFoundForFont, fontName, kQuote);
    frame.Line(23);
    const Value newValue = relative ? DsGridGet_Fast(grid, glyphIndex, property) + value : value;
    frame.Line(24);
    DsGridSet_Fast(grid, glyphIndex, property, newValue);
    frame.Line(25);
    if (codePoint == Real(kSpaceCode)) {
        int32_t line = 26;
        for (const LinkedProperty& link : kSpaceLinks) {
            frame.Line(line++);
            if (IsProperty(property, link.set)) DsGridSet_Fast(grid, glyphIndex, Real(link.follows), newValue);
        }
        frame.Line(30);
        if (SetsHeight(property)) {
            frame.Line(31);
            everySlot(f_ds_grid_set_region, Real(Column::FONT_HEIGHT), newValue);
            frame.Line(32);
            CallMember(fontData, n___calculate_font_height, self);
        }
    }
    frame.Line(35);
    return newValue;
}

// 1 function typeset_glyph_get(_font_name, _character, _property) {
// 2     var _font_data = __typeset_get_font_data(_font_name);
// 3     var _code_point = is_real(_character) ? _character : ord(_character);
// 4     var _glyph_index = _font_data.__glyphs_map[? _code_point];
// 5     if (_glyph_index == undefined) __typeset_error("Character \"", _character, "\" not found for font \"", _font_name, "\"");
// 6     return _font_data.__glyph_data_grid[# _glyph_index, _property];
// 7 }
TWL_SCRIPT(typeset_glyph_get)
{
    const Value fontName = frame.Arg(0);
    const Value character = frame.Arg(1);
    frame.Line(2);
    const Value fontData = Call(twl_Script___typeset_get_font_data, self, other, fontName);
    frame.Line(3);
    const Value codePoint = CharacterCodePoint(character, self, other);
    frame.Line(4);
    const Value glyphIndex = Call(f_ds_map_find_value, self, other, Get(fontData, n___glyphs_map), codePoint);
    frame.Line(5);
    if (glyphIndex.IsUndefined()) ReportError(self, other, kCharacter, character, kNotFoundForFont, fontName, kQuote);
    frame.Line(6);
    return DsGridGet_Fast(Get(fontData, n___glyph_data_grid), glyphIndex, frame.Arg(2));
}

// 1 function typeset_font_has_character(_font_name, _character) {
// 2     return ds_map_exists(__typeset_get_font_data(_font_name).__glyphs_map, ord(_character));
// 3 }
TWL_SCRIPT(typeset_font_has_character)
{
    frame.Line(2);
    const Value fontData = Call(twl_Script___typeset_get_font_data, self, other, frame.Arg(0));
    return Call(f_ds_map_exists, self, other, Get(fontData, n___glyphs_map), Call(f_ord, self, other, frame.Arg(1)));
}

//  1 function typeset_font_get_glyph_ranges(_font_name, _hex = false) {
//  2     var _font_data = __typeset_get_font_data(_font_name);
//  3     var _sorted_codes = ds_map_keys_to_array(_font_data.__glyphs_map);
//  4     if (!is_array(_sorted_codes)) return [];
//  5     array_sort(_sorted_codes, true);
//  6     var _ranges = [];
//  7     var _range_first = _sorted_codes[0];
//  8     var _range_last = _range_first;
//  9     var _i = 1;
// 10     repeat(array_length(_sorted_codes) - 1) {
// 11         var _code = _sorted_codes[_i];
// 12         if (_code > _range_last + 1) {
// 13             array_push(_ranges, _hex ? [string(ptr(_range_first)), string(ptr(_range_last))] : [_range_first, _range_last]);
// 14             _range_first = _code;
// 15         }
// 16         _range_last = _code;
// 17         ++_i;
// 18     }
// 19     array_push(_ranges, _hex ? [string(ptr(_range_first)), string(ptr(_range_last))] : [_range_first, _range_last]);
// 20     return _ranges;
// 21 }
//
// A font without glyphs has no key array (line 4): its list is empty.
TWL_SCRIPT(typeset_font_get_glyph_ranges)
{
    const Value fontName = frame.Arg(0);
    const Value hex = frame.Arg(1).IsUndefined() ? Bool(false) : frame.Arg(1);
    frame.Line(2);
    const Value fontData = Call(twl_Script___typeset_get_font_data, self, other, fontName);
    frame.Line(3);
    const Value sortedCodes = Call(f_ds_map_keys_to_array, self, other, Get(fontData, n___glyphs_map));
    frame.Line(4);
    if (!Call(f_is_array, self, other, sortedCodes)) return Array();
    frame.Line(5);
    Call(f_array_sort, self, other, sortedCodes, Bool(true));
    frame.Line(6);
    const Value ranges = Array();
    frame.Line(7);
    Value rangeFirst = sortedCodes.At(0);
    frame.Line(8);
    Value rangeLast = rangeFirst;
    frame.Line(9);
    Value i = Real(1);
    frame.Line(10);
    for (int64_t count = RepeatCount(Call(f_array_length, self, other, sortedCodes) - Real(1)); count > 0; --count) {
        frame.Line(11);
        const Value code = sortedCodes.At(i);
        frame.Line(12);
        if (code > rangeLast + Real(1)) {
            frame.Line(13);
            Call(f_array_push, self, other, ranges, RangeOf(rangeFirst, rangeLast, hex, self, other));
            frame.Line(14);
            rangeFirst = code;
        }
        frame.Line(16);
        rangeLast = code;
        frame.Line(17);
        i += Real(1);
    }
    frame.Line(19);
    Call(f_array_push, self, other, ranges, RangeOf(rangeFirst, rangeLast, hex, self, other));
    frame.Line(20);
    return ranges;
}

namespace {

// The file's functions, in the order its global script binds them.
const MethodMember kFunctions[] = {
    {n_typeset_glyph_set, twl_Script_typeset_glyph_set},
    {n_typeset_glyph_get, twl_Script_typeset_glyph_get},
    {n_typeset_font_has_character, twl_Script_typeset_font_has_character},
    {n_typeset_font_get_glyph_ranges, twl_Script_typeset_font_get_glyph_ranges},
};
static_assert(std::size(kFunctions) == 4);

} // namespace

// 1 (the file's four functions, bound to the globals of their names in this order)
TWL_GLOBAL_SCRIPT(__typeset_glyph_properties)
{
    frame.Line(1);
    BindGlobals(self, kFunctions);
    return Undefined();
}
