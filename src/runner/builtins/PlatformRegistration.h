#pragma once
// The platform group's registration: virtual keys, cloud, URLs, system and device rows, digests,
// the application surface switches and the foreign platforms' stubs, in their fixed order.

#include "core/FunctionTable.h"

// Called once by RegisterAllFunctions in the platform group.
void RegisterPeltoFunctions();

// The shared stubs of other platforms' built-ins; their arguments are not read.
TWL_BUILTIN(PlatformStub_Zero);
TWL_BUILTIN(PlatformStub_MinusOne);
