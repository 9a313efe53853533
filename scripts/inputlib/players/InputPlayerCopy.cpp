// input_player_copy: one player's settings given to another, through the settings record.

#include "inputlib/players/TwoPlayerIndices.h"

using namespace twl;
using namespace inputlib;

//  1 function input_player_copy(_source_player_index, _destination_player_index) {
//  2     __input_initialize();
//  3     if (_source_player_index < 0) __input_error("Invalid source player index provided (", _source_player_index, ")");
//  4     if (_source_player_index >= INPUT_MAX_PLAYERS) __input_error("Source player index too large (", _source_player_index, " must be less than ", INPUT_MAX_PLAYERS, ")\nIncrease INPUT_MAX_PLAYERS to support more players");
//  5     if (_destination_player_index < 0) __input_error("Invalid destination player index provided (", _destination_player_index, ")");
//  6     if (_destination_player_index >= INPUT_MAX_PLAYERS) __input_error("Destination player index too large (", _destination_player_index, " must be less than ", INPUT_MAX_PLAYERS, ")\nIncrease INPUT_MAX_PLAYERS to support more players");
//  7     input_player_import(input_player_export(_source_player_index, false, false), _destination_player_index);
//  8 }
TWL_SCRIPT(input_player_copy)
{
    const Value source = frame.Arg(0);
    const Value destination = frame.Arg(1);
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    VerifyNamedPlayerIndex(self, other, source, kInvalidSourcePlayerIndex, kSourcePlayerIndexTooLarge);
    frame.Line(5);
    VerifyNamedPlayerIndex(self, other, destination, kInvalidDestinationPlayerIndex, kDestinationPlayerIndexTooLarge);
    frame.Line(7);
    const Value record = Call(twl_Script_input_player_export, self, other, source, Bool(false), Bool(false));
    Call(twl_Script_input_player_import, self, other, record, destination);
    return Undefined();
}
