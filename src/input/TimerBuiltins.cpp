#include "input/TimerBuiltins.h"

#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "platform/Clock.h"

namespace {

// Microseconds since the runner's clock started, as a real; never reset during a run.
TWL_BUILTIN(F_GetTimer)
{
    RValue_MakeReal(result, double(Clock_Microseconds()));
}

// The rest of the system and device rows (Pelto_GetPlatform, os_get_info, ...) join these at
// their places when they are built.
const BuiltinFunctionRow kTimerFunctions[] = {
    {"Pelto_GetTimer", F_GetTimer, 0, 0},
    {"get_timer", F_GetTimer, 0, 0},
};

} // namespace

void RegisterTimerFunctions()
{
    Function_AddTable(kTimerFunctions);
}
