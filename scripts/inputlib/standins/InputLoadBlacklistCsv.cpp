// Stand-in of the controller blacklist loader: it traces the file it would read and loads nothing
// until the gamepad databases are built.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function __input_load_blacklist_csv(_path) {
//  2     __input_trace("Loading controller blacklist CSV from \"", _path, "\"");
//  3 }
TWL_SCRIPT(__input_load_blacklist_csv)
{
    frame.Line(2);
    ReportTrace(self, other, kLoadingBlacklistCsvFrom, frame.Arg(0), kQuote);
    return Undefined();
}
