// One gamepad record: dead zone, threshold and half-axis reads, pressed and released over polls,
// connection events and their slot index, vibration clamping.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "GamepadTestSupport.h"
#include "input/GamepadDevice.h"
#include "net/HttpRequestList.h"

namespace {

using Events = std::vector<std::pair<std::string, int>>;

// A connected record of 4 buttons and 2 axes, in no slot.
GamepadDevice Pad()
{
    GamepadDevice pad(4, 2);
    pad.SetConnected(true);
    // SetConnected(true) posts a discovered event to the shared queue. It is drained here, or it
    // would turn up in the next test that compares the queue.
    TakeGamepadEvents();
    return pad;
}

void SetAxis(GamepadDevice* pad, float value)
{
    // Update takes bare pointers without a length, so this array must hold as many values as Pad()
    // gives axes. Axis 1 stays at rest.
    const float axes[2] = {value, 0.0f};
    pad->Update(nullptr, axes);
}

// code is what AxisValue is asked for: a plain axis index, or an index with the 0x8000 bit, which
// negates the result.
struct AxisCase {
    float deadZone;
    float value;
    int32_t code;
    float expected;
};

class GamepadAxis : public testing::TestWithParam<AxisCase> {};

TEST_P(GamepadAxis, ReadsThroughTheDeadZone)
{
    const AxisCase& c = GetParam();
    GamepadDevice pad = Pad();
    pad.axisDeadZone = c.deadZone;
    SetAxis(&pad, c.value);
    EXPECT_FLOAT_EQ(pad.AxisValue(c.code), c.expected);
}

// Past the dead zone the rest of the travel is stretched back to 0..1: (0.625 - 0.25) / (1 - 0.25)
// = 0.5. With a dead zone of 1 that formula would divide zero by zero, yet full deflection must
// still read 1 or -1. Indices 2 and -1 lie outside the two axes and read 0.
INSTANTIATE_TEST_SUITE_P(Cases, GamepadAxis,
                         testing::Values(AxisCase{0.25f, 0.2f, 0, 0.0f}, AxisCase{0.25f, 0.625f, 0, 0.5f},
                                         AxisCase{0.25f, -1.0f, 0, -1.0f}, AxisCase{1.0f, 0.9f, 0, 0.0f},
                                         AxisCase{1.0f, 1.0f, 0, 1.0f}, AxisCase{1.0f, -1.0f, 0, -1.0f},
                                         AxisCase{0.25f, 0.625f, 0x8000, -0.5f}, AxisCase{0.0f, 0.3f, 0x8000, -0.3f},
                                         AxisCase{0.0f, 0.3f, 2, 0.0f}, AxisCase{0.0f, 0.3f, -1, 0.0f}));

TEST(GamepadDevice, ButtonEdgesFollowThePolls)
{
    GamepadDevice pad = Pad();
    // The threshold lies between 0.4 and 0.6. Poll 1 crosses it and is the only pressed one, poll
    // 2 repeats the value and is merely held, and poll 3 drops below it and is released.
    // ButtonValue gives the raw value throughout.
    const float values[] = {0.4f, 0.6f, 0.6f, 0.3f};
    const bool pressed[] = {false, true, false, false};
    const bool held[] = {false, true, true, false};
    const bool released[] = {false, false, false, true};
    for (int poll = 0; poll < 4; ++poll) {
        const float buttons[4] = {values[poll], 0, 0, 0};
        pad.Update(buttons, nullptr);
        EXPECT_EQ(pad.ButtonPressed(0), pressed[poll]) << poll;
        EXPECT_EQ(pad.ButtonDown(0), held[poll]) << poll;
        EXPECT_EQ(pad.ButtonReleased(0), released[poll]) << poll;
        EXPECT_FLOAT_EQ(pad.ButtonValue(0), values[poll]);
    }
    // 4 is one past the last button. Indices out of range on either side read as not held.
    EXPECT_FALSE(pad.ButtonDown(4));
    EXPECT_FALSE(pad.ButtonDown(-3));
}

TEST(GamepadDevice, HalfAxesReadAsButtons)
{
    GamepadDevice pad = Pad();
    pad.axisDeadZone = 0.1f;
    SetAxis(&pad, -0.8f);
    // 0x1000 makes a button read take an axis and 0x2000 picks its negative half, given as a
    // positive value. The dead zone does not rescale here: AxisValue's stretch would give 0.7 /
    // 0.9, about 0.78, and not 0.8.
    EXPECT_FLOAT_EQ(pad.ButtonValue(0x1000 | 0x2000), 0.8f);
    EXPECT_TRUE(pad.ButtonDown(0x1000 | 0x2000));
    EXPECT_TRUE(pad.ButtonPressed(0x1000 | 0x2000));
    // Without 0x2000 the positive half is read, and an axis at -0.8 has nothing there.
    EXPECT_FLOAT_EQ(pad.ButtonValue(0x1000), 0.0f);
    EXPECT_FLOAT_EQ(pad.ButtonValue(0x1000 | 0x4000 | 5), 0.0f); // past the axes
    // And an axis read with 0x1000 takes a button.
    const float buttons[4] = {0, 0.75f, 0, 0};
    pad.Update(buttons, nullptr);
    // The dead zone of 0.1 is still set but leaves a button's value alone.
    EXPECT_FLOAT_EQ(pad.AxisValue(0x1000 | 1), 0.75f);
    EXPECT_FLOAT_EQ(pad.AxisValue(0x1000 | 9), 0.0f);
}

TEST(GamepadDevice, ConnectionPostsOnlyOnChangesWithTheSlot)
{
    Gamepad_SetCount(3);
    GamepadDevice pad(2, 2);
    Gamepad_SetSlot(2, &pad);
    pad.SetConnected(true);
    // The second call changes nothing and must post nothing, so the list below has one discovered
    // event.
    pad.SetConnected(true);
    const float buttons[2] = {1, 1};
    pad.Update(buttons, nullptr);
    pad.SetConnected(false);
    EXPECT_EQ(TakeGamepadEvents(), (Events{{"gamepad discovered", 2}, {"gamepad lost", 2}}));
    EXPECT_FLOAT_EQ(pad.ButtonValue(0), 0.0f); // a lost pad reads zeros
    EXPECT_EQ(pad.ButtonCount(), 0);
    // pad is a local of this test, so its address is taken out of the slot before it goes out of
    // scope.
    Gamepad_SetSlot(2, nullptr);
    GamepadDevice loose(1, 1);
    loose.SetConnected(true);
    // A record that sits in no slot still posts, with -1 as its index.
    EXPECT_EQ(TakeGamepadEvents(), (Events{{"gamepad discovered", -1}}));
    Gamepad_ClearSlots();
}

TEST(GamepadDevice, VibrationIsClampedAndNaNIsZero)
{
    GamepadDevice pad(1, 1);
    pad.SetVibration(-1.0f, 2.0f);
    EXPECT_EQ(pad.vibrationLeft, 0.0f);
    EXPECT_EQ(pad.vibrationRight, 1.0f);
    // NaN fails every ordered comparison, so a clamp built only from comparisons can let it
    // through. It must become 0 without touching the other motor.
    pad.SetVibration(std::numeric_limits<float>::quiet_NaN(), 0.5f);
    EXPECT_EQ(pad.vibrationLeft, 0.0f);
    EXPECT_EQ(pad.vibrationRight, 0.5f);
}

TEST(GamepadDevice, HatsAndResizing)
{
    GamepadDevice pad(2, 2);
    pad.SetConnected(true);
    TakeGamepadEvents();
    // The arrays below follow these new counts: 3 buttons, 1 axis, 2 hats.
    pad.ResizeWithHats(3, 1, 2);
    const float buttons[3] = {0, 0, 1};
    const float axes[1] = {0.5f};
    const int32_t hats[2] = {kHatUp | kHatRight, kHatLeft};
    pad.UpdateWithHats(buttons, axes, hats);
    EXPECT_EQ(pad.ButtonCount(), 3);
    EXPECT_EQ(pad.HatCount(), 2);
    // A hat value is a bit mask: up (1) and right (2) together give 3, and left is 8. An index
    // past the last hat reads 0.
    EXPECT_EQ(pad.HatValue(0), 3);
    EXPECT_EQ(pad.HatValue(1), 8);
    EXPECT_EQ(pad.HatValue(2), 0);
    EXPECT_TRUE(pad.ButtonDown(2));
    pad.SetConnected(false);
    TakeGamepadEvents();
}

TEST(GamepadDevice, DescriptionIsCutAt511Bytes)
{
    GamepadDevice pad(1, 1);
    pad.SetDescription(std::string(600, 'x').c_str());
    EXPECT_EQ(pad.description.size(), 511u);
    pad.SetDescription(nullptr);
    // Null leaves the earlier text in place.
    EXPECT_EQ(pad.description.size(), 511u);
}

} // namespace
