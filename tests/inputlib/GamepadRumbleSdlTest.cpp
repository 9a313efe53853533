// The gamepad struct's motor output on SDL's virtual standard pad in the runner's slot 0: the
// strengths handed to __vibration_set before a focused tick reach the pad's rumble at full
// 16-bit scale with the runner's next update; a tick without focus stops the motors.

#include "GamepadSdlTestSupport.h"

#include "GamepadTestSupport.h"
#include "InputTestSupport.h"
#include "VirtualPads.h"
#include "gfx/GraphicsDevice.h"
#include "input/Gamepad.h"
#include "inputlib/gamepads/InputGamepadsInternal.h"
#include "runner/shell/GameWindow.h"

using namespace twl;
using namespace inputlib;

namespace {

TWL_NAME(gamepad_rumble_test_pad);

using GamepadRumbleSdl = GamepadSdlTest;

TEST_F(GamepadRumbleSdl, TheStrengthsReachTheMotorsOnlyWithFocus)
{
    Start(kOsWindows);
    VirtualPad pad(0x045e, 0x028e);
    ASSERT_TRUE(pad.Attached());
    ProcessMessages();
    Gamepad_Poll();
    ASSERT_EQ(TakeGamepadEvents(), (std::vector<std::pair<std::string, int>>{{"gamepad discovered", 0}}));
    const Value gamepad = New(twl_Script___input_class_gamepad, Caller(), nullptr, Real(0));
    SetGlobal(n_gamepad_rumble_test_pad, gamepad);
    ASSERT_TRUE(bool(Get(gamepad, n___vibration_support)));
    struct Step {
        const char* name;
        bool focus;
        uint16_t low;
        uint16_t high;
    };
    const Step steps[] = {
        {"focused", true, 32767, 65535},
        {"in the background", false, 0, 0},
        {"focused again", true, 32767, 65535},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        pad.rumble[0] = pad.rumble[1] = 1;
        SetGlobal(n___input_window_focus, Bool(step.focus));
        Do(gamepad, n___vibration_set, Real(0.5), Real(1.0));
        Do(gamepad, n_tick);
        Gamepad_Poll(); // the runner sends its motors with the slots' update
        EXPECT_EQ(pad.rumble[0], step.low);
        EXPECT_EQ(pad.rumble[1], step.high);
    }
    pad.Detach();
    ProcessMessages();
    Gamepad_Poll();
    TakeGamepadEvents();
}

} // namespace
