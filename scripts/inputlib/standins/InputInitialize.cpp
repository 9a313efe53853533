// Stand-in of the library's one-time set-up (__input_initialize): the phase guard and the globals
// that the diagnostics, keys, bindings, sources, verb states and players read, with the values the
// full set-up gives them, in its order: the template player and the four players, the sources,
// and the hot-swap source mode it ends in. The rest of the set-up (clock source, tables,
// databases, the default profiles and their verbs) comes with the initialisation itself.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

constexpr double kGamepadSlots = 12;

// Whether a keyboard counts as an input device on the platform, as the real 1 or 0.
Value KeyboardAllowed()
{
    if (OsTypeIs(kOsWindows, kOsMacOs, kOsLinux, 24)) return Real(1);
    if (OsTypeIs(kOsAndroid)) return Real(INPUT_ANDROID_KEYBOARD_ALLOWED() ? 1 : 0);
    if (OsTypeIs(kOsSwitch)) return Real(INPUT_SWITCH_KEYBOARD_ALLOWED() ? 1 : 0);
    return Real(0);
}

} // namespace

//  1 function __input_initialize() {
//  2     if (variable_global_exists("__input_initialization_phase")) return false;
//  3     global.__input_initialization_phase = "Pending";
//  4     global.__input_frame = 0;
//  5     global.__input_current_time = current_time;
//  6     global.__input_cleared = false;
//  7     global.__input_toggle_momentary_dict = {}; global.__input_toggle_momentary_state = false;
//  8     global.__input_cooldown_dict = {}; global.__input_cooldown_state = false;
//  9     global.__input_tap_click = false;
// 10     global.__input_pointer_index = 0;
// 11     global.__input_strict_binding_check = false;
// 12     global.__input_keyboard_allowed = <1 on os_type 0, 1, 6 and 24; the configuration's on 4 and 21; else 0>;
// 13     global.__input_mouse_allowed_on_platform = <0 on os_type 3, 4, 14, 15, 20, 21, 22 and 23; else 1>;
// 14     global.__input_window_focus_block_mouse = false;
// 15     global.__input_all_verb_dict = {}; global.__input_all_verb_array = [];
// 16     global.__input_basic_verb_dict = {}; global.__input_basic_verb_array = [];
// 17     global.__input_chord_verb_dict = {}; global.__input_chord_verb_array = [];
// 18     global.__input_combo_verb_dict = {}; global.__input_combo_verb_array = [];
// 19     global.__input_key_name_dict = {}; global.__input_ignore_key_dict = {};
// 20     global.__input_default_player = new __input_class_player();
// 21     global.__input_players = array_create(INPUT_MAX_PLAYERS, undefined);
// 22     for (var _p = 0; _p < INPUT_MAX_PLAYERS; ++_p) with (new __input_class_player()) { global.__input_players[_p] = self; __index = _p; }
// 23     global.__input_source_mode = undefined; global.__input_previous_source_mode = 2;   (an int64)
// 24     global.__input_gamepads = array_create(12, undefined);
// 25     global.__input_profile_array = undefined; global.__input_default_profile_dict = undefined;
// 26     global.__input_verb_to_group_dict = {}; global.__input_group_to_verbs_dict = {}; global.__input_verb_group_array = [];
// 27     global.__input_null_binding = input_binding_empty();
// 28     global.__input_source_keyboard = new __input_class_source(0);   (kinds are int64)
// 29     global.__input_source_mouse = global.__input_source_keyboard;
// 30     global.__input_source_gamepad = array_create(12, undefined);
// 31     for (var _g = 0; _g < 12; ++_g) global.__input_source_gamepad[_g] = new __input_class_source(2, _g);
// 32     global.__input_previous_source_mode = global.__input_source_mode; global.__input_source_mode = 2;
// 33     global.__input_initialization_phase = "Complete";
// 34     return true;
// 35 }
TWL_SCRIPT(__input_initialize)
{
    frame.Line(2);
    if (Call(f_variable_global_exists, self, other, kPhaseName)) return Bool(false);
    frame.Line(3);
    SetGlobal(n___input_initialization_phase, kPhasePending);
    frame.Line(4);
    SetGlobal(n___input_frame, Real(0));
    frame.Line(5);
    SetGlobal(n___input_current_time, GetGlobal(n_current_time));
    frame.Line(6);
    SetGlobal(n___input_cleared, Bool(false));
    frame.Line(7);
    SetGlobal(n___input_toggle_momentary_dict, Struct({}));
    SetGlobal(n___input_toggle_momentary_state, Bool(false));
    frame.Line(8);
    SetGlobal(n___input_cooldown_dict, Struct({}));
    SetGlobal(n___input_cooldown_state, Bool(false));
    frame.Line(9);
    SetGlobal(n___input_tap_click, Bool(false));
    frame.Line(10);
    SetGlobal(n___input_pointer_index, Real(0));
    frame.Line(11);
    SetGlobal(n___input_strict_binding_check, Bool(false));
    frame.Line(12);
    SetGlobal(n___input_keyboard_allowed, KeyboardAllowed());
    frame.Line(13);
    SetGlobal(n___input_mouse_allowed_on_platform,
              Real(OsTypeIs(3, kOsAndroid, 14, 15, 20, kOsSwitch, 22, 23) ? 0 : 1));
    frame.Line(14);
    SetGlobal(n___input_window_focus_block_mouse, Bool(false));
    frame.Line(15);
    SetGlobal(n___input_all_verb_dict, Struct({}));
    SetGlobal(n___input_all_verb_array, Array());
    frame.Line(16);
    SetGlobal(n___input_basic_verb_dict, Struct({}));
    SetGlobal(n___input_basic_verb_array, Array());
    frame.Line(17);
    SetGlobal(n___input_chord_verb_dict, Struct({}));
    SetGlobal(n___input_chord_verb_array, Array());
    frame.Line(18);
    SetGlobal(n___input_combo_verb_dict, Struct({}));
    SetGlobal(n___input_combo_verb_array, Array());
    frame.Line(19);
    SetGlobal(n___input_key_name_dict, Struct({}));
    SetGlobal(n___input_ignore_key_dict, Struct({}));
    frame.Line(20);
    SetGlobal(n___input_default_player, New(twl_Script___input_class_player, self, other));
    frame.Line(21);
    SetGlobal(n___input_players, Call(f_array_create, self, other, INPUT_MAX_PLAYERS(), Undefined()));
    frame.Line(22);
    const int32_t players = INPUT_MAX_PLAYERS().ToInt32();
    for (int32_t p = 0; p < players; ++p) {
        const Value player = New(twl_Script___input_class_player, self, other);
        Call(f_array_set, self, other, GetGlobal(n___input_players), Real(p), player);
        Set(player, n___index, Real(p));
    }
    frame.Line(23);
    SetGlobal(n___input_source_mode, Undefined());
    SetGlobal(n___input_previous_source_mode, Int64(2));
    frame.Line(24);
    SetGlobal(n___input_gamepads, Call(f_array_create, self, other, Real(kGamepadSlots), Undefined()));
    frame.Line(25);
    SetGlobal(n___input_profile_array, Undefined());
    SetGlobal(n___input_default_profile_dict, Undefined());
    frame.Line(26);
    SetGlobal(n___input_verb_to_group_dict, Struct({}));
    SetGlobal(n___input_group_to_verbs_dict, Struct({}));
    SetGlobal(n___input_verb_group_array, Array());
    frame.Line(27);
    SetGlobal(n___input_null_binding, Call(twl_Script_input_binding_empty, self, other));
    frame.Line(28);
    const Value keyboard = New(twl_Script___input_class_source, self, other, Int64(kSourceKeyboard));
    SetGlobal(n___input_source_keyboard, keyboard);
    frame.Line(29);
    SetGlobal(n___input_source_mouse, keyboard);
    frame.Line(30);
    SetGlobal(n___input_source_gamepad, Call(f_array_create, self, other, Real(kGamepadSlots), Undefined()));
    frame.Line(31);
    for (int32_t g = 0; g < int32_t(kGamepadSlots); ++g)
        Call(f_array_set, self, other, GetGlobal(n___input_source_gamepad), Real(g),
             New(twl_Script___input_class_source, self, other, Int64(kSourceGamepad), Real(g)));
    frame.Line(32);
    SetGlobal(n___input_previous_source_mode, GetGlobal(n___input_source_mode));
    SetGlobal(n___input_source_mode, Int64(2));
    frame.Line(33);
    SetGlobal(n___input_initialization_phase, kPhaseComplete);
    frame.Line(34);
    return Bool(true);
}
