// input_check_repeat: whether a held verb repeats this frame: on the frame its predelay after the
// press runs out and then once every delay while it stays held; for one verb or any of an array of
// verbs, of a player (0 by default). A delay that is no number above 0, or a predelay that is no
// number, is refused.

#include "inputlib/verbs/InputVerbCheck.h"
#include "inputlib/verbs/InputVerbsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// is_numeric and not is_nan: a real answers without the two built-ins, which every call with the
// default delays would otherwise make twice.
bool IsNumberNotNan(PTObjectBase* self, PTObjectBase* other, const Value& value)
{
    if (value.IsReal()) {
        const double number = value.ToReal();
        return number == number;
    }
    return Call(f_is_numeric, self, other, value) && !Call(f_is_nan, self, other, value);
}

} // namespace

//  1 function input_check_repeat(_verb, _player_index = 0, _delay = INPUT_REPEAT_DEFAULT_DELAY, _predelay = INPUT_REPEAT_DEFAULT_PREDELAY) {
//  2     __input_verify_player_index(_player_index);
//  3     if (is_array(_verb)) {
//  4         var _i = 0; repeat(array_length(_verb)) { if (input_check_repeat(_verb[_i], _player_index, _delay, _predelay)) return true; ++_i; }
//  5         return false;
//  6     }
//  7     var _verb_struct = __input_get_verb_state(_verb, _player_index);
//  8     if (!is_numeric(_delay) || is_nan(_delay) || (_delay <= 0)) __input_error("Repeat delay must be a number greater than 0 (", _delay, ")");
//  9     if (!is_numeric(_predelay) || is_nan(_predelay)) __input_error("Repeat predelay must be a number (", _predelay, ")");
// 10     if (global.__input_cleared || _verb_struct.__inactive || !_verb_struct.held) return false;
// 11     var _t = __input_get_time() - _verb_struct.press_time - _predelay;
// 12     if (_t < 0) return false;
// 13     var _p = __input_get_previous_time() - _verb_struct.press_time - _predelay;
// 14     return (floor(_t / _delay) > floor(_p / _delay));
// 15 }
TWL_SCRIPT(input_check_repeat)
{
    const Value verb = frame.Arg(0);
    const Value playerIndex = frame.Arg(1).IsUndefined() ? Real(0) : frame.Arg(1);
    const Value delay = frame.Arg(2).IsUndefined() ? INPUT_REPEAT_DEFAULT_DELAY() : frame.Arg(2);
    const Value predelay = frame.Arg(3).IsUndefined() ? INPUT_REPEAT_DEFAULT_PREDELAY() : frame.Arg(3);
    Value state;
    if (VerbCheckStart(frame, self, other, twl_Script_input_check_repeat, verb, playerIndex, delay, predelay, state))
        return state;
    frame.Line(8);
    if (!IsNumberNotNan(self, other, delay) || delay <= Real(0)) {
        ReportError(self, other, kRepeatDelayMustBe, delay, kCloseBracket);
        return Undefined();
    }
    frame.Line(9);
    if (!IsNumberNotNan(self, other, predelay)) {
        ReportError(self, other, kRepeatPredelayMustBe, predelay, kCloseBracket);
        return Undefined();
    }
    frame.Line(10);
    if (GetGlobal(n___input_cleared) || Get(state, n___inactive) || !Get(state, n_held)) return Bool(false);
    frame.Line(11);
    const Value pressTime = Get(state, n_press_time);
    const Value t = Call(twl_Script___input_get_time, self, other) - pressTime - predelay;
    frame.Line(12);
    if (t < Real(0)) return Bool(false);
    frame.Line(13);
    const Value p = Call(twl_Script___input_get_previous_time, self, other) - pressTime - predelay;
    frame.Line(14);
    return Bool(Call(f_floor, self, other, t / delay) > Call(f_floor, self, other, p / delay));
}
