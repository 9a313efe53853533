#pragma once
// The input library's configuration: the constants its configuration files hold, the library's
// defaults, and the platform the library runs on.
//
// A game configures the library in its own code, as its configuration scripts would: a compiled
// script of the game named after a constant (TWL_SCRIPT(INPUT_MAX_PLAYERS) { return Real(2); })
// gives that constant's value, and every constant the game gives no script keeps the library's
// default (the member initialisers of InputConfigTable). A constant is read through its accessor
// (INPUT_MAX_PLAYERS() ...) from the table in use: the game's (InputConfig_GameTable), unless a
// test has put another in its place. The library reads a constant when it needs it, some of them
// once during its start-up, so a table is replaced before the library starts. os_type is read
// through InputConfig_OsType, which a test may also override to take another platform's rules;
// the runner always reports 0.
//
// A game's script is run at every read of its constant, as a macro's text is expanded wherever
// it stands, with the reader's self and other (the global object for a reader that has none): a
// script that builds a struct (the default profiles) gives a new one each time. A constant that is
// no plain value in the defaults (the default profiles, the verb groups) is likewise made by a
// function each time it is read.

#include "script/Kit.h"

namespace inputlib {

// Makes a constant's value; the library's reader passes its own self and other.
using InputConstantMaker = twl::Value (*)(PTObjectBase* self, PTObjectBase* other);

// One constant's value, of a kind a configuration constant may take.
struct InputConstant {
    // Script: the game's compiled script of the constant's name, run at each read.
    enum class Kind { Undefined, Boolean, Number, Text, Made, Script };
    Kind kind = Kind::Undefined;
    double number = 0;
    const char* text = nullptr;
    InputConstantMaker make = nullptr;
    CompiledFunction script = nullptr;

    static constexpr InputConstant Boolean(bool b) { return {Kind::Boolean, b ? 1.0 : 0.0, nullptr, nullptr, nullptr}; }
    static constexpr InputConstant Number(double n) { return {Kind::Number, n, nullptr, nullptr, nullptr}; }
    static constexpr InputConstant Text(const char* t) { return {Kind::Text, 0, t, nullptr, nullptr}; }
    static constexpr InputConstant Made(InputConstantMaker m) { return {Kind::Made, 0, nullptr, m, nullptr}; }
    static constexpr InputConstant Script(CompiledFunction f) { return {Kind::Script, 0, nullptr, nullptr, f}; }
    static constexpr InputConstant None() { return {}; }
};

// The library's default profiles (config/InputConfigProfilesAndDefaultBindings.cpp: the profiles
// the keyboard and gamepad automatic profiles name, with no verb) and verb groups
// (config/InputConfigVerbs.cpp: none), for a game that gives none of its own.
twl::Value InputConfig_DefaultProfiles(PTObjectBase* self, PTObjectBase* other);
twl::Value InputConfig_DefaultVerbGroups(PTObjectBase* self, PTObjectBase* other);

// The constants the library reads, under their source names, with the library's defaults. The
// validation (__input_validate_macros) tests them in the order of its table, not of this one.
// The defaults are the values the lane game runs with, but for what only a game can know: the
// automatic profiles of the mixed and multidevice source modes and the cursor's verbs are
// unavailable (undefined) until a game names them, and the default profiles hold no verb.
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
    InputConstant INPUT_AUTO_PROFILE_FOR_MIXED = InputConstant::None();
    InputConstant INPUT_AUTO_PROFILE_FOR_MULTIDEVICE = InputConstant::None();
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
    // The verbs the cursor moves with (none), its start speed and its coefficient.
    InputConstant INPUT_CURSOR_VERB_UP = InputConstant::None();
    InputConstant INPUT_CURSOR_VERB_DOWN = InputConstant::None();
    InputConstant INPUT_CURSOR_VERB_LEFT = InputConstant::None();
    InputConstant INPUT_CURSOR_VERB_RIGHT = InputConstant::None();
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
    InputConstant INPUT_DEFAULT_PROFILES = InputConstant::Made(InputConfig_DefaultProfiles);
    InputConstant INPUT_VERB_GROUPS = InputConstant::Made(InputConfig_DefaultVerbGroups);
};

inline constexpr InputConfigTable kInputLibraryDefaults{};

// Every constant once, by its name, as the game's scripts are named: X(NAME) for each.
#define TWL_INPUT_CONSTANTS(X)                                                                                         \
    X(INPUT_MAX_PLAYERS)                                                                                               \
    X(INPUT_MAX_ALTERNATE_BINDINGS)                                                                                    \
    X(INPUT_TIMER_MILLISECONDS)                                                                                        \
    X(INPUT_ANDROID_KEYBOARD_ALLOWED)                                                                                  \
    X(INPUT_SWITCH_KEYBOARD_ALLOWED)                                                                                   \
    X(INPUT_BINDING_SCAN_TIMEOUT)                                                                                      \
    X(INPUT_REPEAT_DEFAULT_DELAY)                                                                                      \
    X(INPUT_REPEAT_DEFAULT_PREDELAY)                                                                                   \
    X(INPUT_LONG_DELAY)                                                                                                \
    X(INPUT_DOUBLE_DELAY)                                                                                              \
    X(INPUT_QUICK_BUFFER)                                                                                              \
    X(INPUT_CHORD_DEFAULT_TIME)                                                                                        \
    X(INPUT_2D_CLAMP)                                                                                                  \
    X(INPUT_2D_XY_AXIS_BIAS_DIAGONALS)                                                                                 \
    X(INPUT_AUTO_PROFILE_FOR_KEYBOARD)                                                                                 \
    X(INPUT_AUTO_PROFILE_FOR_MOUSE)                                                                                    \
    X(INPUT_AUTO_PROFILE_FOR_GAMEPAD)                                                                                  \
    X(INPUT_AUTO_PROFILE_FOR_MIXED)                                                                                    \
    X(INPUT_AUTO_PROFILE_FOR_MULTIDEVICE)                                                                              \
    X(INPUT_ASSIGN_KEYBOARD_AND_MOUSE_TOGETHER)                                                                        \
    X(INPUT_ALLOW_ASSYMMETRIC_DEFAULT_PROFILES)                                                                        \
    X(INPUT_MULTIPLAYER_LEAVE_VERB)                                                                                    \
    X(INPUT_MULTIPLAYER_ABORT_CALLBACK)                                                                                \
    X(INPUT_HOTSWAP_DELAY)                                                                                             \
    X(INPUT_HOTSWAP_ON_GAMEPAD_AXIS)                                                                                   \
    X(INPUT_HOTSWAP_ON_MOUSE_MOVEMENT)                                                                                 \
    X(INPUT_HOTSWAP_CALLBACK)                                                                                          \
    X(INPUT_HOTSWAP_AUTO_PROFILE)                                                                                      \
    X(INPUT_SDL2_REMAPPING)                                                                                            \
    X(INPUT_SDL2_ALLOW_EXTERNAL)                                                                                       \
    X(INPUT_SDL2_ALLOW_EXTENDED)                                                                                       \
    X(INPUT_SDL2_DATABASE_PATH)                                                                                        \
    X(INPUT_CONTROLLER_TYPE_PATH)                                                                                      \
    X(INPUT_BLACKLIST_PATH)                                                                                            \
    X(INPUT_MOUSE_MOVE_DEADZONE)                                                                                       \
    X(INPUT_MAX_TOUCHPOINTS)                                                                                           \
    X(INPUT_TOUCH_EDGE_DEADZONE)                                                                                       \
    X(INPUT_TOUCH_POINTER_ALLOWED)                                                                                     \
    X(INPUT_CURSOR_VERB_UP)                                                                                            \
    X(INPUT_CURSOR_VERB_DOWN)                                                                                          \
    X(INPUT_CURSOR_VERB_LEFT)                                                                                          \
    X(INPUT_CURSOR_VERB_RIGHT)                                                                                         \
    X(INPUT_CURSOR_START_SPEED)                                                                                        \
    X(INPUT_CURSOR_COEFFICIENT)                                                                                        \
    X(INPUT_DEFAULT_AXIS_MIN_THRESHOLD)                                                                                \
    X(INPUT_DEFAULT_AXIS_MAX_THRESHOLD)                                                                                \
    X(INPUT_DEFAULT_TRIGGER_MIN_THRESHOLD)                                                                             \
    X(INPUT_DEFAULT_TRIGGER_MAX_THRESHOLD)                                                                             \
    X(INPUT_SWITCH_HORIZONTAL_HOLDTYPE)                                                                                \
    X(INPUT_VIBRATION_ALLOWED)                                                                                         \
    X(INPUT_PS5_USE_LEGACY_VIBRATION)                                                                                  \
    X(INPUT_SWITCH_USE_LEGACY_VIBRATION)                                                                               \
    X(INPUT_VIBRATION_DEFAULT_STRENGTH)                                                                                \
    X(INPUT_VIBRATION_SWITCH_OS_STRENGTH)                                                                              \
    X(INPUT_DEFAULT_PROFILES)                                                                                          \
    X(INPUT_VERB_GROUPS)

// The game's table: the library's defaults, with each constant the program's compiled code has a
// script of (twl_Script_<NAME>) taken from that script. Made once: a program's code never changes.
const InputConfigTable& InputConfig_GameTable();
// The table in use.
const InputConfigTable& InputConfig_Table();
// Puts a table in the game's place; null puts the game's back.
void InputConfig_Replace(const InputConfigTable* table);
// A constant's value as scripts see it; a made one is made, and a game's script run, with the
// reader's self and other.
twl::Value InputConfig_Value(const InputConstant& constant, PTObjectBase* self = nullptr,
                             PTObjectBase* other = nullptr);

// The accessor of one constant: NAME(), or NAME(self, other) for one that is made.
#define TWL_INPUT_CONSTANT(NAME)                                                                                       \
    inline twl::Value NAME(PTObjectBase* self = nullptr, PTObjectBase* other = nullptr)                                \
    {                                                                                                                  \
        return InputConfig_Value(InputConfig_Table().NAME, self, other);                                               \
    }

TWL_INPUT_CONSTANTS(TWL_INPUT_CONSTANT)

#undef TWL_INPUT_CONSTANT

// os_type: the runner's, unless a test overrides it.
twl::Value InputConfig_OsType();
void InputConfig_OverrideOsType(double osType);
void InputConfig_ClearOsType();
// Whether a test chose the platform: the gamepad databases then follow its mapping rules, and
// otherwise SDL's Linux numbering, which the runner's gamepad slots report.
bool InputConfig_OsTypeOverridden();

} // namespace inputlib
