#include "core/JobWorker.h"

#include "core/Console.h"
#include "platform/Clock.h"
#include "platform/FakeClock.h"
#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Jobs append their label to s_order when run; s_labels gives each label a stable address.
std::vector<int> s_order;
int s_labels[64];

void RecordOrder(void* context)
{
    s_order.push_back(*static_cast<int*>(context));
}

void Noop(void*)
{}

void CountUp(void* context)
{
    static_cast<std::atomic<int>*>(context)->fetch_add(1);
}

// Waits, without relying on timing accuracy, for a condition other threads make true; the
// deadline only keeps a broken pool from hanging the run.
template <typename Condition>
bool WaitFor(Condition condition)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

void EnqueueLabelled(JobWorker& worker, int label)
{
    s_labels[label] = label;
    ASSERT_GE(worker.Enqueue(RecordOrder, nullptr, &s_labels[label]), 0);
}

} // namespace

TEST(JobManager, WorkerCountLeavesTwoProcessors)
{
    struct Case {
        unsigned processors;
        int expected;
    } cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {12, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.processors);
        EXPECT_EQ(JobManager_WorkerCount(c.processors), c.expected);
    }
}

TEST(JobWorker, StartsWithAnEmptyRingOfEight)
{
    JobWorker worker(3);
    EXPECT_EQ(worker.Index(), 3);
    EXPECT_EQ(worker.Capacity(), 8);
    EXPECT_EQ(worker.Queued(), 0);
    EXPECT_EQ(worker.State(), kJobWorkerBusy);
    EXPECT_EQ(worker.CurrentJob(), -1);
    EXPECT_FALSE(worker.RunNext());
}

// The eighth job waiting (queued 7 >= capacity 8 - 1) doubles the ring; order survives both
// with the ring straight and with it wrapped past its end.
TEST(JobWorker, RingDoublesWithoutLosingOrder)
{
    struct Case {
        const char* name;
        int drainedFirst; // jobs run before the test, to move the read index on
        int expectedWriteIndex;
    } cases[] = {
        {"straight", 0, 8},
        // Write index 4 < read index 5: entries 0..3 move to 8..11, the eighth job goes to 12.
        {"wrapped", 5, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobWorker worker(0);
        s_order.clear();
        for (int i = 0; i < c.drainedFirst; ++i) EnqueueLabelled(worker, 63);
        for (int i = 0; i < c.drainedFirst; ++i) ASSERT_TRUE(worker.RunNext());
        s_order.clear();

        for (int label = 0; label < 7; ++label) EnqueueLabelled(worker, label);
        EXPECT_EQ(worker.Capacity(), 8);
        EnqueueLabelled(worker, 7);
        EXPECT_EQ(worker.Capacity(), 16);
        EXPECT_EQ(worker.Queued(), 8);
        EXPECT_EQ(worker.HighestQueued(), 8);
        EXPECT_EQ(worker.ReadIndex(), c.drainedFirst);
        EXPECT_EQ(worker.WriteIndex(), c.expectedWriteIndex);

        for (int label = 8; label < 12; ++label) EnqueueLabelled(worker, label);
        while (worker.RunNext()) {}
        EXPECT_EQ(s_order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
        EXPECT_EQ(worker.Queued(), 0);
        EXPECT_EQ(worker.CurrentJob(), -1);
    }
}

TEST(JobWorker, IdsCountUpAndANullFunctionUsesNone)
{
    JobManager manager;
    manager.Init(1);
    int64_t first = manager.Submit(Noop, nullptr, nullptr);
    ASSERT_GE(first, 0);
    EXPECT_EQ(manager.Submit(nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(manager.Worker(0).Enqueue(nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(manager.Submit(Noop, nullptr, nullptr), first + 1);
    EXPECT_EQ(manager.Worker(0).Queued(), 2);
}

TEST(JobManager, SubmitWithoutWorkersIsRefused)
{
    JobManager manager;
    EXPECT_EQ(manager.Submit(Noop, nullptr, nullptr), -1);
    manager.Init(0);
    EXPECT_EQ(manager.Submit(Noop, nullptr, nullptr), -1);
}

TEST(JobManager, SubmitPrefersAnIdleWorkerThenTheLeastLoaded)
{
    JobManager manager;
    manager.Init(3);
    // Expected queued counts of the three workers after each submission.
    const int expected[][3] = {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {2, 1, 1}, {2, 2, 1}};
    for (size_t step = 0; step < std::size(expected); ++step) {
        SCOPED_TRACE(step);
        ASSERT_GE(manager.Submit(Noop, nullptr, nullptr), 0);
        for (int w = 0; w < 3; ++w) EXPECT_EQ(manager.Worker(w).Queued(), expected[step][w]);
    }
    // An emptied worker is idle again and is taken before the less loaded ones.
    while (manager.Worker(1).RunNext()) {}
    ASSERT_GE(manager.Submit(Noop, nullptr, nullptr), 0);
    EXPECT_EQ(manager.Worker(1).Queued(), 1);
}

TEST(JobManager, LargePoolsSampleWorkersAtRandom)
{
    JobManager manager;
    manager.Init(12);
    std::srand(1);
    for (int i = 0; i < 48; ++i) ASSERT_GE(manager.Submit(Noop, nullptr, nullptr), 0);
    int total = 0;
    for (int w = 0; w < 12; ++w) total += manager.Worker(w).Queued();
    EXPECT_EQ(total, 48);
}

TEST(JobManager, IdleWorkAnswersTheBudgetLeft)
{
    FakeClock fake(0, 3); // each read advances three microseconds
    ScopedClockSource scope(fake);
    JobManager manager;
    struct Case {
        int64_t budget;
        int64_t expected;
    } cases[] = {{100, 97}, {3, 0}, {1, 0}, {-5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.budget);
        EXPECT_EQ(manager.IdleWork(c.budget), c.expected);
    }
}

TEST(JobManager, SubmittedJobsRun)
{
    JobManager manager;
    manager.Init(3);
    manager.StartThreads();
    std::atomic<int> done{0};
    for (int i = 0; i < 200; ++i) ASSERT_GE(manager.Submit(CountUp, nullptr, &done), 0);
    EXPECT_TRUE(WaitFor([&] { return done.load() == 200; }));
    manager.Shutdown();
    EXPECT_EQ(manager.WorkerCount(), 0);
}

namespace {

struct SlowJob {
    std::atomic<int>* started;
    std::atomic<int>* finished;
};

void RunSlowly(void* context)
{
    auto* job = static_cast<SlowJob*>(context);
    job->started->fetch_add(1);
    Thread_Sleep(20);
    job->finished->fetch_add(1);
}

struct BlockingJob {
    Thread* thread;
    std::atomic<bool> started{false};
};

// Holds its worker until the worker is asked to stop.
void BlockUntilStopRequested(void* context)
{
    auto* job = static_cast<BlockingJob*>(context);
    job->started = true;
    for (;;) {
        MutexGuard guard(job->thread->m_termMutex);
        if (job->thread->m_stopRequested) return;
    }
}

} // namespace

TEST(JobManager, ShutdownJoinsEveryWorker)
{
    JobManager manager;
    manager.Init(4);
    manager.StartThreads();
    std::atomic<int> started{0};
    std::atomic<int> finished{0};
    SlowJob job{&started, &finished};
    for (int w = 0; w < 4; ++w) {
        EXPECT_TRUE(manager.Worker(w).GetThread().m_running.load());
        ASSERT_GE(manager.Worker(w).Enqueue(RunSlowly, nullptr, &job), 0);
    }
    ASSERT_TRUE(WaitFor([&] { return started.load() == 4; }));
    manager.Shutdown();
    // Each job was still sleeping when the stop came: only a join waits for all of them.
    EXPECT_EQ(finished.load(), 4);
    EXPECT_EQ(manager.WorkerCount(), 0);
    manager.Shutdown(); // a second shutdown has nothing to do
}

TEST(JobManager, JobsStillQueuedAtShutdownDoNotRun)
{
    JobManager manager;
    manager.Init(1);
    manager.StartThreads();
    BlockingJob blocker;
    blocker.thread = &manager.Worker(0).GetThread();
    std::atomic<int> ran{0};
    ASSERT_GE(manager.Submit(BlockUntilStopRequested, nullptr, &blocker), 0);
    ASSERT_TRUE(WaitFor([&] { return blocker.started.load(); }));
    ASSERT_GE(manager.Submit(CountUp, nullptr, &ran), 0);
    EXPECT_GE(manager.Worker(0).CurrentJob(), 0);
    manager.Shutdown();
    EXPECT_EQ(ran.load(), 0);
}

TEST(JobManager, IdleWorkersReportIdle)
{
    JobManager manager;
    manager.Init(2);
    manager.StartThreads();
    EXPECT_TRUE(WaitFor(
        [&] { return manager.Worker(0).State() == kJobWorkerIdle && manager.Worker(1).State() == kJobWorkerIdle; }));
}

namespace {

// The system clock, counting the timer waits made through it from any thread.
class WaitCountingClock final : public IClockSource {
public:
    int64_t NowMicroseconds() override { return Clock_SystemNowMicroseconds(); }
    void WaitMicroseconds(int64_t microseconds) override
    {
        waits.fetch_add(1);
        Clock_GetSystemSource().WaitMicroseconds(microseconds);
    }

    std::atomic<int> waits{0};
};

} // namespace

// An idle worker sleeps until a job comes rather than waking on a timer to look for one, and
// still runs the job once it is submitted; the stop wakes a sleeping worker too.
TEST(JobManager, AnIdleWorkerWaitsForAJobWithoutATimer)
{
    WaitCountingClock clock;
    ScopedClockSource scope(clock);
    JobManager manager;
    manager.Init(2);
    manager.StartThreads();
    ASSERT_TRUE(WaitFor(
        [&] { return manager.Worker(0).State() == kJobWorkerIdle && manager.Worker(1).State() == kJobWorkerIdle; }));
    std::atomic<int> done{0};
    for (int i = 0; i < 4; ++i) ASSERT_GE(manager.Submit(CountUp, nullptr, &done), 0);
    EXPECT_TRUE(WaitFor([&] { return done.load() == 4; }));
    ASSERT_TRUE(WaitFor(
        [&] { return manager.Worker(0).State() == kJobWorkerIdle && manager.Worker(1).State() == kJobWorkerIdle; }));
    manager.Shutdown();
    EXPECT_EQ(manager.WorkerCount(), 0);
    EXPECT_EQ(clock.waits.load(), 0);
}

TEST(JobManager, AFailingJobIsReportedAndItsWorkerGoesOn)
{
    TErrStreamConsole errors;
    ConsoleRedirect redirect(g_ErrorConsole, &errors);
    std::atomic<int> done{0};
    int64_t failing;
    {
        JobManager manager;
        manager.Init(1);
        failing = manager.Submit([](void*) { throw std::runtime_error("broken"); }, nullptr, nullptr);
        ASSERT_GE(failing, 0);
        ASSERT_GE(manager.Submit(CountUp, nullptr, &done), 0);
        manager.StartThreads();
        EXPECT_TRUE(WaitFor([&] { return done.load() == 1; }));
    }
    EXPECT_EQ(errors.GetText(), "Job " + std::to_string(failing) + " failed: broken\n");
}
