#include "audio/AudioMain.h"

#include <atomic>

namespace {

std::atomic<int64_t> s_tickTime{0};

} // namespace

int64_t Audio_GetTickTime()
{
    return s_tickTime.load(std::memory_order_relaxed);
}

void Audio_SetTickTime(int64_t microseconds)
{
    s_tickTime.store(microseconds, std::memory_order_relaxed);
}
