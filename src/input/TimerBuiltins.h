#pragma once
// The runner's clock for scripts: get_timer and its platform name Pelto_GetTimer.

#include "core/FunctionTable.h"

// Microseconds since the runner's clock started, as a real; never reset during a run.
TWL_BUILTIN(F_GetTimer);
