// The player's weapon (obj_player), placed by the game room: it aims at player 0's cursor while
// "idle", is drawn back while "select" is held ("retracting", up to "armed" when fully drawn),
// and once "select" is let go runs its frame back down ("firing") and releases one shot ("fire").
// "fire" is final: one shot per weapon, and a new weapon with each visit of the game room.

#include "game/GameInternal.h"

using namespace twl;
using namespace game;

namespace {

// The aim: never more than 45 degrees up or down from the right.
constexpr double kAimLimit = 45;
// How far from the weapon's grip the shot appears.
constexpr double kShotDistance = 43;

// State names.
inline const Value& kRetracting = "retracting"_s;
inline const Value& kArmed = "armed"_s;
inline const Value& kFiring = "firing"_s;
inline const Value& kFire = "fire"_s;
inline const Value& kDisabled = "disabled"_s;

bool SelectHeld(PTObjectBase* self, PTObjectBase* other)
{
    return bool(Call(twl_Script_input_check, self, other, kSelect));
}

void ChangeTo(const Value& state, PTObjectBase* self)
{
    CallMember(Get(self, n_fsm), n_change, self, state);
}

} // namespace

// 1 function() {}
TWL_SCRIPT(obj_player_Create_0_nothing)
{
    return Undefined();
}

// 1 function() { draw_self(); }
TWL_SCRIPT(obj_player_Create_0_draw)
{
    frame.Line(1);
    DrawSelf_Fast(self);
    return Undefined();
}

// 1 function() {
// 2     var aim = angle_difference(point_direction(x, y, input_cursor_x(), input_cursor_y()), 0);
// 3     image_angle = clamp(aim, -45, 45);
// 4     if (input_check("select")) fsm.change("retracting");
// 5 }
TWL_SCRIPT(obj_player_Create_0_idle_step)
{
    frame.Line(2);
    const Value direction = Call(f_point_direction, self, other, Get(self, n_x), Get(self, n_y), CursorX(self, other),
                                 CursorY(self, other));
    const Value aim = Call(f_angle_difference, self, other, direction, Real(0));
    frame.Line(3);
    Set(self, n_image_angle, Call(f_clamp, self, other, aim, Real(-kAimLimit), Real(kAimLimit)));
    frame.Line(4);
    if (SelectHeld(self, other)) ChangeTo(kRetracting, self);
    return Undefined();
}

// 1 function() {
// 2     if (input_check("select")) {
// 3         retraction = min(retraction + retracting_speed, retracting_time);
// 4         frame = round(retraction / retracting_time * (image_number - 1));
// 5     }
// 6     if (retraction == retracting_time) fsm.change("armed");
// 7     if (!input_check("select")) fsm.change("firing");
// 8 }
TWL_SCRIPT(obj_player_Create_0_retracting_step)
{
    frame.Line(2);
    if (SelectHeld(self, other)) {
        frame.Line(3);
        Set(self, n_retraction,
            Call(f_min, self, other, Get(self, n_retraction) + Get(self, n_retracting_speed),
                 Get(self, n_retracting_time)));
        frame.Line(4);
        Set(self, n_frame,
            Call(f_round, self, other,
                 Get(self, n_retraction) / Get(self, n_retracting_time) * (Get(self, n_image_number) - Real(1))));
    }
    frame.Line(6);
    if (Get(self, n_retraction) == Get(self, n_retracting_time)) ChangeTo(kArmed, self);
    frame.Line(7);
    if (!SelectHeld(self, other)) ChangeTo(kFiring, self);
    return Undefined();
}

// 1 function() {
// 2     if (!input_check("select")) fsm.change("firing");
// 3 }
//
// A fully drawn weapon fires when "select" is let go, as one let go earlier does: otherwise a
// player who held the verb to the end would keep a weapon that can never fire.
TWL_SCRIPT(obj_player_Create_0_armed_step)
{
    frame.Line(2);
    if (!SelectHeld(self, other)) ChangeTo(kFiring, self);
    return Undefined();
}

// 1 function() {
// 2     frame = max(0, frame - 1);
// 3     if (frame == 0) fsm.change("fire");
// 4 }
TWL_SCRIPT(obj_player_Create_0_firing_step)
{
    frame.Line(2);
    Set(self, n_frame, CountDown(Get(self, n_frame), self, other));
    frame.Line(3);
    if (Get(self, n_frame) == Real(0)) ChangeTo(kFire, self);
    return Undefined();
}

// 1 function() {
// 2     instance_create_depth(x + lengthdir_x(43, image_angle), y + lengthdir_y(43, image_angle), 0, 11);
// 3 }
TWL_SCRIPT(obj_player_Create_0_fire_enter)
{
    frame.Line(2);
    const Value angle = Get(self, n_image_angle);
    Call(f_instance_create_depth, self, other,
         Get(self, n_x) + Call(f_lengthdir_x, self, other, Real(kShotDistance), angle),
         Get(self, n_y) + Call(f_lengthdir_y, self, other, Real(kShotDistance), angle), Real(0), Real(kObjArrow));
    return Undefined();
}

//  1 image_angle = 0;
//  2 retracting_time = 30;
//  3 retracting_speed = 1;
//  4 retraction = 0;
//  5 frame = 0;
//  6 state = "idle";
//  7 fsm = new StateKit(state);
//  8 fsm.add("idle", {enter: function() {}, step: function() { ... }, draw: function() { draw_self(); }, leave: function() {}});
//  9 fsm.add("retracting", {enter: ..., step: function() { ... }, draw: ..., leave: ...});
// 10 fsm.add("armed", {enter: ..., step: function() { ... }, draw: ..., leave: ...});
// 11 fsm.add("firing", {enter: ..., step: function() { ... }, draw: ..., leave: ...});
// 12 fsm.add("fire", {enter: function() { ... }, step: function() {}, draw: ..., leave: ...});
// 13 fsm.add("disabled", {enter: function() {}, step: function() {}, draw: ..., leave: ...});
TWL_OBJECT_EVENT(obj_player, Create, 0)
{
    frame.Line(1);
    Set(self, n_image_angle, Real(0));
    frame.Line(2);
    Set(self, n_retracting_time, Real(30));
    frame.Line(3);
    Set(self, n_retracting_speed, Real(1));
    frame.Line(4);
    Set(self, n_retraction, Real(0));
    frame.Line(5);
    Set(self, n_frame, Real(0));
    frame.Line(6);
    Set(self, n_state, kIdle);
    frame.Line(7);
    const Value machine = New(twl_Script_StateKit, self, other, Get(self, n_state));
    Set(self, n_fsm, machine);
    const Value nothing = Method(twl_Script_obj_player_Create_0_nothing);
    const Value draw = Method(twl_Script_obj_player_Create_0_draw);
    const struct {
        const Value& name;
        CompiledFunction enter;
        CompiledFunction step;
    } states[] = {
        {kIdle, nullptr, twl_Script_obj_player_Create_0_idle_step},
        {kRetracting, nullptr, twl_Script_obj_player_Create_0_retracting_step},
        {kArmed, nullptr, twl_Script_obj_player_Create_0_armed_step},
        {kFiring, nullptr, twl_Script_obj_player_Create_0_firing_step},
        {kFire, twl_Script_obj_player_Create_0_fire_enter, nullptr},
        {kDisabled, nullptr, nullptr},
    };
    int32_t line = 8;
    for (const auto& state : states) {
        frame.Line(line++);
        CallMember(machine, n_add, self, state.name,
                   Struct({{n_enter, state.enter != nullptr ? Method(state.enter) : nothing},
                           {n_step, state.step != nullptr ? Method(state.step) : nothing},
                           {n_draw, draw},
                           {n_leave, nothing}}));
    }
}

// 1 fsm.step();
TWL_OBJECT_EVENT(obj_player, Step, 0)
{
    frame.Line(1);
    CallMember(Get(self, n_fsm), n_step, self);
}

// 1 image_index = frame;
// 2 fsm.draw();
TWL_OBJECT_EVENT(obj_player, Draw, 0)
{
    frame.Line(1);
    Set(self, n_image_index, Get(self, n_frame));
    frame.Line(2);
    CallMember(Get(self, n_fsm), n_draw, self);
}
