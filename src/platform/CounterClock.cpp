#include "platform/CounterClock.h"

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include "platform/Clock.h"

namespace {

// A counter slower than 1 MHz, or a rate that comes out at no time per tick, is no use here.
constexpr double kSlowestMicrosecondsPerTick = 1.0;
constexpr int kPairAttempts = 3;

} // namespace

bool CounterClock_Available()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool available = [] {
        unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
        if (unsigned(__get_cpuid_max(0x80000000u, nullptr)) < 0x80000007u) return false;
        if (__get_cpuid(0x80000007u, &eax, &ebx, &ecx, &edx) == 0) return false;
        return (edx & (1u << 8)) != 0; // invariant TSC
    }();
    return available;
#else
    return false;
#endif
}

int64_t CounterClock::Fallback()
{
    return Clock_Microseconds();
}

int64_t CounterClock::Anchor()
{
    if (!CounterClock_Available() || !Clock_UsesSystemSource()) {
        // Readings from the installed clock; the rate is measured afresh once the system's is back.
        *this = CounterClock{};
        return Clock_Microseconds();
    }
    // The counter read on both sides of the clock read, keeping the tightest of a few tries: a
    // thread preempted between two reads would pair them across the pause, and an anchor off by
    // a pause skews the rate and every marker of the frame.
    int64_t system = 0;
    uint64_t ticks = 0;
    uint64_t narrowest = UINT64_MAX;
    for (int attempt = 0; attempt < kPairAttempts; ++attempt) {
        const uint64_t before = CounterClock_Ticks();
        const int64_t read = Clock_SystemNowMicroseconds();
        const uint64_t after = CounterClock_Ticks();
        // A counter that went back (another processor's, not kept in step) pairs nothing.
        if (after >= before && after - before < narrowest) {
            narrowest = after - before;
            ticks = before + (after - before) / 2;
            system = read;
        }
    }
    if (narrowest == UINT64_MAX) {
        *this = CounterClock{};
        return Clock_Microseconds();
    }
    const int64_t now = Clock_MicrosecondsOfSystemReading(system);
    m_originMicroseconds = now;
    m_originTicks = ticks;
    if (!m_haveFirst) {
        m_firstSystemMicroseconds = system;
        m_firstTicks = ticks;
        m_haveFirst = true;
        return now;
    }
    const int64_t span = system - m_firstSystemMicroseconds;
    if (span >= kCounterCalibrationMicroseconds && ticks > m_firstTicks) {
        const double rate = double(span) / double(ticks - m_firstTicks);
        m_microsecondsPerTick = rate < kSlowestMicrosecondsPerTick ? rate : 0.0;
    }
    return now;
}
