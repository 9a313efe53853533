/*
 * Starts real threads through Thread and checks their name, nice value, running flag, slot value
 * and stopping. Observe runs on the started thread and writes what it sees into an Observed, whose
 * address travels as the thread's 64-bit argument. RunObserved joins before it reads that record,
 * so the two threads need no lock for it. The stop request, by contrast, is shared while both
 * threads run and is guarded by m_termMutex.
 */
#include "platform/Thread.h"

#include "platform/Tls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// What a thread saw of itself, read inside its function.
struct Observed {
    int nice = 0;
    std::string name;
    bool runningInside = false;
    // Starts non-null so that a null afterwards proves the slot was really read.
    void* slotValue = reinterpret_cast<void*>(1);
};

int CurrentNice()
{
    // A nice value of -1 is valid and is also getpriority's error return, so only errno, cleared
    // first, tells them apart. The failure value 1000 lies outside the nice range of -20 to 19.
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, id_t(gettid()));
    return errno == 0 ? nice : 1000;
}

int Observe(Thread* thread)
{
    auto* observed = reinterpret_cast<Observed*>(uintptr_t(thread->m_argument));
    observed->nice = CurrentNice();
    // Linux thread names hold 15 bytes and the end byte.
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    observed->name = name;
    observed->runningInside = thread->m_running.load();
    if (g_ThreadSlot != kTlsInvalidSlot) observed->slotValue = Tls_GetValue(g_ThreadSlot);
    return 7;
}

Observed RunObserved(const char* name, int priority)
{
    Observed observed;
    Thread thread;
    EXPECT_TRUE(thread.Start(Observe, uint64_t(uintptr_t(&observed)), name, priority));
    // The thread writes into a local of this function, so it must have ended before the function
    // returns.
    thread.Join();
    EXPECT_FALSE(thread.m_running.load());
    return observed;
}

int StopWhenAsked(Thread* thread)
{
    for (;;) {
        // The guard is released at the end of each pass, which gives the asking thread its chance
        // to take the mutex and set the flag.
        MutexGuard guard(thread->m_termMutex);
        if (thread->m_stopRequested) return 0;
    }
}

} // namespace

TEST(Thread, RunsTheFunctionWithTheRecordAndClearsRunning)
{
    Observed observed = RunObserved("Worker", kThreadPriorityNormal);
    EXPECT_TRUE(observed.runningInside);
}

TEST(Thread, EntryReturnsTheFunctionsResult)
{
    Observed observed;
    Thread thread;
    // Filled in by hand and run on the calling thread, so that the entry's return value can be
    // read directly.
    thread.m_function = Observe;
    thread.m_argument = uint64_t(uintptr_t(&observed));
    thread.m_running = true;
    EXPECT_EQ(Thread_Entry(&thread), reinterpret_cast<void*>(intptr_t(7)));
    EXPECT_FALSE(thread.m_running.load());
}

TEST(Thread, NameIsGivenToTheSystemCutToFifteenBytes)
{
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"GC Thread", "GC Thread"},
        {"Job Worker Thread", "Job Worker Thre"},
        {"ALCdevice_wasapi playback", "ALCdevice_wasap"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunObserved(c.name, kThreadPriorityNormal).name, c.expected);
    }
}

TEST(Thread, PrioritiesMapOntoNiceValues)
{
    int base = CurrentNice();
    ASSERT_NE(base, 1000);

    // Nice values stop at 19: from a base of 0 the thread gets 5, from a base of 16 it gets 19 and
    // not 21.
    EXPECT_EQ(RunObserved("below", kThreadPriorityBelowNormal).nice, std::min(base + 5, 19));
    EXPECT_EQ(RunObserved("normal", kThreadPriorityNormal).nice, base);
    // Raising needs privilege: without it the thread keeps the nice value it inherited.
    int critical = RunObserved("critical", kThreadPriorityTimeCritical).nice;
    EXPECT_TRUE(critical == std::max(base - 10, -20) || critical == base) << critical;
    EXPECT_EQ(RunObserved("other", 7).nice, base);
}

TEST(Thread, SlotMarksOnlyTheMainThread)
{
    // Must come before the thread starts: Observe skips an invalid slot, and slotValue would then
    // keep its non-null start value.
    Thread_InitMainThreadSlot();
    ASSERT_NE(g_ThreadSlot, kTlsInvalidSlot);
    EXPECT_EQ(Tls_GetValue(g_ThreadSlot), reinterpret_cast<void*>(1));
    EXPECT_EQ(RunObserved("slot", kThreadPriorityNormal).slotValue, nullptr);
}

TEST(Thread, StopsWhenAskedUnderTheTermMutex)
{
    Thread thread;
    ASSERT_TRUE(thread.Start(StopWhenAsked, 0, "stopper", kThreadPriorityNormal));
    {
        MutexGuard guard(thread.m_termMutex);
        thread.m_stopRequested = true;
    }
    thread.Join();
    EXPECT_FALSE(thread.m_running.load());
    thread.Join(); // a second join does nothing
}

TEST(Thread, RefusesANullFunction)
{
    Thread thread;
    EXPECT_FALSE(thread.Start(nullptr, 0, "none", kThreadPriorityNormal));
    EXPECT_FALSE(thread.m_running.load());
    EXPECT_EQ(thread.m_lastError, uint32_t(EINVAL));
    thread.Join(); // nothing was started
}

TEST(Thread, JoinWithoutStartDoesNothing)
{
    Thread thread;
    thread.Join();
    EXPECT_FALSE(thread.m_running.load());
}

TEST(Thread, SleepOfZeroOrLessReturns)
{
    Thread_Sleep(0);
    Thread_Sleep(-5);
    Thread_Sleep(1);
}
