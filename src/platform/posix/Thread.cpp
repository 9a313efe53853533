#include "platform/Thread.h"

#include "platform/Tls.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cxxabi.h>
#include <exception>
#include <pthread.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

// Priorities become per-thread nice values relative to the process's own (on Linux every
// thread has its nice value, addressed by its thread id). Lowering is always allowed; raising
// needs privilege, and a refusal leaves the thread at the value it inherited.

uint32_t g_ThreadSlot = kTlsInvalidSlot;

namespace {

static_assert(sizeof(pthread_t) <= sizeof(uint64_t), "the handle field keeps a pthread_t");

constexpr int kNiceBelowNormal = 5;
constexpr int kNiceTimeCritical = -10;
constexpr int kNiceMin = -20;
constexpr int kNiceMax = 19;

// The main thread's id equals the process id, so this reads the nice value the process was
// started with even when the calling thread has been re-niced.
int ProcessNice()
{
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, id_t(getpid()));
    return errno == 0 ? nice : 0;
}

void ApplyPriority(int priority)
{
    int offset;
    switch (priority) {
    case kThreadPriorityBelowNormal:
        offset = kNiceBelowNormal;
        break;
    case kThreadPriorityNormal:
        offset = 0;
        break;
    case kThreadPriorityTimeCritical:
        offset = kNiceTimeCritical;
        break;
    default:
        return;
    }
    int nice = std::clamp(ProcessNice() + offset, kNiceMin, kNiceMax);
    // Refused without privilege when raising: the inherited value stays, the thread still runs.
    setpriority(PRIO_PROCESS, id_t(gettid()), nice);
}

pthread_t HandleOf(const Thread& thread)
{
    pthread_t handle;
    std::memcpy(&handle, &thread.m_handle, sizeof handle);
    return handle;
}

} // namespace

bool Thread::Start(ThreadFunction function, uint64_t argument, const char* name, int priority)
{
    assert(!m_joinable && "Thread started again before Join");
    if (function == nullptr) {
        m_lastError = EINVAL;
        return false;
    }
    m_argument = argument;
    m_function = function;
    m_priority = priority;
    // The kernel keeps 15 bytes of a thread's name; it shows in debuggers and top.
    std::memset(m_name, 0, sizeof m_name);
    if (name) std::strncpy(m_name, name, sizeof m_name - 1);
    m_lastError = 0;
    m_running = true;

    pthread_t handle;
    int error = pthread_create(&handle, nullptr, Thread_Entry, this);
    if (error != 0) {
        m_lastError = uint32_t(error);
        m_running = false;
        return false;
    }
    m_handle = 0;
    std::memcpy(&m_handle, &handle, sizeof handle);
    m_joinable = true;
    return true;
}

void Thread::Join()
{
    if (!m_joinable) return;
    pthread_join(HandleOf(*this), nullptr);
    m_joinable = false;
}

void* Thread_Entry(void* record)
{
    Thread* thread = static_cast<Thread*>(record);
    Tls_SetValue(g_ThreadSlot, nullptr);
    if (thread->m_name[0] != '\0') pthread_setname_np(pthread_self(), thread->m_name);
    ApplyPriority(thread->m_priority);

    int result = -1;
    // An exception must not unwind into the C frames of the thread library; the unwinding
    // that thread cancellation uses has to pass through untouched.
    try {
        result = thread->m_function(thread);
    } catch (abi::__forced_unwind&) {
        thread->m_running = false;
        throw;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Thread \"%s\" ended by an uncaught exception: %s\n", thread->m_name, e.what());
    } catch (...) {
        std::fprintf(stderr, "Thread \"%s\" ended by an uncaught exception\n", thread->m_name);
    }
    thread->m_running = false;
    return reinterpret_cast<void*>(intptr_t(result));
}

void Thread_Sleep(int milliseconds)
{
    if (milliseconds <= 0) return;
    timespec duration{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1'000'000L};
    while (nanosleep(&duration, &duration) == -1 && errno == EINTR) {}
}

void Thread_InitMainThreadSlot()
{
    if (g_ThreadSlot == kTlsInvalidSlot) g_ThreadSlot = Tls_Alloc();
    Tls_SetValue(g_ThreadSlot, reinterpret_cast<void*>(intptr_t(1)));
}
