#include "input/TimerBuiltins.h"

#include "core/RValue.h"
#include "platform/Clock.h"

// Registered under both names among the platform group's system and device rows.
TWL_BUILTIN(F_GetTimer)
{
    RValue_MakeReal(result, double(Clock_Microseconds()));
}
