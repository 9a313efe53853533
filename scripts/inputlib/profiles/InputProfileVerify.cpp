// input_profile_verify: whether a profile record would load into a player's profile. The import's
// checking pass runs alone, so the profile does not change: the trial import and the restore of a
// snapshot left the gamepad index the trial gave a binding, and a created profile behind.

#include "inputlib/players/PlayerRecords.h"

using namespace twl;
using namespace inputlib;

namespace {

inline const Value& kProfileVerifyFailed = "input_profile_verify() failed with the following error: "_s;

} // namespace

//  1 function input_profile_verify(_json, _profile_name, _player_index = 0) {
//  2     __input_initialize();
//  3     __input_verify_player_index(_player_index);
//  4     input_profile_export(_profile_name, _player_index, false, undefined);
//  5     var _error = undefined;
//  6     try {
//  7         <the profile import's checks of _json for the player>
//  8     } catch(_e) {
//  9         _error = _e;
// 10         __input_trace("input_profile_verify() failed with the following error: ", _error);
// 11     }
// 12     return (_error == undefined);
// 13 }
// Line 4 is the snapshot's export, kept for its report of a profile the player lacks.
TWL_SCRIPT(input_profile_verify)
{
    const Value data = frame.Arg(0);
    const Value profileName = frame.Arg(1);
    const Value playerIndex = frame.Arg(2).IsUndefined() ? Real(0) : frame.Arg(2);
    const Value player = CheckedPlayer(frame, self, other, playerIndex);
    frame.Line(4);
    Call(twl_Script_input_profile_export, self, other, profileName, playerIndex, Bool(false), Undefined());
    bool failed = false;
    Try(
        [&] {
            frame.Line(7);
            CheckedProfileData(self, other, player, data, profileName);
        },
        [&](const Value& caught) {
            frame.Line(9);
            failed = true;
            frame.Line(10);
            ReportTrace(self, other, kProfileVerifyFailed, caught);
        });
    frame.Line(12);
    return Real(failed ? 0 : 1);
}
