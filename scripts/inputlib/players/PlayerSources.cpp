// A player's sources: the keyboard-and-mouse source and gamepad sources it reads. Clearing,
// adding and removing keep the rest in step (a gamepad given up loses the player's colour and
// trigger effects, a source added takes them, a running binding scan whose sources change fails
// with -11); the questions are whether the player holds a source, its first connected gamepad,
// whether any source shows input and whether a binding suits one of them.
//
// The player keeps one source array for its whole life: these methods change it in place, so a
// holder of the array sees every change. Adding and removing go by identity, holding by
// __equal_to.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// The failure code of a binding scan whose player's sources changed; scan codes are 64-bit integers.
constexpr int64_t kSourcesChanged = -11;

bool IsGamepadSource(const Value& source)
{
    return QuietEqual(Get(source, n___source), Int64(kSourceGamepad));
}

// The gamepad a player gives up loses the player's colour and trigger effects.
void ReleaseGamepad(PTObjectBase* self, PTObjectBase* other, const Value& source)
{
    const Value gamepad = Get(source, n___gamepad);
    Call(twl_Script___input_gamepad_reset_color, self, other, gamepad);
    Call(twl_Script___input_gamepad_stop_trigger_effects, self, other, gamepad);
}

// The first source answering true to method(args...), first to last; false when none does.
template <class... A>
bool AnySource(PTObjectBase* self, PTObjectBase* other, const Name& method, const A&... args)
{
    const Value sources = Get(self, n___source_array);
    const int32_t count = Call(f_array_length, self, other, sources).ToInt32();
    for (int32_t i = 0; i < count; ++i)
        if (CallMember(sources.At(i), method, self, args...)) return true;
    return false;
}

} // namespace

//  1 static __sources_clear = function() {
//  2     if ((__rebind_state > 0) && (array_length(__source_array) > 0)) __binding_scan_failure(-11);
//  3     var _i = 0;
//  4     repeat(array_length(__source_array)) {
//  5         var _source = __source_array[_i];
//  6         if (_source.__source == 2) {
//  7             __input_gamepad_reset_color(_source.__gamepad);
//  8             __input_gamepad_stop_trigger_effects(_source.__gamepad);
//  9         }
// 10         ++_i;
// 11     }
// 12     array_resize(__source_array, 0);
// 13     __last_input_time = global.__input_current_time;
// 14 };
TWL_SCRIPT(__input_class_player___sources_clear)
{
    frame.Line(2);
    const Value sources = Get(self, n___source_array);
    const Value count = Call(f_array_length, self, other, sources);
    if (Get(self, n___rebind_state) > Real(0) && count > Real(0))
        CallOwn(self, n___binding_scan_failure, Int64(kSourcesChanged));
    frame.Line(4);
    const int32_t length = Call(f_array_length, self, other, sources).ToInt32();
    for (int32_t i = 0; i < length; ++i) {
        frame.Line(5);
        const Value source = sources.At(i);
        frame.Line(6);
        if (IsGamepadSource(source)) {
            frame.Line(7);
            ReleaseGamepad(self, other, source);
        }
    }
    frame.Line(12);
    Call(f_array_resize, self, other, sources, Real(0));
    frame.Line(13);
    Set(self, n___last_input_time, GetGlobal(n___input_current_time));
    return Undefined();
}

//  1 static __source_add = function(_source) {
//  2     var _i = 0;
//  3     repeat(array_length(__source_array)) { if (__source_array[_i] == _source) return; ++_i; }
//  4     if (__rebind_state > 0) __binding_scan_failure(-11);
//  5     array_push(__source_array, _source);
//  6     __last_input_time = global.__input_current_time;
//  7     __color_set(__color);
//  8     __input_player_apply_trigger_effects(__index);
//  9 };
TWL_SCRIPT(__input_class_player___source_add)
{
    const Value source = frame.Arg(0);
    frame.Line(3);
    const Value sources = Get(self, n___source_array);
    const int32_t count = Call(f_array_length, self, other, sources).ToInt32();
    for (int32_t i = 0; i < count; ++i)
        if (QuietEqual(sources.At(i), source)) return Undefined();
    frame.Line(4);
    if (Get(self, n___rebind_state) > Real(0)) CallOwn(self, n___binding_scan_failure, Int64(kSourcesChanged));
    frame.Line(5);
    Call(f_array_push, self, other, sources, source);
    frame.Line(6);
    Set(self, n___last_input_time, GetGlobal(n___input_current_time));
    frame.Line(7);
    CallOwn(self, n___color_set, Get(self, n___color));
    frame.Line(8);
    Call(twl_Script___input_player_apply_trigger_effects, self, other, Get(self, n___index));
    return Undefined();
}

//  1 static __source_remove = function(_source) {
//  2     var _i = 0;
//  3     repeat(array_length(__source_array)) {
//  4         if (__source_array[_i] == _source) {
//  5             if (_source.__source == 2) {
//  6                 __input_gamepad_reset_color(_source.__gamepad);
//  7                 __input_gamepad_stop_trigger_effects(_source.__gamepad);
//  8             }
//  9             array_delete(__source_array, _i, 1);
// 10         } else {
// 11             ++_i;
// 12         }
// 13     }
// 14 };
TWL_SCRIPT(__input_class_player___source_remove)
{
    const Value source = frame.Arg(0);
    frame.Line(3);
    const Value sources = Get(self, n___source_array);
    const int32_t steps = Call(f_array_length, self, other, sources).ToInt32();
    int32_t i = 0;
    for (int32_t step = 0; step < steps; ++step) {
        frame.Line(4);
        const Value element = sources.At(i);
        if (QuietEqual(element, source)) {
            frame.Line(5);
            if (IsGamepadSource(element)) {
                frame.Line(6);
                ReleaseGamepad(self, other, element);
            }
            frame.Line(9);
            Call(f_array_delete, self, other, sources, Real(i), Real(1));
        } else {
            frame.Line(11);
            ++i;
        }
    }
    return Undefined();
}

//  1 static __source_contains = function(_source) {
//  2     var _i = 0;
//  3     if (_source == global.__input_source_gamepad) {
//  4         repeat(array_length(__source_array)) { if (__source_array[_i].__source == 2) return true; ++_i; }
//  5         return false;
//  6     }
//  7     repeat(array_length(__source_array)) { if (__source_array[_i].__equal_to(_source)) return true; ++_i; }
//  8     return false;
//  9 };
TWL_SCRIPT(__input_class_player___source_contains)
{
    const Value source = frame.Arg(0);
    frame.Line(3);
    if (QuietEqual(source, GetGlobal(n___input_source_gamepad))) {
        frame.Line(4);
        const Value sources = Get(self, n___source_array);
        const int32_t count = Call(f_array_length, self, other, sources).ToInt32();
        for (int32_t i = 0; i < count; ++i)
            if (IsGamepadSource(sources.At(i))) return Bool(true);
        frame.Line(5);
        return Bool(false);
    }
    frame.Line(7);
    if (AnySource(self, other, n___equal_to, source)) return Bool(true);
    frame.Line(8);
    return Bool(false);
}

//  1 static __source_get_gamepad = function() {
//  2     var _i = 0;
//  3     repeat(array_length(__source_array)) {
//  4         var _gamepad = __source_array[_i].__gamepad;
//  5         if (input_gamepad_is_connected(_gamepad)) return _gamepad;
//  6         ++_i;
//  7     }
//  8     return -1;
//  9 };
TWL_SCRIPT(__input_class_player___source_get_gamepad)
{
    frame.Line(3);
    const Value sources = Get(self, n___source_array);
    const int32_t count = Call(f_array_length, self, other, sources).ToInt32();
    for (int32_t i = 0; i < count; ++i) {
        frame.Line(4);
        const Value gamepad = Get(sources.At(i), n___gamepad);
        frame.Line(5);
        if (Call(twl_Script_input_gamepad_is_connected, self, other, gamepad)) return gamepad;
    }
    frame.Line(8);
    return Real(-1);
}

//  1 static __sources_any_input = function() {
//  2     var _i = 0;
//  3     repeat(array_length(__source_array)) {
//  4         if (__source_array[_i].__scan_for_binding(__index, true, 0, undefined)) return true;
//  5         ++_i;
//  6     }
//  7     return false;
//  8 };
TWL_SCRIPT(__input_class_player___sources_any_input)
{
    frame.Line(3);
    if (AnySource(self, other, n___scan_for_binding, Get(self, n___index), Bool(true), Real(0), Undefined()))
        return Bool(true);
    frame.Line(7);
    return Bool(false);
}

//  1 static __sources_validate_binding = function(_binding) {
//  2     var _i = 0;
//  3     repeat(array_length(__source_array)) {
//  4         if (__source_array[_i].__validate_binding(_binding)) return true;
//  5         ++_i;
//  6     }
//  7     return false;
//  8 };
TWL_SCRIPT(__input_class_player___sources_validate_binding)
{
    frame.Line(3);
    if (AnySource(self, other, n___validate_binding, frame.Arg(0))) return Bool(true);
    frame.Line(7);
    return Bool(false);
}
