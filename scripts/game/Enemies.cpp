// The enemy (obj_enemy): its Create, Step and Draw events, the methods initialise and damage,
// and its two states, "normal" (walking its lane, striking the tower that blocks it) and "dead"
// (fading out).

#include "game/GameInternal.h"

using namespace twl;
using namespace game;

namespace {

// The left edge's share of a walking enemy: where it stands when it touches a tower.
Value HalfWidth(PTObjectBase* enemy)
{
    return Get(enemy, n_sprite_width) / Real(2);
}

} // namespace

// 1 function() {}
TWL_SCRIPT(obj_enemy_Create_0_nothing)
{
    return Undefined();
}

//  1 function() {
//  2     if (name == "grunt" || name == "brute") {
//  3         curvePosition = min(curvePosition + curveSpeed, 1);
//  4         curveValue = animcurve_channel_evaluate(channel, curvePosition);
//  5         if (curvePosition >= 1) curvePosition = 0;
//  6     }
//  7     image_angle = curveValue;
//  8     draw_scale = lerp(draw_scale, 1, 0.15);
//  9     damage_timer = max(0, damage_timer - 1);
// 10     var walk = true;
// 11     with (obj_tower) {
// 12         if (y == other.y && x < other.x && x + x_offset >= other.x - other.sprite_width / 2 - other.move_speed
//                && fsm.get_current_state() != "placing") {
// 13             walk = false;
// 14             other.x = x + x_offset + other.sprite_width / 2;
// 15             if (other.attack_cooldown == 0) {
// 16                 damage(other.attack_damage);
// 17                 other.attack_cooldown = other.attack_speed;
// 18             }
// 19             break;
// 20         }
// 21     }
// 22     if (walk) x -= move_speed;
// 23     if (x <= 16) {
// 24         global.loss = true;
// 25         audio_stop_sound(10);
// 26         audio_play_sound(5, 0, false);
// 27         with (obj_enemy) fsm.change("dead");
// 28     }
// 29 }
//
// Line 12 blocks only on a tower to the enemy's left (x < other.x): an enemy that has walked past
// a column is not pulled back onto a tower placed there later, it walks on. The tests that read
// numbers come before the one that asks the tower's machine, which is the dear one.
TWL_SCRIPT(obj_enemy_Create_0_normal_step)
{
    frame.Line(2);
    const Value name = Get(self, n_name);
    if (name == kGrunt || name == kBrute) {
        frame.Line(3);
        Set(self, n_curvePosition,
            Call(f_min, self, other, Get(self, n_curvePosition) + Get(self, n_curveSpeed), Real(1)));
        frame.Line(4);
        Set(self, n_curveValue,
            Call(f_animcurve_channel_evaluate, self, other, Get(self, n_channel), Get(self, n_curvePosition)));
        frame.Line(5);
        if (Get(self, n_curvePosition) >= Real(1)) Set(self, n_curvePosition, Real(0));
    }
    frame.Line(7);
    Set(self, n_image_angle, Get(self, n_curveValue));
    RecoverFromHit(frame, 8, self, other);
    frame.Line(10);
    bool walk = true;
    frame.Line(11);
    With(Real(kObjTower), self, other, [&]() -> Step {
        frame.Line(12);
        if (Get(self, n_y) == Get(other, n_y) && Get(self, n_x) < Get(other, n_x) &&
            Get(self, n_x) + Get(self, n_x_offset) >= Get(other, n_x) - HalfWidth(other) - Get(other, n_move_speed) &&
            CallMember(Get(self, n_fsm), n_get_current_state, self) != kPlacing) {
            frame.Line(13);
            walk = false;
            frame.Line(14);
            Set(other, n_x, Get(self, n_x) + Get(self, n_x_offset) + HalfWidth(other));
            frame.Line(15);
            if (Get(other, n_attack_cooldown) == Real(0)) {
                frame.Line(16);
                CallMember(Object(self), n_damage, self, Get(other, n_attack_damage));
                frame.Line(17);
                Set(other, n_attack_cooldown, Get(other, n_attack_speed));
            }
            frame.Line(19);
            return Break();
        }
        return Next();
    });
    frame.Line(22);
    if (walk) Set(self, n_x, Get(self, n_x) - Get(self, n_move_speed));
    frame.Line(23);
    if (Get(self, n_x) <= Real(kLossEdge)) {
        frame.Line(24);
        SetGlobal(n_loss, Bool(true));
        frame.Line(25);
        Call(f_audio_stop_sound, self, other, Real(kSndMusic));
        frame.Line(26);
        Call(f_audio_play_sound, self, other, Real(kSndLoss), Real(0), Bool(false));
        frame.Line(27);
        With(Real(kObjEnemy), self, other, [&] { CallMember(Get(self, n_fsm), n_change, self, kDead); });
    }
    return Undefined();
}

// 1 function() {
// 2     if (damage_timer > 0) shader_set(0);
// 3     draw_sprite_ext(sprite_index, image_index, x, y, draw_scale, draw_scale, image_angle, 0xFFFFFFFF, 1);
// 4     shader_reset();
// 5     var bar_y = y - sprite_height / 2 - 6;
// 6     draw_sprite_ext(31, 0, x - 16, bar_y, 32, 1, 0, 0xFFFFFFFF, 1);
// 7     draw_sprite_ext(3, 0, x - 15, bar_y, 30 * (hp / maxhp), 1, 0, 0xFFFFFFFF, 1);
// 8 }
TWL_SCRIPT(obj_enemy_Create_0_normal_draw)
{
    frame.Line(2);
    if (Get(self, n_damage_timer) > Real(0)) ShaderSet_Fast(kShdHitFlash);
    frame.Line(3);
    const Value scale = Get(self, n_draw_scale);
    DrawSpriteWhite(self, Get(self, n_sprite_index), Get(self, n_image_index), Get(self, n_x), Get(self, n_y), scale,
                    scale, Get(self, n_image_angle), Real(1));
    frame.Line(4);
    ShaderReset_Fast();
    frame.Line(5);
    const Value barY = Get(self, n_y) - Get(self, n_sprite_height) / Real(2) - Real(6);
    frame.Line(6);
    DrawSpriteWhite(self, Real(kSprBarFrame), Real(0), Get(self, n_x) - Real(16), barY, Real(32), Real(1), Real(0),
                    Real(1));
    frame.Line(7);
    DrawSpriteWhite(self, Real(kSprBarFill), Real(0), Get(self, n_x) - Real(15), barY,
                    Real(30) * (Get(self, n_hp) / Get(self, n_maxhp)), Real(1), Real(0), Real(1));
    return Undefined();
}

// 1 function normal() constructor {
// 2     enter = function() {};
// 3     step = function() { ... };
// 4     draw = function() { ... };
// 5     leave = function() {};
// 6 }
TWL_CONSTRUCTOR(obj_enemy_Create_0_normal)
{
    frame.Line(2);
    Set(self, n_enter, Method(twl_Script_obj_enemy_Create_0_nothing, self));
    frame.Line(3);
    Set(self, n_step, Method(twl_Script_obj_enemy_Create_0_normal_step, self));
    frame.Line(4);
    Set(self, n_draw, Method(twl_Script_obj_enemy_Create_0_normal_draw, self));
    frame.Line(5);
    Set(self, n_leave, Method(twl_Script_obj_enemy_Create_0_nothing, self));
    return Undefined();
}

// 1 function() {
// 2     alpha -= 0.05;
// 3     if (alpha <= 0) instance_destroy();
// 4 }
TWL_SCRIPT(obj_enemy_Create_0_dead_step)
{
    frame.Line(2);
    Set(self, n_alpha, Get(self, n_alpha) - Real(kFadeStep));
    frame.Line(3);
    if (Get(self, n_alpha) <= Real(0)) Call(f_instance_destroy, self, other);
    return Undefined();
}

// 1 function() {
// 2     draw_sprite_ext(sprite_index, image_index, x, y, draw_scale, draw_scale, image_angle, 0xFFFFFFFF, alpha);
// 3 }
TWL_SCRIPT(obj_enemy_Create_0_dead_draw)
{
    frame.Line(2);
    const Value scale = Get(self, n_draw_scale);
    DrawSpriteWhite(self, Get(self, n_sprite_index), Get(self, n_image_index), Get(self, n_x), Get(self, n_y), scale,
                    scale, Get(self, n_image_angle), Get(self, n_alpha));
    return Undefined();
}

// 1 function dead() constructor {
// 2     enter = function() {};
// 3     step = function() { ... };
// 4     draw = function() { ... };
// 5     leave = function() {};
// 6 }
TWL_CONSTRUCTOR(obj_enemy_Create_0_dead)
{
    frame.Line(2);
    Set(self, n_enter, Method(twl_Script_obj_enemy_Create_0_nothing, self));
    frame.Line(3);
    Set(self, n_step, Method(twl_Script_obj_enemy_Create_0_dead_step, self));
    frame.Line(4);
    Set(self, n_draw, Method(twl_Script_obj_enemy_Create_0_dead_draw, self));
    frame.Line(5);
    Set(self, n_leave, Method(twl_Script_obj_enemy_Create_0_nothing, self));
    return Undefined();
}

//  1 function(data) {
//  2     name = data.name;
//  3     maxhp = data.hp;
//  4     hp = maxhp;
//  5     attack_speed = data.attack_speed;
//  6     attack_damage = data.damage;
//  7     move_speed = data.move_speed;
//  8     score_value = data.score_value;
//  9     if (name == "grunt") sprite_index = asset_get_index("spr_" + name + "_" + string(irandom_range(1, 6)));
// 10     else if (name == "mule") sprite_index = asset_get_index("spr_" + name + "_" + string(irandom_range(1, 6)));
// 11     else if (name == "brute") sprite_index = asset_get_index("spr_" + name + "_" + string(irandom_range(1, 6)));
// 12     gold = data.gold;
// 13     curveAsset = 0;
// 14     curvePosition = random_range(0, 1);
// 15     curveSpeed = move_speed / 60;
// 16     curveValue = 0;
// 17     curveStruct = animcurve_get(curveAsset);
// 18     channel = animcurve_get_channel(curveStruct, "walk");
// 19     fsm = new StateKit("normal");
// 20     fsm.add("normal", new normal());
// 21     fsm.add("dead", new dead());
// 22 }
TWL_SCRIPT(obj_enemy_Create_0_initialise)
{
    const Value data = frame.Arg(0);
    frame.Line(2);
    Set(self, n_name, Get(data, n_name));
    frame.Line(3);
    Set(self, n_maxhp, Get(data, n_hp));
    frame.Line(4);
    Set(self, n_hp, Get(self, n_maxhp));
    frame.Line(5);
    Set(self, n_attack_speed, Get(data, n_attack_speed));
    frame.Line(6);
    Set(self, n_attack_damage, Get(data, n_damage));
    frame.Line(7);
    Set(self, n_move_speed, Get(data, n_move_speed));
    frame.Line(8);
    Set(self, n_score_value, Get(data, n_score_value));
    const auto pickVariant = [&] {
        const Value variant = Call(f_string, self, other, Call(f_irandom_range, self, other, Real(1), Real(6)));
        Set(self, n_sprite_index,
            Call(f_asset_get_index, self, other, kSpritePrefix + Get(self, n_name) + kVariantSeparator + variant));
    };
    frame.Line(9);
    const Value name = Get(self, n_name);
    if (name == kGrunt) {
        pickVariant();
    } else {
        frame.Line(10);
        if (name == kMule) {
            pickVariant();
        } else {
            frame.Line(11);
            if (name == kBrute) pickVariant();
        }
    }
    frame.Line(12);
    Set(self, n_gold, Get(data, n_gold));
    frame.Line(13);
    Set(self, n_curveAsset, Real(kCurveWalk));
    frame.Line(14);
    Set(self, n_curvePosition, Call(f_random_range, self, other, Real(0), Real(1)));
    frame.Line(15);
    Set(self, n_curveSpeed, Get(self, n_move_speed) / Real(60));
    frame.Line(16);
    Set(self, n_curveValue, Real(0));
    frame.Line(17);
    Set(self, n_curveStruct, Call(f_animcurve_get, self, other, Get(self, n_curveAsset)));
    frame.Line(18);
    Set(self, n_channel, Call(f_animcurve_get_channel, self, other, Get(self, n_curveStruct), kWalkChannel));
    frame.Line(19);
    const Value machine = New(twl_Script_StateKit, self, other, kNormal);
    Set(self, n_fsm, machine);
    frame.Line(20);
    CallMember(machine, n_add, self, kNormal, New(twl_Script_obj_enemy_Create_0_normal, self, other));
    frame.Line(21);
    CallMember(machine, n_add, self, kDead, New(twl_Script_obj_enemy_Create_0_dead, self, other));
    return Undefined();
}

//  1 function(amount, knockback) {
//  2     x += knockback;
//  3     hp = max(0, hp - amount);
//  4     if (hp == 0) {
//  5         fsm.change("dead");
//  6         global.gold += gold;
//  7         global.score += score_value;
//  8     }
//  9     draw_scale = 1.1;
// 10     damage_timer = 5;
// 11 }
TWL_SCRIPT(obj_enemy_Create_0_damage)
{
    const Value amount = frame.Arg(0);
    const Value knockback = frame.Arg(1);
    frame.Line(2);
    Set(self, n_x, Get(self, n_x) + knockback);
    frame.Line(3);
    Set(self, n_hp, Call(f_max, self, other, Real(0), Get(self, n_hp) - amount));
    frame.Line(4);
    if (Get(self, n_hp) == Real(0)) {
        frame.Line(5);
        CallMember(Get(self, n_fsm), n_change, self, kDead);
        frame.Line(6);
        SetGlobal(n_gold, GetGlobal(n_gold) + Get(self, n_gold));
        frame.Line(7);
        SetGlobal(n_score, GetGlobal(n_score) + Get(self, n_score_value));
    }
    frame.Line(9);
    Set(self, n_draw_scale, Real(kHitScale));
    frame.Line(10);
    Set(self, n_damage_timer, Real(kHitFlashSteps));
    return Undefined();
}

// 1 draw_scale = 1;
// 2 damage_timer = 0;
// 3 alpha = 1;
// 4 attack_cooldown = 0;
// 5 initialise = function(data) { ... };
// 6 damage = function(amount, knockback) { ... };
TWL_OBJECT_EVENT(obj_enemy, Create, 0)
{
    frame.Line(1);
    Set(self, n_draw_scale, Real(1));
    frame.Line(2);
    Set(self, n_damage_timer, Real(0));
    frame.Line(3);
    Set(self, n_alpha, Real(1));
    frame.Line(4);
    Set(self, n_attack_cooldown, Real(0));
    frame.Line(5);
    Set(self, n_initialise, Method(twl_Script_obj_enemy_Create_0_initialise, self));
    frame.Line(6);
    Set(self, n_damage, Method(twl_Script_obj_enemy_Create_0_damage, self));
}

// 1 fsm.step();
// 2 attack_cooldown = max(0, attack_cooldown - 1);
TWL_OBJECT_EVENT(obj_enemy, Step, 0)
{
    frame.Line(1);
    CallMember(Get(self, n_fsm), n_step, self);
    frame.Line(2);
    Set(self, n_attack_cooldown, CountDown(Get(self, n_attack_cooldown), self, other));
}

// 1 fsm.draw();
TWL_OBJECT_EVENT(obj_enemy, Draw, 0)
{
    frame.Line(1);
    CallMember(Get(self, n_fsm), n_draw, self);
}
