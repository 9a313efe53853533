#include "platform/Mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/Thread.h"

namespace {

// Threads that each run work the given number of times, every run under the lock.
template <class Work>
void RunUnderLock(Mutex& mutex, int threadCount, int runs, Work work)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < runs; ++i) {
                MutexGuard guard(mutex);
                work();
            }
        });
    }
    for (auto& thread : threads) thread.join();
}

} // namespace

// Every behaviour holds for a plain lock and for one biased to its first locker (the favoured
// thread enters without an atomic exchange, the others with a barrier on every processor).
class MutexTest : public ::testing::TestWithParam<MutexBias> {};

INSTANTIATE_TEST_SUITE_P(Bias, MutexTest, ::testing::Values(MutexBias::None, MutexBias::FirstLocker),
                         [](const auto& info) { return info.param == MutexBias::None ? "Plain" : "Biased"; });

TEST_P(MutexTest, IsReentrantOnTheOwningThread)
{
    Mutex mutex("Test", GetParam());
    ASSERT_TRUE(mutex.Lock());
    ASSERT_TRUE(mutex.Lock());
    mutex.Unlock();
    mutex.Unlock();
}

TEST_P(MutexTest, SerialisesThreads)
{
    Mutex mutex;
    mutex.Init("Test", GetParam());
    mutex.Init("Test"); // a second Init keeps the same lock
    long counter = 0;
    RunUnderLock(mutex, 8, 20000, [&] { ++counter; });
    EXPECT_EQ(counter, 8 * 20000);
}

TEST_P(MutexTest, AnotherThreadWaitsUntilTheLastOfNestedUnlocks)
{
    Mutex mutex("Test", GetParam());
    std::atomic<bool> released{false};
    std::atomic<bool> entered{false};
    mutex.Lock();
    mutex.Lock();
    std::thread other([&] {
        MutexGuard guard(mutex);
        entered = true;
        EXPECT_TRUE(released.load());
    });
    mutex.Unlock();
    // Long enough for the other thread to spin out and sleep on the lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(entered.load());
    released = true;
    mutex.Unlock();
    other.join();
    EXPECT_TRUE(entered.load());
}

TEST_P(MutexTest, SleepersAreWokenWhenHoldersStayLong)
{
    // Holding the lock across a sleep sends the other threads past their spin into the kernel
    // wait; each unlock must wake one, or the test never ends.
    Mutex mutex("Test", GetParam());
    int counter = 0;
    RunUnderLock(mutex, 4, 50, [&] {
        const int seen = counter;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        counter = seen + 1;
    });
    EXPECT_EQ(counter, 4 * 50);
}

TEST_P(MutexTest, TheFirstLockerWaitsForAnotherThreadInside)
{
    Mutex mutex("Test", GetParam());
    mutex.Favour();
    std::atomic<bool> inside{false};
    std::atomic<bool> leaving{false};
    std::thread other([&] {
        MutexGuard guard(mutex);
        inside = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        leaving = true;
    });
    while (!inside.load()) std::this_thread::yield();
    {
        MutexGuard guard(mutex);
        EXPECT_TRUE(leaving.load());
    }
    other.join();
}

TEST_P(MutexTest, TheFirstLockerAndOtherThreadsNeverOverlap)
{
    // The first locker enters both ways here: without the exchange while the others are out,
    // and queued behind them while one is in.
    Mutex mutex("Test", GetParam());
    mutex.Favour();
    constexpr int kRuns = 20000;
    long counter = 0;
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    auto work = [&] {
        if (inside.fetch_add(1) != 0) overlapped = true;
        const long seen = counter;
        for (int spin = 0; spin < 100; ++spin) Thread_Pause();
        counter = seen + 1;
        inside.fetch_sub(1);
    };
    std::thread others([&] { RunUnderLock(mutex, 3, kRuns / 4, work); });
    for (int i = 0; i < kRuns; ++i) {
        MutexGuard outer(mutex);
        MutexGuard nested(mutex);
        work();
    }
    others.join();
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(counter, kRuns + 3 * (kRuns / 4));
}
