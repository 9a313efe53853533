// The mapping builder's fixed mappings on fake slots: by platform (the Switch with and without a
// lone Joy-Con, the consoles' triggers, the iOS family), by device (XInput inside and outside
// Steam Input, the Xbox One Wireless pad, the Joy-Con reported as a Pro Controller, the N64 pad,
// the Mega Drive pads, the Linux HID Joy-Con), and the corrections of a parsed definition.

#include "GamepadDeviceTestSupport.h"

#include <functional>

#include "inputlib/gamepads/InputGamepadsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

class GamepadFixedMappings : public GamepadDeviceTest {};

TEST_F(GamepadFixedMappings, EachPlatformAndDeviceGetsItsTable)
{
    // The two defaulted members let a case leave out traces and scaleTrigger when it expects no
    // trace and no pending recalibration.
    struct Case {
        const char* name;
        double osType;
        // Runs after the pad is constructed and before the mapping is built, so it can replace
        // what construction found out about the device.
        std::function<void(const Value&)> device;
        std::vector<std::string> cells; // the SDL2 definition
        size_t count;
        // A sample, not the whole mapping; count is what catches missing or extra entries.
        std::vector<std::string> some; // entries among them
        Lines traces = {};
        bool scaleTrigger = false;
    };
    // The returned function holds its own copy of the list, because it is called later, in the
    // loop, when the argument is gone.
    const auto with = [](std::vector<std::pair<const Name*, Value>> members) {
        return [members](const Value& pad) {
            for (const auto& [name, value] : members) Set(pad, *name, value);
        };
    };
    const auto none = [](const Value&) {};
    // Writes the ids and counts into the struct only. The faked built-ins keep reporting 15
    // buttons, 6 axes and 1 hat, so these cases rest on the builder reading the pad's members.
    const auto stick = [](double buttons, double axes, double hats, const char* vendor, const char* product) {
        return [=](const Value& pad) {
            Set(pad, n_vendor, String(vendor));
            Set(pad, n_product, String(product));
            Set(pad, n_button_count, Real(buttons));
            Set(pad, n_axis_count, Real(axes));
            Set(pad, n_hat_count, Real(hats));
        };
    };
    // With no cells the entries can only come from a fixed table. Where cells are given, the count
    // shows which way the builder went: the Joy-Con with one hat gets 14 entries, while the same
    // ids with two hats yield just the parsed "a b0". Corrections add to the parse: four Android
    // d-pad cells become eight entries once the hat is added, and four PS4 cells become five with
    // the touchpad. The neighbouring "not" cases change one condition each and expect the parsed
    // entries alone.
    const Case cases[] = {
        {"a lone Joy-Con on the Switch has no d-pad, triggers or back",
         kOsSwitch,
         with({{&n_raw_type, "SwitchJoyConLeft"_s}}),
         {},
         13,
         {"a b1", "leftshoulder b6", "rightstick b5"}},
        {"a Pro Controller on the Switch", kOsSwitch, none, {}, 20, {"dpup b32781", "back b11", "lefttrigger b8"}},
        {"the PS4's triggers are axes 4 and 5",
         kOsPs4,
         none,
         {},
         20,
         {"lefttrigger a4", "righttrigger a5", "leftx a32785"}},
        {"platform 15's are their constants", kOsXboxOne, none, {}, 20, {"lefttrigger a32775", "a b32769"}},
        {"an XInput pad outside Steam Input waits to recalibrate",
         kOsWindows,
         with({{&n_xinput, Bool(true)}}),
         {},
         20,
         {"dpup b0", "lefty a1 reverse", "a b12", "lefttrigger a4106 scale63", "righttrigger a4107 scale63"},
         {},
         true},
        {"an XInput pad with a Steam handle reads full scale",
         kOsWindows,
         with({{&n_xinput, Bool(true)}, {&n___steam_handle, Real(7)}}),
         {},
         20,
         {"lefttrigger a4106 scale255"}},
        {"an Xbox One Wireless pad without trigger data",
         kOsWindows,
         stick(17, 6, 1, "5e04", "e002"),
         {},
         21,
         {"dpup h0.1", "dpleft h0.8", "lefttrigger none0", "guide b16"},
         {"Input: Setting Xbox One Wireless controller to alternate mapping. Trigger data unavailable."}},
        {"a Joy-Con reported as a Pro Controller reads its stick from the hat",
         kOsWindows,
         stick(16, 4, 1, "7e05", "0920"),
         {},
         14,
         {"leftx hp0 -0 +0 masks 8/2", "lefty hp0 -0 +0 masks 1/4", "misc1 b13"},
         {"Input: Overriding mapping from Switch Pro to Joy-Con"}},
        {"the same with two hats is parsed", kOsWindows, stick(16, 4, 2, "7e05", "0920"), {"a:b0"}, 1, {"a b0"}},
        {"an N64-style pad's C buttons are button pairs",
         kOsWindows,
         [&](const Value& pad) {
             stick(12, 2, 1, "6325", "7505")(pad);
             // Set on top of the ids and counts from stick. In the expected "bp -3 +8", button 3
             // pushes the axis negative and button 8 positive.
             Set(pad, n_raw_type, kRawCommunityN64);
         },
         {},
         15,
         {"rightx bp -3 +8", "righty bp -9 +0", "leftx a0"},
         {"Input: Overriding mapping to N64"}},
        {"a Mega Drive 6-button pad on Linux",
         kOsLinux,
         [&](const Value& pad) {
             stick(12, 0, 1, "7e05", "1720")(pad);
             Set(pad, n_raw_type, "CommunitySaturn"_s);
             // The description decides here: the next case has the same ids, counts and raw type,
             // but its text names neither pad.
             Set(pad, n_description, "Retro Genesis 6btn"_s);
         },
         {},
         13,
         {"x b6", "guide b12"},
         {"Input: Overriding mapping to Mega Drive 6b"}},
        {"a Saturn adapter with neither pad goes on to the parse",
         kOsLinux,
         [&](const Value& pad) {
             stick(12, 0, 1, "7e05", "1720")(pad);
             Set(pad, n_raw_type, "CommunitySaturn"_s);
             // No fixed table is chosen for this text, so the definition's single cell is parsed
             // and gives "a b3".
             Set(pad, n_description, "Retro Saturn"_s);
         },
         {"a:b3"},
         1,
         {"a b3"}},
        {"a Linux Joy-Con (right) stick",
         kOsLinux,
         with({{&n_raw_type, "HIDJoyConRight"_s}}),
         {},
         11,
         {"leftx a1 reverse limited_range", "lefty a0 limited_range"},
         {"Input: Overriding mapping to Joy-Con Right"}},
        {"a lone Joy-Con on iOS",
         3,
         with({{&n_raw_type, "SwitchJoyConRight"_s}}),
         {"a:b5"},
         10,
         {"leftx bp -9 +10"},
         {"Input: Gamepad 4 cannot remove Tarnwick's native mapping string, this feature is not supported by Input on "
          "this platform"}},
        {"another pad on iOS gets nothing", 3, none, {"a:b5"}, 0, {}},
        {"an Android d-pad of buttons 11 to 14 becomes the hat",
         kOsAndroid,
         stick(15, 4, 1, "", ""),
         {"dpup:b11", "dpdown:b12", "dpleft:b13", "dpright:b14"},
         8,
         {"dpup h0.1", "dpleft h0.8"}},
        {"not with a vendor",
         kOsAndroid,
         stick(15, 4, 1, "aaaa", ""),
         {"dpup:b11", "dpdown:b12", "dpleft:b13", "dpright:b14"},
         4,
         {}},
        {"not in another order",
         kOsAndroid,
         stick(15, 4, 1, "", ""),
         {"dpup:b12", "dpdown:b11", "dpleft:b13", "dpright:b14"},
         4,
         {}},
        {"a PS4 pad gets its touchpad",
         kOsWindows,
         with({{&n_simple_type, "ps4"_s}}),
         {"x:b0", "a:b1", "b:b2", "y:b3"},
         5,
         {"touchpad b13"}},
        {"not when it maps one",
         kOsWindows,
         with({{&n_simple_type, "ps4"_s}}),
         {"x:b0", "a:b1", "b:b2", "y:b3", "touchpad:b5"},
         5,
         {"touchpad b5"}},
        {"not when x is not button 0",
         kOsWindows,
         with({{&n_simple_type, "ps4"_s}}),
         {"x:b4", "a:b1", "b:b2", "y:b3"},
         4,
         {}},
        {"an Ouya's guide button", kOsWindows, with({{&n_raw_type, kRawOuya}}), {"a:b0"}, 2, {"guide b15"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartOn(c.osType);
        // Every case uses slot 4, the XInput ones too; what kind of pad it is comes from the
        // members set below.
        const Value pad = NewPad(4);
        // Set before the case's own changes, so that a case needing xinput true can override it.
        Set(pad, n_xinput, Bool(false));
        Set(pad, n_guessed_type, Bool(false));
        c.device(pad);
        // Discards what set-up and construction traced, so the comparison below covers the build
        // alone.
        NewLines();
        Build(pad, c.cells);
        const std::vector<std::string> entries = Entries(pad);
        EXPECT_EQ(entries.size(), c.count);
        // Entries are matched as whole strings, so a flag or scale missing from the expected text
        // fails the case: "lefty a1 reverse" does not match an entry that is also inverted.
        for (const std::string& entry : c.some)
            EXPECT_NE(std::find(entries.begin(), entries.end(), entry), entries.end()) << entry;
        Lines traces = InputLines(NewLines());
        // This general message is left out of the comparison so that cases list only the traces
        // particular to them. The iOS message about not being able to remove the mapping is a
        // different text and stays.
        std::erase(traces, "Input: Gamepad 4 has a custom mapping, clearing Tarnwick's native mapping string");
        EXPECT_EQ(traces, c.traces);
        // True only for the XInput pad without a Steam handle, whose triggers start at scale 63;
        // with a handle they are at 255 from the start and nothing is left to recalibrate.
        EXPECT_EQ(bool(Get(pad, n_scale_trigger)), c.scaleTrigger);
    }
}

TEST_F(GamepadFixedMappings, TheXInputTriggersReadTheRunnersEightBitFractionAsOneOnceRecalibrated)
{
    StartOn(kOsWindows);
    // Slot 0 is described as an XInput pad, and constructing the struct already maps it, so Build
    // is not needed before checking scale_trigger.
    const Value pad = NewPad(0);
    ASSERT_TRUE(bool(Get(pad, n_scale_trigger)));
    NewLines();
    // The largest value of an eight-bit trigger when the runner divides by 256, just short of 1.
    // Assigning the map replaces it whole, so other axes read 0.
    Pad().axisValues = {{kRawXInputTriggerLeft, 255.0 / 256}};
    TickReady(pad);
    // The reading times 256, divided by the new scale: 255/256 gives 255, and 255/255 is exactly
    // 1.
    EXPECT_EQ(Run(twl_Script_input_gamepad_value, Real(0), Real(gp_shoulderlb)).ToReal(), 1);
    EXPECT_EQ(InputLines(NewLines()), Lines{"Input: Recalibrated XInput trigger scale for gamepad 0"});
    Pad().axisValues = {{kRawXInputTriggerLeft, 0.5}};
    // A plain tick is enough now, since the scan delay has already passed.
    Do(pad, n_tick);
    // Half of 256 is 128, and over the recalibrated scale of 255 that is about 0.502 rather than
    // 0.5. It also shows that the new scale persists after the tick that set it.
    EXPECT_DOUBLE_EQ(Run(twl_Script_input_gamepad_value, Real(0), Real(gp_shoulderlb)).ToReal(), 128.0 / 255);
}

} // namespace
