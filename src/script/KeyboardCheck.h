#pragma once
// The direct entry of keyboard_check, which compiled scripts call with a plain key: 0 or 1,
// without a value made or the built-in table searched. The input layer answers it through the
// hook the shell's wiring fills.

#include <cstdint>

#include "core/Hook.h"

struct KeyboardCheckHooks {
    // keyboard_check's rule: key 0 no key held, 1 any key, 2-255 that key; anything else 0.
    Required<int(int32_t key)> keyboardCheck;

    TWL_HOOK_FIELDS(keyboardCheck)
};
KeyboardCheckHooks& KeyboardCheck_Hooks();

namespace twl {

inline int KeyboardCheck_Fast(int32_t key)
{
    return KeyboardCheck_Hooks().keyboardCheck(key);
}

} // namespace twl
