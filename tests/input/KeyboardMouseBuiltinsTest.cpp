// The keyboard and mouse built-ins as scripts call them, over the frame the update made; and
// the interaction group's registration in a game of major version 2.

#include <string>
#include <vector>

#include "InputTestSupport.h"
#include "core/FunctionTable.h"
#include "input/InputState.h"
#include "input/InputUpdate.h"
#include "runner/builtins/Builtins.h"
#include "runner/data/GeneralInfo.h"
#include "runner/shell/RuntimeReset.h"
#include "script/KeyboardCheck.h"

namespace {

constexpr int kA = 65;

class KeyboardMouseBuiltins : public InputTest {};

// Each row is asked twice, first with nothing held and then with A held. Key 0 stands for no key
// and key 1 for any key, so row {0, 1, 0} answers 1 and then 0, and row {1, 0, 1} the reverse.
TEST_F(KeyboardMouseBuiltins, KeyboardChecksOfNoKeyAnyKeyAndOutOfRangeKeys)
{
    struct Row {
        double key;
        double noKeyHeld;
        double aHeld;
    };
    // The last rows answer 0 in both states: 66 is never pressed, 256 and -1 are out of range, and
    // 2.7 becomes 2 in the direct entry, a key that is not held.
    const Row rows[] = {{0, 1, 0}, {1, 0, 1}, {kA, 0, 1}, {66, 0, 0}, {256, 0, 0}, {-1, 0, 0}, {2.7, 0, 0}};
    // Compiled scripts' direct entry, through the kit's hook, follows the built-in's rule.
    const auto fast = [](double key) { return double(twl::KeyboardCheck_Fast(int32_t(key))); };
    IO_UpdateFrame();
    for (const Row& row : rows) {
        EXPECT_EQ(Check("keyboard_check", {row.key}), row.noKeyHeld) << row.key;
        EXPECT_EQ(fast(row.key), row.noKeyHeld) << row.key;
    }
    EXPECT_EQ(Check("keyboard_check_pressed", {0}), 1);
    Send(KeyDown(kA));
    IO_UpdateFrame();
    for (const Row& row : rows) {
        EXPECT_EQ(Check("keyboard_check", {row.key}), row.aHeld) << row.key;
        EXPECT_EQ(fast(row.key), row.aHeld) << row.key;
    }
    // A went down in this frame and nothing came up, so any key counts as pressed while no key
    // counts as released.
    EXPECT_EQ(Check("keyboard_check_pressed", {1}), 1);
    EXPECT_EQ(Check("keyboard_check_pressed", {0}), 0);
    EXPECT_EQ(Check("keyboard_check_released", {0}), 1);
}

TEST_F(KeyboardMouseBuiltins, TheMouseRuleWithOnlyTheFourthButtonHeld)
{
    Send(ButtonDown(4));
    IO_UpdateFrame();
    struct Row {
        const char* name;
        double button;
        double expected;
    };
    // Button -1 asks for any button and 0 for none. With 4 held, -1 gives 1 and 0 gives 0, yet 0
    // gives 1 for released because no button came up in this frame.
    const Row rows[] = {
        {"mouse_check_button", -1, 1},        {"mouse_check_button", 0, 0},
        {"mouse_check_button", 4, 1},         {"mouse_check_button", 1, 0},
        {"mouse_check_button", 6, 0},         {"mouse_check_button_pressed", -1, 1},
        {"mouse_check_button_pressed", 0, 0}, {"mouse_check_button_released", 0, 1},
    };
    for (const Row& row : rows) EXPECT_EQ(Check(row.name, {row.button}), row.expected) << row.name << " " << row.button;
    // The device checks share the rule; a device that does not exist answers 0.
    EXPECT_EQ(Check("device_mouse_check_button", {0, 0}), 0);
    // Device 3 exists and holds nothing, so asking it for no button is true; device 10 gets 0 for
    // the same question.
    EXPECT_EQ(Check("device_mouse_check_button", {3, 0}), 1);
    EXPECT_EQ(Check("device_mouse_check_button", {10, 0}), 0);
    EXPECT_EQ(Check("Pelto_MouseCheckButton", {0, 4}), 1);
}

TEST_F(KeyboardMouseBuiltins, MouseClearOfAnyButtonClearsDeviceZeroOnly)
{
    WindowMessage touch;
    touch.kind = WindowMessageKind::PointerDown;
    Send(touch); // record 0
    touch.pointerId = 1;
    Send(touch); // record 1: device 1
    Send(ButtonDown(1));
    Send(ButtonDown(5));
    IO_UpdateFrame();
    // Makes sure the second touch reads as button 1 of device 1 before the clear, so that the
    // later checks show it survived.
    ASSERT_EQ(Check("device_mouse_check_button", {1, 1}), 1);
    CallBuiltin("mouse_clear", {-1});
    EXPECT_EQ(Check("mouse_check_button", {-1}), 0);
    EXPECT_EQ(Check("mouse_check_button_pressed", {1}), 0);
    EXPECT_EQ(Check("device_mouse_check_button", {1, 1}), 1);
    EXPECT_EQ(Check("device_mouse_check_button_pressed", {1, 1}), 1);
    // Cleared in the pending copy too: the next update does not bring them back.
    IO_UpdateFrame();
    EXPECT_EQ(Check("mouse_check_button", {1}), 0);
}

TEST_F(KeyboardMouseBuiltins, KeyboardClearAndIoClear)
{
    Send(KeyDown(kA));
    Send(KeyDown(66));
    Send(Typed("h"));
    IO_UpdateFrame();
    CallBuiltin("keyboard_clear", {kA});
    EXPECT_EQ(Check("keyboard_check", {kA}), 0);
    EXPECT_EQ(Check("keyboard_check", {66}), 1);
    // No KeyUp was sent for A, so this update would show the key as held again if the clear had
    // reached only the current frame.
    IO_UpdateFrame();
    EXPECT_EQ(Check("keyboard_check", {kA}), 0);
    // Key 66 is still held and the typed text still stored at this point, so the checks below show
    // that one call drops the keys, the string and the last key together.
    CallBuiltin("io_clear", {});
    EXPECT_EQ(Check("keyboard_check", {1}), 0);
    EXPECT_EQ(ReadVariable("keyboard_string").text, "");
    EXPECT_EQ(ReadVariable("keyboard_lastkey").real, 0);
}

TEST_F(KeyboardMouseBuiltins, AKeyMappedOutOfRangeDoesNothing)
{
    EXPECT_EQ(CallBuiltin("keyboard_set_map", {kA, 300}).kind, uint32_t(VALUE_UNDEFINED));
    // The map stores 300 as given, without a range check. It is only when A is pressed that the
    // target turns out to be no key, and the frame then still counts as having no key held.
    EXPECT_EQ(Check("keyboard_get_map", {kA}), 300);
    EXPECT_EQ(Check("keyboard_get_map", {300}), 300);
    Send(KeyDown(kA));
    IO_UpdateFrame();
    EXPECT_EQ(Check("keyboard_check", {1}), 0);
    EXPECT_EQ(Check("keyboard_check", {0}), 1);
    // A is still mapped to 300 here. Pressing 66 nevertheless holds 65, which shows that the map
    // is applied once and not followed on from 66 to 65 to 300.
    CallBuiltin("keyboard_set_map", {66, kA});
    Send(KeyDown(66));
    IO_UpdateFrame();
    EXPECT_EQ(Check("keyboard_check", {kA}), 1);
    EXPECT_EQ(Check("keyboard_check", {66}), 0);
    CallBuiltin("keyboard_unset_map", {});
    EXPECT_EQ(Check("keyboard_get_map", {kA}), kA);
}

TEST_F(KeyboardMouseBuiltins, DevicePositionsInTheGuiAndTheRoom)
{
    Send(MouseMove(40, 25));
    IO_UpdateFrame();
    EXPECT_EQ(Check("device_mouse_x_to_gui", {0}), 40);
    EXPECT_EQ(Check("device_mouse_y_to_gui", {0}), 25);
    // The GUI functions answer undefined for a device out of range, whereas device_mouse_x below
    // answers the real 0.
    EXPECT_EQ(CallBuiltin("device_mouse_x_to_gui", {10}).kind, uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(CallBuiltin("device_mouse_y_to_gui", {-1}).kind, uint32_t(VALUE_UNDEFINED));
    // Without a room the room position is the window position.
    EXPECT_EQ(Check("device_mouse_x", {0}), 40);
    EXPECT_EQ(Check("Pelto_MouseY", {0}), 25);
    EXPECT_EQ(Check("device_mouse_x", {10}), 0);
}

TEST_F(KeyboardMouseBuiltins, DirectChecksAskTheSystem)
{
    FakeKeyDown(5, true);
    FakeKeyDown(255, true);
    EXPECT_EQ(Check("keyboard_check_direct", {1}), 0); // codes 0-7 and 255 are not keys
    EXPECT_EQ(Check("keyboard_check_direct", {5}), 1);
    // The test never updates a frame after changing the fake state, so a direct check that answers
    // 1 must have asked the key state itself.
    FakeKeyDown(kA, true);
    EXPECT_EQ(Check("keyboard_check_direct", {1}), 1);
    EXPECT_EQ(Check("keyboard_check_direct", {kA}), 1);
    EXPECT_EQ(Check("keyboard_check", {kA}), 0); // the frame has not seen it
    FakeToggled(144, true);
    EXPECT_EQ(Check("keyboard_get_numlock", {}), 1);
    FakeKeyDown(144, true); // held: the key state is not above 0
    EXPECT_EQ(Check("keyboard_get_numlock", {}), 0);
}

TEST_F(KeyboardMouseBuiltins, TheInteractionGroupOfAMajorVersionTwoGameAddsTheOnScreenKeyboard)
{
    // Collects the registered names in id order, from keyboard_get_numlock up to and including
    // browser_input_capture, so that both the number and the position of added functions can be
    // compared.
    const auto registered = [] {
        std::vector<std::string> names;
        for (int32_t id = Function_FindBuiltin("keyboard_get_numlock"); id < Function_Count(); ++id) {
            FunctionEntry* entry = nullptr;
            if (Code_Function_GetEntry(id, &entry)) names.emplace_back(Function_EntryName(entry));
            if (names.back() == "browser_input_capture") break;
        }
        return names;
    };
    const std::vector<std::string> older = registered();
    Runtime_Reset();
    // The version has to be set before RegisterAllFunctions, because the contents of the group are
    // decided while it registers.
    g_GeneralInfo.majorVersion = 2;
    RegisterAllFunctions();
    const std::vector<std::string> current = registered();
    ASSERT_EQ(current.size(), older.size() + 4);
    // The end is exclusive, so this takes indexes 16 to 19, the four names directly after
    // mouse_wheel_down at 15.
    const std::vector<std::string> virtualKeyboard(current.begin() + 16, current.begin() + 20);
    EXPECT_EQ(virtualKeyboard, (std::vector<std::string>{"keyboard_virtual_show", "keyboard_virtual_hide",
                                                         "keyboard_virtual_status", "keyboard_virtual_height"}));
    EXPECT_EQ(current[15], "mouse_wheel_down");
    EXPECT_EQ(CallBuiltin("keyboard_virtual_show", {0, 0, 0, 0}).kind, uint32_t(VALUE_UNDEFINED));
}

} // namespace
