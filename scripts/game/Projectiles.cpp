// The projectile (obj_projectile): its events, the method initialise and its two states,
// "normal" (flying right, hitting the first living enemy on its path) and "dead" (the impact
// shown until its animation ends).

#include "game/GameInternal.h"

using namespace twl;
using namespace game;

// 1 function() {}
TWL_SCRIPT(obj_projectile_Create_0_nothing)
{
    return Undefined();
}

// 1 function() { draw_self(); }
TWL_SCRIPT(obj_projectile_Create_0_draw)
{
    frame.Line(1);
    DrawSelf_Fast(self);
    return Undefined();
}

// 1 function(a, b) { return a.x - b.x; }
TWL_SCRIPT(obj_projectile_Create_0_by_x)
{
    frame.Line(1);
    return Get(frame.Arg(0), n_x) - Get(frame.Arg(1), n_x);
}

//  1 function() {
//    static by_x = function(a, b) { return a.x - b.x; };
//  2     if (x < -sprite_width || x > 640 + sprite_width || y < -sprite_height || y > 360 + sprite_height) {
//  3         instance_destroy();
//  4         return;
//  5     }
//  6     future_x = x + projectile_speed;
//  7     ds_list_clear(collision_list);
//  8     var hits = collision_line_list(x, y, future_x, y, obj_enemy, true, true, collision_list, true);
//  9     var found = [];
// 10     var count = ds_list_size(collision_list);
// 11     for (var i = 0; i < count; i++) array_push(found, collision_list[| i]);
// 12     array_sort(found, by_x);
// 13     if (hits > 0) {
// 14         for (var i = 0; i < hits; i++) {
// 15             var enemy = found[i];
// 16             if (instance_exists(enemy) && enemy.fsm.get_current_state() != "dead") {
// 17                 enemy.damage(damage, knockback);
// 18                 fsm.change("dead");
// 19                 audio_play_sound(choose(2, 11, 3), 0, false);
// 20                 break;
// 21             }
// 22         }
// 23     }
// 24     x = future_x;
// 25 }
TWL_SCRIPT(obj_projectile_Create_0_normal_step)
{
    // The comparator is made once, not a new method value every step of every projectile.
    const Value statics = frame.Statics();
    if (frame.FirstRun()) {
        frame.Line(1);
        Set(statics, n_by_x, Method(twl_Script_obj_projectile_Create_0_by_x));
    }
    frame.Line(2);
    const Value x = Get(self, n_x);
    const Value y = Get(self, n_y);
    const Value width = Get(self, n_sprite_width);
    const Value height = Get(self, n_sprite_height);
    if (x < Real(0) - width || x > Real(kPlayfieldWidth) + width || y < Real(0) - height ||
        y > Real(kPlayfieldHeight) + height) {
        frame.Line(3);
        Call(f_instance_destroy, self, other);
        frame.Line(4);
        return Undefined();
    }
    frame.Line(6);
    Set(self, n_future_x, x + Get(self, n_projectile_speed));
    frame.Line(7);
    const Value list = Get(self, n_collision_list);
    Call(f_ds_list_clear, self, other, list);
    frame.Line(8);
    const Value hits = Call(f_collision_line_list, self, other, x, y, Get(self, n_future_x), y, Real(kObjEnemy),
                            Bool(true), Bool(true), list, Bool(true));
    frame.Line(9);
    const Value found = Array();
    frame.Line(10);
    const Value count = Call(f_ds_list_size, self, other, list);
    frame.Line(11);
    for (Value i = Real(0); i < count; i += Real(1))
        Call(f_array_push, self, other, found, Call(f_ds_list_find_value, self, other, list, i));
    frame.Line(12);
    Call(f_array_sort, self, other, found, Get(statics, n_by_x));
    frame.Line(13);
    if (hits > Real(0)) {
        frame.Line(14);
        for (Value i = Real(0); i < hits; i += Real(1)) {
            frame.Line(15);
            const Value enemy = found.At(i);
            frame.Line(16);
            if (Call(f_instance_exists, self, other, enemy) &&
                CallMember(Get(enemy, n_fsm), n_get_current_state, self) != kDead) {
                frame.Line(17);
                CallMember(enemy, n_damage, self, Get(self, n_damage), Get(self, n_knockback));
                frame.Line(18);
                CallMember(Get(self, n_fsm), n_change, self, kDead);
                frame.Line(19);
                const Value impact = Call(f_choose, self, other, Real(kSndImpactA), Real(kSndImpactC),
                                          Real(kSndImpactB));
                Call(f_audio_play_sound, self, other, impact, Real(0), Bool(false));
                frame.Line(20);
                break;
            }
        }
    }
    frame.Line(24);
    Set(self, n_x, Get(self, n_future_x));
    return Undefined();
}

// 1 function() { animation_end_trigger = false; }
TWL_SCRIPT(obj_projectile_Create_0_dead_enter)
{
    frame.Line(1);
    Set(self, n_animation_end_trigger, Bool(false));
    return Undefined();
}

// 1 function() { if (animation_end_trigger) instance_destroy(); }
TWL_SCRIPT(obj_projectile_Create_0_dead_step)
{
    frame.Line(1);
    if (Get(self, n_animation_end_trigger)) Call(f_instance_destroy, self, other);
    return Undefined();
}

//  1 function(data) {
//  2     sprite_index = asset_get_index("spr_" + data.name + "_projectile");
//  3     damage = data.damage;
//  4     knockback = data.knockback;
//  5     projectile_speed = data.projectile_speed;
//  6     fsm = new StateKit("normal");
//  7     fsm.add("normal", {enter: function() {}, step: function() { ... }, draw: function() { draw_self(); },
//                         leave: function() {}});
//  8     fsm.add("dead", {enter: function() { ... }, step: function() { ... }, draw: function() { draw_self(); },
//                       leave: function() {}});
//  9 }
TWL_SCRIPT(obj_projectile_Create_0_initialise)
{
    const Value data = frame.Arg(0);
    frame.Line(2);
    Set(self, n_sprite_index,
        Call(f_asset_get_index, self, other, kSpritePrefix + Get(data, n_name) + kProjectileEnding));
    frame.Line(3);
    Set(self, n_damage, Get(data, n_damage));
    frame.Line(4);
    Set(self, n_knockback, Get(data, n_knockback));
    frame.Line(5);
    Set(self, n_projectile_speed, Get(data, n_projectile_speed));
    frame.Line(6);
    const Value machine = New(twl_Script_StateKit, self, other, kNormal);
    Set(self, n_fsm, machine);
    frame.Line(7);
    CallMember(machine, n_add, self, kNormal,
               Struct({{n_enter, Method(twl_Script_obj_projectile_Create_0_nothing)},
                       {n_step, Method(twl_Script_obj_projectile_Create_0_normal_step)},
                       {n_draw, Method(twl_Script_obj_projectile_Create_0_draw)},
                       {n_leave, Method(twl_Script_obj_projectile_Create_0_nothing)}}));
    frame.Line(8);
    CallMember(machine, n_add, self, kDead,
               Struct({{n_enter, Method(twl_Script_obj_projectile_Create_0_dead_enter)},
                       {n_step, Method(twl_Script_obj_projectile_Create_0_dead_step)},
                       {n_draw, Method(twl_Script_obj_projectile_Create_0_draw)},
                       {n_leave, Method(twl_Script_obj_projectile_Create_0_nothing)}}));
    return Undefined();
}

// 1 future_x = x;
// 2 collision_list = ds_list_create();
// 3 animation_end_trigger = false;
// 4 initialise = function(data) { ... };
TWL_OBJECT_EVENT(obj_projectile, Create, 0)
{
    frame.Line(1);
    Set(self, n_future_x, Get(self, n_x));
    frame.Line(2);
    Set(self, n_collision_list, Call(f_ds_list_create, self, other));
    frame.Line(3);
    Set(self, n_animation_end_trigger, Bool(false));
    frame.Line(4);
    Set(self, n_initialise, Method(twl_Script_obj_projectile_Create_0_initialise, self));
}

// 1 fsm.step();
TWL_OBJECT_EVENT(obj_projectile, Step, 0)
{
    frame.Line(1);
    CallMember(Get(self, n_fsm), n_step, self);
}

// 1 animation_end_trigger = true;
TWL_OBJECT_EVENT(obj_projectile, Other, 7)
{
    frame.Line(1);
    Set(self, n_animation_end_trigger, Bool(true));
}

// 1 fsm.draw();
TWL_OBJECT_EVENT(obj_projectile, Draw, 0)
{
    frame.Line(1);
    CallMember(Get(self, n_fsm), n_draw, self);
}

// 1 ds_list_destroy(collision_list);
TWL_OBJECT_EVENT(obj_projectile, CleanUp, 0)
{
    frame.Line(1);
    Call(f_ds_list_destroy, self, other, Get(self, n_collision_list));
}
