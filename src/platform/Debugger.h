#pragma once
// Whether a debugger is attached to the process, for code that breaks into it on an error.

// True when the kernel names a tracer of this process.
bool Debugger_IsAttached();
// The same answer read from the text of /proc/<pid>/status.
bool Debugger_StatusNamesTracer(const char* statusText);
