#pragma once
// The direct entries of keyboard_check, which compiled scripts call with a plain key: 0 or 1,
// without a value made or the built-in table searched; and of the same check counting a key that
// went down within the frame as down, for code that polls the held state once a frame. The input
// layer answers both through the hooks the shell's wiring fills.

#include <cstdint>

#include "core/Hook.h"

struct KeyboardCheckHooks {
    // keyboard_check's rule: key 0 no key held, 1 any key, 2-255 that key; anything else 0.
    Required<int(int32_t key)> keyboardCheck;
    // The same rule over keys held now or pressed since the last frame: a tap shorter than a
    // frame is down in the frame it happened in.
    Required<int(int32_t key)> keyboardCheckInFrame;

    TWL_HOOK_FIELDS(keyboardCheck, keyboardCheckInFrame)
};
KeyboardCheckHooks& KeyboardCheck_Hooks();

namespace twl {

inline int KeyboardCheck_Fast(int32_t key)
{
    return KeyboardCheck_Hooks().keyboardCheck(key);
}

inline int KeyboardCheckInFrame_Fast(int32_t key)
{
    return KeyboardCheck_Hooks().keyboardCheckInFrame(key);
}

} // namespace twl
