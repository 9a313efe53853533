// The counter clock against the clock it stands in for: readings bracketed by clock reads once
// its rate is measured, the clock itself before that and under another source.
#include "platform/CounterClock.h"

#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/FakeClock.h"

namespace {

// A reading may lie a little outside the clock reads around it: the rate is measured over only
// ~11 ms here, and readings are truncated to whole microseconds.
constexpr int64_t kSlack = 5;

// Sleeps past the calibration span on the system clock, then anchors again.
void Calibrate(CounterClock& clock)
{
    clock.Anchor();
    Clock_SleepMicroseconds(kCounterCalibrationMicroseconds + 1'000, false);
    clock.Anchor();
}

} // namespace

TEST(CounterClockTest, ReadingsStayWithinTheClockReadsAroundThem)
{
    if (!CounterClock_Available()) GTEST_SKIP() << "no invariant time-stamp counter";
    CounterClock clock;
    clock.Anchor();
    EXPECT_FALSE(clock.Counting()) << "one anchor gives no rate";
    Clock_SleepMicroseconds(kCounterCalibrationMicroseconds + 1'000, false);
    const int64_t before = Clock_Microseconds();
    const int64_t anchored = clock.Anchor();
    ASSERT_TRUE(clock.Counting());
    EXPECT_GE(anchored, before);
    int64_t previous = anchored;
    for (int i = 0; i < 1'000; ++i) {
        const int64_t low = Clock_Microseconds();
        const int64_t reading = clock.Now();
        const int64_t high = Clock_Microseconds();
        ASSERT_GE(reading, previous) << "readings never go back, read " << i;
        ASSERT_GE(reading, low - kSlack) << "read " << i;
        ASSERT_LE(reading, high + kSlack) << "read " << i;
        previous = reading;
    }
    // Across a sleep, as far as the clock went.
    const int64_t start = clock.Now();
    const int64_t clockStart = Clock_Microseconds();
    Clock_SleepMicroseconds(3'000, false);
    const int64_t clockEnd = Clock_Microseconds();
    const int64_t elapsed = clock.Now() - start;
    EXPECT_GE(elapsed, 3'000 - kSlack);
    EXPECT_LE(elapsed, clockEnd - clockStart + kSlack);
}

TEST(CounterClockTest, AnotherSourceIsReadItselfAndTheRateIsMeasuredAfresh)
{
    CounterClock clock;
    if (CounterClock_Available()) {
        Calibrate(clock);
        EXPECT_TRUE(clock.Counting());
    }
    FakeClock fake(7'000'000, 0);
    {
        ScopedClockSource scope(fake);
        fake.Advance(250);
        EXPECT_EQ(clock.Anchor(), 250);
        EXPECT_FALSE(clock.Counting());
        fake.Advance(40);
        EXPECT_EQ(clock.Now(), 290) << "the installed clock, not the counter";
    }
    clock.Anchor();
    EXPECT_FALSE(clock.Counting()) << "one anchor since the system clock came back";
    const int64_t low = Clock_Microseconds();
    const int64_t reading = clock.Now();
    EXPECT_GE(reading, low);
    EXPECT_LE(reading, Clock_Microseconds());
}
