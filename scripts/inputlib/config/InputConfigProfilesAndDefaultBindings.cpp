// The profile configuration (__input_config_profiles_and_default_bindings): the game's default
// profiles, INPUT_DEFAULT_PROFILES, which the game gives as a script of that name (the lane game's
// in scripts/game/InputConfiguration.cpp), else the library's: keyboard_and_mouse and gamepad,
// the profiles the keyboard's and the gamepad's automatic profiles name, with no verb. Its global
// script runs it at start-up, and the library's start-up runs it once more in the phase in which
// the finalisation works; whichever run finds the table still unset stores and finalises it, once
// per run of the game.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

namespace inputlib {

namespace {

TWL_NAME(keyboard_and_mouse);
TWL_NAME(gamepad);

} // namespace

// The library's INPUT_DEFAULT_PROFILES.
Value InputConfig_DefaultProfiles(PTObjectBase*, PTObjectBase*)
{
    return Struct({{n_keyboard_and_mouse, Struct({})}, {n_gamepad, Struct({})}});
}

} // namespace inputlib

//  1 function __input_config_profiles_and_default_bindings() {
//  2     __input_initialize();
//  3     if (is_struct(global.__input_default_profile_dict)) return;
//  4     global.__input_default_profile_dict = INPUT_DEFAULT_PROFILES;
//  5     __input_finalize_default_profiles();
//  6 }
//
//    #macro INPUT_DEFAULT_PROFILES {
//        keyboard_and_mouse: {},
//        gamepad: {},
//    }
TWL_SCRIPT(__input_config_profiles_and_default_bindings)
{
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    if (Call(f_is_struct, self, other, GetGlobal(n___input_default_profile_dict))) return Undefined();
    frame.Line(4);
    SetGlobal(n___input_default_profile_dict, INPUT_DEFAULT_PROFILES(self, other));
    frame.Line(5);
    Call(twl_Script___input_finalize_default_profiles, self, other);
    return Undefined();
}

// 1 __input_config_profiles_and_default_bindings();
TWL_GLOBAL_SCRIPT(__input_config_profiles_and_default_bindings)
{
    frame.Line(1);
    Call(twl_Script___input_config_profiles_and_default_bindings, self, other);
    return Undefined();
}
