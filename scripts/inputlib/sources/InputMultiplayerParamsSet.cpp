// input_multiplayer_params_set: how many players may and must join, packing and backing out.
// Counts that are no numbers are refused: they passed every comparison and were stored, and then
// no count of players finished the assignment.

#include "inputlib/sources/MultiplayerInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_multiplayer_params_set(_min, _max, _drop_down = true, _allow_abort = true) {
//  2     __input_initialize();
//  3     if (_max < 1) __input_error("Invalid maximum player count provided (", _max, ")");
//  4     if (_max > INPUT_MAX_PLAYERS) __input_error("Maximum player count too large (", _max, " must not be greater than ", INPUT_MAX_PLAYERS, ")\nIncrease INPUT_MAX_PLAYERS to support more players");
//  5     if (_min < 1) __input_error("Invalid minimum player count provided (", _min, ")");
//  6     if (_min > _max) __input_error("Minimum player count larger than maximum (", _min, " must be less than ", _max, ")");
//  7     global.__input_multiplayer_min = _min;
//  8     global.__input_multiplayer_max = _max;
//  9     global.__input_multiplayer_drop_down = _drop_down;
// 10     global.__input_multiplayer_allow_abort = _allow_abort;
// 11 }
// Before line 3, counts that are not finite numbers are refused with their own message.
TWL_SCRIPT(input_multiplayer_params_set)
{
    const Value minimum = frame.Arg(0);
    const Value maximum = frame.Arg(1);
    const Value dropDown = frame.Arg(2).IsUndefined() ? Bool(true) : frame.Arg(2);
    const Value allowAbort = frame.Arg(3).IsUndefined() ? Bool(true) : frame.Arg(3);
    frame.Line(2);
    Initialize(self, other);
    for (const Value* count : {&minimum, &maximum}) {
        if (IsFiniteNumber(self, other, *count)) continue;
        ReportError(self, other, kPlayerCountsMustBe, minimum, kComma, maximum, kCloseBracket);
        return Undefined();
    }
    frame.Line(3);
    if (maximum < Real(1)) {
        ReportError(self, other, kInvalidMaximumPlayers, maximum, kCloseBracket);
        return Undefined();
    }
    frame.Line(4);
    if (maximum > INPUT_MAX_PLAYERS()) {
        ReportError(self, other, kMaximumTooLarge, maximum, kMustNotBeGreaterThan, INPUT_MAX_PLAYERS(),
                    kIncreaseMaxPlayers);
        return Undefined();
    }
    frame.Line(5);
    if (minimum < Real(1)) {
        ReportError(self, other, kInvalidMinimumPlayers, minimum, kCloseBracket);
        return Undefined();
    }
    frame.Line(6);
    if (minimum > maximum) {
        ReportError(self, other, kMinimumLargerThanMaximum, minimum, kMustBeLessThan, maximum, kCloseBracket);
        return Undefined();
    }
    frame.Line(7);
    SetGlobal(n___input_multiplayer_min, minimum);
    frame.Line(8);
    SetGlobal(n___input_multiplayer_max, maximum);
    frame.Line(9);
    SetGlobal(n___input_multiplayer_drop_down, dropDown);
    frame.Line(10);
    SetGlobal(n___input_multiplayer_allow_abort, allowAbort);
    return Undefined();
}
