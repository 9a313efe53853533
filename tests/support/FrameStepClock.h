#pragma once
// FrameStepClock: the clock a test installs before it runs Runner_Main, so that every frame is
// exactly one frame long whatever else runs on the machine. Reads do not move it; the frame's
// pacing wait on the thread that made it (one a frame with -sleepmargin 0, which leaves the whole
// wait to the timer, so nothing spins on the clock) moves it to the first frame start at or after
// the end of the wait and then calls betweenFrames, where the test reads the world. Other threads
// (the collector, audio, the job workers) read it as it stands and wait a little real time. It
// begins framesEarly frames before its origin.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <utility>

#include "platform/Clock.h"

class FrameStepClock final : public IClockSource {
public:
    static constexpr int64_t kFrameMicroseconds = 16'667;

    explicit FrameStepClock(std::function<void()> betweenFrames, uint64_t framesEarly = 0)
        : m_now(kOrigin - int64_t(framesEarly) * kFrameMicroseconds), m_owner(std::this_thread::get_id()),
          m_betweenFrames(std::move(betweenFrames))
    {}

    int64_t NowMicroseconds() override { return m_now.load(); }
    void WaitMicroseconds(int64_t microseconds) override
    {
        if (std::this_thread::get_id() != m_owner) {
            std::this_thread::sleep_for(std::chrono::microseconds(std::min<int64_t>(microseconds, 1000)));
            return;
        }
        const int64_t end = m_now.load() + microseconds - kOrigin;
        m_now = kOrigin + (end + kFrameMicroseconds - 1) / kFrameMicroseconds * kFrameMicroseconds;
        if (m_betweenFrames) m_betweenFrames();
    }

private:
    static constexpr int64_t kOrigin = 1'000'000;
    std::atomic<int64_t> m_now;
    const std::thread::id m_owner;
    std::function<void()> m_betweenFrames;
};
