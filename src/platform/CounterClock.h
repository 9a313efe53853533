#pragma once
// CounterClock: the clock's microseconds read from the processor's time-stamp counter, for code
// that reads the time thousands of times a frame (the frame profiler's markers). A counter read
// costs about a third of a clock read through the vDSO.
//
// The counter's rate is measured against the system clock from the first anchor to the latest
// one, once they lie kCounterCalibrationMicroseconds apart, so it sharpens as the run goes on. A
// reading is the latest anchor's clock value plus the ticks since, scaled. Until the rate is
// known, without an invariant counter (one that runs at a constant rate through sleep states),
// or while another clock source than the system's is installed (the tests' fake clocks), readings
// are Clock_Microseconds itself.

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

constexpr int64_t kCounterCalibrationMicroseconds = 10'000;

// Whether the processor has a time-stamp counter that runs at a constant rate.
bool CounterClock_Available();

// The raw counter; 0 where there is none.
inline uint64_t CounterClock_Ticks()
{
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return 0;
#endif
}

class CounterClock {
public:
    // Takes now's clock reading as the origin of later readings and refines the rate; answers
    // that reading (Clock_Microseconds).
    int64_t Anchor();
    // Clock_Microseconds, from the counter when it can be used; never before the latest anchor
    // (a counter read behind it, as on a processor whose counter lags, counts as no time).
    int64_t Now() const
    {
        if (m_microsecondsPerTick <= 0.0) return Fallback();
        const int64_t ticks = int64_t(CounterClock_Ticks() - m_originTicks);
        return m_originMicroseconds + (ticks > 0 ? int64_t(double(ticks) * m_microsecondsPerTick) : 0);
    }
    // Whether readings come from the counter.
    bool Counting() const { return m_microsecondsPerTick > 0.0; }

private:
    static int64_t Fallback();

    int64_t m_originMicroseconds = 0;
    uint64_t m_originTicks = 0;
    // The first anchor, on the system clock's own count (independent of Clock_Init's start).
    int64_t m_firstSystemMicroseconds = 0;
    uint64_t m_firstTicks = 0;
    bool m_haveFirst = false;
    double m_microsecondsPerTick = 0.0;
};
