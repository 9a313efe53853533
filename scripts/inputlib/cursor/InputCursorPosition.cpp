// input_cursor_x, _y, input_cursor_previous_x and _y: a player's cursor position as the last tick
// (or the last direct change) left it, and the position at the start of that tick. They read the
// member as stored and change nothing; the game reads player 0's cursor through the first two.

#include "inputlib/cursor/InputCursor.h"

using namespace twl;
using namespace inputlib;

namespace {

// Lines 2 and 3 of each: the member of the checked player's cursor.
Value CursorMember(Frame& frame, PTObjectBase* self, PTObjectBase* other, const Name& member)
{
    frame.Line(2);
    const Value cursor = CheckedCursor(self, other, PlayerIndexOrZero(frame.Arg(0)));
    frame.Line(3);
    return Get(cursor, member);
}

} // namespace

//  1 function input_cursor_x(_player_index = 0) {
//  2     __input_verify_player_index(_player_index);
//  3     return global.__input_players[_player_index].__cursor.__x;
//  4 }
TWL_SCRIPT(input_cursor_x)
{
    return CursorMember(frame, self, other, n___x);
}

//  1 function input_cursor_y(_player_index = 0) {
//  2     __input_verify_player_index(_player_index);
//  3     return global.__input_players[_player_index].__cursor.__y;
//  4 }
TWL_SCRIPT(input_cursor_y)
{
    return CursorMember(frame, self, other, n___y);
}

//  1 function input_cursor_previous_x(_player_index = 0) {
//  2     __input_verify_player_index(_player_index);
//  3     return global.__input_players[_player_index].__cursor.__prev_x;
//  4 }
TWL_SCRIPT(input_cursor_previous_x)
{
    return CursorMember(frame, self, other, n___prev_x);
}

//  1 function input_cursor_previous_y(_player_index = 0) {
//  2     __input_verify_player_index(_player_index);
//  3     return global.__input_players[_player_index].__cursor.__prev_y;
//  4 }
TWL_SCRIPT(input_cursor_previous_y)
{
    return CursorMember(frame, self, other, n___prev_y);
}
