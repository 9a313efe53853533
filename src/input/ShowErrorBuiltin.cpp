#include "input/ShowErrorBuiltin.h"

#include "core/ArgumentGetters.h"
#include "core/DebuggerHooks.h"
#include "core/Error.h"
#include "core/FunctionTable.h"

namespace {

// show_error(message, abort): the message is the error's text as it stands, never a format; the
// abort flag changes nothing, since every runtime error of a running game is thrown.
TWL_BUILTIN(F_ShowError)
{
    Error_RaiseMessage(PTGetString(args, 0));
    // Reached only when the error was not thrown (errors suppressed).
    Debugger_QueueOutput(kDebuggerOutputText, "Show error");
}

const BuiltinFunctionRow kShowErrorFunctions[] = {
    {"show_error", F_ShowError, 2, 0},
};

} // namespace

void RegisterShowErrorFunction()
{
    Function_AddTable(kShowErrorFunctions);
}
