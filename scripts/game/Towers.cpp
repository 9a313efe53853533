// The tower (obj_tower): its Create event, the methods initialise and damage, and its four
// states: "idle" (cooling down, then looking for an enemy in its lane and range), "attacking"
// (the attack animation, releasing one projectile at attack_frame), "dead" (fading out) and
// "placing" (carried by the player; its step and draw are in TowerPlacement.cpp).
// The tower's other events are in TowerEvents.cpp.

#include "game/GameInternal.h"

using namespace twl;
using namespace game;

namespace {

// asset_get_index(prefix + name + ending) for the tower's kind name.
Value KindAsset(const Value& prefix, const Value& ending, PTObjectBase* self, PTObjectBase* other)
{
    return Call(f_asset_get_index, self, other, prefix + Get(self, n_name) + ending);
}

// audio_play_sound(asset_get_index("sound_" + name + "_fire"), 0, false).
void PlayFireSound(PTObjectBase* self, PTObjectBase* other)
{
    Call(f_audio_play_sound, self, other, KindAsset(kSoundPrefix, kFireEnding, self, other), Real(0), Bool(false));
}

} // namespace

// 1 function() {}
TWL_SCRIPT(obj_tower_Create_0_nothing)
{
    return Undefined();
}

// 1 function() {
// 2     if (damage_timer > 0) shader_set(0);
// 3     draw_sprite_ext(sprite_index, image_index, x, y, draw_scale, draw_scale, 0, 0xFFFFFFFF, alpha);
// 4     shader_reset();
// 5 }
TWL_SCRIPT(obj_tower_Create_0_draw)
{
    DrawTowerBody(frame, self, kWhite);
    return Undefined();
}

// Lines 2 to 4 of the draws of every state, the blend colour (line 3) the caller's.
void game::DrawTowerBody(Frame& frame, PTObjectBase* self, int32_t colour)
{
    frame.Line(2);
    if (Get(self, n_damage_timer) > Real(0)) ShaderSet_Fast(kShdHitFlash);
    frame.Line(3);
    const Value scale = Get(self, n_draw_scale);
    DrawSpriteBlended(self, Get(self, n_sprite_index), Get(self, n_image_index), Get(self, n_x), Get(self, n_y), scale,
                      scale, Real(0), colour, Get(self, n_alpha));
    frame.Line(4);
    ShaderReset_Fast();
}

// The enter of "idle" and of "placing".
// 1 function() {
// 2     if (name != undefined) sprite_index = asset_get_index("spr_" + name + "_idle");
// 3     if (base_attack_cooldown != undefined) attack_cooldown = base_attack_cooldown;
// 4 }
TWL_SCRIPT(obj_tower_Create_0_idle_enter)
{
    frame.Line(2);
    if (!Get(self, n_name).IsUndefined()) Set(self, n_sprite_index, KindAsset(kSpritePrefix, kIdleEnding, self, other));
    frame.Line(3);
    const Value base = Get(self, n_base_attack_cooldown);
    if (!base.IsUndefined()) Set(self, n_attack_cooldown, base);
    return Undefined();
}

//  1 function() {
//  2     attack_cooldown = max(0, attack_cooldown - 1);
//  3     draw_scale = lerp(draw_scale, 1, 0.15);
//  4     damage_timer = max(0, damage_timer - 1);
//  5     if (attack_cooldown == 0) {
//  6         var found = false;
//  7         with (obj_enemy) {
//  8             var ahead = x - other.x;
//  9             if (ahead >= 0 && ahead <= other.range && y == other.y) { found = true; break; }
// 10         }
// 11         if (found) fsm.change("attacking");
// 12     }
// 13 }
//
// The range is one-sided (line 9): only an enemy level with the tower or ahead of it, to its
// right, within range starts an attack; one that has walked past it is out of its reach.
TWL_SCRIPT(obj_tower_Create_0_idle_step)
{
    frame.Line(2);
    Set(self, n_attack_cooldown, CountDown(Get(self, n_attack_cooldown), self, other));
    RecoverFromHit(frame, 3, self, other);
    frame.Line(5);
    if (Get(self, n_attack_cooldown) == Real(0)) {
        frame.Line(6);
        bool found = false;
        frame.Line(7);
        With(Real(kObjEnemy), self, other, [&]() -> Step {
            frame.Line(8);
            const Value ahead = Get(self, n_x) - Get(other, n_x);
            frame.Line(9);
            if (ahead >= Real(0) && ahead <= Get(other, n_range) && Get(self, n_y) == Get(other, n_y)) {
                found = true;
                return Break();
            }
            return Next();
        });
        frame.Line(11);
        if (found) CallMember(Get(self, n_fsm), n_change, self, kAttacking);
    }
    return Undefined();
}

// The enter of "dead", and the start of "attacking"'s: the attack sheet, its triggers cleared.
// 1 function() {
// 2     animation_end_trigger = false;
// 3     attack_done_trigger = false;
// 4     sprite_index = asset_get_index("spr_" + name);
// 5 }
TWL_SCRIPT(obj_tower_Create_0_sheet_enter)
{
    frame.Line(2);
    Set(self, n_animation_end_trigger, Bool(false));
    frame.Line(3);
    Set(self, n_attack_done_trigger, Bool(false));
    frame.Line(4);
    Set(self, n_sprite_index, KindAsset(kSpritePrefix, kNoSprite, self, other));
    return Undefined();
}

// 1 function() {
// 2     sheet_enter();
// 3     if (name == "onager") audio_play_sound(asset_get_index("sound_" + name + "_fire"), 0, false);
// 4 }
TWL_SCRIPT(obj_tower_Create_0_attacking_enter)
{
    frame.Line(2);
    Call(twl_Script_obj_tower_Create_0_sheet_enter, self, other);
    frame.Line(3);
    if (Get(self, n_name) == kOnager) PlayFireSound(self, other);
    return Undefined();
}

//  1 function() {
//  2     draw_scale = lerp(draw_scale, 1, 0.15);
//  3     damage_timer = max(0, damage_timer - 1);
//  4     if (floor(image_index) == attack_frame && !attack_done_trigger) {
//  5         var projectile = instance_create_depth(x + sprite_width / 2, y, 0, obj_projectile);
//  6         projectile.initialise(data);
//  7         attack_done_trigger = true;
//  8         if (name == "scorpion" || name == "ballista" || name == "catapault")
//                audio_play_sound(asset_get_index("sound_" + name + "_fire"), 0, false);
//  9     }
// 10     if (animation_end_trigger) {
// 11         animation_end_trigger = false;
// 12         fsm.change("idle");
// 13     }
// 14 }
TWL_SCRIPT(obj_tower_Create_0_attacking_step)
{
    RecoverFromHit(frame, 2, self, other);
    frame.Line(4);
    if (Call(f_floor, self, other, Get(self, n_image_index)) == Get(self, n_attack_frame) &&
        !Get(self, n_attack_done_trigger)) {
        frame.Line(5);
        const Value projectile = Call(f_instance_create_depth, self, other,
                                      Get(self, n_x) + Get(self, n_sprite_width) / Real(2), Get(self, n_y), Real(0),
                                      Real(kObjProjectile));
        frame.Line(6);
        CallMember(projectile, n_initialise, self, Get(self, n_data));
        frame.Line(7);
        Set(self, n_attack_done_trigger, Bool(true));
        frame.Line(8);
        const Value name = Get(self, n_name);
        if (name == kScorpion || name == kBallista || name == kCatapault) PlayFireSound(self, other);
    }
    frame.Line(10);
    if (Get(self, n_animation_end_trigger)) {
        frame.Line(11);
        Set(self, n_animation_end_trigger, Bool(false));
        frame.Line(12);
        CallMember(Get(self, n_fsm), n_change, self, kIdle);
    }
    return Undefined();
}

//  1 function() {
//  2     alpha = alpha - 0.05;
//  3     damage_timer = max(0, damage_timer - 1);
//  4     if (alpha <= 0) {
//  5         var column = floor(x / 80), row = floor((y - 40) / 80);
//  6         if (row >= 0 && row < 4 && column >= 0 && column < 3 && global.towers[row][column] == name)
//                global.towers[row][column] = undefined;
//  7         instance_destroy();
//  8     }
//  9 }
//
// Lines 5 and 6 free the grid cell the tower stands on, so that a new tower can be placed where a
// destroyed one stood; a cell that holds another name (or none) is left as it is.
TWL_SCRIPT(obj_tower_Create_0_dead_step)
{
    frame.Line(2);
    Set(self, n_alpha, Get(self, n_alpha) - Real(kFadeStep));
    frame.Line(3);
    Set(self, n_damage_timer, CountDown(Get(self, n_damage_timer), self, other));
    frame.Line(4);
    if (Get(self, n_alpha) <= Real(0)) {
        frame.Line(5);
        const Value column = Call(f_floor, self, other, Get(self, n_x) / Real(kCellSize));
        const Value row = Call(f_floor, self, other, (Get(self, n_y) - Real(kGridTop)) / Real(kCellSize));
        frame.Line(6);
        if (row >= Real(0) && row < Real(kGridRows) && column >= Real(0) && column < Real(kGridColumns)) {
            Value cells = GetGlobal(n_towers).At(row);
            if (cells.At(column) == Get(self, n_name)) cells.SetAt(column, Undefined());
        }
        frame.Line(7);
        Call(f_instance_destroy, self, other);
    }
    return Undefined();
}

//  1 function(data) {
//  2     self.data = data;
//  3     name = data.name;
//  4     maxhp = data.hp;
//  5     hp = maxhp;
//  6     attack_damage = data.damage;
//  7     sprite = data.sprite;
//  8     sprite_index = asset_get_index("spr_" + name + "_idle");
//  9     base_attack_cooldown = data.attack_cooldown;
// 10     attack_frame = data.attack_frame;
// 11     range = data.range;
// 12     x_offset = data.x_offset;
// 13     cost = data.cost;
// 14     fsm = new StateKit("idle");
// 15     fsm.add("idle", {enter: idle_enter, step: function() { ... }, draw: draw_tower, leave: function() {}});
// 16     fsm.add("attacking", {enter: function() { ... }, step: function() { ... }, draw: draw_tower,
//                             leave: function() {}});
// 17     fsm.add("dead", {enter: sheet_enter, step: function() { ... }, draw: draw_tower, leave: function() {}});
// 18     fsm.add("placing", {enter: idle_enter, step: function() { ... }, draw: function() { ... },
//                           leave: function() {}});
// 19 }
TWL_SCRIPT(obj_tower_Create_0_initialise)
{
    const Value data = frame.Arg(0);
    frame.Line(2);
    Set(self, n_data, data);
    frame.Line(3);
    Set(self, n_name, Get(data, n_name));
    frame.Line(4);
    Set(self, n_maxhp, Get(data, n_hp));
    frame.Line(5);
    Set(self, n_hp, Get(self, n_maxhp));
    frame.Line(6);
    Set(self, n_attack_damage, Get(data, n_damage));
    frame.Line(7);
    Set(self, n_sprite, Get(data, n_sprite));
    frame.Line(8);
    Set(self, n_sprite_index, KindAsset(kSpritePrefix, kIdleEnding, self, other));
    frame.Line(9);
    Set(self, n_base_attack_cooldown, Get(data, n_attack_cooldown));
    frame.Line(10);
    Set(self, n_attack_frame, Get(data, n_attack_frame));
    frame.Line(11);
    Set(self, n_range, Get(data, n_range));
    frame.Line(12);
    Set(self, n_x_offset, Get(data, n_x_offset));
    frame.Line(13);
    Set(self, n_cost, Get(data, n_cost));
    frame.Line(14);
    const Value machine = New(twl_Script_StateKit, self, other, kIdle);
    Set(self, n_fsm, machine);
    const Value draw = Method(twl_Script_obj_tower_Create_0_draw);
    const Value nothing = Method(twl_Script_obj_tower_Create_0_nothing);
    const Value idleEnter = Method(twl_Script_obj_tower_Create_0_idle_enter);
    frame.Line(15);
    CallMember(machine, n_add, self, kIdle,
               Struct({{n_enter, idleEnter},
                       {n_step, Method(twl_Script_obj_tower_Create_0_idle_step)},
                       {n_draw, draw},
                       {n_leave, nothing}}));
    frame.Line(16);
    CallMember(machine, n_add, self, kAttacking,
               Struct({{n_enter, Method(twl_Script_obj_tower_Create_0_attacking_enter)},
                       {n_step, Method(twl_Script_obj_tower_Create_0_attacking_step)},
                       {n_draw, draw},
                       {n_leave, nothing}}));
    frame.Line(17);
    CallMember(machine, n_add, self, kDead,
               Struct({{n_enter, Method(twl_Script_obj_tower_Create_0_sheet_enter)},
                       {n_step, Method(twl_Script_obj_tower_Create_0_dead_step)},
                       {n_draw, draw},
                       {n_leave, nothing}}));
    frame.Line(18);
    CallMember(machine, n_add, self, kPlacing,
               Struct({{n_enter, idleEnter},
                       {n_step, Method(twl_Script_obj_tower_Create_0_placing_step)},
                       {n_draw, Method(twl_Script_obj_tower_Create_0_placing_draw)},
                       {n_leave, nothing}}));
    return Undefined();
}

// 1 function(amount) {
// 2     hp = max(0, hp - amount);
// 3     if (hp == 0) fsm.change("dead");
// 4     draw_scale = 1.1;
// 5     damage_timer = 5;
// 6 }
TWL_SCRIPT(obj_tower_Create_0_damage)
{
    const Value amount = frame.Arg(0);
    frame.Line(2);
    Set(self, n_hp, Call(f_max, self, other, Real(0), Get(self, n_hp) - amount));
    frame.Line(3);
    if (Get(self, n_hp) == Real(0)) CallMember(Get(self, n_fsm), n_change, self, kDead);
    frame.Line(4);
    Set(self, n_draw_scale, Real(kHitScale));
    frame.Line(5);
    Set(self, n_damage_timer, Real(kHitFlashSteps));
    return Undefined();
}

//  1 attack_cooldown = 0;
//  2 attack_speed = 1;
//  3 attack_speed_addition = 0;
//  4 attack_speed_multiplier = 1;
//  5 animation_end_trigger = false;
//  6 attack_done_trigger = false;
//  7 draw_scale = 1;
//  8 alpha = 1;
//  9 damage_timer = 0;
// 10 valid = false;
// 11 colour = 16777215;
// 12 initialise = function(data) { ... };
// 13 damage = function(amount) { ... };
TWL_OBJECT_EVENT(obj_tower, Create, 0)
{
    frame.Line(1);
    Set(self, n_attack_cooldown, Real(0));
    frame.Line(2);
    Set(self, n_attack_speed, Real(1));
    frame.Line(3);
    Set(self, n_attack_speed_addition, Real(0));
    frame.Line(4);
    Set(self, n_attack_speed_multiplier, Real(1));
    frame.Line(5);
    Set(self, n_animation_end_trigger, Bool(false));
    frame.Line(6);
    Set(self, n_attack_done_trigger, Bool(false));
    frame.Line(7);
    Set(self, n_draw_scale, Real(1));
    frame.Line(8);
    Set(self, n_alpha, Real(1));
    frame.Line(9);
    Set(self, n_damage_timer, Real(0));
    frame.Line(10);
    Set(self, n_valid, Bool(false));
    frame.Line(11);
    Set(self, n_colour, Real(16777215));
    frame.Line(12);
    Set(self, n_initialise, Method(twl_Script_obj_tower_Create_0_initialise, self));
    frame.Line(13);
    Set(self, n_damage, Method(twl_Script_obj_tower_Create_0_damage, self));
}
