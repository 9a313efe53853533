// The game's data and global state: the script file global_init, whose global script sets the
// tower and enemy kinds, the player's gold and score, the loss flag and the placement grid.

#include "game/GameInternal.h"

using namespace twl;
using namespace game;

namespace {

// A TowerData record: its fields in the order the record sets them.
Value TowerRecord(const Value& name, double hp, double damage, double sprite, double attackCooldown, double attackFrame,
                  double projectileSpeed, double knockback, double range, const Value& xOffset, double cost)
{
    return Struct({{n_name, name},
                   {n_hp, Real(hp)},
                   {n_damage, Real(damage)},
                   {n_sprite, Real(sprite)},
                   {n_attack_cooldown, Real(attackCooldown)},
                   {n_attack_frame, Real(attackFrame)},
                   {n_projectile_speed, Real(projectileSpeed)},
                   {n_knockback, Real(knockback)},
                   {n_range, Real(range)},
                   {n_x_offset, xOffset},
                   {n_cost, Real(cost)}});
}

// An EnemyData record: its fields in the order the record sets them.
Value EnemyRecord(const Value& name, double hp, double moveSpeed, double attackSpeed, double damage, double gold,
                  double scoreValue)
{
    return Struct({{n_name, name},
                   {n_hp, Real(hp)},
                   {n_sprite, kNoSprite},
                   {n_move_speed, Real(moveSpeed)},
                   {n_attack_speed, Real(attackSpeed)},
                   {n_damage, Real(damage)},
                   {n_gold, Real(gold)},
                   {n_score_value, Real(scoreValue)}});
}

} // namespace

void game::SetStartOfGame(Frame& frame, int32_t line)
{
    frame.Line(line);
    SetGlobal(n_gold, Real(200));
    frame.Line(line + 1);
    SetGlobal(n_score, Real(0));
    frame.Line(line + 2);
    SetGlobal(n_loss, Bool(false));
    frame.Line(line + 3);
    SetGlobal(n_towers, NewStartGrid());
}

Value game::NewStartGrid()
{
    const Value free = Undefined();
    const Value row0 = Array(free, free, free);
    const Value row1 = Array(free, free, kScorpion);
    const Value row2 = Array(free, free, kScorpion);
    const Value row3 = Array(free, free, free);
    return Array(row0, row1, row2, row3);
}

//  1 global.tower_data = {
//  2     ballista: {name: "ballista", hp: 25, damage: 14, sprite: 43, attack_cooldown: 25, attack_frame: 15,
//                   projectile_speed: 8, knockback: 4, range: 480, x_offset: sprite_get_width(43) / 2, cost: 100},
//  3     scorpion: {name: "scorpion", hp: 15, damage: 5, sprite: 0, attack_cooldown: 25, attack_frame: 17,
//                   projectile_speed: 7, knockback: 0, range: 420, x_offset: sprite_get_width(0) / 2, cost: 50},
//  4     catapault: {name: "catapault", hp: 17, damage: 8, sprite: 11, attack_cooldown: 60, attack_frame: 15,
//                    projectile_speed: 5, knockback: 4, range: 480, x_offset: sprite_get_width(11) / 2, cost: 40},
//  5     onager: {name: "onager", hp: 26, damage: 16, sprite: 9, attack_cooldown: 45, attack_frame: 15,
//                 projectile_speed: 6, knockback: 8, range: 540, x_offset: sprite_get_width(9) / 2, cost: 80}
//  6 };
//  7 global.enemy_data = {
//  8     grunt: {name: "grunt", hp: 30, sprite: "", move_speed: 0.5, attack_speed: 60, damage: 5, gold: 5,
//                score_value: 1},
//  9     mule: {name: "mule", hp: 40, sprite: "", move_speed: 1, attack_speed: 45, damage: 4, gold: 7,
//               score_value: 2},
// 10     brute: {name: "brute", hp: 60, sprite: "", move_speed: 0.33, attack_speed: 90, damage: 11, gold: 10,
//                score_value: 3}
// 11 };
// 12 global.gold = 200;
// 13 global.score = 0;
// 14 global.loss = false;
// 15 global.towers = [[undefined, undefined, undefined], [undefined, undefined, "scorpion"],
//                     [undefined, undefined, "scorpion"], [undefined, undefined, undefined]];
TWL_GLOBAL_SCRIPT(global_init)
{
    frame.Line(1);
    // A literal's computed members are evaluated before the struct is made, in the written order.
    const Value ballistaOffset = Call(f_sprite_get_width, self, other, Real(kSprBallista)) / Real(2);
    const Value scorpionOffset = Call(f_sprite_get_width, self, other, Real(kSprScorpion)) / Real(2);
    const Value catapaultOffset = Call(f_sprite_get_width, self, other, Real(kSprCatapault)) / Real(2);
    const Value onagerOffset = Call(f_sprite_get_width, self, other, Real(kSprOnager)) / Real(2);
    SetGlobal(
        n_tower_data,
        Struct({{n_ballista, TowerRecord(kBallista, 25, 14, kSprBallista, 25, 15, 8, 4, 480, ballistaOffset, 100)},
                {n_scorpion, TowerRecord(kScorpion, 15, 5, kSprScorpion, 25, 17, 7, 0, 420, scorpionOffset, 50)},
                {n_catapault, TowerRecord(kCatapault, 17, 8, kSprCatapault, 60, 15, 5, 4, 480, catapaultOffset, 40)},
                {n_onager, TowerRecord(kOnager, 26, 16, kSprOnager, 45, 15, 6, 8, 540, onagerOffset, 80)}}));
    frame.Line(7);
    SetGlobal(n_enemy_data, Struct({{n_grunt, EnemyRecord(kGrunt, 30, 0.5, 60, 5, 5, 1)},
                                    {n_mule, EnemyRecord(kMule, 40, 1, 45, 4, 7, 2)},
                                    {n_brute, EnemyRecord(kBrute, 60, 0.33, 90, 11, 10, 3)}}));
    SetStartOfGame(frame, 12);
    return Undefined();
}
