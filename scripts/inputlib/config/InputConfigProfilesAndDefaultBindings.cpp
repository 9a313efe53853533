// The game's profile configuration (__input_config_profiles_and_default_bindings): its default
// profiles keyboard_and_mouse (select on the left mouse button, refund on the right, cancel on
// Escape) and gamepad (nothing bound). Its global script runs it at start-up, and the library's
// start-up runs it once more in the phase in which the finalisation works; whichever run finds the
// table still unset stores and finalises it, once per run of the game.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

namespace inputlib {

namespace {

TWL_NAME(keyboard_and_mouse);
TWL_NAME(gamepad);
TWL_NAME(select);
TWL_NAME(refund);
TWL_NAME(cancel);

constexpr double mb_right = 2;
constexpr double vk_escape = 27;

} // namespace

// INPUT_DEFAULT_PROFILES: the bindings made first, select, refund, cancel; then the table.
Value InputConfig_GameDefaultProfiles(PTObjectBase* self, PTObjectBase* other)
{
    const Value select = Call(twl_Script_input_binding_mouse_button, self, other, Real(mb_left));
    const Value refund = Call(twl_Script_input_binding_mouse_button, self, other, Real(mb_right));
    const Value cancel = Call(twl_Script_input_binding_key, self, other, Real(vk_escape));
    return Struct({{n_keyboard_and_mouse, Struct({{n_select, select}, {n_refund, refund}, {n_cancel, cancel}})},
                   {n_gamepad, Struct({})}});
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
//        keyboard_and_mouse: {
//            select: input_binding_mouse_button(mb_left),
//            refund: input_binding_mouse_button(mb_right),
//            cancel: input_binding_key(vk_escape),
//        },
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
