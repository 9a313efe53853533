// The join mode's step, once a frame: connected players sink into free lower slots, slots past
// the maximum lose their sources, a device nobody holds joins the first free slot (its input
// consumed), the leave verb makes a player leave, and the first joiners may abort back to the
// mode before. An undefined abort callback means none, as for the hot-swap callback; it used to
// be refused in every frame, so the join mode could not run in this configuration.

#include "inputlib/sources/MultiplayerInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

bool Connected(PTObjectBase* self, PTObjectBase* other, int32_t p)
{
    return bool(Call(twl_Script_input_player_connected, self, other, Real(p)));
}

bool LeavePressed(PTObjectBase* self, PTObjectBase* other, const Value& verb, int32_t p)
{
    return !verb.IsUndefined() && bool(Call(twl_Script_input_check_pressed, self, other, verb, Real(p)));
}

bool IsScript(PTObjectBase* self, PTObjectBase* other, const Value& callback)
{
    return Call(f_is_numeric, self, other, callback) && Call(f_script_exists, self, other, callback);
}

} // namespace

//  1 function __input_multiplayer_assignment_tick() {
//  2     if ((INPUT_MULTIPLAYER_LEAVE_VERB != undefined) && !variable_struct_exists(global.__input_basic_verb_dict, INPUT_MULTIPLAYER_LEAVE_VERB)) __input_error("INPUT_MULTIPLAYER_LEAVE_VERB \"", INPUT_MULTIPLAYER_LEAVE_VERB, "\" doesn't exist");
//  3     var _callback = INPUT_MULTIPLAYER_ABORT_CALLBACK;
//  4     if ((_callback != undefined) && !is_method(_callback) && !(is_numeric(_callback) && script_exists(_callback))) __input_error("INPUT_MULTIPLAYER_ABORT_CALLBACK has not been defined to a function or script");
//  5     var _abort = false;
//  6     if (global.__input_multiplayer_drop_down) {
//  7         do {
//  8             var _moved = false;
//  9             var _p = INPUT_MAX_PLAYERS - 1;
// 10             repeat(INPUT_MAX_PLAYERS - 1) {
// 11                 if (input_player_connected(_p) && !input_player_connected(_p - 1)) {
// 12                     __input_trace("Assignment: Moving player ", _p, " (connected) to ", _p - 1, " (disconnected)");
// 13                     input_player_swap(_p, _p - 1);
// 14                     _moved = true;
// 15                 }
// 16                 --_p;
// 17             }
// 18         } until (!_moved);
// 19     }
// 20     var _p = global.__input_multiplayer_max;
// 21     repeat(INPUT_MAX_PLAYERS - global.__input_multiplayer_max) { input_source_clear(_p); ++_p; }
// 22     var _p = 0;
// 23     repeat(global.__input_multiplayer_max) {
// 24         if (!input_player_connected(_p)) {
// 25             var _new_source = input_source_detect_new();
// 26             if (_new_source != undefined) {
// 27                 with(global.__input_players[_p]) { __source_add(_new_source); __profile_set_auto(); tick(); }
// 28                 if ((INPUT_MULTIPLAYER_LEAVE_VERB != undefined) && input_check_pressed(INPUT_MULTIPLAYER_LEAVE_VERB, _p) && (input_player_connected_count() < global.__input_multiplayer_min) && (global.__input_multiplayer_min > 1) && global.__input_multiplayer_allow_abort) {
// 29                     __input_trace("Assignment: Player ", _p, " aborted source assignment");
// 30                     _abort = true;
// 31                 } else {
// 32                     __input_trace("Assignment: Player ", _p, " joined");
// 33                 }
// 34                 input_consume(all, _p);
// 35             }
// 36         }
// 37         ++_p;
// 38     }
// 39     var _p = 0;
// 40     repeat(global.__input_multiplayer_max) {
// 41         if ((INPUT_MULTIPLAYER_LEAVE_VERB != undefined) && input_check_pressed(INPUT_MULTIPLAYER_LEAVE_VERB, _p)) {
// 42             __input_trace("Assignment: Player ", _p, " left");
// 43             input_source_clear(_p);
// 44         }
// 45         ++_p;
// 46     }
// 47     if (_abort && global.__input_multiplayer_allow_abort) {
// 48         __input_trace("Assignment: Restoring source mode ", global.__input_previous_source_mode);
// 49         input_source_mode_set(global.__input_previous_source_mode);
// 50         global.__input_previous_source_mode = global.__input_source_mode;
// 51         if (is_method(_callback)) _callback();
// 52         else if (is_numeric(_callback) && script_exists(_callback)) script_execute(_callback);
// 53         else if (_callback != undefined) __input_error("INPUT_MULTIPLAYER_ABORT_CALLBACK set to an illegal value (typeof=", typeof(_callback), ")");
// 54     }
// 55     return _abort;
// 56 }
TWL_SCRIPT(__input_multiplayer_assignment_tick)
{
    frame.Line(2);
    const Value leaveVerb = INPUT_MULTIPLAYER_LEAVE_VERB(self, other);
    if (!leaveVerb.IsUndefined() && !ExistsByName(GetGlobal(n___input_basic_verb_dict), leaveVerb)) {
        ReportError(self, other, kLeaveVerbPrefix, leaveVerb, kDoesntExist);
        return Undefined();
    }
    frame.Line(3);
    const Value callback = INPUT_MULTIPLAYER_ABORT_CALLBACK(self, other);
    frame.Line(4);
    if (!callback.IsUndefined() && !Call(f_is_method, self, other, callback) && !IsScript(self, other, callback)) {
        ReportError(self, other, kAbortCallbackUndefined);
        return Undefined();
    }
    frame.Line(5);
    bool abort = false;
    const int32_t maxPlayers = INPUT_MAX_PLAYERS().ToInt32();
    frame.Line(6);
    if (GetGlobal(n___input_multiplayer_drop_down)) {
        bool moved = true;
        while (moved) {
            frame.Line(8);
            moved = false;
            for (int32_t p = maxPlayers - 1; p >= 1; --p) {
                frame.Line(11);
                if (!Connected(self, other, p) || Connected(self, other, p - 1)) continue;
                frame.Line(12);
                ReportTrace(self, other, kAssignmentMoving, Real(p), kConnectedTo, Real(p - 1), kDisconnectedClose);
                frame.Line(13);
                Call(twl_Script_input_player_swap, self, other, Real(p), Real(p - 1));
                frame.Line(14);
                moved = true;
            }
        }
    }
    frame.Line(20);
    const Value multiplayerMax = GetGlobal(n___input_multiplayer_max);
    const int32_t joinSlots = multiplayerMax.ToInt32();
    for (int32_t p = joinSlots; p < maxPlayers; ++p) {
        frame.Line(21);
        Call(twl_Script_input_source_clear, self, other, Real(p));
    }
    for (int32_t p = 0; p < joinSlots; ++p) {
        frame.Line(24);
        if (Connected(self, other, p)) continue;
        frame.Line(25);
        const Value source = Call(twl_Script_input_source_detect_new, self, other);
        frame.Line(26);
        if (source.IsUndefined()) continue;
        frame.Line(27);
        const Value player = GetGlobal(n___input_players).At(p);
        CallMember(player, n___source_add, self, source);
        CallMember(player, n___profile_set_auto, self);
        CallMember(player, n_tick, self);
        frame.Line(28);
        const Value minimum = GetGlobal(n___input_multiplayer_min);
        if (LeavePressed(self, other, leaveVerb, p) &&
            Call(twl_Script_input_player_connected_count, self, other) < minimum && minimum > Real(1) &&
            GetGlobal(n___input_multiplayer_allow_abort)) {
            frame.Line(29);
            ReportTrace(self, other, kAssignmentPlayer, Real(p), kAbortedAssignment);
            frame.Line(30);
            abort = true;
        } else {
            frame.Line(32);
            ReportTrace(self, other, kAssignmentPlayer, Real(p), kJoined);
        }
        frame.Line(34);
        Call(twl_Script_input_consume, self, other, Real(kAll), Real(p));
    }
    for (int32_t p = 0; p < joinSlots; ++p) {
        frame.Line(41);
        if (!LeavePressed(self, other, leaveVerb, p)) continue;
        frame.Line(42);
        ReportTrace(self, other, kAssignmentPlayer, Real(p), kLeft);
        frame.Line(43);
        Call(twl_Script_input_source_clear, self, other, Real(p));
    }
    frame.Line(47);
    if (abort && GetGlobal(n___input_multiplayer_allow_abort)) {
        frame.Line(48);
        const Value previous = GetGlobal(n___input_previous_source_mode);
        ReportTrace(self, other, kRestoringSourceMode, previous);
        frame.Line(49);
        Call(twl_Script_input_source_mode_set, self, other, previous);
        frame.Line(50);
        SetGlobal(n___input_previous_source_mode, GetGlobal(n___input_source_mode));
        frame.Line(51);
        if (Call(f_is_method, self, other, callback)) {
            CallMethod(callback, self, other);
        } else if (frame.Line(52), IsScript(self, other, callback)) {
            Call(f_script_execute, self, other, callback);
        } else if (frame.Line(53), !callback.IsUndefined()) {
            ReportError(self, other, kAbortCallbackIllegal, Call(f_typeof, self, other, callback), kCloseBracket);
        }
    }
    frame.Line(55);
    return Bool(abort);
}
