// input_color_set: a player's light colour, sent to each of the player's gamepads and kept for the
// gamepads the player takes up later. The player index is checked before the colour.

#include "inputlib/gamepads/InputGamepadsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

constexpr double kHighestColor = 16777215;
inline const Value& kInvalidColorValue = "Invalid color value "_s;

} // namespace

//  1 function input_color_set(_color, _player_index = 0) {
//  2     __input_initialize();
//  3     __input_verify_player_index(_player_index);
//  4     if (!is_numeric(_color) || (_color < 0) || (_color > 16777215)) {
//  5         __input_error("Invalid color value ", _color);
//  6         return;
//  7     }
//  8     global.__input_players[_player_index].__color_set(_color);
//  9 }
TWL_SCRIPT(input_color_set)
{
    const Value color = frame.Arg(0);
    const Value player = CheckedPlayer(frame, self, other, frame.Arg(1));
    frame.Line(4);
    if (!Call(f_is_numeric, self, other, color) || color < Real(0) || color > Real(kHighestColor)) {
        frame.Line(5);
        ReportError(self, other, kInvalidColorValue, color);
        frame.Line(6);
        return Undefined();
    }
    frame.Line(8);
    CallMember(player, n___color_set, self, color);
    return Undefined();
}
