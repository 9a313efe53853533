#include "platform/Mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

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

TEST(Mutex, IsReentrantOnTheOwningThread)
{
    Mutex mutex("Test");
    ASSERT_TRUE(mutex.Lock());
    ASSERT_TRUE(mutex.Lock());
    mutex.Unlock();
    mutex.Unlock();
}

TEST(Mutex, SerialisesThreads)
{
    Mutex mutex;
    mutex.Init("Test");
    mutex.Init("Test"); // a second Init keeps the same lock
    long counter = 0;
    RunUnderLock(mutex, 8, 20000, [&] { ++counter; });
    EXPECT_EQ(counter, 8 * 20000);
}

TEST(Mutex, AnotherThreadWaitsUntilTheLastOfNestedUnlocks)
{
    Mutex mutex("Test");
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

TEST(Mutex, SleepersAreWokenWhenHoldersStayLong)
{
    // Holding the lock across a sleep sends the other threads past their spin into the kernel
    // wait; each unlock must wake one, or the test never ends.
    Mutex mutex("Test");
    int counter = 0;
    RunUnderLock(mutex, 4, 50, [&] {
        const int seen = counter;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        counter = seen + 1;
    });
    EXPECT_EQ(counter, 4 * 50);
}
