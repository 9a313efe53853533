// The game's global data as global_init leaves it when the packed game has started: the tower
// and enemy kinds with every field, x_offset from the kind sprites' widths, the start values of
// gold, score and loss, and the start grid of towers.

#include <gtest/gtest.h>

#include <string>

#include "GameTestSupport.h"

using namespace twl;
using namespace game;

namespace {

using GameData = GameTest;

TEST_F(GameData, TowerKindsHoldTheirTable)
{
    struct Row {
        const char* kind;
        double hp, damage, sprite, attackCooldown, attackFrame, projectileSpeed, knockback, range, cost;
    };
    const Row rows[] = {
        {"scorpion", 15, 5, 0, 25, 17, 7, 0, 420, 50},
        {"ballista", 25, 14, 43, 25, 15, 8, 4, 480, 100},
        {"catapault", 17, 8, 11, 60, 15, 5, 4, 480, 40},
        {"onager", 26, 16, 9, 45, 15, 6, 8, 540, 80},
    };
    const Value towers = GetGlobal(n_tower_data);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        const Value record = GetByName(towers, String(row.kind));
        EXPECT_EQ(Get(record, n_name).ToText(), row.kind);
        EXPECT_EQ(Number(record, n_hp), row.hp);
        EXPECT_EQ(Number(record, n_damage), row.damage);
        EXPECT_EQ(Number(record, n_sprite), row.sprite);
        EXPECT_EQ(Number(record, n_attack_cooldown), row.attackCooldown);
        EXPECT_EQ(Number(record, n_attack_frame), row.attackFrame);
        EXPECT_EQ(Number(record, n_projectile_speed), row.projectileSpeed);
        EXPECT_EQ(Number(record, n_knockback), row.knockback);
        EXPECT_EQ(Number(record, n_range), row.range);
        EXPECT_EQ(Number(record, n_cost), row.cost);
        // Half the kind sprite's width, fixed at start-up.
        const double width = Call(f_sprite_get_width, nullptr, nullptr, Real(row.sprite)).ToReal();
        EXPECT_GT(width, 0);
        EXPECT_EQ(Number(record, n_x_offset), width / 2);
    }
}

// The catapault's sheet is 37 pixels wide: an odd width gives a half.
TEST_F(GameData, AnOddWidthGivesAHalfOffset)
{
    EXPECT_EQ(Number(Get(GetGlobal(n_tower_data), n_catapault), n_x_offset), 18.5);
}

TEST_F(GameData, EnemyKindsHoldTheirTable)
{
    struct Row {
        const char* kind;
        double hp, moveSpeed, attackSpeed, damage, gold, scoreValue;
    };
    const Row rows[] = {
        {"grunt", 30, 0.5, 60, 5, 5, 1},
        {"mule", 40, 1, 45, 4, 7, 2},
        {"brute", 60, 0.33, 90, 11, 10, 3},
    };
    const Value enemies = GetGlobal(n_enemy_data);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        const Value record = GetByName(enemies, String(row.kind));
        EXPECT_EQ(Get(record, n_name).ToText(), row.kind);
        EXPECT_EQ(Number(record, n_hp), row.hp);
        // Never undefined: the empty string.
        EXPECT_TRUE(Get(record, n_sprite) == ""_s);
        EXPECT_EQ(Number(record, n_move_speed), row.moveSpeed);
        EXPECT_EQ(Number(record, n_attack_speed), row.attackSpeed);
        EXPECT_EQ(Number(record, n_damage), row.damage);
        EXPECT_EQ(Number(record, n_gold), row.gold);
        EXPECT_EQ(Number(record, n_score_value), row.scoreValue);
    }
}

TEST_F(GameData, GoldScoreAndLossStartAtTheirValues)
{
    EXPECT_EQ(GlobalNumber(n_gold), 200);
    EXPECT_EQ(GlobalNumber(n_score), 0);
    EXPECT_FALSE(bool(GetGlobal(n_loss)));
}

// Rows 1 and 2 of column 2 are taken by the two start towers; the ten other cells are free.
TEST_F(GameData, TheStartGridMarksTheTwoStartTowers)
{
    const Value grid = GetGlobal(n_towers);
    int taken = 0;
    for (int32_t row = 0; row < 4; ++row) {
        for (int32_t column = 0; column < 3; ++column) {
            SCOPED_TRACE("row " + std::to_string(row) + ", column " + std::to_string(column));
            const Value cell = grid.At(row).At(column);
            if ((row == 1 || row == 2) && column == 2) {
                EXPECT_TRUE(cell == kScorpion);
                ++taken;
            } else {
                EXPECT_TRUE(cell.IsUndefined());
            }
        }
    }
    EXPECT_EQ(taken, 2);
}

// Every tower of a kind holds the one record of tower_data, and hands it to its projectiles.
TEST_F(GameData, RecordsAreSharedByReference)
{
    const Value tower = NewTower("ballista", 120, 80);
    const Value record = Get(GetGlobal(n_tower_data), n_ballista);
    Set(record, n_range, Real(481)); // seen through the tower's own data
    EXPECT_EQ(Number(Get(tower, n_data), n_range), 481);
}

} // namespace
