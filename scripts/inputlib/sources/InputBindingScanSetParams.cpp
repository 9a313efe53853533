// input_binding_scan_set_params: a player's ignore and allow lists for binding scans, each stored
// as a new struct with a member per input, named by the input's text (a string other than the two
// wheel names by the code of its first character). Both lists are replaced on every call.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// Lines 7 to 14 for one list: undefined, or a struct of the keys of the list's elements.
Value KeySet(PTObjectBase* self, PTObjectBase* other, const Value& list)
{
    if (!Call(f_is_array, self, other, list)) return Undefined();
    const Value set = Struct({});
    const int32_t count = Call(f_array_length, self, other, list).ToInt32();
    for (int32_t i = 0; i < count; ++i) {
        Value value = list.At(Real(i));
        if (Call(f_is_string, self, other, value) && !QuietEqual(value, kTypeMouseWheelUp) &&
            !QuietEqual(value, kTypeMouseWheelDown))
            value = Call(f_ord, self, other, value);
        SetByName(set, Call(f_string, self, other, value), Bool(true));
    }
    return set;
}

} // namespace

//  1 function input_binding_scan_set_params(_ignore_array = undefined, _allow_array = undefined, _player_index = 0) {
//  2     __input_initialize();
//  3     __input_verify_player_index(_player_index);
//  4     if (!is_array(_ignore_array) && (_ignore_array != undefined)) _ignore_array = [_ignore_array];
//  5     if (!is_array(_allow_array) && (_allow_array != undefined)) _allow_array = [_allow_array];
//  6     var _ignore_struct = undefined;
//  7     if (is_array(_ignore_array)) {
//  8         _ignore_struct = {};
//  9         var _i = 0;
// 10         repeat(array_length(_ignore_array)) {
// 11             var _value = _ignore_array[_i];
// 12             if (is_string(_value) && (_value != "mouse wheel up") && (_value != "mouse wheel down")) _value = ord(_value);
// 13             variable_struct_set(_ignore_struct, string(_value), true);
// 14             ++_i;
// 15         }
// 16     }
// 17     var _allow_struct = undefined;
// 18     <_allow_struct from _allow_array as lines 7-16>
// 19     with (global.__input_players[_player_index]) {
// 20         __rebind_ignore_struct = _ignore_struct;
// 21         __rebind_allow_struct = _allow_struct;
// 22     }
// 23 }
TWL_SCRIPT(input_binding_scan_set_params)
{
    Value ignoreList = frame.Arg(0);
    Value allowList = frame.Arg(1);
    const Value player = CheckedPlayer(frame, self, other, frame.Arg(2));
    frame.Line(4);
    if (!Call(f_is_array, self, other, ignoreList) && !ignoreList.IsUndefined()) ignoreList = Array(ignoreList);
    frame.Line(5);
    if (!Call(f_is_array, self, other, allowList) && !allowList.IsUndefined()) allowList = Array(allowList);
    frame.Line(7);
    const Value ignoreStruct = KeySet(self, other, ignoreList);
    frame.Line(18);
    const Value allowStruct = KeySet(self, other, allowList);
    frame.Line(20);
    Set(player, n___rebind_ignore_struct, ignoreStruct);
    frame.Line(21);
    Set(player, n___rebind_allow_struct, allowStruct);
    return Undefined();
}
