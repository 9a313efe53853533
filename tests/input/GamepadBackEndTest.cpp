// The two families of slots over a scripted device back end: standard pads into the first free
// slot of 0-3 in the standard layout, joysticks into records of 4-11 from the free stack, raw or
// mapped, their connection events, the focus and feature gates, and -nodirectinput's four slots.

#include <gtest/gtest.h>

#include <utility>

#include "GamepadTestSupport.h"
#include "InputTestSupport.h"
#include "core/Console.h"
#include "input/Gamepad.h"
#include "input/GamepadDevice.h"
#include "input/GamepadJoysticks.h"
#include "gfx/GraphicsDevice.h"
#include "runner/data/GeneralInfo.h"

namespace {

using Events = std::vector<std::pair<std::string, int>>;

// Script-side constants. The device reads by index, so the tests pass these through
// Gamepad_MapButton or Gamepad_MapAxis for the slot first; plain small numbers in the tests are
// device indices already.
constexpr int32_t gp_face1 = 32769, gp_shoulderlb = 32775, gp_select = 32777, gp_start = 32778, gp_padr = 32784;
constexpr int32_t gp_axislh = 32785, gp_axislv = 32786;

// Drives the slots without real devices: a test changes m_hw, calls DeviceChange for arrivals and
// losses or Gamepad_Poll for state, then compares what TakeGamepadEvents returns. Taking the
// events also empties the list, so each comparison covers only what happened since the last one.
class GamepadBackEnd : public InputTest {
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        // The fake has to be in place before the back end loads, because loading is where its
        // startsControllers answer takes effect.
        GamepadHardware_Set(&m_hw);
        Gamepad_LoadBackEnd();
        Gamepad_Start(true);
        TakeGamepadEvents();
    }
    void TearDown() override
    {
        // Shut down while the fake is still installed, then clear the global pointer, since m_hw
        // dies with the fixture.
        Gamepad_Shutdown();
        GamepadHardware_Set(nullptr);
        // The mask is global and one test clears a bit in it, so all bits are set again for the
        // tests that follow.
        g_GeneralInfo.featureMask = ~uint64_t(0);
        TakeGamepadEvents();
        InputTest::TearDown();
    }
    // Looks for both families, as after a device arrives or leaves. It does not read joystick
    // state, so a new joystick gives no event until the next Gamepad_Poll.
    void DeviceChange()
    {
        Gamepad_ScanXInput();
        Gamepad_EnumerateDirectInput();
    }

    FakeGamepadHardware m_hw;
    TErrStreamConsole m_debug;
    // Declared after m_debug on purpose: members are destroyed in reverse order, so the redirect
    // goes before the console it points to.
    ConsoleRedirect m_redirect{g_DebugConsole, &m_debug};
};

TEST_F(GamepadBackEnd, StandardPadsTakeTheFirstFreeSlot)
{
    EXPECT_EQ(Gamepad_SlotCount(), 12);
    int32_t ids[5];
    for (int32_t& id : ids) id = m_hw.AttachController();
    DeviceChange();
    EXPECT_EQ(TakeGamepadEvents(), (Events{{"gamepad discovered", 0},
                                           {"gamepad discovered", 1},
                                           {"gamepad discovered", 2},
                                           {"gamepad discovered", 3}})); // the fifth gets no slot
    EXPECT_EQ(Gamepad_Slot(0)->description, "XInput STANDARD GAMEPAD");
    // The fifth pad is still attached without a slot. One scan both reports the loss and gives it
    // slot 1, so lost slots must be freed before free ones are handed out.
    m_hw.Detach(ids[1]);
    DeviceChange();
    EXPECT_EQ(TakeGamepadEvents(), (Events{{"gamepad lost", 1}, {"gamepad discovered", 1}}));
    // A restarted game hears of every pad present.
    Gamepad_PostDiscoveredEvents();
    EXPECT_EQ(TakeGamepadEvents().size(), 4u);
}

TEST_F(GamepadBackEnd, StandardLayoutAndMotors)
{
    const int32_t id = m_hw.AttachController(3);
    DeviceChange();
    EXPECT_EQ(Gamepad_Slot(0)->description, "XInput ARCADE STICK");
    GamepadStandardState& s = m_hw.devices[id].standard;
    // The three bits should come back as gp_face1, gp_select and gp_padr; gp_start is checked as
    // one that stays up.
    s.buttons = (1u << 12) | (1u << 5) | (1u << 3);
    s.leftTrigger = 255;
    s.sticks[0] = -32768;
    s.sticks[1] = 32767; // fully up
    Gamepad_Slot(0)->SetVibration(0.5f, 1.0f);
    Gamepad_Poll();
    GamepadDevice* pad = Gamepad_Slot(0);
    EXPECT_TRUE(pad->ButtonDown(Gamepad_MapButton(0, gp_face1)));
    EXPECT_TRUE(pad->ButtonDown(Gamepad_MapButton(0, gp_select)));
    EXPECT_TRUE(pad->ButtonDown(Gamepad_MapButton(0, gp_padr)));
    EXPECT_FALSE(pad->ButtonDown(Gamepad_MapButton(0, gp_start)));
    // The trigger is divided by 256, not 255, so a full pull gives 255 / 256 = 0.99609375 and
    // never quite 1.
    EXPECT_FLOAT_EQ(pad->ButtonValue(Gamepad_MapButton(0, gp_shoulderlb)), 0.99609375f);
    EXPECT_FLOAT_EQ(pad->AxisValue(Gamepad_MapAxis(0, gp_axislh)), -1.0f);
    EXPECT_NEAR(pad->AxisValue(Gamepad_MapAxis(0, gp_axislv)), -1.0f, 1e-4);
    // Axis 1 keeps the raw sign, positive for up, while the index that gp_axislv maps to reads
    // negative for up. The two are therefore different indices. The tolerance covers 32767 /
    // 32768, just short of 1.
    EXPECT_NEAR(pad->AxisValue(1), 1.0f, 1e-4);
    // Speeds are cut, not rounded: 0.5 * 65535 = 32767.5 becomes 32767.
    EXPECT_EQ(m_hw.devices[id].rumble[0], 32767);
    EXPECT_EQ(m_hw.devices[id].rumble[1], 65535);
    // Both sides of the default threshold of 0.5: 128 / 256 = 0.5 counts as down, 127 / 256 =
    // 0.496 does not.
    s.leftTrigger = 128;
    Gamepad_Poll();
    EXPECT_TRUE(pad->ButtonDown(Gamepad_MapButton(0, gp_shoulderlb)));
    s.leftTrigger = 127;
    Gamepad_Poll();
    EXPECT_FALSE(pad->ButtonDown(Gamepad_MapButton(0, gp_shoulderlb)));
    // Unknown constants read button and axis 0 on these slots.
    EXPECT_EQ(Gamepad_MapButton(0, 32889), 0);
    EXPECT_EQ(Gamepad_MapAxis(0, 32889), 0);
    // A pad gone at a poll is lost there.
    m_hw.Detach(id);
    Gamepad_Poll();
    EXPECT_EQ(TakeGamepadEvents(), (Events{{"gamepad discovered", 0}, {"gamepad lost", 0}}));
    // The slot object outlives its device, so the pointer taken earlier is still valid and now
    // shows an empty description.
    EXPECT_EQ(pad->description, "");
}

TEST_F(GamepadBackEnd, FeatureBitAndSubsystemGateTheStandardPads)
{
    // Clears only the bit of value 4; with it off, the scan leaves an attached pad without a slot.
    g_GeneralInfo.featureMask = ~uint64_t(4);
    m_hw.AttachController();
    DeviceChange();
    EXPECT_TRUE(TakeGamepadEvents().empty());
    g_GeneralInfo.featureMask = ~uint64_t(0);
    // With the feature bits back on, only the subsystem can keep the pad out now. The back end is
    // loaded again so that it meets the refusal.
    m_hw.startsControllers = false;
    Gamepad_LoadBackEnd();
    DeviceChange();
    EXPECT_TRUE(TakeGamepadEvents().empty());
    EXPECT_FALSE(Gamepad_IsSupported());
    m_debug.Clear();
    Gamepad_CheckSupported();
    Gamepad_CheckSupported();
    // Two calls, one line: the message is not repeated.
    EXPECT_EQ(m_debug.GetText(), "!!!!! SDL game controller subsystem not found. Gamepad support disabled\n");
}

TEST_F(GamepadBackEnd, JoysticksRawWithTheirGuid)
{
    const int32_t id = m_hw.AttachJoystick(0x1234, 0xabcd, 3, 2, 1);
    DeviceChange();
    EXPECT_TRUE(TakeGamepadEvents().empty()); // connected by its first read
    FakeGamepadHardware::Device& d = m_hw.devices[id];
    d.raw.buttons = {0, 1, 1};
    d.raw.axes = {-32768, 16384};
    d.raw.hats = {2 | 4};
    Gamepad_Poll();
    EXPECT_EQ(TakeGamepadEvents(), (Events{{"gamepad discovered", 4}}));
    GamepadDevice* pad = Gamepad_Slot(4);
    // The GUID starts with the two ids from AttachJoystick, each low byte first: 0x1234 becomes
    // 3412 and 0xabcd becomes cdab.
    EXPECT_EQ(*pad->Guid(), "3412cdab000000000000504944564944");
    EXPECT_EQ(pad->description, "stick " + std::to_string(id));
    EXPECT_EQ(pad->ButtonCount(), 3);
    EXPECT_EQ(pad->AxisCount(), 2);
    EXPECT_EQ(pad->HatCount(), 1);
    // 32770 must not land on raw button 0, the only one of the three that is up.
    EXPECT_TRUE(pad->ButtonDown(Gamepad_MapButton(4, gp_face1 + 1)));
    EXPECT_FLOAT_EQ(pad->AxisValue(0), -1.0f);
    // No sign change on a raw joystick: 16384 of 32768 reads as +0.5 through gp_axislv, unlike on
    // a standard pad.
    EXPECT_NEAR(pad->AxisValue(Gamepad_MapAxis(4, gp_axislv)), 0.5f, 1e-4);
    EXPECT_EQ(pad->HatValue(0), 6);
    // Other constants pass unchanged on these slots.
    EXPECT_EQ(Gamepad_MapButton(4, 32889), 32889);
}

TEST_F(GamepadBackEnd, FreedRecordsAreHandedOutFirstAndANinthGetsNone)
{
    int32_t ids[9];
    for (int32_t& id : ids) id = m_hw.AttachJoystick(1, 2, 1, 1, 0);
    DeviceChange();
    Gamepad_Poll();
    // Nine sticks compete for the eight slots 4-11, so one gets no event.
    EXPECT_EQ(TakeGamepadEvents().size(), 8u);
    // The device in slot 5 goes; the next one takes slot 5 again.
    int32_t inFive = -1;
    // The order in which sticks got their slots is not assumed. The nine share their ids, so the
    // one in slot 5 is found by its name, which is unique and serves as the description when no
    // mapping applies.
    for (auto& [id, d] : m_hw.devices)
        if (Gamepad_Slot(5)->description == d.info.name) inFive = id;
    // Stops the test here, as detaching device -1 would make the later checks meaningless.
    ASSERT_GE(inFive, 0);
    m_hw.Detach(inFive);
    DeviceChange();
    const int32_t fresh = m_hw.AttachJoystick(1, 2, 1, 1, 0);
    DeviceChange();
    Gamepad_Poll();
    EXPECT_EQ(TakeGamepadEvents(), (Events{{"gamepad lost", 5}, {"gamepad discovered", 5}}));
    // The freed slot goes to the newly attached stick, not to the ninth one that was left over.
    // Standard pads differ: there a waiting pad moves in at the next scan.
    EXPECT_EQ(Gamepad_Slot(5)->description, "stick " + std::to_string(fresh));
}

TEST_F(GamepadBackEnd, MappedJoysticksUseTheStandardLayout)
{
    Gamepad_AddMapping(Gamepad_ParseMapping("0100020000000000000050494456494400,old,a:b0")); // not this GUID
    Gamepad_AddMapping(Gamepad_ParseMapping(
        "01000200000000000000504944564944,Mapped,a:b1,b:b2,x:b3,y:b4,back:b0,guide:b5,start:b6,leftshoulder:b7,"
        "rightshoulder:b8,lefttrigger:a2,leftx:a0,lefty:a1,dpup:h0.1,dpright:h0.2,dpdown:b9,platform:Windows"));
    const int32_t id = m_hw.AttachJoystick(1, 2, 12, 4, 1);
    DeviceChange();
    FakeGamepadHardware::Device& d = m_hw.devices[id];
    // Raw 0 and 5 feed back and guide; raw 10 and 11 are named by no element and so appear after
    // the standard buttons, as 17 and 18.
    d.raw.buttons = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1};
    d.raw.axes = {32767, 0, -32768, 32767};
    d.raw.hats = {kHatUp};
    Gamepad_Poll();
    GamepadDevice* pad = Gamepad_Slot(4);
    EXPECT_EQ(pad->description, "Mapped");
    EXPECT_EQ(pad->ButtonCount(), 19); // 17 standard, raw buttons 10 and 11 left over
    // 4 standard; raw axes 2 and 3 left over (an axis read as a button marks nothing).
    EXPECT_EQ(pad->AxisCount(), 6);
    EXPECT_TRUE(pad->ButtonDown(16));                              // back
    EXPECT_TRUE(pad->ButtonDown(Gamepad_MapButton(4, gp_select))); // the guide element
    EXPECT_TRUE(pad->ButtonDown(12));                              // d-pad up from the hat
    EXPECT_FALSE(pad->ButtonDown(15));
    EXPECT_FLOAT_EQ(pad->ButtonValue(6), 0.0f); // trigger from a fully negative axis
    EXPECT_TRUE(pad->ButtonDown(17));
    EXPECT_TRUE(pad->ButtonDown(18));
    EXPECT_FLOAT_EQ(pad->AxisValue(0), 1.0f);
    // Raw axis 2 shows up twice, as the trigger's button 6 and as extra axis 4, here with its full
    // signed value.
    EXPECT_FLOAT_EQ(pad->AxisValue(4), -1.0f);
    EXPECT_FLOAT_EQ(pad->AxisValue(5), 1.0f);
    // Tested and removed mappings apply from the next poll.
    pad->RemoveMapping();
    Gamepad_Poll();
    // Back to the 12 raw buttons; the poll does not map the stick again by its GUID.
    EXPECT_EQ(pad->ButtonCount(), 12);
    // A tested mapping applies to this slot even though its GUID text, x, does not match the
    // stick. It uses only raw button 10, so 11 of the 12 are left over.
    pad->TestMapping("x,own,a:b10");
    Gamepad_Poll();
    EXPECT_EQ(pad->ButtonCount(), 17 + 11);
    EXPECT_TRUE(pad->ButtonDown(0));
}

TEST_F(GamepadBackEnd, NoDirectInputMakesFourSlots)
{
    m_hw.AttachJoystick(1, 2, 1, 1, 0);
    m_hw.AttachController();
    // Starts again over the fixture's own start. There is no DeviceChange here, so the pad must be
    // found by the start or the poll, and the joystick has no slot to go to.
    Gamepad_Start(false);
    EXPECT_EQ(Gamepad_SlotCount(), 4);
    Gamepad_Poll();
    EXPECT_EQ(TakeGamepadEvents(), (Events{{"gamepad discovered", 0}}));
}

TEST_F(GamepadBackEnd, WhileTheWindowIsInactiveNothingIsRead)
{
    const int32_t stick = m_hw.AttachJoystick(1, 2, 1, 1, 0);
    const int32_t pad = m_hw.AttachController();
    DeviceChange();
    TakeGamepadEvents();
    m_hw.devices[stick].raw.buttons = {1};
    m_hw.devices[pad].standard.buttons = 1;
    // The flag is global, so it is set back right after the poll, before the checks.
    g_GraphicsDevice.windowActive = false;
    Gamepad_Poll();
    g_GraphicsDevice.windowActive = true;
    EXPECT_TRUE(TakeGamepadEvents().empty());
    EXPECT_FALSE(Gamepad_Slot(0)->ButtonDown(0));
    Gamepad_Poll();
    // The stick's connection comes with its first read, so the inactive window delayed the event
    // as well as the button.
    EXPECT_EQ(TakeGamepadEvents(), (Events{{"gamepad discovered", 4}}));
    EXPECT_TRUE(Gamepad_Slot(0)->ButtonDown(0));
}

// The motors stop while the window is inactive, instead of keeping the speeds the game last asked
// for, which come back with the focus.
TEST_F(GamepadBackEnd, WhileTheWindowIsInactiveTheMotorsStop)
{
    const int32_t pad = m_hw.AttachController();
    DeviceChange();
    Gamepad_Slot(0)->SetVibration(0.5f, 1.0f);
    const auto motors = [&] { return std::pair<int, int>(m_hw.devices[pad].rumble[0], m_hw.devices[pad].rumble[1]); };
    Gamepad_Poll();
    EXPECT_EQ(motors(), std::pair(32767, 65535));
    g_GraphicsDevice.windowActive = false;
    Gamepad_Poll();
    g_GraphicsDevice.windowActive = true;
    // The flag is already active again here, but the motors stay at 0 until the next poll.
    EXPECT_EQ(motors(), std::pair(0, 0));
    Gamepad_Poll();
    // SetVibration was not called again: the slot kept the requested speeds while the motors were
    // stopped.
    EXPECT_EQ(motors(), std::pair(32767, 65535));
}

} // namespace
