#pragma once
// What the platform permits and how it behaves, decided once during the library's start-up from
// os_type, a few environment variables and the Steam platform's answers, and kept in globals:
// whether keyboard, mouse and vibration may be used; Steam Input, the Steam Deck, the Nintendo
// button labels, the Steam types and virtual controllers; the keyboard's layout and kind; motion.

#include "script/Kit.h"

namespace inputlib {

// The three permission flags (the reals 1 and 0).
void InputSetPlatformPermissions(PTObjectBase* self, PTObjectBase* other);
// The Steam globals reset, then Steam Input detection, the Steam Deck test, the button labels,
// the Steam type tables, the virtual-controller adjustments, the keyboard layout and kind, and
// motion support, in that order.
void InputDetectPlatform(PTObjectBase* self, PTObjectBase* other);

// A Steam function, looked up on self and called: raises when the game has none of that name.
template <class... A>
twl::Value CallSteam(PTObjectBase* self, PTObjectBase* other, const twl::Name& function, const A&... args)
{
    return twl::CallMethod(twl::Get(self, function), self, other, args...);
}

} // namespace inputlib
