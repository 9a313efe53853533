// The unhandled-exception handler (__input_exception_handler): the whole exception on the debug
// console, its long message in a box, and, when the player says yes, the whole exception on the
// clipboard. Nothing installs it as the runner's handler.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function __input_exception_handler(_exception) {
//  2     __input_trace(_exception);
//  3     show_message(_exception.longMessage);
//  4     if (show_question("Would you like to copy this error to your clipboard?")) {
//  5         clipboard_set_text(_exception);
//  6     }
//  7 }
TWL_SCRIPT(__input_exception_handler)
{
    const Value exception = frame.Arg(0);
    frame.Line(2);
    ReportTrace(self, other, exception);
    frame.Line(3);
    Call(f_show_message, self, other, Get(exception, n_longMessage));
    frame.Line(4);
    if (Call(f_show_question, self, other, kCopyQuestion)) {
        frame.Line(5);
        Call(f_clipboard_set_text, self, other, exception);
    }
    return Undefined();
}

// The file's global script: the handler becomes the global of its name, bound to the global
// object.
TWL_GLOBAL_SCRIPT(__input_exception_handler)
{
    frame.Line(1);
    SetGlobal(n___input_exception_handler, Method(twl_Script___input_exception_handler, self));
    return Undefined();
}
