// input_axis_threshold_set: a player's thresholds for one gamepad axis, stored unchanged, unless
// one is NaN or infinite: the polling maps every reading of the axis between the two, so such a
// pair would make each later frame's reading of it NaN.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_axis_threshold_set(_axis, _min, _max, _player_index = 0) {
//  2     __input_initialize();
//  3     __input_verify_player_index(_player_index);
//  4     if (<_min or _max NaN or infinite>) { __input_error("Axis thresholds must not be NaN or infinite (was ", _min, ", ", _max, ")"); return undefined; }
//  5     return global.__input_players[_player_index].__axis_threshold_set(_axis, _min, _max);
//  6 }
TWL_SCRIPT(input_axis_threshold_set)
{
    const Value min = frame.Arg(1);
    const Value max = frame.Arg(2);
    const Value player = CheckedPlayer(frame, self, other, frame.Arg(3));
    frame.Line(4);
    const auto nonFinite = [&](const Value& bound) {
        return bool(Call(f_is_numeric, self, other, bound)) && !IsFiniteNumber(self, other, bound);
    };
    if (nonFinite(min) || nonFinite(max)) {
        ReportError(self, other, kAxisThresholdsMustBe, min, kComma, max, kCloseBracket);
        return Undefined();
    }
    frame.Line(5);
    return CallMember(player, n___axis_threshold_set, self, frame.Arg(0), min, max);
}
