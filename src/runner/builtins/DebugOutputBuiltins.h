#pragma once
// Debug output for scripts: show_debug_message (the same text as compiled code's direct entry),
// show_debug_overlay and the debugging command channel debug_event.

#include <cstdint>

// Their rows of the miscellaneous group, after the window handles.
void RegisterDebugOutputFunctions();

// What debug_event("GetUsedMem") reports: the anonymous resident bytes of the process, read
// from procfs; -1 when they cannot be read.
int64_t DebugOutput_UsedMemory();
