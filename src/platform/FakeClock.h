#pragma once
// FakeClock: a clock source for tests whose time moves only when it is read or waited on.

#include "platform/Clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

// Every read advances time by a small step so that spin loops end; a timer wait advances it by
// the whole wait and is counted, so tests can tell a timer wait from a spin.
//
// Only the thread that made the clock moves it. Background threads that outlive a test (the
// process's output device once a game has started, job workers, the collector) also read and
// sleep through the installed clock; were their waits to move it, time would jump under the
// test. They read it as it stands and wait a little real time instead.
class FakeClock final : public IClockSource {
public:
    explicit FakeClock(int64_t now = 1'000'000, int64_t readStep = 1)
        : m_now(now), m_readStep(readStep), m_owner(std::this_thread::get_id())
    {}

    int64_t NowMicroseconds() override { return Owned() ? m_now.fetch_add(m_readStep) : m_now.load(); }
    void WaitMicroseconds(int64_t microseconds) override
    {
        if (!Owned()) {
            std::this_thread::sleep_for(std::chrono::microseconds(std::min(microseconds, kLongestOtherThreadWait)));
            return;
        }
        ++m_timerWaits;
        m_timeWaited += microseconds;
        m_now += microseconds;
    }

    // The time the next read answers, without advancing it.
    int64_t Peek() const { return m_now.load(); }
    void Set(int64_t now) { m_now = now; }
    void Advance(int64_t microseconds) { m_now += microseconds; }

    int TimerWaits() const { return m_timerWaits.load(); }
    int64_t TimeWaited() const { return m_timeWaited.load(); }

private:
    // Keeps a background thread's wait short in real time, so it stops promptly when asked.
    static constexpr int64_t kLongestOtherThreadWait = 1000;

    bool Owned() const { return std::this_thread::get_id() == m_owner; }

    std::atomic<int64_t> m_now;
    const int64_t m_readStep;
    const std::thread::id m_owner;
    std::atomic<int> m_timerWaits{0};
    std::atomic<int64_t> m_timeWaited{0};
};
