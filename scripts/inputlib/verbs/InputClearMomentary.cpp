// input_clear_momentary: the momentary reports of every player (presses, releases, repeats and
// the like) silenced for the rest of the frame; the library's next tick lifts it. The state is
// stored as given and read by the truth test where the checks read it.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_clear_momentary(_state) {
//  2     global.__input_cleared = _state;
//  3 }
TWL_SCRIPT(input_clear_momentary)
{
    frame.Line(2);
    SetGlobal(n___input_cleared, frame.Arg(0));
    return Undefined();
}
