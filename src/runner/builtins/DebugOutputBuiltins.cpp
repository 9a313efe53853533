#include "runner/builtins/DebugOutputBuiltins.h"

#include "core/FunctionTable.h"
#include "script/DebugMessage.h"

namespace {

// The same text as compiled code's direct entry writes.
TWL_BUILTIN(F_ShowDebugMessage)
{
    ShowDebugMessage_Fast(&args[0]);
}

const BuiltinFunctionRow kDebugOutputFunctions[] = {
    {"show_debug_message", F_ShowDebugMessage, 1, 0},
};

} // namespace

void RegisterDebugOutputFunctions()
{
    Function_AddTable(kDebugOutputFunctions);
}
