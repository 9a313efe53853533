// Stand-in of the library's one-time set-up (__input_initialize): the phase guard and the globals
// that the diagnostics, keys and bindings read, with the values the full set-up gives them. The
// rest of the set-up (clock source, players, tables, databases, profiles) comes with the
// initialisation itself.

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
//  5     global.__input_cleared = false;
//  6     global.__input_tap_click = false;
//  7     global.__input_pointer_index = 0;
//  8     global.__input_keyboard_allowed = <1 on os_type 0, 1, 6 and 24; the configuration's on 4 and 21; else 0>;
//  9     global.__input_mouse_allowed_on_platform = <0 on os_type 3, 4, 14, 15, 20, 21, 22 and 23; else 1>;
// 10     global.__input_window_focus_block_mouse = false;
// 11     global.__input_basic_verb_dict = {}; global.__input_chord_verb_dict = {}; global.__input_combo_verb_dict = {};
// 12     global.__input_key_name_dict = {}; global.__input_ignore_key_dict = {};
// 13     global.__input_gamepads = array_create(12, undefined);
// 14     <the source globals>
// 15     global.__input_initialization_phase = "Complete";
// 16     return true;
// 17 }
TWL_SCRIPT(__input_initialize)
{
    frame.Line(2);
    if (Call(f_variable_global_exists, self, other, kPhaseName)) return Bool(false);
    frame.Line(3);
    SetGlobal(n___input_initialization_phase, kPhasePending);
    frame.Line(4);
    SetGlobal(n___input_frame, Real(0));
    frame.Line(5);
    SetGlobal(n___input_cleared, Bool(false));
    frame.Line(6);
    SetGlobal(n___input_tap_click, Bool(false));
    frame.Line(7);
    SetGlobal(n___input_pointer_index, Real(0));
    frame.Line(8);
    SetGlobal(n___input_keyboard_allowed, KeyboardAllowed());
    frame.Line(9);
    SetGlobal(n___input_mouse_allowed_on_platform,
              Real(OsTypeIs(3, kOsAndroid, 14, 15, 20, kOsSwitch, 22, 23) ? 0 : 1));
    frame.Line(10);
    SetGlobal(n___input_window_focus_block_mouse, Bool(false));
    frame.Line(11);
    SetGlobal(n___input_basic_verb_dict, Struct({}));
    SetGlobal(n___input_chord_verb_dict, Struct({}));
    SetGlobal(n___input_combo_verb_dict, Struct({}));
    frame.Line(12);
    SetGlobal(n___input_key_name_dict, Struct({}));
    SetGlobal(n___input_ignore_key_dict, Struct({}));
    frame.Line(13);
    SetGlobal(n___input_gamepads, Call(f_array_create, self, other, Real(kGamepadSlots), Undefined()));
    frame.Line(14);
    StandIn_MakeSources(self, other);
    frame.Line(15);
    SetGlobal(n___input_initialization_phase, kPhaseComplete);
    frame.Line(16);
    return Bool(true);
}
