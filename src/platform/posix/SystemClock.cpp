#include "platform/Clock.h"

#include <cerrno>
#include <chrono>
#include <ctime>

namespace {

class SteadyClockSource final : public IClockSource {
public:
    int64_t NowMicroseconds() override
    {
        using namespace std::chrono;
        return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    }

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

IClockSource& Clock_GetSystemSource()
{
    // Never destroyed: worker threads may still sleep on it while statics are torn down.
    static IClockSource* source = new SteadyClockSource;
    return *source;
}
