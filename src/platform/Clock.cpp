#include "platform/Clock.h"

#include <algorithm>
#include <atomic>

namespace {

constexpr int64_t kMaxSleepMicroseconds = 3'000'000;
constexpr int kDefaultSleepMarginMs = 10;

// Atomics because worker threads sleep while the main thread may swap sources in tests.
std::atomic<IClockSource*> s_source{nullptr};
std::atomic<int64_t> s_start{0};
std::atomic<int64_t> s_startCopy{0};
std::atomic<int> s_sleepMarginMs{kDefaultSleepMarginMs};
std::atomic<ClockMessagePump> s_pump{nullptr};

IClockSource& Source()
{
    IClockSource* source = s_source.load();
    return source ? *source : Clock_GetSystemSource();
}

// The installed source's reading; the system source is read directly, as every marker of the
// frame profiler reads the clock and the indirect call is a noticeable share of that.
int64_t SourceNow()
{
    static IClockSource* const system = &Clock_GetSystemSource();
    IClockSource* source = s_source.load();
    return source == nullptr || source == system ? Clock_SystemNowMicroseconds() : source->NowMicroseconds();
}

} // namespace

IClockSource* Clock_SetSource(IClockSource* source)
{
    IClockSource* previous = s_source.exchange(source);
    return previous ? previous : &Clock_GetSystemSource();
}

bool Clock_UsesSystemSource()
{
    IClockSource* source = s_source.load();
    return source == nullptr || source == &Clock_GetSystemSource();
}

void Clock_Init()
{
    int64_t now = Source().NowMicroseconds();
    s_start = now;
    s_startCopy = now;
}

int64_t Clock_Microseconds()
{
    // The source counts in microseconds already, so there is no tick-to-microsecond multiply
    // to overflow on a long run.
    return SourceNow() - s_start.load();
}

int64_t Clock_MicrosecondsOfSystemReading(int64_t systemMicroseconds)
{
    return systemMicroseconds - s_start.load();
}

int64_t Clock_GetStartCopy()
{
    return s_startCopy.load();
}

void Clock_SleepMicroseconds(int64_t microseconds, bool precise)
{
    if (microseconds <= 0) return;
    microseconds = std::min(microseconds, kMaxSleepMicroseconds);

    if (!precise) {
        Source().WaitMicroseconds(microseconds);
        return;
    }

    int64_t start = Clock_Microseconds();
    int64_t timerMs = (microseconds - int64_t(s_sleepMarginMs.load()) * 1000) / 1000;
    if (timerMs > 0) Source().WaitMicroseconds(timerMs * 1000);

    // A reading before the start means the clock went backwards: stop rather than spin on.
    int64_t now;
    do {
        if (ClockMessagePump pump = s_pump.load()) pump();
        now = Clock_Microseconds();
    } while (now >= start && now < start + microseconds);
}

void Clock_Sleep(int64_t microseconds, bool precise)
{
    Clock_SleepMicroseconds(microseconds, precise);
}

void Clock_SetSleepMargin(int milliseconds)
{
    s_sleepMarginMs = milliseconds;
}

int Clock_GetSleepMargin()
{
    return s_sleepMarginMs.load();
}

void Clock_SetMessagePump(ClockMessagePump pump)
{
    s_pump = pump;
}

ScopedClockSource::ScopedClockSource(IClockSource& source)
    : m_previousStart(s_start.load()), m_previousStartCopy(s_startCopy.load())
{
    m_previous = Clock_SetSource(&source);
    Clock_Init();
}

ScopedClockSource::~ScopedClockSource()
{
    Clock_SetSource(m_previous);
    s_start = m_previousStart;
    s_startCopy = m_previousStartCopy;
}
