#include "platform/Clock.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace {

constexpr int64_t kMaxSleepMicroseconds = 3'000'000;
constexpr int kDefaultSleepMarginMs = 10;
// How long a precise sleep's margin waits between two pumps of the window messages.
constexpr int64_t kPumpIntervalMicroseconds = 1000;

// Atomics because worker threads sleep while the main thread may swap sources in tests.
std::atomic<IClockSource*> s_source{nullptr};
std::atomic<int64_t> s_start{0};
std::atomic<int64_t> s_startCopy{0};
std::atomic<int> s_sleepMarginMs{kDefaultSleepMarginMs};
std::atomic<ClockMessagePump> s_pump{nullptr};

// A test installs a source of its own while threads that outlive it (an output device, job
// workers, the collector) keep reading and sleeping through the clock, and destroys it once it is
// put back. Calls into an installed source are counted in one of two tallies, picked by a phase
// that a swap flips; the swap flips twice and waits each time for the tally just closed, so no
// call into the source it replaced is still running when it returns, while calls that begin
// meanwhile count in the other tally and cannot hold it up. The system source lives for the
// whole process and is called without counting.
std::atomic<uint32_t> s_phase{0};
std::atomic<int> s_callsInPhase[2] = {0, 0};
std::mutex s_swapMutex;

bool IsSystem(IClockSource* source)
{
    static IClockSource* const system = &Clock_GetSystemSource();
    return source == nullptr || source == system;
}

template <typename Call>
auto CallSource(Call call)
{
    if (IsSystem(s_source.load())) return call(Clock_GetSystemSource());
    std::atomic<int>& tally = s_callsInPhase[s_phase.load() & 1];
    tally.fetch_add(1);
    struct Leave {
        std::atomic<int>& tally;
        ~Leave() { tally.fetch_sub(1); }
    } leave{tally};
    IClockSource* source = s_source.load();
    return call(source != nullptr ? *source : Clock_GetSystemSource());
}

void WaitForCallsIntoTheReplacedSource()
{
    for (int flip = 0; flip < 2; ++flip) {
        std::atomic<int>& closed = s_callsInPhase[s_phase.fetch_add(1) & 1];
        while (closed.load() != 0) std::this_thread::yield();
    }
}

int64_t SourceReading()
{
    return CallSource([](IClockSource& source) { return source.NowMicroseconds(); });
}

// The installed source's reading; the system source is read directly, as every marker of the
// frame profiler reads the clock and the indirect call is a noticeable share of that.
int64_t SourceNow()
{
    return IsSystem(s_source.load()) ? Clock_SystemNowMicroseconds() : SourceReading();
}

void SourceWait(int64_t microseconds)
{
    CallSource([microseconds](IClockSource& source) { source.WaitMicroseconds(microseconds); });
}

} // namespace

IClockSource* Clock_SetSource(IClockSource* source)
{
    std::lock_guard<std::mutex> lock(s_swapMutex);
    IClockSource* previous = s_source.exchange(source);
    if (!IsSystem(previous)) WaitForCallsIntoTheReplacedSource();
    return previous ? previous : &Clock_GetSystemSource();
}

bool Clock_UsesSystemSource()
{
    return IsSystem(s_source.load());
}

void Clock_Init()
{
    int64_t now = SourceReading();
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
        SourceWait(microseconds);
        return;
    }

    int64_t start = Clock_Microseconds();
    int64_t timerMs = (microseconds - int64_t(s_sleepMarginMs.load()) * 1000) / 1000;
    if (timerMs > 0) SourceWait(timerMs * 1000);

    // The margin keeps messages answered close to the deadline, but a spin over it kept the
    // main thread busy for a millisecond or more of every frame; the monotonic clock's timer is
    // accurate to tens of microseconds, so the thread waits on it between pumps instead. A
    // reading before the start means the clock went backwards: stop rather than wait on.
    for (;;) {
        if (ClockMessagePump pump = s_pump.load()) pump();
        const int64_t now = Clock_Microseconds();
        if (now < start || now >= start + microseconds) return;
        SourceWait(std::min(start + microseconds - now, kPumpIntervalMicroseconds));
    }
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
