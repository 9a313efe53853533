// Stand-in of the SDL2 database loader from a text: it traces the text it would read and loads
// nothing (so it never rejects one) until the gamepad databases are built.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function __input_load_sdl2_from_string(_string) {
//  2     __input_trace("Loading SDL2 database from string \"", _string, "\"");
//  3 }
TWL_SCRIPT(__input_load_sdl2_from_string)
{
    frame.Line(2);
    ReportTrace(self, other, kLoadingSdl2FromString, frame.Arg(0), kQuote);
    return Undefined();
}
