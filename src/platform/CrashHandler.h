#pragma once
// CrashHandler: on a fatal signal, a backtrace file where the runner would write a crash dump,
// a short report on standard output, and exit code 1.
//
// Everything the handler needs (the file's path, the report's texts) is prepared when it is
// installed or when the directory changes, so the handler itself only writes and exits: it is
// async-signal-safe apart from what backtrace() does, which is loaded at installation.

// Writes extra lines (the script call stack) to a file descriptor from inside the handler;
// it must be async-signal-safe as far as it can be.
using CrashReportWriter = void (*)(int fd);

// Installs the handler for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT on an alternate stack.
// The file is "<directory>/<uuid>.txt" ("<directory><uuid>.txt" when the directory ends in a
// separator); an empty directory means the current one.
void CrashHandler_Install(const char* directory, CrashReportWriter writer);
// Moves later crash files to another directory (after the save directory became known).
void CrashHandler_SetDirectory(const char* directory);
// The path the next crash writes to; empty before installation.
const char* CrashHandler_FilePath();
