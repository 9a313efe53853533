#include "runner/world/FrameClock.h"

#include <atomic>

#include "core/Convert.h"
#include "platform/Clock.h"

FrameClockState g_FrameClock;
FrameRateTimer g_GameSpeed;

namespace {

constexpr int64_t kMicrosecondsPerSecond = 1'000'000;

} // namespace

double FrameRateTimer::GetFPS() const
{
    if (fps > 0.0) return fps;
    if (lastStep > 0) return double(kMicrosecondsPerSecond) / double(lastStep);
    return 30.0;
}

void FrameRateTimer::Update()
{
    const uint64_t previous = last;
    if (fps > 0.0)
        // A rate of a script's is any positive number: a tiny one gives a step past any integer.
        last += uint64_t(Convert_ClampToInt64(double(kMicrosecondsPerSecond) / fps));
    else
        last = uint64_t(Clock_Microseconds());
    lastStep = int64_t(last - previous);
    if (!paused) accumulated += uint64_t(lastStep);
}

void FrameRateTimer::Set(double framesPerSecond)
{
    fps = framesPerSecond;
    accumulated = 0;
    lastStep = 0;
    last = fps > 0.0 ? uint64_t(Clock_Microseconds()) : 0;
}

void FrameRateTimer::Reset()
{
    Set(fps);
}

namespace {

// The frame rate as threads other than the main one may read it.
std::atomic<double> s_publishedRate{0.0};

} // namespace

void FrameClock_PublishFrameRate(double framesPerSecond)
{
    s_publishedRate.store(framesPerSecond, std::memory_order_relaxed);
}

double FrameClock_FrameRateFromAnyThread()
{
    return s_publishedRate.load(std::memory_order_relaxed);
}

void FrameClock_Reset()
{
    g_FrameClock = FrameClockState{};
    g_GameSpeed = FrameRateTimer{};
    s_publishedRate.store(0.0, std::memory_order_relaxed);
}
