// input_accessibility_global_toggle_set: momentary-to-toggle switched on or off for the verbs in its set, for every player. The state is stored
// as given and read by the truth test at every verb state's tick; the test is made once here, so
// a value it cannot read (an array, the text "yes") is reported at this call, not at every tick.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

// 1 function input_accessibility_global_toggle_set(_state) {
// 2     __input_initialize();
// 3     if (_state) {}
// 4     global.__input_toggle_momentary_state = _state;
// 5 }
TWL_SCRIPT(input_accessibility_global_toggle_set)
{
    const Value state = frame.Arg(0);
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    // The runtime's truth test raises its conversion error for a value it cannot read.
    [[maybe_unused]] const bool readable = bool(state);
    frame.Line(4);
    SetGlobal(n___input_toggle_momentary_state, state);
    return Undefined();
}
