#include "platform/Mutex.h"

#include <gtest/gtest.h>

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
