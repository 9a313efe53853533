// The guide's input example configures the input library as a game's configuration scripts
// would: each setting is a script of the game named after it, which the library runs wherever it
// reads the setting. The game's two verbs, jump and fire, on the keyboard and on a gamepad; one
// player; and no gamepad databases among its included files (the library warns of each file its
// setting names and it cannot find). Every other setting is the library's default.

#include "script/Kit.h"

using namespace twl;

namespace {

TWL_NAME(keyboard_and_mouse);
TWL_NAME(gamepad);
TWL_NAME(jump);
TWL_NAME(fire);

constexpr double vk_space = 32;
constexpr double kKeyX = 'X';
constexpr double gp_face1 = 32769, gp_face3 = 32771;

} // namespace

// 1 #macro INPUT_DEFAULT_PROFILES {
// 2     keyboard_and_mouse: { jump: input_binding_key(vk_space), fire: input_binding_key(ord("X")) },
// 3     gamepad: { jump: input_binding_gamepad_button(gp_face1), fire: input_binding_gamepad_button(gp_face3) },
// 4 }
TWL_SCRIPT(INPUT_DEFAULT_PROFILES)
{
    frame.Line(2);
    const Value keyboard = Struct({{n_jump, Call(twl_Script_input_binding_key, self, other, Real(vk_space))},
                                   {n_fire, Call(twl_Script_input_binding_key, self, other, Real(kKeyX))}});
    frame.Line(3);
    const Value pad = Struct({{n_jump, Call(twl_Script_input_binding_gamepad_button, self, other, Real(gp_face1))},
                              {n_fire, Call(twl_Script_input_binding_gamepad_button, self, other, Real(gp_face3))}});
    frame.Line(1);
    return Struct({{n_keyboard_and_mouse, keyboard}, {n_gamepad, pad}});
}

// 1 #macro INPUT_MAX_PLAYERS 1
TWL_SCRIPT(INPUT_MAX_PLAYERS)
{
    frame.Line(1);
    return Real(1);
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
