// Towers on the packed game: the cooldown before the first search, the one-sided range and the
// lane, one projectile per attack at attack_frame and the sound of each kind, hits and death, the
// freed grid cell of a destroyed tower, the eased scale, the placing state, the shared draw with
// its hit flash and the health bar.

#include <gtest/gtest.h>

#include <string>

#include "GameTestSupport.h"
#include "runner/world/Instance.h"

using namespace twl;
using namespace game;

namespace {

using Towers = GameTest;

double Projectiles()
{
    return GameTest::InstanceCount(kObjProjectile);
}

Value FirstProjectile()
{
    return GameTest::NthInstance(kObjProjectile, 0);
}

double AssetIndex(const std::string& name)
{
    return Call(f_asset_get_index, nullptr, nullptr, String(name.c_str())).ToReal();
}

// A new tower of the kind has its idle sprite, full hit points and its kind's cooldown.
TEST_F(Towers, InitialiseLeavesTheTowerIdleWithAFullCooldown)
{
    for (const char* kind : {"scorpion", "ballista", "catapault", "onager"}) {
        SCOPED_TRACE(kind);
        const Value tower = NewTower(kind, 120, 160);
        const Value record = GetByName(GetGlobal(n_tower_data), String(kind));
        EXPECT_EQ(StateOf(tower), "idle");
        EXPECT_EQ(Number(tower, n_sprite_index), AssetIndex(std::string("spr_") + kind + "_idle"));
        EXPECT_EQ(Number(tower, n_hp), Number(record, n_hp));
        EXPECT_EQ(Number(tower, n_maxhp), Number(record, n_hp));
        EXPECT_EQ(Number(tower, n_attack_cooldown), Number(record, n_attack_cooldown));
        EXPECT_EQ(Number(tower, n_x_offset), Number(record, n_x_offset));
        EXPECT_EQ(Number(tower, n_cost), Number(record, n_cost));
        EXPECT_EQ(Get(tower, n_name).ToText(), kind);
    }
}

TEST_F(Towers, TheFirstSearchComesWhenTheCooldownRunsOut)
{
    const Value enemy = NewEnemy("grunt", 400, 160);
    const Value tower = NewTower("scorpion", 200, 160);
    for (int step = 1; step < 25; ++step) Step(tower);
    EXPECT_EQ(StateOf(tower), "idle") << "24 steps of a cooldown of 25";
    Step(tower);
    EXPECT_EQ(StateOf(tower), "attacking") << "the search of the 25th step";

    // With no cooldown the first step already searches.
    const Value eager = NewTower("scorpion", 200, 160);
    Set(eager, n_base_attack_cooldown, Real(0));
    ChangeState(eager, "idle");
    EXPECT_EQ(Number(eager, n_attack_cooldown), 0);
    Step(eager);
    EXPECT_EQ(StateOf(eager), "attacking");
}

// Only an enemy of the tower's own lane, level with it or ahead of it within range, starts an
// attack; an enemy that has walked past the tower is out of its reach.
TEST_F(Towers, TheRangeIsAheadOfTheTowerInItsLane)
{
    const struct {
        const char* what;
        double x, y;
        bool attacks;
    } cases[] = {
        {"exactly range ahead", 620, 160, true},  {"one pixel further", 621, 160, false},
        {"level with the tower", 200, 160, true}, {"just behind the tower", 199, 160, false},
        {"far behind the tower", 40, 160, false}, {"ahead in another lane", 300, 240, false},
        {"in the lane above", 300, 80, false},
    };
    const Value tower = NewTower("scorpion", 200, 160); // range 420
    const Value enemy = NewEnemy("grunt", 0, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Set(enemy, n_x, Real(c.x));
        Set(enemy, n_y, Real(c.y));
        ChangeState(tower, "idle");
        Set(tower, n_attack_cooldown, Real(1));
        Step(tower);
        EXPECT_EQ(StateOf(tower), c.attacks ? "attacking" : "idle");
    }
}

TEST_F(Towers, ADyingEnemyInRangeStillStartsAnAttack)
{
    const Value enemy = NewEnemy("mule", 300, 240);
    ChangeState(enemy, "dead");
    const Value tower = NewTower("ballista", 200, 240);
    Set(tower, n_attack_cooldown, Real(1));
    Step(tower);
    EXPECT_EQ(StateOf(tower), "attacking");
}

// However many steps the animation shows attack_frame, one projectile leaves, half the tower's
// sprite to its right, with the tower's record.
TEST_F(Towers, AnAttackReleasesOneProjectileAtItsFrame)
{
    const Value tower = NewTower("scorpion", 200, 160);
    ChangeState(tower, "attacking");
    EXPECT_EQ(Number(tower, n_sprite_index), AssetIndex("spr_scorpion"));
    CInstance* instance = InstanceOf(tower);
    instance->m_imageSpeed = 0;
    Set(tower, n_image_index, Real(16.5));
    Step(tower);
    EXPECT_EQ(Projectiles(), 0) << "frame 16";
    TakeSounds();
    Set(tower, n_image_index, Real(17));
    for (int i = 0; i < 3; ++i) Step(tower);
    Set(tower, n_image_index, Real(17.9));
    Step(tower);
    ASSERT_EQ(Projectiles(), 1);
    const Value projectile = FirstProjectile();
    EXPECT_EQ(Number(projectile, n_x), 200 + Number(tower, n_sprite_width) / 2);
    EXPECT_EQ(Number(projectile, n_y), 160);
    EXPECT_EQ(Number(projectile, n_damage), 5);
    EXPECT_EQ(Number(projectile, n_sprite_index), AssetIndex("spr_scorpion_projectile"));
    EXPECT_TRUE(bool(Get(tower, n_attack_done_trigger)));
    EXPECT_EQ(TakeSounds(), std::vector<int32_t>{int32_t(AssetIndex("sound_scorpion_fire"))}) << "at the release";
}

// An animation that starts past attack_frame (the frame carried over from idle) ends the attack
// at its end without a projectile, and without the sound the kind plays at the release.
TEST_F(Towers, AnAttackPastItsFrameEndsWithoutAShot)
{
    const Value tower = NewTower("scorpion", 200, 160);
    ChangeState(tower, "attacking");
    Set(tower, n_image_index, Real(18));
    TakeSounds();
    for (int frame = 0; frame < 4 && StateOf(tower) == "attacking"; ++frame) RunFrames(1);
    EXPECT_EQ(StateOf(tower), "idle");
    EXPECT_EQ(Projectiles(), 0);
    EXPECT_TRUE(TakeSounds().empty());
    EXPECT_EQ(Number(tower, n_attack_cooldown), 25) << "idle's enter restores the cooldown";
}

// The onager sounds when its attack starts, the other kinds when their projectile leaves.
TEST_F(Towers, EachKindSoundsOncePerAttack)
{
    for (const char* kind : {"scorpion", "ballista", "catapault", "onager"}) {
        SCOPED_TRACE(kind);
        const Value tower = NewTower(kind, 200, 80);
        const double fire = AssetIndex(std::string("sound_") + kind + "_fire");
        ASSERT_GE(fire, 0);
        TakeSounds();
        ChangeState(tower, "attacking");
        const bool atStart = std::string(kind) == "onager";
        EXPECT_EQ(TakeSounds(), atStart ? std::vector<int32_t>{int32_t(fire)} : std::vector<int32_t>{});
        InstanceOf(tower)->m_imageSpeed = 0;
        Set(tower, n_image_index, Get(tower, n_attack_frame));
        Step(tower);
        Step(tower);
        EXPECT_EQ(TakeSounds(), atStart ? std::vector<int32_t>{} : std::vector<int32_t>{int32_t(fire)});
    }
}

TEST_F(Towers, DamageLowersHitPointsToNoLessThanZero)
{
    const struct {
        double amount;
        double hp;
        const char* state;
    } cases[] = {{5, 10, "idle"}, {14.5, 0.5, "idle"}, {15, 0, "dead"}, {40, 0, "dead"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        const Value tower = NewTower("scorpion", 200, 160); // 15 hit points
        CallMember(tower, n_damage, nullptr, Real(c.amount));
        EXPECT_EQ(Number(tower, n_hp), c.hp);
        EXPECT_EQ(StateOf(tower), c.state);
        EXPECT_DOUBLE_EQ(Number(tower, n_draw_scale), 1.1);
        EXPECT_EQ(Number(tower, n_damage_timer), 5);
    }
}

// A dead tower hit again goes through dead's leave and enter once more; its fade goes on.
TEST_F(Towers, ADeadTowerHitAgainFadesOn)
{
    const Value tower = NewTower("catapault", 120, 240);
    CallMember(tower, n_damage, nullptr, Real(100));
    for (int i = 0; i < 5; ++i) Step(tower);
    const double alpha = Number(tower, n_alpha);
    CallMember(tower, n_damage, nullptr, Real(1));
    EXPECT_EQ(StateOf(tower), "dead");
    EXPECT_EQ(Number(tower, n_alpha), alpha);
    EXPECT_EQ(Number(tower, n_sprite_index), AssetIndex("spr_catapault"));
}

TEST_F(Towers, ADeadTowerGoesInItsTwentiethDeadStep)
{
    const Value tower = NewTower("onager", 40, 320);
    CallMember(tower, n_damage, nullptr, Real(26));
    for (int step = 1; step < 20; ++step) Step(tower);
    EXPECT_TRUE(Exists(tower)) << "19 dead steps";
    Step(tower);
    EXPECT_FALSE(Exists(tower));
}

// A destroyed tower frees the cell it stood on, when the cell holds its kind; a cell holding
// another kind's name, or a tower off the grid, leaves the grid as it was.
TEST_F(Towers, ADestroyedTowerFreesItsCell)
{
    const struct {
        const char* what;
        const char* kind;
        double x, y;
        int32_t row, column;
        const char* before;
        const char* after;
    } cases[] = {
        {"a start tower", "scorpion", 200, 160, 1, 2, "scorpion", nullptr},
        {"a placed ballista", "ballista", 40, 80, 0, 0, "ballista", nullptr},
        {"the last cell", "onager", 200, 320, 3, 2, "onager", nullptr},
        {"a cell of another kind", "catapault", 120, 240, 2, 1, "ballista", "ballista"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Value cells = GetGlobal(n_towers).At(c.row);
        cells.SetAt(c.column, String(c.before));
        const Value tower = NewTower(c.kind, c.x, c.y);
        CallMember(tower, n_damage, nullptr, Real(1000));
        for (int step = 0; step < 20; ++step) Step(tower);
        ASSERT_FALSE(Exists(tower));
        const Value cell = GetGlobal(n_towers).At(c.row).At(c.column);
        if (c.after == nullptr)
            EXPECT_TRUE(cell.IsUndefined()) << cell.ToText();
        else
            EXPECT_EQ(cell.ToText(), c.after);
    }
    // Off the grid (a tower still being carried): nothing to free, no error.
    const Value carried = NewTower("scorpion", 500, 300);
    CallMember(carried, n_damage, nullptr, Real(1000));
    for (int step = 0; step < 20; ++step) Step(carried);
    EXPECT_FALSE(Exists(carried));
    EXPECT_EQ(Errors().find("ERROR"), std::string::npos) << Errors();
}

// A hit's enlargement eases back towards 1 in idle and attacking, as the enemy's does.
TEST_F(Towers, AHitsScaleEasesBackInIdleAndAttacking)
{
    for (const char* state : {"idle", "attacking"}) {
        SCOPED_TRACE(state);
        const Value tower = NewTower("ballista", 120, 80);
        ChangeState(tower, state);
        CallMember(tower, n_damage, nullptr, Real(1));
        Step(tower);
        EXPECT_DOUBLE_EQ(Number(tower, n_draw_scale), 1.1 + (1 - 1.1) * 0.15);
        for (int i = 0; i < 120; ++i) {
            Step(tower);
            if (StateOf(tower) != state) ChangeState(tower, state);
        }
        EXPECT_NEAR(Number(tower, n_draw_scale), 1, 1e-6);
    }
}

// placing takes idle's enter (idle sprite, full cooldown); its step neither searches for targets nor
// counts the hit flash down.
TEST_F(Towers, PlacingEntersAsIdleAndStepsNothing)
{
    const Value tower = NewTower("onager", 120, 160);
    CallMember(tower, n_damage, nullptr, Real(1));
    ChangeState(tower, "attacking");
    Set(tower, n_attack_cooldown, Real(3));
    ChangeState(tower, "placing");
    EXPECT_EQ(Number(tower, n_sprite_index), AssetIndex("spr_onager_idle"));
    EXPECT_EQ(Number(tower, n_attack_cooldown), 45);
    const Value enemy = NewEnemy("brute", 300, 160);
    for (int i = 0; i < 50; ++i) Step(tower);
    EXPECT_EQ(StateOf(tower), "placing");
    EXPECT_EQ(Number(tower, n_attack_cooldown), 45);
    EXPECT_EQ(Number(tower, n_damage_timer), 5);
    EXPECT_DOUBLE_EQ(Number(tower, n_draw_scale), 1.1);
}

// Every state draws the current frame at draw_scale, with the hit-flash shader while the flash
// lasts, and resets the shader after.
TEST_F(Towers, TheSharedDrawFlashesWhileTheTimerRuns)
{
    for (const char* state : {"idle", "attacking", "dead", "placing"}) {
        SCOPED_TRACE(state);
        const Value tower = NewTower("scorpion", 200, 240);
        ChangeState(tower, state);
        RecordDraws();
        Draw(tower);
        std::vector<DrawnSprite> draws = TakeDraws();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].sprite, int32_t(Number(tower, n_sprite_index)));
        EXPECT_EQ(draws[0].shader, -1);
        EXPECT_EQ(draws[0].x, 200);
        EXPECT_EQ(draws[0].y, 240);
        EXPECT_EQ(draws[0].xscale, 1);
        EXPECT_EQ(draws[0].angle, 0);
        EXPECT_EQ(draws[0].colour & 0xFFFFFF, 0xFFFFFF);
        Set(tower, n_damage_timer, Real(2));
        Set(tower, n_draw_scale, Real(1.1));
        Set(tower, n_alpha, Real(0.5));
        Draw(tower);
        draws = TakeDraws();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].shader, int32_t(kShdHitFlash));
        EXPECT_FLOAT_EQ(draws[0].xscale, 1.1f);
        EXPECT_FLOAT_EQ(draws[0].yscale, 1.1f);
        EXPECT_EQ(draws[0].alpha, 0.5f);
    }
}

// The health bar above the sprite: its back 32 wide from x - 16, the fill 30 wide at full health
// from x - 15, in proportion below it, and the overlay drawn at alpha 0; in every state.
TEST_F(Towers, TheHealthBarShowsTheHitPointsLeft)
{
    const struct {
        double hp;
        float fill;
    } cases[] = {{15, 30}, {7.5, 15}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hp);
        const Value tower = NewTower("scorpion", 200, 160);
        Set(tower, n_hp, Real(c.hp));
        RecordDraws();
        DrawEnd(tower);
        const std::vector<DrawnSprite> draws = TakeDraws();
        ASSERT_EQ(draws.size(), 3u);
        const float barY = float(160 - Number(tower, n_sprite_height) / 2 - 4);
        EXPECT_EQ(draws[0].sprite, int32_t(kSprBarFrame));
        EXPECT_EQ(draws[0].x, 184);
        EXPECT_EQ(draws[0].xscale, 32);
        EXPECT_EQ(draws[0].alpha, 1);
        EXPECT_EQ(draws[1].sprite, int32_t(kSprBarFill));
        EXPECT_EQ(draws[1].x, 185);
        EXPECT_FLOAT_EQ(draws[1].xscale, c.fill);
        EXPECT_EQ(draws[1].alpha, 1);
        EXPECT_EQ(draws[2].sprite, int32_t(kSprBar));
        EXPECT_EQ(draws[2].x, 185);
        EXPECT_EQ(draws[2].xscale, 32);
        EXPECT_EQ(draws[2].alpha, 0);
        for (const DrawnSprite& draw : draws) {
            EXPECT_EQ(draw.y, barY);
            EXPECT_EQ(draw.subimage, 0);
            EXPECT_EQ(draw.yscale, 1);
            EXPECT_EQ(draw.angle, 0);
            EXPECT_EQ(draw.colour & 0xFFFFFF, 0xFFFFFF);
        }
    }
}

// The animation end raises the trigger in every state; attacking goes back to idle on it.
TEST_F(Towers, TheAnimationEndEndsTheAttack)
{
    const Value tower = NewTower("ballista", 120, 320);
    ChangeState(tower, "attacking");
    Set(tower, n_image_index, Real(1));
    int frames = 0;
    while (StateOf(tower) == "attacking" && frames < 60) {
        RunFrames(1);
        ++frames;
    }
    EXPECT_EQ(StateOf(tower), "idle");
    EXPECT_LE(frames, 20) << "a 20-frame sheet at one frame a step";
    EXPECT_EQ(Projectiles(), 1) << "frame 15 passed on the way";
    EXPECT_FALSE(bool(Get(tower, n_animation_end_trigger)));
}

} // namespace
