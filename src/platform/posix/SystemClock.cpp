#include "platform/Clock.h"

#include <cerrno>
#include <ctime>

namespace {

class SteadyClockSource final : public IClockSource {
public:
    int64_t NowMicroseconds() override { return Clock_SystemNowMicroseconds(); }

    // An absolute deadline on the monotonic clock, so a signal that interrupts the wait does
    // not restart the whole interval.
    void WaitMicroseconds(int64_t microseconds) override
    {
        if (microseconds <= 0) return;
        timespec deadline;
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        int64_t nanoseconds = deadline.tv_nsec + (microseconds % 1'000'000) * 1000;
        deadline.tv_sec += time_t(microseconds / 1'000'000 + nanoseconds / 1'000'000'000);
        deadline.tv_nsec = long(nanoseconds % 1'000'000'000);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {}
    }
};

} // namespace

int64_t Clock_SystemNowMicroseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1'000'000 + int64_t(now.tv_nsec) / 1000;
}

IClockSource& Clock_GetSystemSource()
{
    // Never destroyed: worker threads may still sleep on it while statics are torn down.
    static IClockSource* source = new SteadyClockSource;
    return *source;
}
