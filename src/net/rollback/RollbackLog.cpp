/*
 * Writes diagnostic lines to standard output or a per-process file, and ends the process when a
 * consistency check fails. The first Log or Log_Enabled call runs Decide under the lock, which
 * reads the environment and publishes the answer in an atomic; from then on a disabled log returns
 * without locking. Lines are written under the same lock, so those of different threads do not
 * mix. Log_Restart returns everything to undecided.
 */
#include "net/rollback/RollbackLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <strings.h>
#include <unistd.h>

#include "core/Console.h"
#include "platform/Clock.h"
#include "platform/Env.h"
#include "platform/MessageBox.h"

namespace rollback {
namespace {

// Beside 0 for off and 1 for on, so that a test against 0 lets both undecided and enabled callers
// through.
constexpr int kUndecided = -1;

struct LogState {
    std::mutex lock; // guards the first-call decisions and the file
    // What the first call decided, readable without the lock: the log is off in every session
    // but a diagnosed one, and a frame makes hundreds of calls.
    std::atomic<int> switched{kUndecided};
    bool decided = false;
    bool enabled = false;
    bool toFile = false;
    // Kept apart from startMs because 0 is a possible clock reading.
    bool started = false;
    uint32_t startMs = 0;
    std::FILE* file = nullptr;
    EnvReader reader = nullptr;
    int processId = 0;
};

LogState& State()
{
    static LogState* state = new LogState; // outlives every static destructor that may log
    return *state;
}

// The caller frees the text. Takes no lock, since Decide gets here with the mutex held and
// std::mutex is not recursive.
char* ReadVariable(const char* name)
{
    const EnvReader reader = State().reader;
    return reader != nullptr ? reader(name) : Env_GetVariableUTF8(name);
}

} // namespace

bool EnvFlag(const char* name)
{
    char* value = ReadVariable(name);
    if (value == nullptr) return false;
    char text[1024];
    std::snprintf(text, sizeof text, "%s", value);
    std::free(value);
    if (text[0] == '\0') return false;
    // "1", "-1" and "TRUE" give true; "0" and "yes" give false, as atoi reads both as 0.
    return std::atoi(text) != 0 || strcasecmp(text, "true") == 0;
}

int32_t EnvInt(const char* name)
{
    char* value = ReadVariable(name);
    if (value == nullptr) return 0;
    const int32_t number = value[0] == '\0' ? 0 : std::atoi(value);
    std::free(value);
    return number;
}

int ProcessId()
{
    const int injected = State().processId;
    return injected != 0 ? injected : int(getpid());
}

uint32_t NowMilliseconds()
{
    return uint32_t(Clock_Microseconds() / 1000);
}

void Log_Restart(EnvReader reader, int processId)
{
    LogState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.file != nullptr) std::fclose(state.file);
    state.file = nullptr;
    // decided has to fall together with switched: were it left true, Decide would return at once
    // and the log would stay off.
    state.decided = state.enabled = state.toFile = state.started = false;
    state.switched.store(kUndecided, std::memory_order_release);
    state.startMs = 0;
    state.reader = reader;
    state.processId = processId;
}

namespace {

// Under the lock: the first call's decision.
void Decide(LogState& state)
{
    // Threads that saw the undecided value together queue at the lock; the first decides and the
    // rest leave here.
    if (state.decided) return;
    state.decided = true;
    state.enabled = EnvFlag("rollback_log");
    if (state.enabled) state.toFile = EnvFlag("rollback_log_file");
    // Stored last; the release pairs with the acquire loads of the callers that skip the lock.
    state.switched.store(state.enabled ? 1 : 0, std::memory_order_release);
}

} // namespace

bool Log_Enabled()
{
    LogState& state = State();
    const int switched = state.switched.load(std::memory_order_acquire);
    if (switched != kUndecided) return switched != 0;
    std::lock_guard<std::mutex> guard(state.lock);
    Decide(state);
    return state.enabled;
}

void Log(const char* format, ...)
{
    LogState& state = State();
    if (state.switched.load(std::memory_order_acquire) == 0) return;
    std::lock_guard<std::mutex> guard(state.lock);
    Decide(state);
    if (!state.enabled) return;
    if (state.toFile && state.file == nullptr) {
        char name[64];
        std::snprintf(name, sizeof name, "log-%d.log", ProcessId());
        state.file = std::fopen(name, "w"); // a failed open is tried again by the next line
    }
    if (!state.started) {
        state.started = true;
        state.startMs = NowMilliseconds();
    }
    // Unsigned subtraction survives the clock's wrap: a start of 4294967290 and a reading of 10
    // give 16 ms.
    const int32_t elapsed = int32_t(NowMilliseconds() - state.startMs);
    va_list args;
    va_start(args, format);
    // While the file cannot be opened, lines go to standard output instead. An elapsed 12345 ms
    // prints as "12.345 : ".
    if (state.file != nullptr) {
        File_Printf(state.file, "%d.%03d : ", elapsed / 1000, elapsed % 1000);
        std::vfprintf(state.file, format, args);
        std::fflush(state.file);
    } else {
        std::printf("%d.%03d : ", elapsed / 1000, elapsed % 1000);
        std::vprintf(format, args);
    }
    va_end(args);
}

void AssertionFailed(const char* expression, const char* file, int line)
{
    char text[1024];
    std::snprintf(text, sizeof text, "Assertion: %s @ %s:%d (pid:%d)", expression, file, line, ProcessId());
    Log("%s\n\n\n\n", text);
    g_DebugConsole->Output("%s\n", text);
    const MessageBoxButton ok[] = {{0, "OK"}};
    MessageBox_Show(MessageBoxKind::Warning, "Rollback Assertion Failed", text, ok, 1);
    // _Exit runs no destructors or atexit handlers and need not flush streams, so buffered output
    // is pushed out first.
    std::fflush(nullptr);
    std::_Exit(kAssertionExitCode);
}

} // namespace rollback
