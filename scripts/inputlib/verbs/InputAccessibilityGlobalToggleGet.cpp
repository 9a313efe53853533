// input_accessibility_global_toggle_get: whether momentary-to-toggle is switched on for every
// player.

#include "inputlib/verbs/InputVerbsInternal.h"

using namespace twl;
using namespace inputlib;

// 1 function input_accessibility_global_toggle_get() {
// 2     __input_initialize();
// 3     return global.__input_toggle_momentary_state;
// 4 }
TWL_SCRIPT(input_accessibility_global_toggle_get)
{
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    return GetGlobal(n___input_toggle_momentary_state);
}
