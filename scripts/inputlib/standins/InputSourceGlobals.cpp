// Stand-in of the input sources: the three globals a binding's __source_type_get hands out, as
// plain structs of the source's kind (and slot). The keyboard and the mouse share one source; the
// gamepad global is an array of one source per gamepad slot.

#include "inputlib/InputInternal.h"

namespace inputlib {

using namespace twl;

//  1 global.__input_source_keyboard = { __source: 0 };
//  2 global.__input_source_mouse = global.__input_source_keyboard;
//  3 global.__input_source_gamepad = array_create(12, undefined);
//  4 for (var _g = 0; _g < 12; ++_g) global.__input_source_gamepad[_g] = { __source: 2, __gamepad: _g };
void StandIn_MakeSources(PTObjectBase* self, PTObjectBase* other)
{
    constexpr int32_t kSlots = 12;
    const Value keyboard = Struct({{n___source, Int64(kSourceKeyboard)}});
    SetGlobal(n___input_source_keyboard, keyboard);
    SetGlobal(n___input_source_mouse, keyboard);
    Value gamepads = Call(f_array_create, self, other, Real(kSlots), Undefined());
    for (int32_t g = 0; g < kSlots; ++g)
        gamepads.SetAt(g, Struct({{n___source, Int64(kSourceGamepad)}, {n___gamepad, Real(g)}}));
    SetGlobal(n___input_source_gamepad, gamepads);
}

} // namespace inputlib
