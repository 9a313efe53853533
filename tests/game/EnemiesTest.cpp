// Enemies on the packed game: their kinds' sprites, the wobble and its phase, walking and
// blocking (the tower's side included), strikes and their timing, knockback, hits, rewards and
// death, the body and health bar with the hit flash, and the loss at the left edge.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "GameTestSupport.h"

using namespace twl;
using namespace game;

namespace {

using Enemies = GameTest;

double HalfWidth(const Value& unit)
{
    return GameTest::Number(unit, n_sprite_width) / 2;
}

// Where a grunt stands when its left edge touches the tower's right edge.
double TouchingX(const Value& tower, const Value& enemy)
{
    return GameTest::Number(tower, n_x) + GameTest::Number(tower, n_x_offset) + HalfWidth(enemy);
}

TEST_F(Enemies, EachKindWearsOneOfItsSixVariants)
{
    for (const char* kind : {"grunt", "mule", "brute"}) {
        SCOPED_TRACE(kind);
        std::set<int32_t> variants;
        for (int n = 1; n <= 6; ++n) {
            const std::string name = std::string("spr_") + kind + "_" + std::to_string(n);
            const Value index = Call(f_asset_get_index, nullptr, nullptr, String(name.c_str()));
            ASSERT_GE(index.ToReal(), 0) << name;
            variants.insert(index.ToInt32());
        }
        std::set<int32_t> worn;
        for (int i = 0; i < 60; ++i) {
            const Value enemy = NewEnemy(kind, 640, 80);
            EXPECT_TRUE(variants.count(int32_t(Number(enemy, n_sprite_index)))) << Number(enemy, n_sprite_index);
            worn.insert(int32_t(Number(enemy, n_sprite_index)));
        }
        EXPECT_EQ(worn, variants) << "60 picks of six";
    }
}

// A kind the game does not know keeps the object's own sprite and does not wobble.
TEST_F(Enemies, AnUnknownKindKeepsItsSpriteAndStandsStraight)
{
    const Value record = Struct({{n_name, "ghost"_s},
                                 {n_hp, Real(10)},
                                 {n_sprite, ""_s},
                                 {n_move_speed, Real(1)},
                                 {n_attack_speed, Real(10)},
                                 {n_damage, Real(1)},
                                 {n_gold, Real(1)},
                                 {n_score_value, Real(1)}});
    const Value enemy = Create(kObjEnemy, 640, 80);
    const double own = Number(enemy, n_sprite_index);
    CallMember(enemy, n_initialise, nullptr, record);
    EXPECT_EQ(Number(enemy, n_sprite_index), own);
    const double position = Number(enemy, n_curvePosition);
    Step(enemy);
    EXPECT_EQ(Number(enemy, n_curvePosition), position);
    EXPECT_EQ(Number(enemy, n_image_angle), 0);
    EXPECT_EQ(Number(enemy, n_x), 639);
}

// The wobble: the curve read at the position each step, one pass per 60 / move_speed steps, the
// step that reaches the end read at exactly 1 and the next going on from the start. A mule
// stands straight.
TEST_F(Enemies, GruntsAndBrutesWobbleThroughTheCurve)
{
    const struct {
        const char* kind;
        int steps;
    } cases[] = {{"grunt", 120}, {"brute", 182}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const Value enemy = NewEnemy(c.kind, 640, 80);
        const Value channel = Get(enemy, n_channel);
        Set(enemy, n_curvePosition, Real(0));
        const double speed = Number(enemy, n_curveSpeed);
        EXPECT_DOUBLE_EQ(speed, Number(enemy, n_move_speed) / 60);
        for (int step = 1; step < c.steps; ++step) {
            Step(enemy);
            const double expected = std::min(step * speed, 1.0);
            ASSERT_NEAR(Number(enemy, n_curvePosition), expected, 1e-9) << "step " << step;
            ASSERT_FLOAT_EQ(
                float(Number(enemy, n_image_angle)),
                float(Call(f_animcurve_channel_evaluate, nullptr, nullptr, channel, Real(expected)).ToReal()));
        }
        Step(enemy);
        EXPECT_EQ(Number(enemy, n_curvePosition), 0) << "the pass ends on step " << c.steps;
        EXPECT_FLOAT_EQ(float(Number(enemy, n_image_angle)),
                        float(Call(f_animcurve_channel_evaluate, nullptr, nullptr, channel, Real(1)).ToReal()));
        Step(enemy);
        EXPECT_NEAR(Number(enemy, n_curvePosition), speed, 1e-12);
    }
    const Value mule = NewEnemy("mule", 640, 80);
    for (int step = 0; step < 50; ++step) Step(mule);
    EXPECT_EQ(Number(mule, n_image_angle), 0);
}

TEST_F(Enemies, TwoEnemiesOfAKindWobbleOutOfPhase)
{
    const Value a = NewEnemy("grunt", 640, 80);
    const Value b = NewEnemy("grunt", 640, 80);
    EXPECT_NE(Number(a, n_curvePosition), Number(b, n_curvePosition));
    for (const Value& enemy : {a, b}) {
        EXPECT_GE(Number(enemy, n_curvePosition), 0);
        EXPECT_LT(Number(enemy, n_curvePosition), 1);
    }
}

// Walking into a tower with no cooldown strikes on the step it stops, then every attack_speed
// steps while it stays blocked.
TEST_F(Enemies, ABlockedEnemyStrikesAtOnceThenAtItsPace)
{
    const Value tower = NewTower("onager", 120, 240); // 26 hit points
    const Value enemy = NewEnemy("grunt", 0, 240);    // 5 a strike, every 60 steps
    Set(enemy, n_x, Real(TouchingX(tower, enemy) + 0.75));
    std::vector<int> strikes;
    double hp = Number(tower, n_hp);
    for (int step = 1; step <= 130; ++step) {
        Step(enemy);
        if (Number(tower, n_hp) != hp) strikes.push_back(step);
        hp = Number(tower, n_hp);
    }
    EXPECT_EQ(strikes, (std::vector<int>{2, 62, 122}));
    EXPECT_EQ(hp, 26 - 3 * 5);
    EXPECT_FLOAT_EQ(float(Number(enemy, n_x)), float(TouchingX(tower, enemy)));
}

// A fading tower still stops enemies; a tower being placed does not.
TEST_F(Enemies, DeadTowersBlockAndTowersBeingPlacedDoNot)
{
    const struct {
        const char* state;
        bool blocks;
    } cases[] = {{"idle", true}, {"attacking", true}, {"dead", true}, {"placing", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        const Value tower = NewTower("scorpion", 200, 80);
        ChangeState(tower, c.state);
        const Value enemy = NewEnemy("mule", 0, 80);
        const double start = TouchingX(tower, enemy) + 0.5;
        Set(enemy, n_x, Real(start));
        Step(enemy);
        const double expected = c.blocks ? TouchingX(tower, enemy) : start - 1;
        EXPECT_FLOAT_EQ(float(Number(enemy, n_x)), float(expected));
        Call(f_instance_destroy, nullptr, nullptr, tower);
        Call(f_instance_destroy, nullptr, nullptr, enemy);
    }
}

// A tower that stands to the right of an enemy which has already walked past its column does
// not pull the enemy back onto itself: the enemy walks on and never strikes it.
TEST_F(Enemies, ATowerBehindTheEnemyDoesNotBlockIt)
{
    const struct {
        const char* what;
        double enemyX;
    } cases[] = {{"well past the column", 150}, {"its centre just past the tower's", 199.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Value tower = NewTower("ballista", 200, 320);
        const Value enemy = NewEnemy("grunt", c.enemyX, 320);
        for (int step = 1; step <= 3; ++step) Step(enemy);
        EXPECT_FLOAT_EQ(float(Number(enemy, n_x)), float(c.enemyX - 1.5)) << "walked on";
        EXPECT_EQ(Number(tower, n_hp), 25) << "never struck";
        Call(f_instance_destroy, nullptr, nullptr, tower);
        Call(f_instance_destroy, nullptr, nullptr, enemy);
    }
    // Level with the tower's centre is not past it: blocked at the tower's edge.
    const Value tower = NewTower("ballista", 200, 160);
    const Value enemy = NewEnemy("grunt", 200.5, 160);
    Step(enemy);
    EXPECT_FLOAT_EQ(float(Number(enemy, n_x)), float(TouchingX(tower, enemy)));
}

// Knockback pushes a blocked enemy clear; it walks until it touches again, its cooldown counting
// down meanwhile.
TEST_F(Enemies, KnockbackLetsABlockedEnemyWalkAgain)
{
    const Value tower = NewTower("catapault", 200, 160);
    const Value enemy = NewEnemy("grunt", 0, 160);
    Set(enemy, n_x, Real(TouchingX(tower, enemy)));
    Step(enemy); // strikes: cooldown 60, 59 after the step
    EXPECT_EQ(Number(enemy, n_attack_cooldown), 59);
    CallMember(enemy, n_damage, nullptr, Real(0), Real(8));
    EXPECT_FLOAT_EQ(float(Number(enemy, n_x)), float(TouchingX(tower, enemy) + 8));
    int walked = 0;
    for (int step = 0; step < 30; ++step) {
        const double before = Number(enemy, n_x);
        Step(enemy);
        if (Number(enemy, n_x) < before) ++walked;
    }
    EXPECT_EQ(walked, 16) << "8 pixels at 0.5 a step: 15 walks, and the 16th step touches the tower again";
    EXPECT_FLOAT_EQ(float(Number(enemy, n_x)), float(TouchingX(tower, enemy)));
    EXPECT_EQ(Number(enemy, n_attack_cooldown), 29);
    EXPECT_EQ(Number(tower, n_hp), 17 - 5) << "one strike so far";
}

// hp stops at 0; the killing hit pays the kind's reward once and changes to dead; a further hit
// pays again (projectiles never make one).
TEST_F(Enemies, AKillPaysTheRewardAndTheEnemyFades)
{
    const struct {
        const char* kind;
        double gold, score;
    } cases[] = {{"grunt", 5, 1}, {"mule", 7, 2}, {"brute", 10, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const double gold = GlobalNumber(n_gold);
        const double score = GlobalNumber(n_score);
        const Value enemy = NewEnemy(c.kind, 400, 240);
        CallMember(enemy, n_damage, nullptr, Real(10), Real(0));
        EXPECT_EQ(StateOf(enemy), "normal");
        EXPECT_EQ(GlobalNumber(n_gold), gold);
        CallMember(enemy, n_damage, nullptr, Real(1000), Real(4));
        EXPECT_EQ(Number(enemy, n_hp), 0);
        EXPECT_EQ(StateOf(enemy), "dead");
        EXPECT_EQ(GlobalNumber(n_gold), gold + c.gold);
        EXPECT_EQ(GlobalNumber(n_score), score + c.score);
        EXPECT_EQ(Number(enemy, n_x), 404);
        // The fade keeps the hit's scale and the angle it had, and ends on the 20th dead step.
        const double angle = Number(enemy, n_image_angle);
        for (int step = 1; step < 20; ++step) Step(enemy);
        EXPECT_DOUBLE_EQ(Number(enemy, n_draw_scale), 1.1);
        EXPECT_EQ(Number(enemy, n_damage_timer), 5);
        EXPECT_EQ(Number(enemy, n_image_angle), angle);
        ASSERT_TRUE(Exists(enemy));
        CallMember(enemy, n_damage, nullptr, Real(1), Real(0));
        EXPECT_EQ(GlobalNumber(n_gold), gold + 2 * c.gold) << "a hit at 0 hit points pays again";
        Step(enemy);
        EXPECT_FALSE(Exists(enemy));
    }
}

// The body at the enemy's scale and angle, the flash while damage_timer is above 0 when drawn,
// and the bar: its frame 32 wide from x - 16, the fill 30 wide in proportion from x - 15.
TEST_F(Enemies, TheBodyAndBarShowTheHit)
{
    const Value enemy = NewEnemy("grunt", 400, 160);
    RecordDraws();
    Draw(enemy);
    std::vector<DrawnSprite> draws = TakeDraws();
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].sprite, int32_t(Number(enemy, n_sprite_index)));
    EXPECT_EQ(draws[0].shader, -1);
    EXPECT_EQ(draws[0].alpha, 1);
    const float barY = float(160 - Number(enemy, n_sprite_height) / 2 - 6);
    EXPECT_EQ(draws[1].sprite, int32_t(kSprBarFrame));
    EXPECT_EQ(draws[1].x, 384);
    EXPECT_EQ(draws[1].y, barY);
    EXPECT_EQ(draws[1].xscale, 32);
    EXPECT_EQ(draws[2].sprite, int32_t(kSprBarFill));
    EXPECT_EQ(draws[2].x, 385);
    EXPECT_EQ(draws[2].y, barY);
    EXPECT_EQ(draws[2].xscale, 30);

    // Hit after its step: flashed on the next five draws, each followed by a step.
    CallMember(enemy, n_damage, nullptr, Real(15), Real(0));
    int flashed = 0;
    for (int i = 0; i < 7; ++i) {
        Draw(enemy);
        draws = TakeDraws();
        ASSERT_EQ(draws.size(), 3u);
        if (draws[0].shader == int32_t(kShdHitFlash)) ++flashed;
        EXPECT_EQ(draws[1].shader, -1) << "the shader is reset after the body";
        EXPECT_FLOAT_EQ(draws[2].xscale, 15);
        if (i == 0) {
            EXPECT_FLOAT_EQ(draws[0].xscale, 1.1f);
        }
        Step(enemy);
    }
    EXPECT_EQ(flashed, 5);
    EXPECT_NEAR(Number(enemy, n_draw_scale), 1 + 0.1 * std::pow(0.85, 7), 1e-9) << "eased back while walking";

    // Dead: the body alone at its alpha, never flashed.
    CallMember(enemy, n_damage, nullptr, Real(15), Real(0));
    Step(enemy);
    Draw(enemy);
    draws = TakeDraws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].shader, -1);
    EXPECT_FLOAT_EQ(draws[0].alpha, 0.95f);
    EXPECT_FLOAT_EQ(draws[0].xscale, 1.1f);
}

// The first enemy at x <= 16 loses the round: the flag, the music stopped, the loss sound once,
// and every enemy (fading ones too) dead by the end of that step. A later one repeats it.
TEST_F(Enemies, ReachingTheLeftEdgeLosesTheRound)
{
    Call(f_audio_play_sound, nullptr, nullptr, Real(kSndMusic), Real(0), Bool(true));
    ASSERT_TRUE(Playing(int32_t(kSndMusic)));
    const Value first = NewEnemy("mule", 17, 80);
    const Value other = NewEnemy("brute", 500, 320);
    const Value fading = NewEnemy("grunt", 300, 160);
    CallMember(fading, n_damage, nullptr, Real(100), Real(0));
    TakeSounds();
    Step(first);
    EXPECT_TRUE(bool(GetGlobal(n_loss)));
    EXPECT_EQ(TakeSounds(), std::vector<int32_t>{int32_t(kSndLoss)});
    EXPECT_FALSE(Playing(int32_t(kSndMusic)));
    for (const Value& enemy : {first, other, fading}) EXPECT_EQ(StateOf(enemy), "dead");

    const Value later = NewEnemy("grunt", 16.4, 240);
    Step(later);
    EXPECT_EQ(StateOf(later), "dead");
    EXPECT_EQ(TakeSounds(), std::vector<int32_t>{int32_t(kSndLoss)});

    // Blocked at the edge counts too: x is read after the walk, blocked or not.
    const Value tower = NewTower("scorpion", -10, 160);
    Set(tower, n_x_offset, Real(0));
    const Value pinned = NewEnemy("mule", 0, 160);
    ASSERT_LE(HalfWidth(pinned), 26);
    Set(pinned, n_x, Real(-10 + HalfWidth(pinned) + 0.5));
    Step(pinned);
    EXPECT_EQ(StateOf(pinned), "dead");
}

} // namespace
