// The player's weapon on the packed game, player 0's cursor placed through the input library and
// "select" (the left button) sent as window messages: the aim and its limits, the draw back and
// its frames for sprites of 9, 10 and 1 frames, the run down to the one shot and where the shot
// appears, "armed" firing on release, nothing after "fire"; and the game room's weapon.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "runner/world/Instance.h"

using namespace twl;
using namespace game;

namespace {


constexpr int kLeft = 1;
// Where the game room places the weapon.
constexpr double kWeaponX = 24;
constexpr double kWeaponY = 200;

class Weapon : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        UseKeyboardAndMouse();
        InputFrame();
        m_weapon = Create(kObjPlayer, kWeaponX, kWeaponY);
    }

    // One step of the weapon with "select" held or not and the cursor at (x, y); the frame it then
    // shows (its Draw event's image_index).
    double StepWith(bool held, double x = 100, double y = kWeaponY)
    {
        if (held != m_held) held ? ButtonDown(kLeft) : ButtonUp(kLeft);
        m_held = held;
        InputFrame();
        PointAt(x, y);
        Step(m_weapon);
        Draw(m_weapon);
        return Number(m_weapon, n_image_index);
    }

    // count steps alike; the frames shown, in order.
    std::vector<double> Steps(int count, bool held, double x = 100, double y = kWeaponY)
    {
        std::vector<double> shown;
        for (int i = 0; i < count; ++i) shown.push_back(StepWith(held, x, y));
        return shown;
    }

    // The first step holds "select" in "idle": the weapon goes to "retracting".
    void StartDrawing(double x = 100, double y = kWeaponY)
    {
        StepWith(true, x, y);
        ASSERT_EQ(StateOf(m_weapon), "retracting");
    }

    static double Shots() { return InstanceCount(kObjArrow); }
    static Value Shot() { return NthInstance(kObjArrow, 0); }

    double Frame() const { return Number(m_weapon, n_frame); }

    Value m_weapon;
    bool m_held = false;
};

TEST_F(Weapon, StartsIdleWithItsNumbers)
{
    EXPECT_EQ(StateOf(m_weapon), "idle");
    for (const auto& [name, value] : std::vector<std::pair<const Name*, double>>{{&n_image_angle, 0},
                                                                                 {&n_retracting_time, 30},
                                                                                 {&n_retracting_speed, 1},
                                                                                 {&n_retraction, 0},
                                                                                 {&n_frame, 0},
                                                                                 {&n_image_number, 9}}) {
        SCOPED_TRACE(name->Text());
        EXPECT_EQ(Number(m_weapon, *name), value);
    }
    EXPECT_EQ(Get(m_weapon, n_state).ToText(), "idle");
}

// The aim is the direction to the cursor brought into [-180, 180) and held within 45 degrees of
// the right.
TEST_F(Weapon, AimsAtTheCursorWithin45Degrees)
{
    const struct {
        const char* where;
        double x, y, angle;
    } cases[] = {
        {"straight above (90)", kWeaponX, kWeaponY - 100, 45},
        {"straight below (270, -90)", kWeaponX, kWeaponY + 100, -45},
        {"straight left (180, -180)", kWeaponX - 100, kWeaponY, -45},
        {"on the origin (0)", kWeaponX, kWeaponY, 0},
        {"straight right", kWeaponX + 100, kWeaponY, 0},
        {"up and right (30)", kWeaponX + 100 * std::cos(M_PI / 6), kWeaponY - 100 * std::sin(M_PI / 6), 30},
        {"down and right (-20)", kWeaponX + 100 * std::cos(M_PI / 9), kWeaponY + 100 * std::sin(M_PI / 9), -20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        StepWith(false, c.x, c.y);
        EXPECT_NEAR(Number(m_weapon, n_image_angle), c.angle, 1e-4);
        EXPECT_EQ(StateOf(m_weapon), "idle");
    }
}

// Released in the step after the press: "retracting" draws nothing back and changes to "firing",
// whose step keeps frame 0 and fires. No frame but 0 is shown.
TEST_F(Weapon, APressReleasedInTheNextStepFiresShowingOnlyFrameZero)
{
    std::vector<double> shown{StepWith(true)};
    EXPECT_EQ(StateOf(m_weapon), "retracting");
    shown.push_back(StepWith(false));
    EXPECT_EQ(StateOf(m_weapon), "firing");
    EXPECT_EQ(Number(m_weapon, n_retraction), 0);
    EXPECT_EQ(Frame(), 0);
    EXPECT_EQ(Shots(), 0);
    shown.push_back(StepWith(false));
    EXPECT_EQ(StateOf(m_weapon), "fire");
    EXPECT_EQ(Shots(), 1);
    EXPECT_EQ(shown, (std::vector<double>{0, 0, 0}));
}

// Each held step of "retracting" draws back by 1; frame is round(retraction / 30 * (frames - 1)),
// halves to the even neighbour; at 30 the weapon is "armed" on its last frame.
TEST_F(Weapon, HeldStepsDrawItBackFrameByFrame)
{
    const struct {
        const char* sprite; // nullptr: the weapon's own, 9 frames
        int held;
        double frame;
        const char* state;
    } cases[] = {
        {nullptr, 30, 8, "armed"},               // image_number - 1
        {nullptr, 15, 4, "retracting"},          // 15 / 30 * 8
        {nullptr, 1, 0, "retracting"},           // 0.27
        {nullptr, 2, 1, "retracting"},           // 0.53
        {nullptr, 29, 8, "retracting"},          // 7.73: the last frame a step before it is armed
        {"spr_ten_frames", 15, 4, "retracting"}, // 4.5: to the even 4
        {"spr_ten_frames", 25, 8, "retracting"}, // 7.5: to the even 8
        {"spr_ten_frames", 30, 9, "armed"},
        {"spr_fade", 15, 0, "retracting"}, // one frame
        {"spr_fade", 30, 0, "armed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sprite ? c.sprite : "spr_weapon") + ", " + std::to_string(c.held) + " held");
        Call(f_instance_destroy, nullptr, nullptr, m_weapon);
        m_weapon = Create(kObjPlayer, kWeaponX, kWeaponY);
        if (c.sprite != nullptr)
            Set(m_weapon, n_sprite_index, Call(f_asset_get_index, nullptr, nullptr, String(c.sprite)));
        StartDrawing();
        const std::vector<double> shown = Steps(c.held, true);
        EXPECT_EQ(Frame(), c.frame);
        EXPECT_EQ(shown.back(), c.frame) << "the Draw event shows frame";
        EXPECT_EQ(Number(m_weapon, n_retraction), std::min(c.held, 30));
        EXPECT_EQ(StateOf(m_weapon), c.state);
        StepWith(false);
    }
}

// 15 held steps with 9 frames: frame 4; the first step without "select" changes to "firing" with
// frame still 4, then 3, 2, 1 and 0, the shot created in the fourth.
TEST_F(Weapon, LetGoItRunsItsFrameDownAndFiresOnce)
{
    StartDrawing();
    Steps(15, true);
    ASSERT_EQ(Frame(), 4);
    EXPECT_EQ(StepWith(false), 4);
    EXPECT_EQ(StateOf(m_weapon), "firing");
    for (const double expected : {3.0, 2.0, 1.0}) {
        SCOPED_TRACE(expected);
        EXPECT_EQ(StepWith(false), expected);
        EXPECT_EQ(StateOf(m_weapon), "firing");
        EXPECT_EQ(Shots(), 0);
    }
    EXPECT_EQ(StepWith(false), 0);
    EXPECT_EQ(StateOf(m_weapon), "fire");
    EXPECT_EQ(Shots(), 1);
}

// "armed" changes to "firing" when "select" is let go; the frame then runs down from the last.
TEST_F(Weapon, AFullyDrawnWeaponFiresOnRelease)
{
    StartDrawing();
    Steps(30, true);
    ASSERT_EQ(StateOf(m_weapon), "armed");
    EXPECT_EQ(Steps(5, true), (std::vector<double>(5, 8))) << "held, it stays armed on its last frame";
    EXPECT_EQ(StateOf(m_weapon), "armed");
    EXPECT_EQ(StepWith(false), 8);
    EXPECT_EQ(StateOf(m_weapon), "firing");
    EXPECT_EQ(Steps(8, false), (std::vector<double>{7, 6, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(StateOf(m_weapon), "fire");
    EXPECT_EQ(Shots(), 1);
}

// The shot appears 43 pixels along the angle the weapon had when it left "idle", even when the
// cursor moved afterwards; the weapon keeps that angle.
TEST_F(Weapon, TheShotLeavesAlongTheAngleHeldWhenIdleWasLeft)
{
    const struct {
        const char* where;
        double x, y;
    } cases[] = {
        {"above: 45", kWeaponX, kWeaponY - 100},
        {"up and right: 30", kWeaponX + 100 * std::cos(M_PI / 6), kWeaponY - 100 * std::sin(M_PI / 6)},
        {"right: 0", kWeaponX + 100, kWeaponY},
        {"below: -45", kWeaponX, kWeaponY + 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        Call(f_instance_destroy, nullptr, nullptr, m_weapon);
        m_weapon = Create(kObjPlayer, kWeaponX, kWeaponY);
        StartDrawing(c.x, c.y);
        const double angle = Number(m_weapon, n_image_angle);
        Steps(10, true, kWeaponX + 50, kWeaponY + 80);
        Steps(4, false, kWeaponX - 70, kWeaponY - 10);
        ASSERT_EQ(StateOf(m_weapon), "fire");
        EXPECT_EQ(Number(m_weapon, n_image_angle), angle);
        const Value shot = Shot();
        const double radians = angle * M_PI / 180;
        EXPECT_NEAR(Number(shot, n_x), kWeaponX + 43 * std::cos(radians), 1e-4);
        EXPECT_NEAR(Number(shot, n_y), kWeaponY - 43 * std::sin(radians), 1e-4);
        Call(f_instance_destroy, nullptr, nullptr, shot);
    }
}

// "fire" is final: presses, holds and a moving cursor change nothing, and no second shot comes.
TEST_F(Weapon, AfterFireAPressChangesNothing)
{
    StartDrawing(kWeaponX, kWeaponY - 100);
    StepWith(false);
    StepWith(false);
    ASSERT_EQ(StateOf(m_weapon), "fire");
    const double angle = Number(m_weapon, n_image_angle);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(Steps(40, true, kWeaponX, kWeaponY + 100), std::vector<double>(40, 0));
        Steps(10, false, kWeaponX + 100, kWeaponY);
        EXPECT_EQ(StateOf(m_weapon), "fire");
        EXPECT_EQ(Number(m_weapon, n_retraction), 0);
        EXPECT_EQ(Number(m_weapon, n_image_angle), angle);
        EXPECT_EQ(Shots(), 1);
    }
}

// Every state draws the weapon's own sprite with draw_self, on the frame and at the aim.
TEST_F(Weapon, EveryStateDrawsItselfOnItsFrameAtItsAim)
{
    RecordDraws();
    StepWith(true, kWeaponX + 100, kWeaponY - 100);
    Steps(15, true);
    const std::vector<DrawnSprite> draws = TakeDraws();
    ASSERT_EQ(draws.size(), 16u);
    const DrawnSprite& last = draws.back();
    EXPECT_EQ(last.sprite, Call(f_asset_get_index, nullptr, nullptr, "spr_weapon"_s).ToInt32());
    EXPECT_EQ(last.subimage, 4);
    EXPECT_EQ(last.x, kWeaponX);
    EXPECT_EQ(last.y, kWeaponY);
    EXPECT_NEAR(last.angle, 45, 1e-4);
    EXPECT_EQ(last.xscale, 1);
    EXPECT_EQ(last.alpha, 1);
}

// The game room places the weapon between the column-0 cells' towers, in front of them.
using WeaponInTheGameRoom = NullDeviceGameTest;

TEST_F(WeaponInTheGameRoom, StandsAt24200AtDepthMinus10)
{
    Call(f_room_goto, nullptr, nullptr, Real(kRoomGame));
    RunFrames(2);
    ASSERT_EQ(InstanceCount(kObjPlayer), 1);
    const Value weapon = NthInstance(kObjPlayer, 0);
    EXPECT_EQ(Number(weapon, n_x), kWeaponX);
    EXPECT_EQ(Number(weapon, n_y), kWeaponY);
    EXPECT_EQ(InstanceOf(weapon)->GetDepthInt(), -10);
    EXPECT_EQ(Number(weapon, n_image_number), 9);
    EXPECT_EQ(StateOf(weapon), "idle");
}

} // namespace
