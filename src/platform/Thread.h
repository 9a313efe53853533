#pragma once
// Thread: the runner's thread record, the thread-local slot that marks the main thread, and the
// platform sleep.

#include "platform/Mutex.h"

#include <atomic>
#include <cstdint>

class Thread;

// Called on the new thread with its own record; the result becomes the thread's exit value.
using ThreadFunction = int (*)(Thread* thread);

// Priorities the runner asks for; any other value leaves the platform default.
constexpr int kThreadPriorityBelowNormal = 0;
constexpr int kThreadPriorityNormal = 1;
constexpr int kThreadPriorityTimeCritical = 2;

// The owner keeps the record alive until Join has returned: the thread reads it throughout.
// Owners that stop their thread set m_stopRequested while holding m_termMutex, and the thread's
// loop reads it under the same lock.
class Thread {
public:
    Thread() : m_termMutex("TermMutex") {}
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // False when the thread could not be created (or the function is null): m_lastError then
    // holds the platform's code and m_running is clear. A priority the system refuses keeps the default and still starts.
    bool Start(ThreadFunction function, uint64_t argument, const char* name, int priority);
    // Waits without time-out for the thread to end; does nothing when none was started or it
    // has already been joined.
    void Join();

    uint64_t m_handle = 0;
    uint32_t m_lastError = 0;
    std::atomic<bool> m_stopRequested{false};
    // Set from the start request until the function returns.
    std::atomic<bool> m_running{false};
    uint64_t m_argument = 0;
    ThreadFunction m_function = nullptr;
    Mutex m_termMutex;

    // Applied by the thread itself before its function runs, so the function already sees them.
    int m_priority = kThreadPriorityNormal;
    char m_name[16] = {};
    bool m_joinable = false;
};

// The platform entry point of every runner thread; the argument is the Thread record.
void* Thread_Entry(void* record);

// Milliseconds; zero or less returns at once.
void Thread_Sleep(int milliseconds);

// Tells the processor that the caller is spinning on a value another thread will change.
inline void Thread_Pause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// The slot start-up sets to 1 on the main thread; every runner thread sees null in it.
extern uint32_t g_ThreadSlot;
// Allocates g_ThreadSlot and marks the calling thread as the main one.
void Thread_InitMainThreadSlot();
