// Kerning pairs (__typeset_kerning_pairs): the amount of an ordered pair of characters in a font's
// kerning map, read and written. The key holds the following character in its upper 16 bits and
// the preceding one in its lower 16, each code point cut to an int64 and its low 16 bits, so
// U+1F600 and U+F600 share a key. A pair needs no glyph of the font; a font copied from another
// shares its kerning map, so a pair set on either is seen by both.

#include "typeset/TypesetInternal.h"

using namespace twl;
using namespace typeset;

namespace {

// ((second & 0xFFFF) << 16) | (first & 0xFFFF), an int64.
Value KerningKey(const Value& firstCode, const Value& secondCode)
{
    return ((secondCode & Int64(0xFFFF)) << Int64(16)) | (firstCode & Int64(0xFFFF));
}

} // namespace

// 1 function typeset_kerning_pair_get(_font_name, _first_character, _second_character) {
// 2     var _font_data = __typeset_get_font_data(_font_name);
// 3     var _first_code = is_real(_first_character) ? _first_character : ord(_first_character);
// 4     var _second_code = is_real(_second_character) ? _second_character : ord(_second_character);
// 5     var _kerning_key = ((int64(_second_code) & 0xFFFF) << 16) | (int64(_first_code) & 0xFFFF);
// 6     var _amount = _font_data.__kerning_map[? _kerning_key];
// 7     return ((_amount == undefined) || (_amount == pointer_null)) ? 0 : _amount;
// 8 }
TWL_SCRIPT(typeset_kerning_pair_get)
{
    frame.Line(2);
    const Value fontData = Call(twl_Script___typeset_get_font_data, self, other, frame.Arg(0));
    frame.Line(3);
    const Value firstCode = CharacterCodePoint(frame.Arg(1), self, other);
    frame.Line(4);
    const Value secondCode = CharacterCodePoint(frame.Arg(2), self, other);
    frame.Line(5);
    const Value key = KerningKey(firstCode, secondCode);
    frame.Line(6);
    const Value amount = Call(f_ds_map_find_value, self, other, Get(fontData, n___kerning_map), key);
    frame.Line(7);
    if (amount.IsUndefined() || QuietEqual(amount, GetGlobal(n_pointer_null))) return Real(0);
    return amount;
}

//  1 function typeset_kerning_pair_set(_font_name, _first_character, _second_character, _amount, _relative = false) {
//  2     var _first_code = is_real(_first_character) ? _first_character : ord(_first_character);
//  3     var _second_code = is_real(_second_character) ? _second_character : ord(_second_character);
//  4     var _font_data = __typeset_get_font_data(_font_name);
//  5     var _kerning_map = _font_data.__kerning_map;
//  6     var _kerning_key = ((int64(_second_code) & 0xFFFF) << 16) | (int64(_first_code) & 0xFFFF);
//  7     var _new_amount = _relative ? ((_kerning_map[? _kerning_key] ?? 0) + _amount) : _amount;
//  8     _kerning_map[? _kerning_key] = _new_amount;
//  9     return _new_amount;
// 10 }
//
// A relative change of a pair without an entry starts from 0, the amount such a pair reads as.
TWL_SCRIPT(typeset_kerning_pair_set)
{
    const Value amount = frame.Arg(3);
    const Value relative = frame.Arg(4).IsUndefined() ? Bool(false) : frame.Arg(4);
    frame.Line(2);
    const Value firstCode = CharacterCodePoint(frame.Arg(1), self, other);
    frame.Line(3);
    const Value secondCode = CharacterCodePoint(frame.Arg(2), self, other);
    frame.Line(4);
    const Value fontData = Call(twl_Script___typeset_get_font_data, self, other, frame.Arg(0));
    frame.Line(5);
    const Value kerningMap = Get(fontData, n___kerning_map);
    frame.Line(6);
    const Value key = KerningKey(firstCode, secondCode);
    frame.Line(7);
    Value newAmount = amount;
    if (relative) {
        const Value stored = Call(f_ds_map_find_value, self, other, kerningMap, key);
        newAmount = (stored.IsUndefined() ? Real(0) : stored) + amount;
    }
    frame.Line(8);
    Call(f_ds_map_set, self, other, kerningMap, key, newAmount);
    frame.Line(9);
    return newAmount;
}

// 1 (the file's two functions, bound to the globals of their names in this order)
TWL_GLOBAL_SCRIPT(__typeset_kerning_pairs)
{
    frame.Line(1);
    BindGlobals(self, {{n_typeset_kerning_pair_get, twl_Script_typeset_kerning_pair_get},
                       {n_typeset_kerning_pair_set, twl_Script_typeset_kerning_pair_set}});
    return Undefined();
}
