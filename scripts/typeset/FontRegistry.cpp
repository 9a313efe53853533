// The font registry and font management (__typeset_font_registry): the one map from font name to
// font record, and the public functions that ask about it or change the set of fonts and the
// library-wide font settings: existence, deletion, renaming, duplicates, scaling, forced
// bilinear filtering, the default font, style families, and the removed typeset_font_combine.
// None of them flushes text laid out before the call.

#include "typeset/TypesetInternal.h"

using namespace twl;
using namespace typeset;

namespace {

// The style members, in the order a family lists them.
const Name* const kStyleMembers[] = {&n___style_regular, &n___style_bold, &n___style_italic, &n___style_bold_italic};

// The registry, fetched into the function's static _font_data_map on its first call (line 2 of
// the functions that keep it).
Value FontDataMap(Frame& frame, PTObjectBase* self, PTObjectBase* other)
{
    const Value statics = frame.Statics();
    if (frame.FirstRun()) {
        frame.Line(2);
        Set(statics, n__font_data_map, Call(twl_Script___typeset_get_font_data_map, self, other));
    }
    return Get(statics, n__font_data_map);
}

} // namespace

// 1 function __typeset_get_font_data_map() {
// 2     static _map = ds_map_create();
// 3     return _map;
// 4 }
TWL_SCRIPT(__typeset_get_font_data_map)
{
    return MapSingleton(frame, self, other);
}

// 1 function typeset_font_exists(_font_name) {
// 2     return ds_map_exists(__typeset_get_font_data_map(), _font_name);
// 3 }
TWL_SCRIPT(typeset_font_exists)
{
    frame.Line(2);
    return Call(f_ds_map_exists, self, other, Call(twl_Script___typeset_get_font_data_map, self, other), frame.Arg(0));
}

// 1 function typeset_font_delete(_font_name) {
// 2     static _font_data_map = __typeset_get_font_data_map();
// 3     if (!ds_map_exists(_font_data_map, _font_name)) return undefined;
// 4     _font_data_map[? _font_name].__destroy();
// 5     ds_map_delete(_font_data_map, _font_name);
// 6 }
TWL_SCRIPT(typeset_font_delete)
{
    const Value fontName = frame.Arg(0);
    const Value fonts = FontDataMap(frame, self, other);
    frame.Line(3);
    if (!Call(f_ds_map_exists, self, other, fonts, fontName)) return Undefined();
    frame.Line(4);
    CallMember(Call(f_ds_map_find_value, self, other, fonts, fontName), n___destroy, self);
    frame.Line(5);
    Call(f_ds_map_delete, self, other, fonts, fontName);
    return Undefined();
}

//  1 function typeset_font_rename(_old_name, _new_name) {
//  2     static _font_data_map = __typeset_get_font_data_map();
//  3     if ((_old_name == _new_name) && ds_map_exists(_font_data_map, _old_name)) return undefined;
//  4     var _font_data = __typeset_get_font_data(_old_name);
//  5     _font_data_map[? _new_name] = _font_data;
//  6     ds_map_delete(_font_data_map, _old_name);
//  7     _font_data.__name = _new_name;
//  8     var _state = __typeset_get_state();
//  9     if (_state.__default_font == _old_name) _state.__default_font = _new_name;
// 10 }
TWL_SCRIPT(typeset_font_rename)
{
    const Value oldName = frame.Arg(0);
    const Value newName = frame.Arg(1);
    const Value fonts = FontDataMap(frame, self, other);
    frame.Line(3);
    if (QuietEqual(oldName, newName) && Call(f_ds_map_exists, self, other, fonts, oldName)) return Undefined();
    frame.Line(4);
    const Value fontData = Call(twl_Script___typeset_get_font_data, self, other, oldName);
    frame.Line(5);
    Call(f_ds_map_set, self, other, fonts, newName, fontData);
    frame.Line(6);
    Call(f_ds_map_delete, self, other, fonts, oldName);
    frame.Line(7);
    Set(fontData, n___name, newName);
    frame.Line(8);
    const Value state = Call(twl_Script___typeset_get_state, self, other);
    frame.Line(9);
    if (QuietEqual(Get(state, n___default_font), oldName)) Set(state, n___default_font, newName);
    return Undefined();
}

// 1 function typeset_font_duplicate(_font_name, _new_name) {
// 2     static _font_data_map = __typeset_get_font_data_map();
// 3     var _source = __typeset_get_font_data(_font_name);
// 4     if (ds_map_exists(_font_data_map, _new_name)) __typeset_error("Font \"", _new_name, "\" already exists");
// 5     var _new = new __typeset_class_font(_new_name, ds_grid_width(_source.__glyph_data_grid), _source.__msdf);
// 6     _new.__runtime = true;
// 7     _source.__copy_to(_new, true);
// 8 }
TWL_SCRIPT(typeset_font_duplicate)
{
    const Value fontName = frame.Arg(0);
    const Value newName = frame.Arg(1);
    const Value fonts = FontDataMap(frame, self, other);
    frame.Line(3);
    const Value source = Call(twl_Script___typeset_get_font_data, self, other, fontName);
    frame.Line(4);
    if (Call(f_ds_map_exists, self, other, fonts, newName)) ReportError(self, other, kFont, newName, kAlreadyExists);
    frame.Line(5);
    const Value copy = New(twl_Script___typeset_class_font, self, other, newName,
                           Call(f_ds_grid_width, self, other, Get(source, n___glyph_data_grid)), Get(source, n___msdf));
    frame.Line(6);
    Set(copy, n___runtime, Bool(true));
    frame.Line(7);
    CallMember(source, n___copy_to, self, copy, Bool(true));
    return Undefined();
}

//  1 function typeset_font_scale(_font_name, _scale) {
//  2     var _font_data = __typeset_get_font_data(_font_name);
//  3     if (!is_numeric(_scale) || is_nan(_scale) || is_infinity(_scale) || (_scale <= 0)) __typeset_error("Font scale must be a finite number greater than 0 (was ", _scale, ")");   (an exact <= 0)
//  4     var _new_scale = _font_data.__scale * _scale;
//  5     if ((_new_scale > 1000000) || (_new_scale < 0.000001)) __typeset_error("Font scale would take font \"", _font_name, "\" outside a millionth to a million times its loaded size (was ", _scale, ")");   (exact comparisons)
//  6     var _grid = _font_data.__glyph_data_grid;
//  7     ds_grid_multiply_region(_grid, 0, TypesetGlyphColumn.X_OFFSET, ds_grid_width(_grid) - 1, TypesetGlyphColumn.FONT_SCALE, _scale);
//  8     _font_data.__scale = _new_scale;
//  9     _font_data.__calculate_font_height();
// 10 }
TWL_SCRIPT(typeset_font_scale)
{
    const Value fontName = frame.Arg(0);
    const Value scale = frame.Arg(1);
    frame.Line(2);
    const Value fontData = Call(twl_Script___typeset_get_font_data, self, other, fontName);
    frame.Line(3);
    if (!IsFiniteNumber(scale) || !(scale.ToReal() > 0)) {
        ReportError(self, other, kFontScaleMustBe, scale, kParenthesisClose);
        return Undefined();
    }
    frame.Line(4);
    const Value newScale = Get(fontData, n___scale) * scale;
    frame.Line(5);
    if (!(newScale.ToReal() <= kScaleLimit && newScale.ToReal() >= kSmallestFontScale)) {
        ReportError(self, other, kFontScaleWouldTake, fontName, kOutsideScaleRange, scale, kParenthesisClose);
        return Undefined();
    }
    frame.Line(6);
    const Value grid = Get(fontData, n___glyph_data_grid);
    frame.Line(7);
    Call(f_ds_grid_multiply_region, self, other, grid, Real(0), Real(TypesetGlyphColumn::X_OFFSET),
         Call(f_ds_grid_width, self, other, grid) - Real(1), Real(TypesetGlyphColumn::FONT_SCALE), scale);
    frame.Line(8);
    Set(fontData, n___scale, newScale);
    frame.Line(9);
    CallMember(fontData, n___calculate_font_height, self);
    return Undefined();
}

// 1 function typeset_font_force_bilinear_filtering(_font_name, _state) {
// 2     var _font_data = __typeset_get_font_data(_font_name);
// 3     var _grid = _font_data.__glyph_data_grid;
// 4     var _glyph_indexes = ds_map_values_to_array(_font_data.__glyphs_map);
// 5     if (!is_array(_glyph_indexes)) return undefined;
// 6     var _i = 0;
// 7     repeat(array_length(_glyph_indexes)) {
// 8         _grid[# _glyph_indexes[_i], TypesetGlyphColumn.BILINEAR] = _state;
// 9         ++_i;
// 10    }
// 11 }
//
// Exactly the slots the glyphs map points to: a superfont's mapped slots may lie past the map's
// size, and an empty map has no slot 0 to set.
TWL_SCRIPT(typeset_font_force_bilinear_filtering)
{
    const Value fontName = frame.Arg(0);
    const Value state = frame.Arg(1);
    frame.Line(2);
    const Value fontData = Call(twl_Script___typeset_get_font_data, self, other, fontName);
    frame.Line(3);
    const Value grid = Get(fontData, n___glyph_data_grid);
    frame.Line(4);
    const Value glyphIndexes = Call(f_ds_map_values_to_array, self, other, Get(fontData, n___glyphs_map));
    frame.Line(5);
    if (!Call(f_is_array, self, other, glyphIndexes)) return Undefined();
    frame.Line(6);
    Value i = Real(0);
    frame.Line(7);
    for (int64_t count = RepeatCount(Call(f_array_length, self, other, glyphIndexes)); count > 0; --count) {
        frame.Line(8);
        DsGridSet_Fast(grid, glyphIndexes.At(i), Real(TypesetGlyphColumn::BILINEAR), state);
        frame.Line(9);
        i += Real(1);
    }
    return Undefined();
}

// 1 function typeset_font_set_default(_font_name) {
// 2     __typeset_initialize();
// 3     if (!is_string(_font_name)) __typeset_error("The default font should be defined using its name as a string.\n(Input was an invalid datatype)");
// 4     if (!ds_map_exists(__typeset_get_font_data_map(), _font_name)) __typeset_error("Font \"", _font_name, "\" not recognised");
// 5     __typeset_get_state().__default_font = _font_name;
// 6 }
//
// A name no font is registered under is refused here, where it is given: kept, it would fail
// every later text element made in the default font, each at its own draw.
TWL_SCRIPT(typeset_font_set_default)
{
    const Value fontName = frame.Arg(0);
    frame.Line(2);
    Call(twl_Script___typeset_initialize, self, other);
    frame.Line(3);
    if (!Call(f_is_string, self, other, fontName)) {
        ReportError(self, other, kDefaultFontNotAString);
        return Undefined();
    }
    frame.Line(4);
    if (!Call(f_ds_map_exists, self, other, Call(twl_Script___typeset_get_font_data_map, self, other), fontName)) {
        ReportError(self, other, kFont, fontName, kNotRecognised);
        return Undefined();
    }
    frame.Line(5);
    Set(Call(twl_Script___typeset_get_state, self, other), n___default_font, fontName);
    return Undefined();
}

// 1 function typeset_font_get_default() {
// 2     return __typeset_get_state().__default_font;
// 3 }
TWL_SCRIPT(typeset_font_get_default)
{
    frame.Line(2);
    return Get(Call(twl_Script___typeset_get_state, self, other), n___default_font);
}

//  1 function typeset_font_set_style_family(_regular, _bold, _italic, _bold_italic) {
//  2     static _font_data_map = __typeset_get_font_data_map();
//  3     var _family = [
//  4         is_string(_regular)     ? _regular     : undefined,
//  5         is_string(_bold)        ? _bold        : undefined,
//  6         is_string(_italic)      ? _italic      : undefined,
//  7         is_string(_bold_italic) ? _bold_italic : undefined,
//  8     ];
//  9     var _i = 0;
// 10     repeat(4) {
// 11         var _font_data = _font_data_map[? _family[_i]];
// 12         if (_font_data != undefined) {
// 13             _font_data.__style_regular     = _family[0];
// 14             _font_data.__style_bold        = _family[1];
// 15             _font_data.__style_italic      = _family[2];
// 16             _font_data.__style_bold_italic = _family[3];
// 17         }
// 18         ++_i;
// 19     }
// 20 }
TWL_SCRIPT(typeset_font_set_style_family)
{
    const Value fonts = FontDataMap(frame, self, other);
    frame.Line(3);
    Value names[4];
    for (int32_t n = 0; n < 4; ++n) {
        const Value name = frame.Arg(n);
        names[n] = Call(f_is_string, self, other, name) ? name : Undefined();
    }
    const Value family = Array(names[0], names[1], names[2], names[3]);
    frame.Line(9);
    Value i = Real(0);
    frame.Line(10);
    for (int32_t round = 0; round < 4; ++round) {
        frame.Line(11);
        const Value fontData = Call(f_ds_map_find_value, self, other, fonts, family.At(i));
        frame.Line(12);
        if (!fontData.IsUndefined()) {
            for (int32_t n = 0; n < 4; ++n) {
                frame.Line(13 + n);
                Set(fontData, *kStyleMembers[n], family.At(n));
            }
        }
        frame.Line(18);
        i += Real(1);
    }
    return Undefined();
}

// 1 function typeset_font_combine() {
// 2     __typeset_error("typeset_font_combine() has been removed. Please use the font collaging functions instead:\ntypeset_super_create()\ntypeset_super_copy_all()\netc.");
// 3 }
TWL_SCRIPT(typeset_font_combine)
{
    frame.Line(2);
    ReportError(self, other, kFontCombineRemoved);
    return Undefined();
}

namespace {

// The file's functions, in the order its global script binds them.
const MethodMember kFunctions[] = {
    {n___typeset_get_font_data_map, twl_Script___typeset_get_font_data_map},
    {n_typeset_font_exists, twl_Script_typeset_font_exists},
    {n_typeset_font_delete, twl_Script_typeset_font_delete},
    {n_typeset_font_rename, twl_Script_typeset_font_rename},
    {n_typeset_font_duplicate, twl_Script_typeset_font_duplicate},
    {n_typeset_font_scale, twl_Script_typeset_font_scale},
    {n_typeset_font_force_bilinear_filtering, twl_Script_typeset_font_force_bilinear_filtering},
    {n_typeset_font_set_default, twl_Script_typeset_font_set_default},
    {n_typeset_font_get_default, twl_Script_typeset_font_get_default},
    {n_typeset_font_set_style_family, twl_Script_typeset_font_set_style_family},
    {n_typeset_font_combine, twl_Script_typeset_font_combine},
};
static_assert(std::size(kFunctions) == 11);

} // namespace

// 1 (the file's eleven functions, bound to the globals of their names in this order)
TWL_GLOBAL_SCRIPT(__typeset_font_registry)
{
    frame.Line(1);
    BindGlobals(self, kFunctions);
    return Undefined();
}
