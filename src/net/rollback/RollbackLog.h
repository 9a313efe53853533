#pragma once
// The rollback core's diagnostic log, its environment settings and its consistency checks.
//
// Logging is decided once per process, at the first Log call: "rollback_log" switches it on,
// "rollback_log_file" (read only when it is on) sends it to "log-<pid>.log" in the current
// folder instead of the standard output. Each line starts with the seconds since the first
// line, "s.mmm : ". A failed consistency check (ROLLBACK_CHECK) is a broken local invariant,
// never a fault of data from a peer: it is logged, shown and ends the process with exit code 70.

#include <cstdint>

namespace rollback {

// Exit code of a failed consistency check; 0 would let a broken check pass a test run.
constexpr int kAssertionExitCode = 70;

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Whether Log writes anything (deciding it as the first Log call would): callers that build a
// text for a line first ask this.
bool Log_Enabled();

// True when the variable's text starts with a non-zero decimal integer or equals "true" in any
// case; unset or empty gives false.
bool EnvFlag(const char* name);
// The variable's leading decimal integer; 0 when unset, empty or without one.
int32_t EnvInt(const char* name);

// The process id the log file and the assertion line carry.
int ProcessId();
// The millisecond clock of the core: platform/Clock's reading, as a wrapping u32.
uint32_t NowMilliseconds();

// Where the environment is read: Env_GetVariableUTF8 unless a test installs its own. The
// returned text is released with std::free.
using EnvReader = char* (*)(const char* name);

// Forgets what the first Log call decided and closes the log file, so that the next call reads
// the environment again (tests). reader null reads the environment; processId 0 is getpid's.
void Log_Restart(EnvReader reader = nullptr, int processId = 0);

[[noreturn]] void AssertionFailed(const char* expression, const char* file, int line);

} // namespace rollback

// text is the check's own expression, as the log line names it.
#define ROLLBACK_CHECK(condition, text)                                                                                \
    do {                                                                                                               \
        if (!(condition)) ::rollback::AssertionFailed(text, __FILE__, __LINE__);                                       \
    } while (0)
