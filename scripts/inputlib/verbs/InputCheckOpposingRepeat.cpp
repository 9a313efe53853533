// input_check_opposing_repeat: -1, 0 or 1 in the frames the held side's auto-repeat fires, the
// shape menus want; a side stays silent while the opposing one was held (or, both held, pressed)
// within the last delay + predelay frames. Both held cancel out unless most_recent picks the side
// pressed last.

#include "inputlib/InputInternal.h"
#include "inputlib/verbs/InputOpposing.h"

using namespace twl;
using namespace inputlib;

//  1 function input_check_opposing_repeat(_verb_negative, _verb_positive, _player_index = 0, _most_recent = false, _delay = INPUT_REPEAT_DEFAULT_DELAY, _predelay = INPUT_REPEAT_DEFAULT_PREDELAY) {
//  2     var _held_n = input_check(_verb_negative, _player_index);
//  3     var _held_p = input_check(_verb_positive, _player_index);
//  4     if (!_held_n && !_held_p) return 0;
//  5     if (_held_n && _held_p && !_most_recent) return 0;
//  6     var _repeat_n = input_check_repeat(_verb_negative, _player_index, _delay, _predelay);
//  7     var _repeat_p = input_check_repeat(_verb_positive, _player_index, _delay, _predelay);
//  8     if (!_repeat_n && !_repeat_p) return 0;
//  9     var _window = _delay + _predelay;
// 10     if (_held_n && !_held_p) return (_repeat_n && !input_check(_verb_positive, _player_index, _window)) ? -1 : 0;
// 11     if (_held_p && !_held_n) return (_repeat_p && !input_check(_verb_negative, _player_index, _window)) ? 1 : 0;
// 12     if (<press time of the negative side> > <press time of the positive side>) return (_repeat_n && !input_check_pressed(_verb_positive, _player_index, _window)) ? -1 : 0;
// 13     return (_repeat_p && !input_check_pressed(_verb_negative, _player_index, _window)) ? 1 : 0;
// 14 }
TWL_SCRIPT(input_check_opposing_repeat)
{
    const Value negative = frame.Arg(0);
    const Value positive = frame.Arg(1);
    const Value playerIndex = frame.Arg(2).IsUndefined() ? Real(0) : frame.Arg(2);
    const Value mostRecent = frame.Arg(3).IsUndefined() ? Bool(false) : frame.Arg(3);
    const Value delay = frame.Arg(4).IsUndefined() ? INPUT_REPEAT_DEFAULT_DELAY() : frame.Arg(4);
    const Value predelay = frame.Arg(5).IsUndefined() ? INPUT_REPEAT_DEFAULT_PREDELAY() : frame.Arg(5);
    frame.Line(2);
    const bool heldN = bool(Call(twl_Script_input_check, self, other, negative, playerIndex, Undefined()));
    frame.Line(3);
    const bool heldP = bool(Call(twl_Script_input_check, self, other, positive, playerIndex, Undefined()));
    frame.Line(4);
    if (!heldN && !heldP) return Real(0);
    frame.Line(5);
    if (heldN && heldP && !mostRecent) return Real(0);
    frame.Line(6);
    const bool repeatN = bool(Call(twl_Script_input_check_repeat, self, other, negative, playerIndex, delay, predelay));
    frame.Line(7);
    const bool repeatP = bool(Call(twl_Script_input_check_repeat, self, other, positive, playerIndex, delay, predelay));
    frame.Line(8);
    if (!repeatN && !repeatP) return Real(0);
    frame.Line(9);
    const Value window = delay + predelay;
    frame.Line(10);
    if (heldN && !heldP)
        return Real(repeatN && !bool(Call(twl_Script_input_check, self, other, positive, playerIndex, window)) ? -1
                                                                                                               : 0);
    frame.Line(11);
    if (heldP && !heldN)
        return Real(repeatP && !bool(Call(twl_Script_input_check, self, other, negative, playerIndex, window)) ? 1 : 0);
    frame.Line(12);
    if (SidePressTime(self, other, negative, playerIndex) > SidePressTime(self, other, positive, playerIndex))
        return Real(repeatN && !bool(Call(twl_Script_input_check_pressed, self, other, positive, playerIndex, window))
                        ? -1
                        : 0);
    frame.Line(13);
    return Real(repeatP && !bool(Call(twl_Script_input_check_pressed, self, other, negative, playerIndex, window)) ? 1
                                                                                                                   : 0);
}
