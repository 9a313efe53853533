// input_cursor_set, input_cursor_speed_get, input_cursor_speed_set and input_cursor_translate: a
// player's cursor placed at once, its verb speed read and written, and a timed glide started. The
// setters also take all players (-3). A position or speed that is no finite number is refused,
// since the tick would carry it into every later frame; translate's values pass unchecked.

#include "inputlib/cursor/InputCursor.h"

using namespace twl;
using namespace inputlib;

//  1 function input_cursor_set(_x, _y, _player_index = 0, _relative = false) {
//  2     if (_player_index == all) { var _p = 0; repeat(INPUT_MAX_PLAYERS) { input_cursor_set(_x, _y, _p, _relative); ++_p; } return; }
//  3     __input_verify_player_index(_player_index);
//  4     if (!<_x and _y finite numbers>) { __input_error("Cursor position must be finite numbers (was ", _x, ", ", _y, ")"); return; }
//  5     return global.__input_players[_player_index].__cursor.__set(_x, _y, _relative);
//  6 }
TWL_SCRIPT(input_cursor_set)
{
    const Value x = frame.Arg(0);
    const Value y = frame.Arg(1);
    const Value playerIndex = PlayerIndexOrZero(frame.Arg(2));
    const Value relative = frame.Arg(3).IsUndefined() ? Bool(false) : frame.Arg(3);
    frame.Line(2);
    if (ForEachPlayerWhenAll(
            playerIndex, [&](const Value& p) { Call(twl_Script_input_cursor_set, self, other, x, y, p, relative); }))
        return Undefined();
    frame.Line(3);
    const Value cursor = CheckedCursor(self, other, playerIndex);
    frame.Line(4);
    if (!IsFiniteNumber(self, other, x) || !IsFiniteNumber(self, other, y)) {
        ReportError(self, other, kCursorPositionMustBe, x, kComma, y, kCloseBracket);
        return Undefined();
    }
    frame.Line(5);
    return CallMember(cursor, n___set, self, x, y, relative);
}

//  1 function input_cursor_speed_get(_player_index = 0) {
//  2     __input_verify_player_index(_player_index);
//  3     return global.__input_players[_player_index].__cursor.__speed;
//  4 }
TWL_SCRIPT(input_cursor_speed_get)
{
    frame.Line(2);
    const Value cursor = CheckedCursor(self, other, PlayerIndexOrZero(frame.Arg(0)));
    frame.Line(3);
    return Get(cursor, n___speed);
}

//  1 function input_cursor_speed_set(_speed, _player_index = 0) {
//  2     if (_player_index == all) { var _p = 0; repeat(INPUT_MAX_PLAYERS) { input_cursor_speed_set(_speed, _p); ++_p; } return; }
//  3     __input_verify_player_index(_player_index);
//  4     if (!<_speed a finite number>) { __input_error("Cursor speed must be a finite number (was ", _speed, ")"); return; }
//  5     global.__input_players[_player_index].__cursor.__speed = _speed;
//  6 }
TWL_SCRIPT(input_cursor_speed_set)
{
    const Value speed = frame.Arg(0);
    const Value playerIndex = PlayerIndexOrZero(frame.Arg(1));
    frame.Line(2);
    if (ForEachPlayerWhenAll(playerIndex,
                             [&](const Value& p) { Call(twl_Script_input_cursor_speed_set, self, other, speed, p); }))
        return Undefined();
    frame.Line(3);
    const Value cursor = CheckedCursor(self, other, playerIndex);
    frame.Line(4);
    if (!IsFiniteNumber(self, other, speed)) {
        ReportError(self, other, kCursorSpeedMustBe, speed, kCloseBracket);
        return Undefined();
    }
    frame.Line(5);
    Set(cursor, n___speed, speed);
    return Undefined();
}

//  1 function input_cursor_translate(_x = undefined, _y = undefined, _duration, _player_index = 0, _relative = false) {
//  2     __input_verify_player_index(_player_index);
//  3     return global.__input_players[_player_index].__cursor.__translate(_x, _y, _duration, _relative);
//  4 }
TWL_SCRIPT(input_cursor_translate)
{
    const Value relative = frame.Arg(4).IsUndefined() ? Bool(false) : frame.Arg(4);
    frame.Line(2);
    const Value cursor = CheckedCursor(self, other, PlayerIndexOrZero(frame.Arg(3)));
    frame.Line(3);
    return CallMember(cursor, n___translate, self, frame.Arg(0), frame.Arg(1), frame.Arg(2), relative);
}
