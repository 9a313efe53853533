// input_player_verify: whether a player's settings record would import. The import's checking
// pass runs alone, so nothing of the player changes: the restore by importing a backup only
// merged, and left the profiles and axis entries the tested record added.

#include "inputlib/players/PlayerRecords.h"

using namespace twl;
using namespace inputlib;

//  1 function input_player_verify(_data, _player_index = 0) {
//  2     __input_initialize();
//  3     __input_verify_player_index(_player_index);
//  4     var _error = undefined;
//  5     try {
//  6         <the import's checks of _data for the player>
//  7     } catch(_e) {
//  8         _error = _e;
//  9         __input_trace("input_player_verify() failed with the following error: ", _error);
// 10     }
// 11     return (_error == undefined);
// 12 }
TWL_SCRIPT(input_player_verify)
{
    const Value data = frame.Arg(0);
    const Value player = CheckedPlayer(frame, self, other, frame.Arg(1));
    frame.Line(4);
    Value error = Undefined();
    bool failed = false;
    Try(
        [&] {
            frame.Line(6);
            CheckedPlayerData(self, other, player, data);
        },
        [&](const Value& caught) {
            frame.Line(8);
            error = caught;
            failed = true;
            frame.Line(9);
            ReportTrace(self, other, kVerifyFailed, error);
        });
    frame.Line(11);
    return Bool(!failed);
}
