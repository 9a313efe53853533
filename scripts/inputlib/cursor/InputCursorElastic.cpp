// input_cursor_elastic_set, input_cursor_elastic_get and input_cursor_elastic_remove: a player's
// cursor tied to an anchor by an elastic (the tick pulls it while the strength is above 0 and the
// mouse does not drive it), read back as a new record, and let go. Moving an active anchor drags
// the cursor by the same offset at once; the values are stored unchecked.

#include "inputlib/cursor/InputCursor.h"

using namespace twl;
using namespace inputlib;

//  1 function input_cursor_elastic_set(_x, _y, _strength, _player_index = 0) {
//  2     if (_player_index == all) { var _p = 0; repeat(INPUT_MAX_PLAYERS) { input_cursor_elastic_set(_x, _y, _strength, _p); ++_p; } return; }
//  3     __input_verify_player_index(_player_index);
//  4     with (global.__input_players[_player_index].__cursor) {
//  5         if (__elastic_strength > 0) input_cursor_set(_x - __elastic_x, _y - __elastic_y, _player_index, true);
//  6         __elastic_x = _x;
//  7         __elastic_y = _y;
//  8         __elastic_strength = _strength;
//  9     }
// 10 }
TWL_SCRIPT(input_cursor_elastic_set)
{
    const Value x = frame.Arg(0);
    const Value y = frame.Arg(1);
    const Value strength = frame.Arg(2);
    const Value playerIndex = PlayerIndexOrZero(frame.Arg(3));
    frame.Line(2);
    if (ForEachPlayerWhenAll(playerIndex, [&](const Value& p) {
            Call(twl_Script_input_cursor_elastic_set, self, other, x, y, strength, p);
        }))
        return Undefined();
    frame.Line(3);
    const Value cursor = CheckedCursor(self, other, playerIndex);
    frame.Line(5);
    if (ElasticActive(self, other, Get(cursor, n___elastic_strength)))
        Call(twl_Script_input_cursor_set, self, other, x - Get(cursor, n___elastic_x), y - Get(cursor, n___elastic_y),
             playerIndex, Bool(true));
    frame.Line(6);
    Set(cursor, n___elastic_x, x);
    frame.Line(7);
    Set(cursor, n___elastic_y, y);
    frame.Line(8);
    Set(cursor, n___elastic_strength, strength);
    return Undefined();
}

//  1 function input_cursor_elastic_get(_player_index = 0) {
//  2     __input_verify_player_index(_player_index);
//  3     with (global.__input_players[_player_index].__cursor) return { x: __elastic_x, y: __elastic_y, strength: __elastic_strength };
//  4 }
TWL_SCRIPT(input_cursor_elastic_get)
{
    frame.Line(2);
    const Value cursor = CheckedCursor(self, other, PlayerIndexOrZero(frame.Arg(0)));
    frame.Line(3);
    return Struct({{n_x, Get(cursor, n___elastic_x)},
                   {n_y, Get(cursor, n___elastic_y)},
                   {n_strength, Get(cursor, n___elastic_strength)}});
}

//  1 function input_cursor_elastic_remove(_player_index = 0) {
//  2     __input_verify_player_index(_player_index);
//  3     with (global.__input_players[_player_index].__cursor) {
//  4         __elastic_x = undefined;
//  5         __elastic_y = undefined;
//  6         __elastic_strength = 0;
//  7     }
//  8 }
TWL_SCRIPT(input_cursor_elastic_remove)
{
    frame.Line(2);
    const Value cursor = CheckedCursor(self, other, PlayerIndexOrZero(frame.Arg(0)));
    frame.Line(4);
    Set(cursor, n___elastic_x, Undefined());
    frame.Line(5);
    Set(cursor, n___elastic_y, Undefined());
    frame.Line(6);
    Set(cursor, n___elastic_strength, Real(0));
    return Undefined();
}
