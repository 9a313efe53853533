// The gamepad slots on SDL's own virtual joysticks, found through the device-change messages of
// the window's pump (an offscreen window): standard pads into slot 0 and lost again, joysticks
// into slots 4-11 with their product GUIDs, raw or through a database mapping added before they
// come, the record of slot 5 handed out again, no slot for a ninth, and the gates.

#include <gtest/gtest.h>

#include "../support/VirtualPads.h"
#include "GamepadTestSupport.h"
#include "InputTestSupport.h"
#include "input/Gamepad.h"
#include "input/GamepadDevice.h"
#include "input/GamepadMapping.h"
#include "runner/data/GeneralInfo.h"
#include "runner/shell/GameWindow.h"

namespace {

using Events = std::vector<std::pair<std::string, int>>;

class GamepadSdlSlots : public InputTest {
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        UseOffscreenWindow();
        GamepadHardware_Set(GamepadHardware_Sdl());
        Gamepad_LoadBackEnd();
        ASSERT_TRUE(Gamepad_IsSupported());
        Gamepad_Start(true);
        TakeGamepadEvents();
    }
    void TearDown() override
    {
        Gamepad_Shutdown();
        g_GeneralInfo.featureMask = ~uint64_t(0);
        TakeGamepadEvents();
        InputTest::TearDown();
    }
    // The window's pump, then a frame's poll.
    static void PumpAndPoll()
    {
        ProcessMessages();
        Gamepad_Poll();
    }
};

TEST_F(GamepadSdlSlots, AStandardPadIsFoundAndLostByThePump)
{
    auto pad = std::make_unique<VirtualPad>(0x1234, 0x5678);
    PumpAndPoll();
    EXPECT_EQ(TakeGamepadEvents(), (Events{{"gamepad discovered", 0}}));
    EXPECT_EQ(Gamepad_Slot(0)->description, "XInput STANDARD GAMEPAD");
    pad->SetButton(SDL_CONTROLLER_BUTTON_Y, true);
    PumpAndPoll();
    EXPECT_TRUE(Gamepad_Slot(0)->ButtonDown(Gamepad_MapButton(0, 32772))); // gp_face4
    pad.reset();
    PumpAndPoll();
    EXPECT_EQ(TakeGamepadEvents(), (Events{{"gamepad lost", 0}}));
    EXPECT_EQ(Gamepad_Slot(0)->description, "");
}

// Every gp_* button constant on a slot-0 pad reads the SDL button of the standard layout, alone.
TEST_F(GamepadSdlSlots, EveryConstantReadsItsButtonOrAxis)
{
    struct Case {
        int32_t constant;
        SDL_GameControllerButton button;
    };
    const Case cases[] = {
        {32769, SDL_CONTROLLER_BUTTON_A},
        {32770, SDL_CONTROLLER_BUTTON_B},
        {32771, SDL_CONTROLLER_BUTTON_X},
        {32772, SDL_CONTROLLER_BUTTON_Y},
        {32773, SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
        {32774, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
        {32777, SDL_CONTROLLER_BUTTON_BACK},
        {32778, SDL_CONTROLLER_BUTTON_START},
        {32779, SDL_CONTROLLER_BUTTON_LEFTSTICK},
        {32780, SDL_CONTROLLER_BUTTON_RIGHTSTICK},
        {32781, SDL_CONTROLLER_BUTTON_DPAD_UP},
        {32782, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
        {32783, SDL_CONTROLLER_BUTTON_DPAD_LEFT},
        {32784, SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
    };
    VirtualPad pad(0x1234, 0x5678);
    PumpAndPoll();
    GamepadDevice* d = Gamepad_Slot(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.constant);
        pad.SetButton(c.button, true);
        PumpAndPoll();
        for (const Case& other : cases)
            EXPECT_EQ(d->ButtonDown(Gamepad_MapButton(0, other.constant)), other.constant == c.constant)
                << other.constant;
        pad.SetButton(c.button, false);
    }
    // The triggers (gp_shoulderlb, gp_shoulderrb): a full pull reads 0.99609375, held from 128 of 255.
    for (int trigger = 0; trigger < 2; ++trigger) {
        const int32_t constant = 32775 + trigger;
        pad.SetAxis(4 + trigger, 32767);
        PumpAndPoll();
        EXPECT_FLOAT_EQ(d->ButtonValue(Gamepad_MapButton(0, constant)), 0.99609375f);
        pad.SetAxis(4 + trigger, 1); // SDL's half travel: 16384 of 32767, 127 of 255
        PumpAndPoll();
        EXPECT_FALSE(d->ButtonDown(Gamepad_MapButton(0, constant)));
        pad.SetAxis(4 + trigger, 300);
        PumpAndPoll();
        EXPECT_TRUE(d->ButtonDown(Gamepad_MapButton(0, constant)));
        pad.SetAxis(4 + trigger, -32768);
    }
    // The sticks (gp_axislh, gp_axislv, gp_axisrh, gp_axisrv): the vertical ones read down as positive.
    const int16_t raw[4] = {-32768, -32768, 32767, 32767};
    const float expected[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
    for (int axis = 0; axis < 4; ++axis) pad.SetAxis(axis, raw[axis]);
    PumpAndPoll();
    for (int axis = 0; axis < 4; ++axis)
        EXPECT_NEAR(d->AxisValue(Gamepad_MapAxis(0, 32785 + axis)), expected[axis], 1e-4) << axis;
    EXPECT_NEAR(d->AxisValue(1), 1.0f, 1e-4); // raw axis 1 is up as positive
}

TEST_F(GamepadSdlSlots, FeatureBitClearFindsNoStandardPad)
{
    g_GeneralInfo.featureMask = ~uint64_t(4);
    VirtualPad pad(0x1234, 0x5678);
    PumpAndPoll();
    EXPECT_TRUE(TakeGamepadEvents().empty());
}

TEST_F(GamepadSdlSlots, JoysticksRawAndMapped)
{
    VirtualPad raw(SDL_JOYSTICK_TYPE_ARCADE_STICK, 0x0001, 0x0002, 12, 3, 1);
    raw.SetButton(11, true);
    raw.SetAxis(2, -32767);
    raw.SetHat(0, SDL_HAT_LEFTUP);
    PumpAndPoll();
    EXPECT_EQ(TakeGamepadEvents(), (Events{{"gamepad discovered", 4}}));
    GamepadDevice* four = Gamepad_Slot(4);
    EXPECT_EQ(*four->Guid(), "01000200000000000000504944564944");
    EXPECT_EQ(four->ButtonCount(), 12);
    EXPECT_TRUE(four->ButtonDown(11));
    EXPECT_FLOAT_EQ(four->AxisValue(2), -1.0f);
    EXPECT_EQ(four->HatValue(0), 9);

    // A mapping for the next stick's GUID, added before it comes: 10 of its 12 buttons used.
    Gamepad_AddMapping(Gamepad_ParseMapping("03000400000000000000504944564944,Mapped stick,a:b0,b:b1,x:b2,y:b3,"
                                            "back:b4,start:b5,leftshoulder:b6,rightshoulder:b7,leftstick:b8,"
                                            "rightstick:b9,leftx:a0,lefty:a1,dpup:h0.1,platform:Windows,"));
    VirtualPad mapped(SDL_JOYSTICK_TYPE_ARCADE_STICK, 0x0003, 0x0004, 12, 2, 1);
    mapped.SetButton(4, true);
    mapped.SetHat(0, SDL_HAT_UP);
    PumpAndPoll();
    EXPECT_EQ(TakeGamepadEvents(), (Events{{"gamepad discovered", 5}}));
    GamepadDevice* five = Gamepad_Slot(5);
    EXPECT_EQ(five->description, "Mapped stick");
    EXPECT_EQ(five->ButtonCount(), 19);
    EXPECT_TRUE(five->ButtonDown(16));                          // back
    EXPECT_TRUE(five->ButtonDown(Gamepad_MapButton(5, 32781))); // gp_padu from the hat
}

TEST_F(GamepadSdlSlots, FreedRecordsComeBackFirstAndANinthGetsNone)
{
    std::vector<std::unique_ptr<VirtualPad>> sticks;
    for (int i = 0; i < 9; ++i) {
        sticks.push_back(std::make_unique<VirtualPad>(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 7, uint16_t(i), 2, 2, 0));
        PumpAndPoll(); // one at a time, so they fill the slots in order
    }
    EXPECT_EQ(TakeGamepadEvents().size(), 8u);
    EXPECT_EQ(*Gamepad_Slot(5)->Guid(), "07000100000000000000504944564944");
    sticks[1].reset();
    PumpAndPoll();
    auto another = std::make_unique<VirtualPad>(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 7, 99, 2, 2, 0);
    PumpAndPoll();
    EXPECT_EQ(TakeGamepadEvents(), (Events{{"gamepad lost", 5}, {"gamepad discovered", 5}}));
    EXPECT_EQ(*Gamepad_Slot(5)->Guid(), "07006300000000000000504944564944");
}

TEST_F(GamepadSdlSlots, NoDirectInputMakesFourSlots)
{
    VirtualPad stick(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 7, 1, 2, 2, 0);
    VirtualPad pad(0x1234, 0x5678);
    Gamepad_Start(false);
    PumpAndPoll();
    EXPECT_EQ(Gamepad_SlotCount(), 4);
    EXPECT_EQ(TakeGamepadEvents(), (Events{{"gamepad discovered", 0}}));
}

} // namespace
