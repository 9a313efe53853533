// input_source_mode_get: the current source mode, whatever it holds.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_source_mode_get() {
//  2     __input_initialize();
//  3     return global.__input_source_mode;
//  4 }
TWL_SCRIPT(input_source_mode_get)
{
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    return GetGlobal(n___input_source_mode);
}
