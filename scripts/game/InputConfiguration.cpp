// The game's configuration of the input library: the settings its configuration files give as
// macros, each a script of the setting's name that the library runs wherever it reads the setting.
// The game's default profiles: keyboard_and_mouse (select on the left mouse button, refund on the
// right, cancel on Escape) and gamepad (nothing bound); the automatic profiles of the mixed and
// multidevice source modes and the cursor's verbs, named though the game defines none of them.
// Every other setting is the library's default.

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

// 1 #macro INPUT_DEFAULT_PROFILES {
// 2     keyboard_and_mouse: {
// 3         select: input_binding_mouse_button(mb_left),
// 4         refund: input_binding_mouse_button(mb_right),
// 5         cancel: input_binding_key(vk_escape),
// 6     },
// 7     gamepad: {},
// 8 }
// The bindings are made first, select, refund, cancel; then the table.
TWL_SCRIPT(INPUT_DEFAULT_PROFILES)
{
    frame.Line(3);
    const Value select = Call(twl_Script_input_binding_mouse_button, self, other, Real(mb_left));
    frame.Line(4);
    const Value refund = Call(twl_Script_input_binding_mouse_button, self, other, Real(mb_right));
    frame.Line(5);
    const Value cancel = Call(twl_Script_input_binding_key, self, other, Real(vk_escape));
    frame.Line(1);
    return Struct({{n_keyboard_and_mouse, Struct({{n_select, select}, {n_refund, refund}, {n_cancel, cancel}})},
                   {n_gamepad, Struct({})}});
}

// 1 #macro INPUT_AUTO_PROFILE_FOR_MIXED "mixed"
TWL_SCRIPT(INPUT_AUTO_PROFILE_FOR_MIXED)
{
    frame.Line(1);
    return "mixed"_s;
}

// 1 #macro INPUT_AUTO_PROFILE_FOR_MULTIDEVICE "multidevice"
TWL_SCRIPT(INPUT_AUTO_PROFILE_FOR_MULTIDEVICE)
{
    frame.Line(1);
    return "multidevice"_s;
}

// 1 #macro INPUT_CURSOR_VERB_UP "aim_up"
TWL_SCRIPT(INPUT_CURSOR_VERB_UP)
{
    frame.Line(1);
    return "aim_up"_s;
}

// 1 #macro INPUT_CURSOR_VERB_DOWN "aim_down"
TWL_SCRIPT(INPUT_CURSOR_VERB_DOWN)
{
    frame.Line(1);
    return "aim_down"_s;
}

// 1 #macro INPUT_CURSOR_VERB_LEFT "aim_left"
TWL_SCRIPT(INPUT_CURSOR_VERB_LEFT)
{
    frame.Line(1);
    return "aim_left"_s;
}

// 1 #macro INPUT_CURSOR_VERB_RIGHT "aim_right"
TWL_SCRIPT(INPUT_CURSOR_VERB_RIGHT)
{
    frame.Line(1);
    return "aim_right"_s;
}
