#include "platform/Clock.h"

#include "platform/FakeClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Restores the global sleep settings a test changes.
class ClockTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        Clock_SetSleepMargin(10);
        Clock_SetMessagePump(nullptr);
    }
};

int s_pumpCalls = 0;
void CountingPump()
{
    ++s_pumpCalls;
}

FakeClock* s_rewindClock = nullptr;
void RewindingPump()
{
    // Jumps well before the start of the sleep on the first turn of the spin.
    if (s_pumpCalls++ == 0) s_rewindClock->Advance(-1'000'000);
}

} // namespace

TEST_F(ClockTest, MicrosecondsCountFromInit)
{
    FakeClock fake(5'000'000, 1);
    ScopedClockSource scope(fake);
    fake.Advance(1234);
    // The read after Init is one step on from the start reading.
    EXPECT_EQ(Clock_Microseconds(), 1234 + 1);
    EXPECT_EQ(Clock_GetStartCopy(), 5'000'000);
}

TEST_F(ClockTest, ScopedSourceRestoresTheSystemClock)
{
    int64_t before = Clock_Microseconds();
    {
        FakeClock fake(42, 1);
        ScopedClockSource scope(fake);
        EXPECT_LT(Clock_Microseconds(), 10);
    }
    EXPECT_GE(Clock_Microseconds(), before);
}

TEST_F(ClockTest, CoarseSleepWaitsOnTheTimerCappedAtThreeSeconds)
{
    struct Case {
        const char* name;
        int64_t request;
        int expectedWaits;
        int64_t expectedWaited;
    } cases[] = {
        {"five seconds is capped", 5'000'000, 1, 3'000'000},
        {"exactly the cap", 3'000'000, 1, 3'000'000},
        {"short", 250, 1, 250},
        {"zero does nothing", 0, 0, 0},
        {"negative does nothing", -10, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock fake;
        ScopedClockSource scope(fake);
        int64_t before = fake.Peek();
        Clock_SleepMicroseconds(c.request, false);
        EXPECT_EQ(fake.TimerWaits(), c.expectedWaits);
        EXPECT_EQ(fake.TimeWaited(), c.expectedWaited);
        EXPECT_EQ(fake.Peek() - before, c.expectedWaited);
    }
}

namespace {

// Time moves one microsecond a read and by the whole of each timer wait, and every wait is kept.
class WaitLogClock final : public IClockSource {
public:
    int64_t NowMicroseconds() override { return m_now++; }
    void WaitMicroseconds(int64_t microseconds) override
    {
        waits.push_back(microseconds);
        m_now += microseconds;
    }
    int64_t Peek() const { return m_now; }

    std::vector<int64_t> waits;

private:
    int64_t m_now = 1'000'000;
};

} // namespace

// The margin is waited out on the timer a millisecond at a time, the messages pumped between
// the waits, rather than spun over: a spin kept the main thread busy for all of it.
TEST_F(ClockTest, PreciseSleepWaitsOutTheMarginBetweenPumps)
{
    struct Case {
        const char* name;
        int marginMs;
        int64_t request;
        int64_t timerPart; // the first wait, whole milliseconds before the margin; 0 for none
    } cases[] = {
        {"8 ms within a 10 ms margin is all margin", 10, 8'000, 0},
        {"25 ms hands 15 to the timer at once", 10, 25'000, 15'000},
        {"partial milliseconds stay with the margin", 10, 12'999, 2'000},
        {"no margin hands whole milliseconds over", 0, 7'500, 7'000},
        {"capped at three seconds", 10, 9'000'000, 2'990'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaitLogClock clock;
        ScopedClockSource scope(clock);
        Clock_SetSleepMargin(c.marginMs);
        Clock_SetMessagePump(CountingPump);
        s_pumpCalls = 0;
        const int64_t capped = std::min<int64_t>(c.request, 3'000'000);
        const int64_t before = clock.Peek();
        Clock_SleepMicroseconds(c.request, true);
        const int64_t slept = clock.Peek() - before;
        EXPECT_GE(slept, capped);
        EXPECT_LT(slept, capped + 10); // a few reads past the deadline at most
        ASSERT_FALSE(clock.waits.empty());
        size_t first = 0;
        if (c.timerPart > 0) {
            EXPECT_EQ(clock.waits[0], c.timerPart);
            first = 1;
        }
        const int64_t margin = capped - c.timerPart;
        const size_t marginWaits = clock.waits.size() - first;
        // One wait a millisecond of the margin, and no longer than one; a pump before each and
        // one after the last.
        EXPECT_EQ(marginWaits, size_t((margin + 999) / 1000));
        for (size_t i = first; i < clock.waits.size(); ++i) {
            EXPECT_GT(clock.waits[i], 0);
            EXPECT_LE(clock.waits[i], 1000);
        }
        EXPECT_EQ(s_pumpCalls, int(marginWaits) + 1);
    }
}

TEST_F(ClockTest, PreciseSleepEndsWhenTheClockGoesBackwards)
{
    FakeClock fake;
    ScopedClockSource scope(fake);
    s_rewindClock = &fake;
    s_pumpCalls = 0;
    Clock_SetMessagePump(RewindingPump);
    Clock_SleepMicroseconds(8'000, true);
    EXPECT_EQ(s_pumpCalls, 1);
    EXPECT_EQ(fake.TimerWaits(), 0);
}

TEST_F(ClockTest, PreciseSleepDoesNothingForZeroOrLess)
{
    FakeClock fake;
    ScopedClockSource scope(fake);
    Clock_SetMessagePump(CountingPump);
    s_pumpCalls = 0;
    int64_t before = fake.Peek();
    Clock_Sleep(0, true);
    Clock_Sleep(-1, true);
    EXPECT_EQ(fake.Peek(), before);
    EXPECT_EQ(s_pumpCalls, 0);
}

TEST_F(ClockTest, SleepMarginIsKept)
{
    EXPECT_EQ(Clock_GetSleepMargin(), 10);
    Clock_SetSleepMargin(3);
    EXPECT_EQ(Clock_GetSleepMargin(), 3);
}

// Only lower bounds: the system may oversleep by any amount.
TEST_F(ClockTest, SystemClockAdvancesAcrossACoarseSleep)
{
    int64_t before = Clock_Microseconds();
    Clock_SleepMicroseconds(2'000, false);
    EXPECT_GE(Clock_Microseconds() - before, 2'000);
}

TEST_F(ClockTest, TheDirectSystemReadingIsTheSystemSourcesClock)
{
    IClockSource& system = Clock_GetSystemSource();
    const int64_t before = system.NowMicroseconds();
    const int64_t direct = Clock_SystemNowMicroseconds();
    const int64_t after = system.NowMicroseconds();
    EXPECT_LE(before, direct);
    EXPECT_LE(direct, after);
    // Installed back explicitly, the system source is still read on its own clock.
    IClockSource* previous = Clock_SetSource(&system);
    const int64_t sinceInit = Clock_Microseconds();
    EXPECT_GE(sinceInit, 0);
    EXPECT_LE(sinceInit + Clock_GetStartCopy(), Clock_SystemNowMicroseconds());
    // A system reading told as microseconds since Clock_Init.
    const int64_t told = Clock_MicrosecondsOfSystemReading(Clock_SystemNowMicroseconds());
    const int64_t later = Clock_Microseconds();
    EXPECT_GE(told, sinceInit);
    EXPECT_LE(told, later);
    Clock_SetSource(previous);
}

// A thread left running by an earlier test sleeps and reads through whatever clock is installed;
// only the test's own thread may move its fake clock.
TEST_F(ClockTest, AnotherThreadNeitherMovesTheFakeClockNorCountsAsATimerWait)
{
    FakeClock fake(1'000'000, 5);
    ScopedClockSource scope(fake);
    const int64_t before = fake.Peek();
    std::thread other([] {
        for (int i = 0; i < 3; ++i) {
            Clock_SleepMicroseconds(1'000, false);
            Clock_Microseconds();
        }
    });
    other.join();
    EXPECT_EQ(fake.Peek(), before);
    EXPECT_EQ(fake.TimerWaits(), 0);
    EXPECT_EQ(fake.TimeWaited(), 0);

    Clock_SleepMicroseconds(1'000, false);
    EXPECT_EQ(Clock_Microseconds(), before + 1'000 - 1'000'000);
    EXPECT_EQ(fake.TimerWaits(), 1);
}

namespace {

// A source whose timer wait holds its caller until the test lets it go, and notes whether the
// source had already been put back by then.
class HeldWaitSource final : public IClockSource {
public:
    int64_t NowMicroseconds() override { return 0; }
    void WaitMicroseconds(int64_t) override
    {
        entered = true;
        while (!released) std::this_thread::yield();
        putBackWhileInside = putBack.load();
    }

    std::atomic<bool> entered{false};
    std::atomic<bool> released{false};
    std::atomic<bool> putBack{false};
    std::atomic<bool> putBackWhileInside{false};
};

} // namespace

// The test that installed a source destroys it once it is put back, so putting it back waits
// for a thread still inside one of its calls.
TEST_F(ClockTest, PuttingASourceBackWaitsForAThreadStillInsideIt)
{
    HeldWaitSource held;
    IClockSource* previous = Clock_SetSource(&held);
    std::thread sleeper([] { Clock_SleepMicroseconds(1'000, false); });
    while (!held.entered) std::this_thread::yield();

    std::atomic<bool> swapping{false};
    std::thread swapper([&] {
        swapping = true;
        Clock_SetSource(previous);
        held.putBack = true;
    });
    while (!swapping) std::this_thread::yield();
    // Room for a swap that did not wait to finish before the call is let go.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    held.released = true;
    sleeper.join();
    swapper.join();
    EXPECT_FALSE(held.putBackWhileInside);
    EXPECT_TRUE(Clock_UsesSystemSource());
}
