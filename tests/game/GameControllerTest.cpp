// The game controller on the packed game: the start of a game, the level every 1,200 steps, the
// spawns (their lane, kind and delay, and the order of their random draws), the wave table's odds
// over 100,000 picks per level, and the fade to the loss room.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "GameTestSupport.h"
#include "runner/world/RoomRequest.h"

using namespace twl;
using namespace game;

namespace {

TWL_NAME(room);
TWL_FUNCTION(random_set_seed);

using GameController = GameTest;

// The wave table as the game's design gives it: each level's odds and the range of its delays.
struct Odds {
    double grunt, mule, brute;
    double low, high;
};
const Odds kOdds[10] = {
    {1, 0, 0, 180, 240},
    {2.0 / 3, 1.0 / 3, 0, 175, 235},
    {0.5, 0.5, 0, 170, 230},
    {0.4, 0.4, 0.2, 165, 225},
    {0.25, 0.5, 0.25, 160, 220},
    {1.0 / 3, 1.0 / 3, 1.0 / 3, 150, 210},
    {0.2, 0.4, 0.4, 140, 200},
    {0, 0.5, 0.5, 115, 175},
    {0, 1.0 / 3, 2.0 / 3, 90, 150},
    {0, 1.0 / 3, 2.0 / 3, 50, 100},
};

TEST_F(GameController, CreateStartsAGame)
{
    TakeSounds();
    const Value controller = Create(kObjController, 0, 0);
    EXPECT_EQ(Number(controller, n_level), 1);
    EXPECT_EQ(Number(controller, n_level_timer), 0);
    EXPECT_EQ(Number(controller, n_timer), 30);
    EXPECT_EQ(Number(controller, n_fade_alpha), 0);
    ASSERT_EQ(InstanceCount(kObjTower), 2);
    const double ys[] = {240, 160};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Value tower = NthInstance(kObjTower, i);
        EXPECT_EQ(Number(tower, n_x), 200);
        EXPECT_EQ(Get(tower, n_name).ToText(), "scorpion");
        EXPECT_EQ(StateOf(tower), "idle");
        bool atOne = false;
        for (double y : ys) atOne = atOne || Number(tower, n_y) == y;
        EXPECT_TRUE(atOne) << Number(tower, n_y);
    }
    EXPECT_NE(Number(NthInstance(kObjTower, 0), n_y), Number(NthInstance(kObjTower, 1), n_y));
    EXPECT_EQ(TakeSounds(), std::vector<int32_t>{int32_t(kSndMusic)});
    EXPECT_TRUE(Playing(int32_t(kSndMusic)));
}

// The first enemy on the 30th step, at the right edge of one of the four lanes, a grunt.
TEST_F(GameController, TheFirstEnemyComesOnTheThirtiethStep)
{
    const Value controller = Create(kObjController, 0, 0);
    for (int step = 1; step < 30; ++step) Step(controller);
    EXPECT_EQ(InstanceCount(kObjEnemy), 0);
    Step(controller);
    ASSERT_EQ(InstanceCount(kObjEnemy), 1);
    const Value enemy = NthInstance(kObjEnemy, 0);
    EXPECT_EQ(Number(enemy, n_x), 640);
    const double y = Number(enemy, n_y);
    EXPECT_TRUE(y == 80 || y == 160 || y == 240 || y == 320) << y;
    EXPECT_EQ(Get(enemy, n_name).ToText(), "grunt");
    EXPECT_EQ(StateOf(enemy), "normal");
    EXPECT_GE(Number(controller, n_timer), 180);
    EXPECT_LE(Number(controller, n_timer), 240);
}

// A spawn draws the lane, then the kind (from level 2), then, after the enemy's own draws (its
// variant and its curve position), the next delay.
TEST_F(GameController, ASpawnDrawsLaneKindAndDelayInOrder)
{
    const struct {
        double level;
        const char* kinds[3];
        int count;
        double low, high;
    } cases[] = {
        {1, {"grunt"}, 1, 180, 240},
        {2, {"grunt", "mule", "grunt"}, 3, 175, 235},
        {9, {"mule", "brute", "brute"}, 3, 90, 150},
    };
    const Value controller = Create(kObjController, 0, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        Set(controller, n_level, Real(c.level));
        Set(controller, n_level_timer, Real(0));
        Set(controller, n_timer, Real(1));
        Call(f_random_set_seed, nullptr, nullptr, Real(1234));
        Step(controller);
        const Value enemy = NthInstance(kObjEnemy, int(InstanceCount(kObjEnemy)) - 1);

        Call(f_random_set_seed, nullptr, nullptr, Real(1234));
        const double lane = Call(f_choose, nullptr, nullptr, Real(80), Real(160), Real(240), Real(320)).ToReal();
        std::string kind = c.kinds[0];
        if (c.count == 3)
            kind =
                Call(f_choose, nullptr, nullptr, String(c.kinds[0]), String(c.kinds[1]), String(c.kinds[2])).ToText();
        Call(f_irandom_range, nullptr, nullptr, Real(1), Real(6)); // the enemy's variant
        const double position = Call(f_random_range, nullptr, nullptr, Real(0), Real(1)).ToReal();
        const double delay = Call(f_irandom_range, nullptr, nullptr, Real(c.low), Real(c.high)).ToReal();

        EXPECT_EQ(Number(enemy, n_y), lane);
        EXPECT_EQ(Get(enemy, n_name).ToText(), kind);
        EXPECT_EQ(Number(enemy, n_curvePosition), position);
        EXPECT_EQ(Number(controller, n_timer), delay);
    }
}

// The level rises on every 1,200th step, before that step's spawn, and stays at 10.
TEST_F(GameController, TheLevelRisesEvery1200StepsUpToTen)
{
    const Value controller = Create(kObjController, 0, 0);
    Set(controller, n_timer, Real(1200)); // the first spawn falls on step 1,200
    for (int step = 1; step < 1200; ++step) Step(controller);
    EXPECT_EQ(Number(controller, n_level), 1);
    EXPECT_EQ(InstanceCount(kObjEnemy), 0);
    Call(f_random_set_seed, nullptr, nullptr, Real(5));
    Step(controller);
    EXPECT_EQ(Number(controller, n_level), 2);
    EXPECT_EQ(Number(controller, n_level_timer), 0);
    ASSERT_EQ(InstanceCount(kObjEnemy), 1);
    // The level-2 row: a pick among grunt, mule, grunt and a delay of 175 to 235.
    Call(f_random_set_seed, nullptr, nullptr, Real(5));
    Call(f_choose, nullptr, nullptr, Real(80), Real(160), Real(240), Real(320));
    const std::string kind = Call(f_choose, nullptr, nullptr, "grunt"_s, "mule"_s, "grunt"_s).ToText();
    EXPECT_EQ(Get(NthInstance(kObjEnemy, 0), n_name).ToText(), kind);
    EXPECT_GE(Number(controller, n_timer), 175);
    EXPECT_LE(Number(controller, n_timer), 235);

    Set(controller, n_level, Real(10));
    Set(controller, n_level_timer, Real(1199));
    Set(controller, n_timer, Real(1));
    Step(controller);
    EXPECT_EQ(Number(controller, n_level), 10);
    EXPECT_GE(Number(controller, n_timer), 50);
    EXPECT_LE(Number(controller, n_timer), 100);
}

// 100,000 picks of each level's row land within 1% of the row's odds; level 1 draws nothing.
TEST_F(GameController, TheWaveTablesOddsHoldOver100000Picks)
{
    constexpr int kPicks = 100'000;
    for (int level = 1; level <= 10; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const WaveRow& row = WaveTable_Row(Real(level));
        EXPECT_EQ(row.timerLow, kOdds[level - 1].low);
        EXPECT_EQ(row.timerHigh, kOdds[level - 1].high);
        Call(f_random_set_seed, nullptr, nullptr, Real(level));
        std::map<std::string, int> picked;
        for (int i = 0; i < kPicks; ++i) ++picked[Get(WaveTable_Pick(row, nullptr, nullptr), n_name).ToText()];
        const Odds& odds = kOdds[level - 1];
        EXPECT_NEAR(picked["grunt"] / double(kPicks), odds.grunt, 0.01);
        EXPECT_NEAR(picked["mule"] / double(kPicks), odds.mule, 0.01);
        EXPECT_NEAR(picked["brute"] / double(kPicks), odds.brute, 0.01);
        if (level == 1) {
            // No draw: the generator stands where the seed put it.
            const double next = Call(f_random_range, nullptr, nullptr, Real(0), Real(1)).ToReal();
            Call(f_random_set_seed, nullptr, nullptr, Real(level));
            EXPECT_EQ(next, Call(f_random_range, nullptr, nullptr, Real(0), Real(1)).ToReal());
        }
    }
}

// Each spawn's delay lies in its level's range, both ends included, over many spawns.
TEST_F(GameController, DelaysCoverTheirRange)
{
    const Value controller = Create(kObjController, 0, 0);
    for (int level = 1; level <= 10; ++level) {
        SCOPED_TRACE(level);
        double low = 1e9, high = -1e9;
        for (int i = 0; i < 400; ++i) {
            Set(controller, n_level, Real(level));
            Set(controller, n_level_timer, Real(0));
            Set(controller, n_timer, Real(1));
            Step(controller);
            const double delay = Number(controller, n_timer);
            low = std::min(low, delay);
            high = std::max(high, delay);
            Call(f_instance_destroy, nullptr, nullptr, NthInstance(kObjEnemy, 0));
        }
        EXPECT_EQ(low, kOdds[level - 1].low);
        EXPECT_EQ(high, kOdds[level - 1].high);
    }
}

// Once loss is set the overlay's alpha grows by 0.01 a step; the hundredth such step asks for
// the loss room, with the alpha at 1 (within the comparison's tolerance, after a hundred sums of
// 0.01). The runner draws no frame whose step asked for another room, so the last one drawn shows
// the overlay at 0.99; Draw End draws it at whatever fade_alpha holds.
TEST_F(GameController, ALossFadesOutToTheLossRoom)
{
    const Value controller = Create(kObjController, 0, 0);
    Set(controller, n_timer, Real(100000)); // no spawns meanwhile
    for (int step = 0; step < 10; ++step) Step(controller);
    EXPECT_EQ(Number(controller, n_fade_alpha), 0);
    SetGlobal(n_loss, Bool(true));
    RecordDraws();
    for (int step = 1; step < 100; ++step) {
        Step(controller);
        ASSERT_EQ(g_PendingRoomRequest, ROOM_REQUEST_NONE) << "step " << step;
    }
    DrawEnd(controller);
    std::vector<DrawnSprite> draws = TakeDraws();
    ASSERT_EQ(draws.size(), 1u);
    const DrawnSprite& fade = draws[0];
    EXPECT_EQ(fade.sprite, int32_t(kSprFade));
    EXPECT_EQ(fade.subimage, 0);
    EXPECT_EQ(fade.x, 0);
    EXPECT_EQ(fade.y, 0);
    EXPECT_EQ(fade.xscale, 10);
    EXPECT_EQ(fade.yscale, 5.625f);
    EXPECT_EQ(fade.angle, 0);
    EXPECT_EQ(fade.colour & 0xFFFFFF, 0xFFFFFF);
    EXPECT_NEAR(fade.alpha, 0.99f, 1e-5);
    Step(controller);
    EXPECT_EQ(g_PendingRoomRequest, int32_t(kRoomLoss));
    EXPECT_NE(Number(controller, n_fade_alpha), 1) << "not exactly 1 in its last bits";
    EXPECT_NEAR(Number(controller, n_fade_alpha), 1, 1e-9);
    RunFrames(1);
    EXPECT_EQ(GlobalNumber(n_room), kRoomLoss);
}

// Before a loss the overlay is drawn every frame at alpha 0.
TEST_F(GameController, TheOverlayIsDrawnClearBeforeALoss)
{
    const Value controller = Create(kObjController, 0, 0);
    RecordDraws();
    DrawEnd(controller);
    const std::vector<DrawnSprite> draws = TakeDraws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].alpha, 0);
}

// The game room places the controller: a game starts with the room. On the null device, as the
// room's HUD draws its counters' text through the text library's vertex buffers and shader.
using GameControllerInItsRoom = NullDeviceGameTest;

TEST_F(GameControllerInItsRoom, TheGameRoomStartsAGame)
{
    Call(f_room_goto, nullptr, nullptr, Real(kRoomGame));
    RunFrames(2);
    EXPECT_EQ(InstanceCount(kObjController), 1);
    EXPECT_EQ(InstanceCount(kObjTower), 2);
}

} // namespace
