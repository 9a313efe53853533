// The player's binding scan: the step the player's tick runs while a scan is armed (the failures
// first, whatever the state; then the wait until the player's own sources are idle; then every
// filter source polled, the last to answer winning), and its two ends, which stop the scan before
// the game's callback runs, so that a callback may start the next scan at once.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// The failure codes the step reports itself; the source changes (-11) and the abort (-30) are
// reported by the player's source methods and by input_binding_scan_abort.
constexpr int64_t kScanEmptyFilter = -10;
constexpr int64_t kScanGhost = -15;
constexpr int64_t kScanDisconnected = -16;
constexpr int64_t kScanTimeOut = -20;

// Lines 3 to 5 of both ends: the callback with the one argument, as a method, as a script's index,
// skipped when undefined, refused otherwise.
void RunCallback(PTObjectBase* self, PTObjectBase* other, const Value& callback, const Value& illegal,
                 const Value& argument)
{
    if (Call(f_is_method, self, other, callback)) {
        CallMethod(callback, self, other, argument);
    } else if (Call(f_is_numeric, self, other, callback) && Call(f_script_exists, self, other, callback)) {
        Call(f_script_execute, self, other, callback, argument);
    } else if (!callback.IsUndefined()) {
        ReportError(self, other, illegal, Call(f_typeof, self, other, callback), kCloseBracket);
    }
}

} // namespace

//  1 static __tick_binding_scan = function() {
//  2     if (array_length(__rebind_source_filter) <= 0) {
//  3         __input_trace("Binding scan failed: Source array for player ", __index, " is empty (the player has no source assigned)");
//  4         __binding_scan_failure(-10);
//  5         return;
//  6     }
//  7     if (__ghost) {
//  8         __input_trace("Binding scan failed: Player ", __index, " is a ghost");
//  9         __binding_scan_failure(-15);
// 10         return;
// 11     }
// 12     if (!__connected) {
// 13         __input_trace("Binding scan failed: Player ", __index, " disconnected");
// 14         __binding_scan_failure(-16);
// 15         return;
// 16     }
// 17     if (global.__input_current_time - __rebind_start_time > INPUT_BINDING_SCAN_TIMEOUT) {
// 18         __input_trace("Binding scan failed: Timed out");
// 19         __binding_scan_failure(-20);
// 20         return;
// 21     }
// 22     if (__rebind_state == 1) {
// 23         if (!__sources_any_input()) {
// 24             __input_trace("Now scanning for a new binding from player ", __index);
// 25             __rebind_state = 2;
// 26         }
// 27     } else if (__rebind_state == 2) {
// 28         var _new_binding = undefined;
// 29         var _i = 0;
// 30         repeat(array_length(__rebind_source_filter)) {
// 31             var _source = __rebind_source_filter[_i];
// 32             if (instanceof(_source) != "__input_class_source") __input_error("Value in filter array is not a source (index ", _i, ", ", _source, ")");
// 33             var _binding = _source.__scan_for_binding(__index, false, __rebind_ignore_struct, __rebind_allow_struct);
// 34             if (_binding != undefined) _new_binding = _binding;
// 35             ++_i;
// 36         }
// 37         if (input_value_is_binding(_new_binding)) __binding_scan_success(_new_binding);
// 38     }
// 39 };
TWL_SCRIPT(__input_class_player___tick_binding_scan)
{
    const Value index = Get(self, n___index);
    frame.Line(2);
    const Value filter = Get(self, n___rebind_source_filter);
    if (Call(f_array_length, self, other, filter) <= Real(0)) {
        frame.Line(3);
        ReportTrace(self, other, kScanSourceArrayForPlayer, index, kScanIsEmpty);
        frame.Line(4);
        CallOwn(self, n___binding_scan_failure, Int64(kScanEmptyFilter));
        return Undefined();
    }
    frame.Line(7);
    if (Get(self, n___ghost)) {
        frame.Line(8);
        ReportTrace(self, other, kScanFailedPlayer, index, kScanIsAGhost);
        frame.Line(9);
        CallOwn(self, n___binding_scan_failure, Int64(kScanGhost));
        return Undefined();
    }
    frame.Line(12);
    if (!Get(self, n___connected)) {
        frame.Line(13);
        ReportTrace(self, other, kScanFailedPlayer, index, kDisconnected);
        frame.Line(14);
        CallOwn(self, n___binding_scan_failure, Int64(kScanDisconnected));
        return Undefined();
    }
    frame.Line(17);
    if (GetGlobal(n___input_current_time) - Get(self, n___rebind_start_time) > INPUT_BINDING_SCAN_TIMEOUT()) {
        frame.Line(18);
        ReportTrace(self, other, kScanTimedOut);
        frame.Line(19);
        CallOwn(self, n___binding_scan_failure, Int64(kScanTimeOut));
        return Undefined();
    }
    frame.Line(22);
    const Value state = Get(self, n___rebind_state);
    if (state == Real(1)) {
        frame.Line(23);
        if (!CallOwn(self, n___sources_any_input)) {
            frame.Line(24);
            ReportTrace(self, other, kNowScanning, index);
            frame.Line(25);
            Set(self, n___rebind_state, Real(2));
        }
    } else if (state == Real(2)) {
        frame.Line(28);
        Value newBinding = Undefined();
        frame.Line(30);
        const int32_t count = Call(f_array_length, self, other, filter).ToInt32();
        for (int32_t i = 0; i < count; ++i) {
            frame.Line(31);
            const Value source = filter.At(Real(i));
            frame.Line(32);
            if (!QuietEqual(Call(f_instanceof, self, other, source), kSourceConstructor)) {
                ReportError(self, other, kFilterNotASource, Real(i), kComma, source, kCloseBracket);
                return Undefined();
            }
            frame.Line(33);
            const Value binding = CallMember(source, n___scan_for_binding, self, index, Bool(false),
                                             Get(self, n___rebind_ignore_struct), Get(self, n___rebind_allow_struct));
            frame.Line(34);
            if (!binding.IsUndefined()) newBinding = binding;
        }
        frame.Line(37);
        if (Call(twl_Script_input_value_is_binding, self, other, newBinding))
            CallOwn(self, n___binding_scan_success, newBinding);
    }
    return Undefined();
}

//  1 static __binding_scan_success = function(_binding) {
//  2     __input_trace("Binding found for player ", __index, ": \"", _binding, "\"");
//  3     __rebind_state = 0;
//  4     if (is_method(__rebind_success_callback)) __rebind_success_callback(_binding);
//  5     else if (is_numeric(__rebind_success_callback) && script_exists(__rebind_success_callback)) script_execute(__rebind_success_callback, _binding);
//  6     else if (__rebind_success_callback != undefined) __input_error("Binding scan success callback set to an illegal value (typeof=", typeof(__rebind_success_callback), ")");
//  7 };
TWL_SCRIPT(__input_class_player___binding_scan_success)
{
    const Value binding = frame.Arg(0);
    frame.Line(2);
    ReportTrace(self, other, kBindingFoundForPlayer, Get(self, n___index), kColonQuote, binding, kQuote);
    frame.Line(3);
    Set(self, n___rebind_state, Real(0));
    frame.Line(4);
    RunCallback(self, other, Get(self, n___rebind_success_callback), kScanSuccessIllegal, binding);
    return Undefined();
}

//  1 static __binding_scan_failure = function(_error_code) {
//  2     __input_trace("Binding scan for player ", __index, " failed (error=", _error_code, ")");
//  3     __rebind_state = 0;
//  4     <the callback rule of __binding_scan_success, lines 4 to 6, for __rebind_failure_callback and _error_code>
//  5 };
TWL_SCRIPT(__input_class_player___binding_scan_failure)
{
    const Value code = frame.Arg(0);
    frame.Line(2);
    ReportTrace(self, other, kScanForPlayer, Get(self, n___index), kFailedError, code, kCloseBracket);
    frame.Line(3);
    Set(self, n___rebind_state, Real(0));
    frame.Line(4);
    RunCallback(self, other, Get(self, n___rebind_failure_callback), kScanFailureIllegal, code);
    return Undefined();
}
