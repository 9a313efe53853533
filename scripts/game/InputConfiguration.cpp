// The game's configuration of the input library: the settings its configuration files give as
// macros, each a script of the setting's name that the library runs wherever it reads the setting.
// The game's default profiles: keyboard_and_mouse (select on the left mouse button, refund on the
// right, cancel on Escape) and gamepad (each verb there, bound to nothing); and no gamepad
// databases, since the game ships none among its files and binds nothing on a pad. Every other
// setting is the library's default: among them, no profile for the mixed and multidevice source
// modes and no cursor verbs, which the game has none of (in hot-swap a player holds one source at a
// time). Naming anything the game lacks would be warned of at every start.

#include "script/Kit.h"

using namespace twl;
using namespace twl::literals;

namespace {

TWL_NAME(keyboard_and_mouse);
TWL_NAME(gamepad);
TWL_NAME(select);
TWL_NAME(refund);
TWL_NAME(cancel);

constexpr double mb_left = 1;
constexpr double mb_right = 2;
constexpr double vk_escape = 27;

} // namespace

//  1 #macro INPUT_DEFAULT_PROFILES {
//  2     keyboard_and_mouse: {
//  3         select: input_binding_mouse_button(mb_left),
//  4         refund: input_binding_mouse_button(mb_right),
//  5         cancel: input_binding_key(vk_escape),
//  6     },
//  7     gamepad: {
//  8         select: input_binding_empty(),
//  9         refund: input_binding_empty(),
// 10         cancel: input_binding_empty(),
// 11     },
// 12 }
// The bindings are made first, in the order they stand; then the table.
TWL_SCRIPT(INPUT_DEFAULT_PROFILES)
{
    frame.Line(3);
    const Value select = Call(twl_Script_input_binding_mouse_button, self, other, Real(mb_left));
    frame.Line(4);
    const Value refund = Call(twl_Script_input_binding_mouse_button, self, other, Real(mb_right));
    frame.Line(5);
    const Value cancel = Call(twl_Script_input_binding_key, self, other, Real(vk_escape));
    frame.Line(8);
    const Value padSelect = Call(twl_Script_input_binding_empty, self, other);
    frame.Line(9);
    const Value padRefund = Call(twl_Script_input_binding_empty, self, other);
    frame.Line(10);
    const Value padCancel = Call(twl_Script_input_binding_empty, self, other);
    frame.Line(1);
    return Struct({{n_keyboard_and_mouse, Struct({{n_select, select}, {n_refund, refund}, {n_cancel, cancel}})},
                   {n_gamepad, Struct({{n_select, padSelect}, {n_refund, padRefund}, {n_cancel, padCancel}})}});
}

// 1 #macro INPUT_SDL2_DATABASE_PATH undefined
TWL_SCRIPT(INPUT_SDL2_DATABASE_PATH)
{
    frame.Line(1);
    return Undefined();
}

// 1 #macro INPUT_CONTROLLER_TYPE_PATH undefined
TWL_SCRIPT(INPUT_CONTROLLER_TYPE_PATH)
{
    frame.Line(1);
    return Undefined();
}

// 1 #macro INPUT_BLACKLIST_PATH undefined
TWL_SCRIPT(INPUT_BLACKLIST_PATH)
{
    frame.Line(1);
    return Undefined();
}
