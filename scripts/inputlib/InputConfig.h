#pragma once
// The input library's configuration: the constants its configuration files hold, with this
// game's values, and the platform the library runs on.
//
// Each constant is read through its accessor (INPUT_ANDROID_KEYBOARD_ALLOWED() ...) from the
// table in use, which is this game's (kInputConfig) unless a test has put another in its place.
// The library reads a constant when it needs it, some of them once during its start-up: a table
// is replaced before the library starts. os_type is read through InputConfig_OsType, which a
// test may also override to take another platform's rules; the runner always reports 0.
//
// A constant that is no plain value (the game's default profiles, its verb groups, a callback)
// is made by a function each time it is read, as its configuration file spells it: every read
// gives a new struct or method, as the macro's literal does in the file it stands in.

#include "script/Kit.h"

namespace inputlib {

// Makes a constant's value; the library's reader passes its own self and other.
using InputConstantMaker = twl::Value (*)(PTObjectBase* self, PTObjectBase* other);

// One constant's value, of a kind a configuration constant may take.
struct InputConstant {
    enum class Kind { Undefined, Boolean, Number, Text, Made };
    Kind kind = Kind::Undefined;
    double number = 0;
    const char* text = nullptr;
    InputConstantMaker make = nullptr;

    static constexpr InputConstant Boolean(bool b) { return {Kind::Boolean, b ? 1.0 : 0.0, nullptr, nullptr}; }
    static constexpr InputConstant Number(double n) { return {Kind::Number, n, nullptr, nullptr}; }
    static constexpr InputConstant Text(const char* t) { return {Kind::Text, 0, t, nullptr}; }
    static constexpr InputConstant Made(InputConstantMaker m) { return {Kind::Made, 0, nullptr, m}; }
    static constexpr InputConstant None() { return {}; }
};

// The game's default profiles (config/InputConfigProfilesAndDefaultBindings.cpp) and verb groups
// (config/InputConfigVerbs.cpp), as their configuration files build them.
twl::Value InputConfig_GameDefaultProfiles(PTObjectBase* self, PTObjectBase* other);
twl::Value InputConfig_GameVerbGroups(PTObjectBase* self, PTObjectBase* other);

// The constants the library reads, under their source names, with this game's values. The
// validation (__input_validate_macros) tests them in the order of its table, not of this one.
struct InputConfigTable {
    // --- General (__input_config_general) ---
    // Players, and the alternate bindings each profile holds per verb.
    InputConstant INPUT_MAX_PLAYERS = InputConstant::Number(4);
    InputConstant INPUT_MAX_ALTERNATE_BINDINGS = InputConstant::Number(2);
    // The library clock counts frames, not milliseconds.
    InputConstant INPUT_TIMER_MILLISECONDS = InputConstant::Boolean(false);
    // Whether a keyboard counts as an input device on Android (os_type 4) and on the Switch
    // (os_type 21); neither is this game's platform.
    InputConstant INPUT_ANDROID_KEYBOARD_ALLOWED = InputConstant::Boolean(false);
    InputConstant INPUT_SWITCH_KEYBOARD_ALLOWED = InputConstant::Boolean(false);
    // Milliseconds a binding scan waits for input.
    InputConstant INPUT_BINDING_SCAN_TIMEOUT = InputConstant::Number(10000);
    // Library frames: the repeat checks' delay and pre-delay; more than this held a long press;
    // less than this between two presses makes a double press; the raw history a quick press is
    // looked for in; a chord's time when none is given.
    InputConstant INPUT_REPEAT_DEFAULT_DELAY = InputConstant::Number(10);
    InputConstant INPUT_REPEAT_DEFAULT_PREDELAY = InputConstant::Number(30);
    InputConstant INPUT_LONG_DELAY = InputConstant::Number(10);
    InputConstant INPUT_DOUBLE_DELAY = InputConstant::Number(12);
    InputConstant INPUT_QUICK_BUFFER = InputConstant::Number(3);
    InputConstant INPUT_CHORD_DEFAULT_TIME = InputConstant::Number(4);
    // The two-dimensional value functions' switches.
    InputConstant INPUT_2D_CLAMP = InputConstant::Boolean(true);
    InputConstant INPUT_2D_XY_AXIS_BIAS_DIAGONALS = InputConstant::Boolean(false);

    // --- Profiles and source modes (__input_config_source_modes) ---
    // The profiles the library chooses by a player's sources (keyboard and mouse share one).
    InputConstant INPUT_AUTO_PROFILE_FOR_KEYBOARD = InputConstant::Text("keyboard_and_mouse");
    InputConstant INPUT_AUTO_PROFILE_FOR_MOUSE = InputConstant::Text("keyboard_and_mouse");
    InputConstant INPUT_AUTO_PROFILE_FOR_GAMEPAD = InputConstant::Text("gamepad");
    InputConstant INPUT_AUTO_PROFILE_FOR_MIXED = InputConstant::Text("mixed");
    InputConstant INPUT_AUTO_PROFILE_FOR_MULTIDEVICE = InputConstant::Text("multidevice");
    // The keyboard and the mouse are one source.
    InputConstant INPUT_ASSIGN_KEYBOARD_AND_MOUSE_TOGETHER = InputConstant::Boolean(true);
    // A default profile need not name every basic verb.
    InputConstant INPUT_ALLOW_ASSYMMETRIC_DEFAULT_PROFILES = InputConstant::Boolean(true);
    // The multiplayer assignment's leave verb and abort callback.
    InputConstant INPUT_MULTIPLAYER_LEAVE_VERB = InputConstant::Text("cancel");
    InputConstant INPUT_MULTIPLAYER_ABORT_CALLBACK = InputConstant::None();
    // Hot-swap: milliseconds without input before another source is looked for; whether a gamepad
    // axis and mouse movement count as input; the callback of a swap; the automatic profile.
    InputConstant INPUT_HOTSWAP_DELAY = InputConstant::Number(33);
    InputConstant INPUT_HOTSWAP_ON_GAMEPAD_AXIS = InputConstant::Boolean(true);
    InputConstant INPUT_HOTSWAP_ON_MOUSE_MOVEMENT = InputConstant::Boolean(true);
    InputConstant INPUT_HOTSWAP_CALLBACK = InputConstant::None();
    InputConstant INPUT_HOTSWAP_AUTO_PROFILE = InputConstant::Boolean(true);

    // --- External data (__input_config_external_data) ---
    // SDL2-style remapping, mappings from the environment, extended controls.
    InputConstant INPUT_SDL2_REMAPPING = InputConstant::Boolean(true);
    InputConstant INPUT_SDL2_ALLOW_EXTERNAL = InputConstant::Boolean(true);
    InputConstant INPUT_SDL2_ALLOW_EXTENDED = InputConstant::Boolean(true);
    // The included files the start-up loads: the mapping database, the controller types, the
    // blacklist.
    InputConstant INPUT_SDL2_DATABASE_PATH = InputConstant::Text("sdl2.txt");
    InputConstant INPUT_CONTROLLER_TYPE_PATH = InputConstant::Text("controllertypes.csv");
    InputConstant INPUT_BLACKLIST_PATH = InputConstant::Text("controllerblacklist.csv");

    // --- Mouse, touch and cursor (__input_config_mouse_touch_cursor) ---
    // Pixels the pointer must move in a tick to count as moved.
    InputConstant INPUT_MOUSE_MOVE_DEADZONE = InputConstant::Number(2);
    // Touch points tracked, the edge dead zone, whether touch drives the pointer.
    InputConstant INPUT_MAX_TOUCHPOINTS = InputConstant::Number(11);
    InputConstant INPUT_TOUCH_EDGE_DEADZONE = InputConstant::Number(35);
    InputConstant INPUT_TOUCH_POINTER_ALLOWED = InputConstant::Boolean(false);
    // The verbs the cursor moves with, its start speed and its coefficient.
    InputConstant INPUT_CURSOR_VERB_UP = InputConstant::Text("aim_up");
    InputConstant INPUT_CURSOR_VERB_DOWN = InputConstant::Text("aim_down");
    InputConstant INPUT_CURSOR_VERB_LEFT = InputConstant::Text("aim_left");
    InputConstant INPUT_CURSOR_VERB_RIGHT = InputConstant::Text("aim_right");
    InputConstant INPUT_CURSOR_START_SPEED = InputConstant::Number(5);
    InputConstant INPUT_CURSOR_COEFFICIENT = InputConstant::Number(1.0);

    // --- Gamepads (__input_config_gamepads) ---
    // A player's axis thresholds until it sets its own: the d-pad and sticks, every other axis.
    InputConstant INPUT_DEFAULT_AXIS_MIN_THRESHOLD = InputConstant::Number(0.3);
    InputConstant INPUT_DEFAULT_AXIS_MAX_THRESHOLD = InputConstant::Number(0.95);
    InputConstant INPUT_DEFAULT_TRIGGER_MIN_THRESHOLD = InputConstant::Number(0.02);
    InputConstant INPUT_DEFAULT_TRIGGER_MAX_THRESHOLD = InputConstant::Number(1.0);
    // Controller families' settings, vibration and its strengths.
    InputConstant INPUT_SWITCH_HORIZONTAL_HOLDTYPE = InputConstant::Boolean(true);
    InputConstant INPUT_VIBRATION_ALLOWED = InputConstant::Boolean(true);
    InputConstant INPUT_PS5_USE_LEGACY_VIBRATION = InputConstant::Boolean(true);
    InputConstant INPUT_SWITCH_USE_LEGACY_VIBRATION = InputConstant::Boolean(true);
    InputConstant INPUT_VIBRATION_DEFAULT_STRENGTH = InputConstant::Number(1.0);
    InputConstant INPUT_VIBRATION_SWITCH_OS_STRENGTH = InputConstant::Number(0.4);

    // --- The game's own configuration files ---
    // Its default profiles (__input_config_profiles_and_default_bindings) and verb groups
    // (__input_config_verbs).
    InputConstant INPUT_DEFAULT_PROFILES = InputConstant::Made(InputConfig_GameDefaultProfiles);
    InputConstant INPUT_VERB_GROUPS = InputConstant::Made(InputConfig_GameVerbGroups);
};

inline constexpr InputConfigTable kInputConfig{};

// The table in use.
const InputConfigTable& InputConfig_Table();
// Puts a table in the game's place; null puts the game's back.
void InputConfig_Replace(const InputConfigTable* table);
// A constant's value as scripts see it; a made one is made with the reader's self and other.
twl::Value InputConfig_Value(const InputConstant& constant, PTObjectBase* self = nullptr,
                             PTObjectBase* other = nullptr);

// The accessor of one constant: NAME(), or NAME(self, other) for one that is made.
#define TWL_INPUT_CONSTANT(NAME)                                                                                       \
    inline twl::Value NAME(PTObjectBase* self = nullptr, PTObjectBase* other = nullptr)                                \
    {                                                                                                                  \
        return InputConfig_Value(InputConfig_Table().NAME, self, other);                                               \
    }

TWL_INPUT_CONSTANT(INPUT_MAX_PLAYERS)
TWL_INPUT_CONSTANT(INPUT_MAX_ALTERNATE_BINDINGS)
TWL_INPUT_CONSTANT(INPUT_TIMER_MILLISECONDS)
TWL_INPUT_CONSTANT(INPUT_ANDROID_KEYBOARD_ALLOWED)
TWL_INPUT_CONSTANT(INPUT_SWITCH_KEYBOARD_ALLOWED)
TWL_INPUT_CONSTANT(INPUT_BINDING_SCAN_TIMEOUT)
TWL_INPUT_CONSTANT(INPUT_REPEAT_DEFAULT_DELAY)
TWL_INPUT_CONSTANT(INPUT_REPEAT_DEFAULT_PREDELAY)
TWL_INPUT_CONSTANT(INPUT_LONG_DELAY)
TWL_INPUT_CONSTANT(INPUT_DOUBLE_DELAY)
TWL_INPUT_CONSTANT(INPUT_QUICK_BUFFER)
TWL_INPUT_CONSTANT(INPUT_CHORD_DEFAULT_TIME)
TWL_INPUT_CONSTANT(INPUT_2D_CLAMP)
TWL_INPUT_CONSTANT(INPUT_2D_XY_AXIS_BIAS_DIAGONALS)
TWL_INPUT_CONSTANT(INPUT_AUTO_PROFILE_FOR_KEYBOARD)
TWL_INPUT_CONSTANT(INPUT_AUTO_PROFILE_FOR_MOUSE)
TWL_INPUT_CONSTANT(INPUT_AUTO_PROFILE_FOR_GAMEPAD)
TWL_INPUT_CONSTANT(INPUT_AUTO_PROFILE_FOR_MIXED)
TWL_INPUT_CONSTANT(INPUT_AUTO_PROFILE_FOR_MULTIDEVICE)
TWL_INPUT_CONSTANT(INPUT_ASSIGN_KEYBOARD_AND_MOUSE_TOGETHER)
TWL_INPUT_CONSTANT(INPUT_ALLOW_ASSYMMETRIC_DEFAULT_PROFILES)
TWL_INPUT_CONSTANT(INPUT_MULTIPLAYER_LEAVE_VERB)
TWL_INPUT_CONSTANT(INPUT_MULTIPLAYER_ABORT_CALLBACK)
TWL_INPUT_CONSTANT(INPUT_HOTSWAP_DELAY)
TWL_INPUT_CONSTANT(INPUT_HOTSWAP_ON_GAMEPAD_AXIS)
TWL_INPUT_CONSTANT(INPUT_HOTSWAP_ON_MOUSE_MOVEMENT)
TWL_INPUT_CONSTANT(INPUT_HOTSWAP_CALLBACK)
TWL_INPUT_CONSTANT(INPUT_HOTSWAP_AUTO_PROFILE)
TWL_INPUT_CONSTANT(INPUT_SDL2_REMAPPING)
TWL_INPUT_CONSTANT(INPUT_SDL2_ALLOW_EXTERNAL)
TWL_INPUT_CONSTANT(INPUT_SDL2_ALLOW_EXTENDED)
TWL_INPUT_CONSTANT(INPUT_SDL2_DATABASE_PATH)
TWL_INPUT_CONSTANT(INPUT_CONTROLLER_TYPE_PATH)
TWL_INPUT_CONSTANT(INPUT_BLACKLIST_PATH)
TWL_INPUT_CONSTANT(INPUT_MOUSE_MOVE_DEADZONE)
TWL_INPUT_CONSTANT(INPUT_MAX_TOUCHPOINTS)
TWL_INPUT_CONSTANT(INPUT_TOUCH_EDGE_DEADZONE)
TWL_INPUT_CONSTANT(INPUT_TOUCH_POINTER_ALLOWED)
TWL_INPUT_CONSTANT(INPUT_CURSOR_VERB_UP)
TWL_INPUT_CONSTANT(INPUT_CURSOR_VERB_DOWN)
TWL_INPUT_CONSTANT(INPUT_CURSOR_VERB_LEFT)
TWL_INPUT_CONSTANT(INPUT_CURSOR_VERB_RIGHT)
TWL_INPUT_CONSTANT(INPUT_CURSOR_START_SPEED)
TWL_INPUT_CONSTANT(INPUT_CURSOR_COEFFICIENT)
TWL_INPUT_CONSTANT(INPUT_DEFAULT_AXIS_MIN_THRESHOLD)
TWL_INPUT_CONSTANT(INPUT_DEFAULT_AXIS_MAX_THRESHOLD)
TWL_INPUT_CONSTANT(INPUT_DEFAULT_TRIGGER_MIN_THRESHOLD)
TWL_INPUT_CONSTANT(INPUT_DEFAULT_TRIGGER_MAX_THRESHOLD)
TWL_INPUT_CONSTANT(INPUT_SWITCH_HORIZONTAL_HOLDTYPE)
TWL_INPUT_CONSTANT(INPUT_VIBRATION_ALLOWED)
TWL_INPUT_CONSTANT(INPUT_PS5_USE_LEGACY_VIBRATION)
TWL_INPUT_CONSTANT(INPUT_SWITCH_USE_LEGACY_VIBRATION)
TWL_INPUT_CONSTANT(INPUT_VIBRATION_DEFAULT_STRENGTH)
TWL_INPUT_CONSTANT(INPUT_VIBRATION_SWITCH_OS_STRENGTH)
TWL_INPUT_CONSTANT(INPUT_DEFAULT_PROFILES)
TWL_INPUT_CONSTANT(INPUT_VERB_GROUPS)

#undef TWL_INPUT_CONSTANT

// os_type: the runner's, unless a test overrides it.
twl::Value InputConfig_OsType();
void InputConfig_OverrideOsType(double osType);
void InputConfig_ClearOsType();
// Whether a test chose the platform: the gamepad databases then follow its mapping rules, and
// otherwise SDL's Linux numbering, which the runner's gamepad slots report.
bool InputConfig_OsTypeOverridden();

} // namespace inputlib
