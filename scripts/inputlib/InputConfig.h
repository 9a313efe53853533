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

// os_type: the runner's, unless a test overrides it.
twl::Value InputConfig_OsType();
void InputConfig_OverrideOsType(double osType);
void InputConfig_ClearOsType();

} // namespace inputlib
