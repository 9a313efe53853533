// Projectiles on the packed game: the hit on the nearest living enemy of a step's path, dead
// enemies passed over, the move in the step of the hit, the impact shown until the animation
// ends, leaving the playfield, and the collision list freed however the projectile goes.

#include <gtest/gtest.h>

#include "GameTestSupport.h"

using namespace twl;
using namespace game;

namespace {

TWL_FUNCTION(ds_exists);

using Projectiles = GameTest;

constexpr double kDsList = 2;

bool ListExists(const Value& list)
{
    return bool(Call(f_ds_exists, nullptr, nullptr, list, Real(kDsList)));
}

TEST_F(Projectiles, InitialiseTakesTheKindsRecord)
{
    const Value projectile = NewProjectile("onager", 100, 80);
    EXPECT_EQ(Number(projectile, n_damage), 16);
    EXPECT_EQ(Number(projectile, n_knockback), 8);
    EXPECT_EQ(Number(projectile, n_projectile_speed), 6);
    EXPECT_EQ(Number(projectile, n_future_x), 100);
    EXPECT_EQ(Number(projectile, n_sprite_index),
              Call(f_asset_get_index, nullptr, nullptr, "spr_onager_projectile"_s).ToReal());
    EXPECT_EQ(StateOf(projectile), "normal");
    EXPECT_TRUE(ListExists(Get(projectile, n_collision_list)));
}

TEST_F(Projectiles, WithNothingOnItsPathItFliesOn)
{
    const Value projectile = NewProjectile("scorpion", 100, 160);
    NewEnemy("grunt", 140, 240); // another lane
    for (int step = 1; step <= 3; ++step) Step(projectile);
    EXPECT_EQ(Number(projectile, n_x), 121);
    EXPECT_EQ(StateOf(projectile), "normal");
}

// Of two enemies on one step's path only the one with the smaller x is hit; a dead one on the
// path is passed over for the next in x order.
TEST_F(Projectiles, ItHitsTheNearestLivingEnemyOnItsPath)
{
    const struct {
        const char* what;
        bool nearerDead;
        double nearHp, farHp;
    } cases[] = {{"both living", false, 25, 30}, {"the nearer one dead", true, 30, 25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Value far = NewEnemy("grunt", 306, 160);
        const Value near = NewEnemy("grunt", 302, 160);
        if (c.nearerDead) ChangeState(near, "dead");
        // The path from 296 to 303 reaches into both bodies, whose centres lie on it.
        const Value projectile = NewProjectile("scorpion", 296, 160);
        TakeSounds();
        Step(projectile);
        EXPECT_EQ(Number(near, n_hp), c.nearHp);
        EXPECT_EQ(Number(far, n_hp), c.farHp);
        EXPECT_EQ(StateOf(projectile), "dead");
        EXPECT_EQ(Number(projectile, n_x), 303) << "moved in the step of the hit";
        const std::vector<int32_t> sounds = TakeSounds();
        ASSERT_EQ(sounds.size(), 1u);
        EXPECT_TRUE(sounds[0] == 2 || sounds[0] == 3 || sounds[0] == 11) << sounds[0];
        for (const Value& unit : {far, near, projectile}) Call(f_instance_destroy, nullptr, nullptr, unit);
    }
}

// The hit's knockback and damage go to the enemy; the projectile's own machine is dead at once,
// so a second projectile in the same step passes the enemy the first one killed.
TEST_F(Projectiles, AKillIsSeenByTheNextProjectileAtOnce)
{
    const Value enemy = NewEnemy("grunt", 302, 80);
    Set(enemy, n_hp, Real(8));
    const Value first = NewProjectile("catapault", 296, 80); // 8 damage, knockback 4
    const Value second = NewProjectile("catapault", 296, 80);
    Step(first);
    EXPECT_EQ(StateOf(enemy), "dead");
    EXPECT_EQ(Number(enemy, n_x), 306);
    Step(second);
    EXPECT_EQ(StateOf(second), "normal");
    EXPECT_EQ(Number(second, n_x), 301);
}

// After the hit it stays where it stopped, animating, until its animation ends; then it goes
// and frees its list. An animation end before the hit does not cut the impact short.
TEST_F(Projectiles, TheImpactShowsUntilTheAnimationEnds)
{
    RecordDraws(); // the hit enemy flashes: a headless run has no device to compile the shader
    const Value enemy = NewEnemy("brute", 330, 240);
    const Value projectile = NewProjectile("ballista", 320, 240);
    Set(projectile, n_animation_end_trigger, Bool(true));
    Step(projectile);
    ASSERT_EQ(StateOf(projectile), "dead");
    EXPECT_FALSE(bool(Get(projectile, n_animation_end_trigger)));
    const double x = Number(projectile, n_x);
    const Value list = Get(projectile, n_collision_list);
    int frames = 0;
    while (Exists(projectile) && frames < 200) {
        EXPECT_EQ(Number(projectile, n_x), x);
        RunFrames(1);
        ++frames;
    }
    EXPECT_FALSE(Exists(projectile));
    EXPECT_GT(frames, 1);
    EXPECT_FALSE(ListExists(list));
}

// Leaving the playfield by more than its own size: at exactly 640 + sprite_width it stays; past
// that it goes at the start of the step, before any hit, and frees its list.
TEST_F(Projectiles, ItLeavesThePlayfieldBeyondItsOwnSize)
{
    const Value probe = NewProjectile("scorpion", 0, 0);
    const double width = Number(probe, n_sprite_width);
    const double height = Number(probe, n_sprite_height);
    ASSERT_GT(width, 0);
    Call(f_instance_destroy, nullptr, nullptr, probe);
    const struct {
        const char* what;
        double x, y;
        bool stays;
    } cases[] = {
        {"at the right limit", 640 + width, 160, true},   {"past the right limit", 640 + width + 1, 160, false},
        {"at the left limit", -width, 160, true},         {"past the left limit", -width - 1, 160, false},
        {"past the top", 100, -height - 1, false},        {"past the bottom", 100, 360 + height + 1, false},
        {"at the bottom limit", 100, 360 + height, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Value enemy = NewEnemy("mule", c.x + 4, c.y);
        const Value projectile = NewProjectile("scorpion", c.x, c.y);
        const Value list = Get(projectile, n_collision_list);
        Step(projectile);
        EXPECT_EQ(Exists(projectile), c.stays);
        EXPECT_EQ(ListExists(list), c.stays);
        if (!c.stays) {
            EXPECT_EQ(Number(enemy, n_hp), 40) << "no hit test";
        }
        Call(f_instance_destroy, nullptr, nullptr, enemy);
        if (c.stays) Call(f_instance_destroy, nullptr, nullptr, projectile);
    }
}

// The room's end cleans projectiles up too. On the null device: the loss room it goes to draws its
// screen's texts through the text library's vertex buffers.
using ProjectilesLeavingTheRoom = NullDeviceGameTest;

TEST_F(ProjectilesLeavingTheRoom, LeavingTheRoomFreesTheirLists)
{
    const Value projectile = NewProjectile("onager", 200, 80);
    const Value list = Get(projectile, n_collision_list);
    Call(f_room_goto, nullptr, nullptr, Real(kRoomLoss));
    RunFrames(2);
    EXPECT_FALSE(ListExists(list));
}

} // namespace
