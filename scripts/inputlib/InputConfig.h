#pragma once
// The input library's configuration: the constants its configuration files hold, with this
// game's values, and the platform the library runs on.
//
// Each constant is read through its accessor (INPUT_ANDROID_KEYBOARD_ALLOWED() ...) from the
// table in use, which is this game's (kInputConfig) unless a test has put another in its place.
// The library reads a constant when it needs it, some of them once during its start-up: a table
// is replaced before the library starts. os_type is read through InputConfig_OsType, which a
// test may also override to take another platform's rules; the runner always reports 0.

#include "script/Kit.h"

namespace inputlib {

// One constant's value, of a kind a configuration constant may take.
struct InputConstant {
    enum class Kind { Undefined, Boolean, Number, Text };
    Kind kind = Kind::Undefined;
    double number = 0;
    const char* text = nullptr;

    static constexpr InputConstant Boolean(bool b) { return {Kind::Boolean, b ? 1.0 : 0.0, nullptr}; }
    static constexpr InputConstant Number(double n) { return {Kind::Number, n, nullptr}; }
    static constexpr InputConstant Text(const char* t) { return {Kind::Text, 0, t}; }
    static constexpr InputConstant None() { return {}; }
};

// The constants the library reads, under their source names, with this game's values.
struct InputConfigTable {
    // Whether a keyboard counts as an input device on Android (os_type 4) and on the Switch
    // (os_type 21); neither is this game's platform.
    InputConstant INPUT_ANDROID_KEYBOARD_ALLOWED = InputConstant::Boolean(false);
    InputConstant INPUT_SWITCH_KEYBOARD_ALLOWED = InputConstant::Boolean(false);
    // The keyboard and the mouse are one source.
    InputConstant INPUT_ASSIGN_KEYBOARD_AND_MOUSE_TOGETHER = InputConstant::Boolean(true);
    // Players, and the alternate bindings each profile holds per verb.
    InputConstant INPUT_MAX_PLAYERS = InputConstant::Number(4);
    InputConstant INPUT_MAX_ALTERNATE_BINDINGS = InputConstant::Number(2);
    // Library frames: less than this between two presses makes a double press, more than this held
    // a long press; the raw history a quick press is looked for in.
    InputConstant INPUT_DOUBLE_DELAY = InputConstant::Number(12);
    InputConstant INPUT_LONG_DELAY = InputConstant::Number(10);
    InputConstant INPUT_QUICK_BUFFER = InputConstant::Number(3);
    // The profiles the library chooses by a player's sources.
    InputConstant INPUT_AUTO_PROFILE_FOR_KEYBOARD = InputConstant::Text("keyboard_and_mouse");
    InputConstant INPUT_AUTO_PROFILE_FOR_GAMEPAD = InputConstant::Text("gamepad");
    InputConstant INPUT_AUTO_PROFILE_FOR_MIXED = InputConstant::Text("mixed");
    InputConstant INPUT_AUTO_PROFILE_FOR_MULTIDEVICE = InputConstant::Text("multidevice");
    // A player's axis thresholds until it sets its own: the d-pad and sticks, every other axis.
    InputConstant INPUT_DEFAULT_AXIS_MIN_THRESHOLD = InputConstant::Number(0.3);
    InputConstant INPUT_DEFAULT_AXIS_MAX_THRESHOLD = InputConstant::Number(0.95);
    InputConstant INPUT_DEFAULT_TRIGGER_MIN_THRESHOLD = InputConstant::Number(0.02);
    InputConstant INPUT_DEFAULT_TRIGGER_MAX_THRESHOLD = InputConstant::Number(1.0);
};

inline constexpr InputConfigTable kInputConfig{};

// The table in use.
const InputConfigTable& InputConfig_Table();
// Puts a table in the game's place; null puts the game's back.
void InputConfig_Replace(const InputConfigTable* table);
// A constant's value as scripts see it.
twl::Value InputConfig_Value(const InputConstant& constant);

inline twl::Value INPUT_ANDROID_KEYBOARD_ALLOWED()
{
    return InputConfig_Value(InputConfig_Table().INPUT_ANDROID_KEYBOARD_ALLOWED);
}
inline twl::Value INPUT_SWITCH_KEYBOARD_ALLOWED()
{
    return InputConfig_Value(InputConfig_Table().INPUT_SWITCH_KEYBOARD_ALLOWED);
}
inline twl::Value INPUT_ASSIGN_KEYBOARD_AND_MOUSE_TOGETHER()
{
    return InputConfig_Value(InputConfig_Table().INPUT_ASSIGN_KEYBOARD_AND_MOUSE_TOGETHER);
}
inline twl::Value INPUT_MAX_PLAYERS()
{
    return InputConfig_Value(InputConfig_Table().INPUT_MAX_PLAYERS);
}
inline twl::Value INPUT_MAX_ALTERNATE_BINDINGS()
{
    return InputConfig_Value(InputConfig_Table().INPUT_MAX_ALTERNATE_BINDINGS);
}
inline twl::Value INPUT_DOUBLE_DELAY()
{
    return InputConfig_Value(InputConfig_Table().INPUT_DOUBLE_DELAY);
}
inline twl::Value INPUT_LONG_DELAY()
{
    return InputConfig_Value(InputConfig_Table().INPUT_LONG_DELAY);
}
inline twl::Value INPUT_QUICK_BUFFER()
{
    return InputConfig_Value(InputConfig_Table().INPUT_QUICK_BUFFER);
}
inline twl::Value INPUT_AUTO_PROFILE_FOR_KEYBOARD()
{
    return InputConfig_Value(InputConfig_Table().INPUT_AUTO_PROFILE_FOR_KEYBOARD);
}
inline twl::Value INPUT_AUTO_PROFILE_FOR_GAMEPAD()
{
    return InputConfig_Value(InputConfig_Table().INPUT_AUTO_PROFILE_FOR_GAMEPAD);
}
inline twl::Value INPUT_AUTO_PROFILE_FOR_MIXED()
{
    return InputConfig_Value(InputConfig_Table().INPUT_AUTO_PROFILE_FOR_MIXED);
}
inline twl::Value INPUT_AUTO_PROFILE_FOR_MULTIDEVICE()
{
    return InputConfig_Value(InputConfig_Table().INPUT_AUTO_PROFILE_FOR_MULTIDEVICE);
}
inline twl::Value INPUT_DEFAULT_AXIS_MIN_THRESHOLD()
{
    return InputConfig_Value(InputConfig_Table().INPUT_DEFAULT_AXIS_MIN_THRESHOLD);
}
inline twl::Value INPUT_DEFAULT_AXIS_MAX_THRESHOLD()
{
    return InputConfig_Value(InputConfig_Table().INPUT_DEFAULT_AXIS_MAX_THRESHOLD);
}
inline twl::Value INPUT_DEFAULT_TRIGGER_MIN_THRESHOLD()
{
    return InputConfig_Value(InputConfig_Table().INPUT_DEFAULT_TRIGGER_MIN_THRESHOLD);
}
inline twl::Value INPUT_DEFAULT_TRIGGER_MAX_THRESHOLD()
{
    return InputConfig_Value(InputConfig_Table().INPUT_DEFAULT_TRIGGER_MAX_THRESHOLD);
}

// os_type: the runner's, unless a test overrides it.
twl::Value InputConfig_OsType();
void InputConfig_OverrideOsType(double osType);
void InputConfig_ClearOsType();

} // namespace inputlib
