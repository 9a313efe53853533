#pragma once
// FakeClock: a clock source for tests whose time moves only when it is read or waited on.

#include "platform/Clock.h"

#include <atomic>
#include <cstdint>

// Every read advances time by a small step so that spin loops end; a timer wait advances it by
// the whole wait and is counted, so tests can tell a timer wait from a spin.
class FakeClock final : public IClockSource {
public:
    explicit FakeClock(int64_t now = 1'000'000, int64_t readStep = 1) : m_now(now), m_readStep(readStep) {}

    int64_t NowMicroseconds() override { return m_now.fetch_add(m_readStep); }
    void WaitMicroseconds(int64_t microseconds) override
    {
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
    std::atomic<int64_t> m_now;
    const int64_t m_readStep;
    std::atomic<int> m_timerWaits{0};
    std::atomic<int64_t> m_timeWaited{0};
};
