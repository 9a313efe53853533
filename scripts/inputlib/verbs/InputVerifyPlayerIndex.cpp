// The player-index check with which the library's public player functions begin: a number from 0
// up to INPUT_MAX_PLAYERS (exclusive) passes, whole or not (indexing cuts a fraction toward zero);
// anything else is reported, below 0 first, and the report ends the caller. A value that is no
// number, and NaN, which compares with nothing, are refused as invalid: both would pass the two
// comparisons and index the players with whatever they convert to.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function __input_verify_player_index(_player_index) {
//  2     if (!is_numeric(_player_index) || is_nan(_player_index) || (_player_index < 0)) {
//  3         __input_error("Invalid player index provided (", _player_index, ")");
//  4     } else if (_player_index >= INPUT_MAX_PLAYERS) {
//  5         __input_error("Player index too large (", _player_index, " must be less than ", INPUT_MAX_PLAYERS, ")\nIncrease INPUT_MAX_PLAYERS to support more players");
//  6     }
//  7 }
TWL_SCRIPT(__input_verify_player_index)
{
    const Value playerIndex = frame.Arg(0);
    frame.Line(2);
    if (!Call(f_is_numeric, self, other, playerIndex) || Call(f_is_nan, self, other, playerIndex) ||
        playerIndex < Real(0)) {
        frame.Line(3);
        ReportError(self, other, kInvalidPlayerIndex, playerIndex, kCloseBracket);
    } else if (frame.Line(4), playerIndex >= INPUT_MAX_PLAYERS()) {
        frame.Line(5);
        ReportError(self, other, kPlayerIndexTooLarge, playerIndex, kMustBeLessThan, INPUT_MAX_PLAYERS(),
                    kIncreaseMaxPlayers);
    }
    return Undefined();
}
