// Stand-in of the SDL2 database loader from an included file: it traces the file it would read and
// loads nothing until the gamepad databases are built.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function __input_load_sdl2_from_file(_path) {
//  2     __input_trace("Loading SDL2 database from \"", _path, "\"");
//  3 }
TWL_SCRIPT(__input_load_sdl2_from_file)
{
    frame.Line(2);
    ReportTrace(self, other, kLoadingSdl2From, frame.Arg(0), kQuote);
    return Undefined();
}
