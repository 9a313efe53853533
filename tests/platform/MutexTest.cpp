#include "platform/Mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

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
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                MutexGuard guard(mutex);
                ++counter;
            }
        });
    }
    for (auto& thread : threads) thread.join();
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
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                MutexGuard guard(mutex);
                const int seen = counter;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                counter = seen + 1;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(counter, 4 * 50);
}
