// The SDL device back end on SDL's virtual joysticks: what it lists, the standard pads' layout
// (buttons, triggers to 8 bits, y upwards), motors, raw joysticks, loss on detaching, and the
// legacy joystick queries over the same devices.

#include <gtest/gtest.h>

#include "../support/VirtualPads.h"
#include "platform/GamepadHardware.h"
#include "platform/Joystick.h"

namespace {

// Starts the SDL back end before each test and stops it afterwards; the tests attach their virtual
// pads in between.
class GamepadSdl : public testing::Test {
protected:
    void SetUp() override
    {
        m_hw = GamepadHardware_Sdl();
        ASSERT_TRUE(m_hw->Start()) << SDL_GetError();
    }
    void TearDown() override { m_hw->Stop(); }

    // The result points into m_listed, which the next call fills again, so it must not be kept
    // across calls.
    const GamepadHardwareDevice* Listed(int32_t id)
    {
        m_hw->List(&m_listed);
        for (const GamepadHardwareDevice& d : m_listed)
            if (d.id == id) return &d;
        return nullptr;
    }

    IGamepadHardware* m_hw = nullptr;
    std::vector<GamepadHardwareDevice> m_listed;
};

TEST_F(GamepadSdl, StandardPadsReadInTheStandardLayout)
{
    VirtualPad pad(0x1234, 0x5678);
    ASSERT_TRUE(pad.Attached());
    const GamepadHardwareDevice* listed = Listed(pad.id);
    ASSERT_NE(listed, nullptr);
    EXPECT_TRUE(listed->controller);
    EXPECT_EQ(listed->subtype, 1);
    ASSERT_TRUE(m_hw->Open(pad.id));

    pad.SetButton(SDL_CONTROLLER_BUTTON_A, true);
    pad.SetButton(SDL_CONTROLLER_BUTTON_BACK, true);
    pad.SetButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    pad.SetButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
    pad.SetAxis(4, 32767);  // left trigger fully pulled
    pad.SetAxis(1, -32768); // left stick fully up
    pad.SetAxis(3, 32767);  // right stick fully down
    pad.SetAxis(0, -32768);
    // The virtual pad's changes are read only after this update, as are detachments further down.
    m_hw->Update();
    GamepadStandardState s;
    ASSERT_TRUE(m_hw->ReadStandard(pad.id, &s));
    // In the order set above: A is bit 12, back bit 5, d-pad right bit 3 and the right shoulder
    // bit 9.
    EXPECT_EQ(s.buttons, (1u << 12) | (1u << 5) | (1u << 3) | (1u << 9));
    EXPECT_EQ(s.leftTrigger, 255);
    EXPECT_EQ(s.rightTrigger, 0);
    EXPECT_EQ(s.sticks[0], -32768);
    // SDL counts y downwards, so the sign is flipped. Negating -32768 would give 32768, one more
    // than 16 bits hold, so fully up reads 32767, while fully down reads -32767.
    EXPECT_EQ(s.sticks[1], 32767);
    EXPECT_EQ(s.sticks[3], -32767);
    GamepadRawState raw;
    EXPECT_FALSE(m_hw->ReadRaw(pad.id, &raw)); // a standard pad is not read raw

    m_hw->Rumble(pad.id, 32767, 65535);
    EXPECT_EQ(pad.rumble[0], 32767);
    EXPECT_EQ(pad.rumble[1], 65535);

    pad.Detach();
    m_hw->Update();
    EXPECT_FALSE(m_hw->ReadStandard(pad.id, &s));
    EXPECT_EQ(Listed(pad.id), nullptr);
    // The device is still open on this side after it detached, so it is closed all the same.
    m_hw->Close(pad.id);
}

TEST_F(GamepadSdl, OtherJoysticksReadRaw)
{
    // 12 buttons, 3 axes and one hat, which set the lengths of the raw vectors below.
    VirtualPad stick(SDL_JOYSTICK_TYPE_ARCADE_STICK, 0x0e8f, 0x0012, 12, 3, 1);
    ASSERT_TRUE(stick.Attached());
    const GamepadHardwareDevice* listed = Listed(stick.id);
    ASSERT_NE(listed, nullptr);
    EXPECT_FALSE(listed->controller);
    EXPECT_EQ(listed->vendor, 0x0e8f);
    EXPECT_EQ(listed->product, 0x0012);
    ASSERT_TRUE(m_hw->Open(stick.id));
    stick.SetButton(11, true);
    stick.SetAxis(2, -32768);
    stick.SetHat(0, SDL_HAT_LEFTDOWN);
    m_hw->Update();
    GamepadRawState raw;
    ASSERT_TRUE(m_hw->ReadRaw(stick.id, &raw));
    EXPECT_EQ(raw.buttons, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(raw.axes, (std::vector<int16_t>{0, 0, -32768}));
    // SDL's bits for down, 4, and left, 8, held together.
    EXPECT_EQ(raw.hats, (std::vector<uint8_t>{4 | 8}));
    GamepadStandardState s;
    EXPECT_FALSE(m_hw->ReadStandard(stick.id, &s));
    EXPECT_FALSE(m_hw->Open(-5));
}

// The legacy calls take a position in the device list, 0 or 1, not an SDL id.
TEST_F(GamepadSdl, LegacyQueriesReadTheFirstTwoDevices)
{
    Joystick_SetBackend(Joystick_SdlBackend());
    VirtualPad stick(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 1, 2, 4, 3, 1);
    ASSERT_TRUE(stick.Attached());
    stick.SetAxis(0, -32768);
    stick.SetAxis(1, 32767);
    stick.SetButton(2, true);
    stick.SetHat(0, SDL_HAT_RIGHTUP);
    JoystickPosition p;
    ASSERT_TRUE(Joystick_GetPosEx(0, &p));
    EXPECT_EQ(p.x, 0u);
    // Axes become unsigned around a centre of 32767: 32767 + 32767 = 65534, an untouched axis
    // reads 32767, and -32768 is held at 0.
    EXPECT_EQ(p.y, 65534u);
    EXPECT_EQ(p.z, 32767u);
    // Button index 2 as a mask: 1 << 2 = 4.
    EXPECT_EQ(p.buttons, 4u);
    EXPECT_EQ(p.buttonNumber, 1u);
    // Hundredths of a degree clockwise from up, so up and right together are 45 degrees, 4500.
    EXPECT_EQ(p.pov, 4500u);
    EXPECT_FALSE(Joystick_GetPos(1, &p));
    stick.Detach();
    EXPECT_FALSE(Joystick_GetPos(0, &p));
    // The back end is global, so it is reset before other tests query joysticks.
    Joystick_SetBackend(nullptr);
}

} // namespace
