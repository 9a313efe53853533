// input_player_swap: the players of two slots exchanged whole, each taking the other's index.

#include "inputlib/players/TwoPlayerIndices.h"

using namespace twl;
using namespace inputlib;

//  1 function input_player_swap(_player_index_a, _player_index_b) {
//  2     if (_player_index_a < 0) __input_error("Invalid player index A provided (", _player_index_a, ")");
//  3     if (_player_index_a >= INPUT_MAX_PLAYERS) __input_error("Player index A too large (", _player_index_a, " must be less than ", INPUT_MAX_PLAYERS, ")\nIncrease INPUT_MAX_PLAYERS to support more players");
//  4     if (_player_index_b < 0) __input_error("Invalid player index B provided (", _player_index_b, ")");
//  5     if (_player_index_b >= INPUT_MAX_PLAYERS) __input_error("Player index B too large (", _player_index_b, " must be less than ", INPUT_MAX_PLAYERS, ")\nIncrease INPUT_MAX_PLAYERS to support more players");
//  6     var _player_a = global.__input_players[_player_index_a];
//  7     var _player_b = global.__input_players[_player_index_b];
//  8     _player_a.__index = _player_index_b;
//  9     _player_b.__index = _player_index_a;
// 10     global.__input_players[@ _player_index_a] = _player_b;
// 11     global.__input_players[@ _player_index_b] = _player_a;
// 12 }
TWL_SCRIPT(input_player_swap)
{
    const Value indexA = frame.Arg(0);
    const Value indexB = frame.Arg(1);
    frame.Line(2);
    VerifyNamedPlayerIndex(self, other, indexA, kInvalidPlayerIndexA, kPlayerIndexATooLarge);
    frame.Line(4);
    VerifyNamedPlayerIndex(self, other, indexB, kInvalidPlayerIndexB, kPlayerIndexBTooLarge);
    frame.Line(6);
    const Value playerA = GetGlobal(n___input_players, indexA);
    frame.Line(7);
    const Value playerB = GetGlobal(n___input_players, indexB);
    frame.Line(8);
    Set(playerA, n___index, indexB);
    frame.Line(9);
    Set(playerB, n___index, indexA);
    frame.Line(10);
    SetGlobal(n___input_players, indexA, playerB);
    frame.Line(11);
    SetGlobal(n___input_players, indexB, playerA);
    return Undefined();
}
