// input_binding_scan_start: arms a binding scan for one player (the player's own sources when no
// filter is given, one source wrapped into an array), after the callbacks and the filter are
// checked; a refused start arms nothing. A scan already armed is replaced without a callback.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// A callback the scan's ends can run: a method, or the index of a script (failure: or undefined).
bool IsCallback(PTObjectBase* self, PTObjectBase* other, const Value& callback)
{
    return Call(f_is_method, self, other, callback) ||
           (Call(f_is_numeric, self, other, callback) && Call(f_script_exists, self, other, callback));
}

} // namespace

//  1 function input_binding_scan_start(_success_callback, _failure_callback = undefined, _source_filter = undefined, _player_index = 0) {
//  2     __input_initialize();
//  3     __input_verify_player_index(_player_index);
//  4     var _player = global.__input_players[_player_index];
//  5     if (_source_filter == undefined) _source_filter = _player.__source_array;
//  6     else if (!is_array(_source_filter)) _source_filter = [_source_filter];
//  7     var _i = 0;
//  8     repeat(array_length(_source_filter)) {
//  9         if (instanceof(_source_filter[_i]) != "__input_class_source") __input_error("Value in filter array is not a source (index ", _i, ", ", _source_filter[_i], ")");
// 10         ++_i;
// 11     }
// 12     if (!is_method(_success_callback) && !(is_numeric(_success_callback) && script_exists(_success_callback))) __input_error("Binding scan success callback set to an illegal value (typeof=", typeof(_success_callback), ")");
// 13     if (!is_method(_failure_callback) && !(is_numeric(_failure_callback) && script_exists(_failure_callback)) && (_failure_callback != undefined)) __input_error("Binding scan failure callback set to an illegal value (typeof=", typeof(_failure_callback), ")");
// 14     with (_player) {
// 15         __rebind_state = 1;
// 16         __rebind_start_time = global.__input_current_time;
// 17         __rebind_success_callback = _success_callback;
// 18         __rebind_failure_callback = _failure_callback;
// 19         __rebind_source_filter = _source_filter;
// 20     }
// 21     __input_trace("Binding scan started for player ", _player_index);
// 22 }
TWL_SCRIPT(input_binding_scan_start)
{
    const Value successCallback = frame.Arg(0);
    const Value failureCallback = frame.Arg(1);
    Value sourceFilter = frame.Arg(2);
    const Value playerIndex = frame.Arg(3).IsUndefined() ? Real(0) : frame.Arg(3);
    const Value player = CheckedPlayer(frame, self, other, playerIndex);
    frame.Line(5);
    if (sourceFilter.IsUndefined()) {
        sourceFilter = Get(player, n___source_array);
    } else if (!Call(f_is_array, self, other, sourceFilter)) {
        frame.Line(6);
        sourceFilter = Array(sourceFilter);
    }
    frame.Line(8);
    const int32_t count = Call(f_array_length, self, other, sourceFilter).ToInt32();
    for (int32_t i = 0; i < count; ++i) {
        frame.Line(9);
        const Value source = sourceFilter.At(Real(i));
        if (!QuietEqual(Call(f_instanceof, self, other, source), kSourceConstructor)) {
            ReportError(self, other, kFilterNotASource, Real(i), kComma, source, kCloseBracket);
            return Undefined();
        }
    }
    frame.Line(12);
    if (!IsCallback(self, other, successCallback)) {
        ReportError(self, other, kScanSuccessIllegal, Call(f_typeof, self, other, successCallback), kCloseBracket);
        return Undefined();
    }
    frame.Line(13);
    if (!IsCallback(self, other, failureCallback) && !failureCallback.IsUndefined()) {
        ReportError(self, other, kScanFailureIllegal, Call(f_typeof, self, other, failureCallback), kCloseBracket);
        return Undefined();
    }
    frame.Line(15);
    Set(player, n___rebind_state, Real(1));
    frame.Line(16);
    Set(player, n___rebind_start_time, GetGlobal(n___input_current_time));
    frame.Line(17);
    Set(player, n___rebind_success_callback, successCallback);
    frame.Line(18);
    Set(player, n___rebind_failure_callback, failureCallback);
    frame.Line(19);
    Set(player, n___rebind_source_filter, sourceFilter);
    frame.Line(21);
    ReportTrace(self, other, kScanStartedForPlayer, playerIndex);
    return Undefined();
}
