// The gamepad built-ins as scripts call them: defaults for slots out of range, the settings'
// range errors, GUID and mapping texts, options' messages, the hardware mapping database's
// built-ins and the missing-subsystem message.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../lib/FileTestSupport.h"
#include "GamepadTestSupport.h"
#include "InputTestSupport.h"
#include "core/Console.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "input/Gamepad.h"
#include "input/GamepadDevice.h"

namespace {

// Each ordered comparison with NaN is false, so a check written as "below 0 or above 1" would let
// it through. The settings test pins the outcome: an error for a dead zone, 0 for a vibration
// speed.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A value argument: a real or a text.
struct Arg {
    // Implicit, so that a braced list can mix numbers and texts. Write 0.0 rather than 0 in such a
    // list: a literal 0 converts equally well to a double and to a null pointer, and would not
    // compile.
    Arg(double r) : real(r) {}      // NOLINT: implicit by design
    Arg(const char* t) : text(t) {} // NOLINT: implicit by design
    double real = 0;
    // Null marks the argument as a real.
    const char* text = nullptr;
};

// The result as text ("r:<number>", "s:<text>", "b:<0|1>" or "u").
std::string Call(const char* name, std::vector<Arg> args)
{
    int32_t id = -1;
    // EXPECT rather than ASSERT, because a gtest ASSERT can only be used in a function that
    // returns void.
    EXPECT_TRUE(Code_Function_Find(name, &id)) << name;
    // Sized once and never grown, so the pointers collected below stay valid through the call.
    std::vector<RValue> values(args.size());
    std::vector<RValue*> pointers;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i].text != nullptr)
            RValue_MakeString(&values[i], args[i].text);
        else
            RValue_MakeReal(&values[i], args[i].real);
        pointers.push_back(&values[i]);
    }
    RValue result;
    // A built-in that leaves its result alone then reads as "u".
    RValue_MakeUndefined(&result);
    std::string text;
    try {
        CallBuiltinByIndex(nullptr, nullptr, &result, int(args.size()), id, pointers.data());
        switch (result.Kind()) {
        case VALUE_REAL:
            // std::to_string writes six decimals, so expected texts are rounded: 0.99609375
            // appears as 0.996094.
            text = "r:" + std::to_string(result.AsReal());
            break;
        case VALUE_STRING:
            text = std::string("s:") + result.AsString();
            break;
        case VALUE_BOOL:
            text = "b:" + std::to_string(int(result.AsBool()));
            break;
        default:
            text = "u";
        }
    } catch (const RuntimeError&) {
        // Caught here so that the frees below also run after a script error; the text was copied
        // out of the result by then.
        text = "error";
    }
    RValue_Free(&result);
    for (RValue& v : values) RValue_Free(&v);
    return text;
}

// Puts one standard pad in slot 0 before each test and leaves the other slots empty. The pad is
// found by a scan but not polled, so a test that needs its state calls Gamepad_Poll itself.
class GamepadBuiltins : public InputTest {
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        GamepadHardware_Set(&m_hw);
        Gamepad_LoadBackEnd();
        Gamepad_Start(true);
        m_pad = m_hw.AttachController();
        Gamepad_ScanXInput();
        TakeGamepadEvents();
        // Console text from the setup is dropped, so a test can compare the whole text with its
        // own messages.
        m_debug.Clear();
    }
    void TearDown() override
    {
        Gamepad_Shutdown();
        GamepadHardware_Set(nullptr);
        TakeGamepadEvents();
        InputTest::TearDown();
    }

    FakeGamepadHardware m_hw;
    int32_t m_pad = -1;
    TErrStreamConsole m_debug;
    ConsoleRedirect m_redirect{g_DebugConsole, &m_debug};
};

TEST_F(GamepadBuiltins, SlotsOutOfRangeGiveTheDefaults)
{
    EXPECT_EQ(Call("gamepad_get_device_count", {}), "r:12.000000");
    EXPECT_EQ(Call("gamepad_is_supported", {}), "r:1.000000");
    // Just below the first slot, just past the last of the 12, and far out.
    for (double bad : {-1.0, 12.0, 99.0}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(Call("gamepad_is_connected", {bad}), "r:0.000000");
        EXPECT_EQ(Call("gamepad_get_description", {bad}), "s:");
        EXPECT_EQ(Call("gamepad_get_button_threshold", {bad}), "r:0.000000");
        EXPECT_EQ(Call("gamepad_set_axis_deadzone", {bad, 7.0}), "r:0.000000"); // no range error either
        EXPECT_EQ(Call("gamepad_button_check", {bad, 32769.0}), "r:0.000000");
        EXPECT_EQ(Call("gamepad_axis_value", {bad, 32785.0}), "r:0.000000");
        EXPECT_EQ(Call("gamepad_get_guid", {bad}), "s:device index out of range");
        EXPECT_EQ(Call("gamepad_get_mapping", {bad}), "s:device index out of range");
        EXPECT_EQ(Call("gamepad_set_option", {bad, "x", 1.0}), "b:0");
        EXPECT_EQ(Call("gamepad_get_option", {bad, "x"}), "u");
    }
    // Slots out of range stay silent, even for options; the same option calls on a slot in range
    // do write a message.
    EXPECT_EQ(m_debug.GetText(), "");
}

TEST_F(GamepadBuiltins, SettingsAndTheirRangeErrors)
{
    EXPECT_EQ(Call("gamepad_get_button_threshold", {0.0}), "r:0.500000");
    // The upper end, 1.0, is allowed.
    EXPECT_EQ(Call("gamepad_set_axis_deadzone", {0.0, 1.0}), "r:0.000000");
    EXPECT_EQ(Call("gamepad_get_axis_deadzone", {0.0}), "r:1.000000");
    EXPECT_EQ(Call("gamepad_set_axis_deadzone", {0.0, 1.01}), "error");
    EXPECT_EQ(Call("gamepad_set_axis_deadzone", {0.0, kNaN}), "error");
    // The two refused calls left the earlier value in place.
    EXPECT_EQ(Call("gamepad_get_axis_deadzone", {0.0}), "r:1.000000");
    EXPECT_EQ(Call("gamepad_set_button_threshold", {0.0, -0.1}), "error");
    EXPECT_EQ(Call("gamepad_set_button_threshold", {0.0, 0.25}), "r:0.000000");
    EXPECT_EQ(Call("gamepad_get_button_threshold", {0.0}), "r:0.250000");
    // Vibration does not raise range errors: NaN becomes 0 and 2.0 is limited to 1.
    EXPECT_EQ(Call("gamepad_set_vibration", {0.0, kNaN, 2.0}), "r:0.000000");
    EXPECT_EQ(Gamepad_Slot(0)->vibrationLeft, 0.0f);
    EXPECT_EQ(Gamepad_Slot(0)->vibrationRight, 1.0f);
    EXPECT_EQ(Call("gamepad_set_colour", {0.0, 255.0}), "r:0.000000");
}

TEST_F(GamepadBuiltins, GuidsMappingsAndOptions)
{
    EXPECT_EQ(Call("gamepad_get_guid", {0.0}), "s:none");
    EXPECT_EQ(Call("gamepad_get_mapping", {0.0}), "s:no mapping");
    EXPECT_EQ(Call("gamepad_test_mapping", {0.0, "g,n,a:b1"}), "u");
    // The text is rebuilt from the parsed mapping, not echoed: the platform is filled in after the
    // name and a comma ends the list.
    EXPECT_EQ(Call("gamepad_get_mapping", {0.0}), "s:g,n,platform:Windows,a:b1,");
    EXPECT_EQ(Call("gamepad_remove_mapping", {0.0}), "u");
    EXPECT_EQ(Call("gamepad_get_mapping", {0.0}), "s:no mapping");
    EXPECT_EQ(Call("gamepad_set_option", {0.0, "light", 1.0}), "b:0");
    // Slot 5 is in range but has no device, and the option name is a real, which the message shows
    // as empty.
    EXPECT_EQ(Call("gamepad_set_option", {5.0, 3.0, 1.0}), "b:0");
    EXPECT_EQ(Call("gamepad_get_option", {0.0, "light"}), "u");
    EXPECT_EQ(m_debug.GetText(), "Failed to set option 'light' for gamepad 0.\n"
                                 "Failed to set option '' for gamepad 5.\n"
                                 "Could not get option 'light' for gamepad 0.\n");
}

TEST_F(GamepadBuiltins, TheHardwareMappingDatabase)
{
    FileRoots roots;
    // The database may already hold mappings, and the listing below is compared whole.
    Gamepad_ClearMappings();
    EXPECT_EQ(Call("gamepad_get_hardware_mappings", {}), "s:");
    EXPECT_EQ(Call("gamepad_add_hardware_mapping_from_string", {"a,first,b:b2"}), "u");
    EXPECT_EQ(Call("gamepad_add_hardware_mapping_from_string", {"b,second,platform:linux,x:h0.4"}), "u");
    // A text that does not parse adds nothing and raises no script error; it only writes the
    // console message checked at the end.
    EXPECT_EQ(Call("gamepad_add_hardware_mapping_from_string", {"broken"}), "u");
    EXPECT_EQ(Call("gamepad_get_hardware_mappings", {}),
              "s:b,second,platform:linux,x:h0.4,\na,first,platform:Windows,b:b2,\n");
    // A missing file counts as 0 mappings, without a message.
    EXPECT_EQ(Call("gamepad_add_hardware_mapping_from_file", {"missing.txt"}), "r:0.000000");
    // Covers a comment line, both kinds of line ending and a last line without one. The result is
    // the number of mappings added, 2, not the number of lines.
    FileRoots::Put(roots.game / "pads.txt", "# two\nc,third,y:b1\r\nd,fourth,y:b2");
    EXPECT_EQ(Call("gamepad_add_hardware_mapping_from_file", {"pads.txt"}), "r:2.000000");
    EXPECT_EQ(m_debug.GetText(), "Unable to parse mapping string - broken\n");
}

TEST_F(GamepadBuiltins, ReadsTranslateTheConstants)
{
    m_hw.devices[m_pad].standard.buttons = 1u << 12; // A
    m_hw.devices[m_pad].standard.rightTrigger = 255;
    Gamepad_Poll();
    EXPECT_EQ(Call("gamepad_button_check", {0.0, 32769.0}), "r:1.000000");
    // The first poll takes the button from up to down, so it is pressed as well as held.
    EXPECT_EQ(Call("gamepad_button_check_pressed", {0.0, 32769.0}), "r:1.000000");
    EXPECT_EQ(Call("gamepad_button_check_released", {0.0, 32769.0}), "r:0.000000");
    EXPECT_EQ(Call("gamepad_button_value", {0.0, 32776.0}), "r:0.996094");
    EXPECT_EQ(Call("gamepad_button_count", {0.0}), "r:16.000000");
    // A standard pad has 16 buttons and 4 axes, one button fewer than the 17 that a mapped
    // joystick starts with.
    EXPECT_EQ(Call("gamepad_axis_count", {0.0}), "r:4.000000");
    EXPECT_EQ(Call("gamepad_hat_count", {0.0}), "r:0.000000");
    EXPECT_EQ(Call("gamepad_hat_value", {0.0, 0.0}), "r:0.000000");
    EXPECT_EQ(Call("gamepad_get_description", {0.0}), "s:XInput STANDARD GAMEPAD");
    // Without the standard-pad subsystem the reading built-ins say so once, and read on.
    m_hw.startsControllers = false;
    // Loading again makes the refusal count while the pad stays in its slot, so the button polled
    // earlier still reads as down.
    Gamepad_LoadBackEnd();
    EXPECT_EQ(Call("gamepad_is_supported", {}), "r:0.000000");
    EXPECT_EQ(Call("gamepad_button_check", {0.0, 32769.0}), "r:1.000000");
    EXPECT_EQ(Call("gamepad_axis_value", {0.0, 32785.0}), "r:0.000000");
    EXPECT_EQ(m_debug.GetText(), "!!!!! SDL game controller subsystem not found. Gamepad support disabled\n");
}

} // namespace
