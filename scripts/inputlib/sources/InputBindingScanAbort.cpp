// input_binding_scan_abort: ends a player's running scan as a failure (-30), or every player's
// for all; a player without a scan is left alone, with no callback and no trace.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

constexpr int64_t kScanAborted = -30;

} // namespace

//  1 function input_binding_scan_abort(_player_index = 0) {
//  2     __input_initialize();
//  3     if (_player_index == all) {
//  4         var _p = 0;
//  5         repeat(INPUT_MAX_PLAYERS) { input_binding_scan_abort(_p); ++_p; }
//  6         return;
//  7     }
//  8     __input_verify_player_index(_player_index);
//  9     with (global.__input_players[_player_index]) {
// 10         if (__rebind_state > 0) __binding_scan_failure(-30);
// 11     }
// 12 }
TWL_SCRIPT(input_binding_scan_abort)
{
    const Value playerIndex = frame.Arg(0).IsUndefined() ? Real(0) : frame.Arg(0);
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    if (QuietEqual(playerIndex, Real(kAll))) {
        frame.Line(5);
        const int32_t count = INPUT_MAX_PLAYERS().ToInt32();
        for (int32_t p = 0; p < count; ++p) Call(twl_Script_input_binding_scan_abort, self, other, Real(p));
        return Undefined();
    }
    frame.Line(8);
    Call(twl_Script___input_verify_player_index, self, other, playerIndex);
    frame.Line(10);
    const Value player = GetGlobal(n___input_players).At(playerIndex);
    if (Get(player, n___rebind_state) > Real(0))
        CallMember(player, n___binding_scan_failure, self, Int64(kScanAborted));
    return Undefined();
}
