// input_accessibility_global_cooldown_get: the press cooldown's switch as it was stored.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

// 1 function input_accessibility_global_cooldown_get() {
// 2     __input_initialize();
// 3     return global.__input_cooldown_state;
// 4 }
TWL_SCRIPT(input_accessibility_global_cooldown_get)
{
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    return GetGlobal(n___input_cooldown_state);
}
