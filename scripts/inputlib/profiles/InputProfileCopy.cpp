// input_profile_copy: one player's profile given to another player or name, through the profile
// record. A left-out index is neither below 0 nor comparable with the maximum, so it passes the
// copy's checks and the export and the import take their own default, player 0; any other value
// that is no number, and NaN, is refused as the one-player check refuses it.

#include "inputlib/players/TwoPlayerIndices.h"

using namespace twl;
using namespace inputlib;

namespace {

void VerifyUnlessLeftOut(PTObjectBase* self, PTObjectBase* other, const Value& index, const Value& invalid,
                         const Value& tooLarge)
{
    if (!index.IsUndefined()) VerifyNamedPlayerIndex(self, other, index, invalid, tooLarge);
}

} // namespace

//  1 function input_profile_copy(_source_player_index, _source_profile_name, _destination_player_index, _destination_profile_name) {
//  2     __input_initialize();
//  3     if (_source_player_index < 0) __input_error("Invalid source player index provided (", _source_player_index, ")");
//  4     if (_source_player_index >= INPUT_MAX_PLAYERS) __input_error("Source player index too large (", _source_player_index, " must be less than ", INPUT_MAX_PLAYERS, ")\nIncrease INPUT_MAX_PLAYERS to support more players");
//  5     if (_destination_player_index < 0) __input_error("Invalid destination player index provided (", _destination_player_index, ")");
//  6     if (_destination_player_index >= INPUT_MAX_PLAYERS) __input_error("Destination player index too large (", _destination_player_index, " must be less than ", INPUT_MAX_PLAYERS, ")\nIncrease INPUT_MAX_PLAYERS to support more players");
//  7     input_profile_import(input_profile_export(_source_profile_name, _source_player_index, false), _destination_profile_name, _destination_player_index);
//  8 }
TWL_SCRIPT(input_profile_copy)
{
    const Value source = frame.Arg(0);
    const Value sourceProfile = frame.Arg(1);
    const Value destination = frame.Arg(2);
    const Value destinationProfile = frame.Arg(3);
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    VerifyUnlessLeftOut(self, other, source, kInvalidSourcePlayerIndex, kSourcePlayerIndexTooLarge);
    frame.Line(5);
    VerifyUnlessLeftOut(self, other, destination, kInvalidDestinationPlayerIndex, kDestinationPlayerIndexTooLarge);
    frame.Line(7);
    const Value record = Call(twl_Script_input_profile_export, self, other, sourceProfile, source, Bool(false));
    Call(twl_Script_input_profile_import, self, other, record, destinationProfile, destination);
    return Undefined();
}
