// input_cursor_coord_space_get and input_cursor_coord_space_set: the space a player's cursor
// follows the pointer in. Setting changes nothing else (position, limit, elastic and translation
// keep their numbers); a value that is none of the three spaces is refused and the space stays,
// since the tick indexes the pointer arrays with it.

#include "inputlib/cursor/InputCursor.h"

using namespace twl;
using namespace inputlib;

//  1 function input_cursor_coord_space_get(_player_index = 0) {
//  2     __input_verify_player_index(_player_index);
//  3     return global.__input_players[_player_index].__cursor.__coord_space;
//  4 }
TWL_SCRIPT(input_cursor_coord_space_get)
{
    frame.Line(2);
    const Value cursor = CheckedCursor(self, other, PlayerIndexOrZero(frame.Arg(0)));
    frame.Line(3);
    return Get(cursor, n___coord_space);
}

//  1 function input_cursor_coord_space_set(_coord_space, _player_index = 0) {
//  2     if (_player_index == all) { var _p = 0; repeat(INPUT_MAX_PLAYERS) { input_cursor_coord_space_set(_coord_space, _p); ++_p; } return; }
//  3     __input_verify_player_index(_player_index);
//  4     if (!<_coord_space is 0, 1 or 2>) { __input_error("Coordinate space must be INPUT_COORD_SPACE.ROOM, .GUI or .DEVICE (was ", _coord_space, ")"); return; }
//  5     global.__input_players[_player_index].__cursor.__coord_space = _coord_space;
//  6 }
TWL_SCRIPT(input_cursor_coord_space_set)
{
    const Value space = frame.Arg(0);
    const Value playerIndex = PlayerIndexOrZero(frame.Arg(1));
    frame.Line(2);
    if (ForEachPlayerWhenAll(
            playerIndex, [&](const Value& p) { Call(twl_Script_input_cursor_coord_space_set, self, other, space, p); }))
        return Undefined();
    frame.Line(3);
    const Value cursor = CheckedCursor(self, other, playerIndex);
    frame.Line(4);
    if (!CoordSpaceAccepted(self, other, space)) return Undefined();
    frame.Line(5);
    Set(cursor, n___coord_space, space);
    return Undefined();
}
