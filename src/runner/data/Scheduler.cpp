/*
 * Turns a requested timer period into an upper limit on the clock's sleep margin, and puts the
 * earlier margin back when that period ends.
 */
#include "runner/data/Scheduler.h"

#include <algorithm>

#include "core/Console.h"
#include "platform/Clock.h"

namespace {

constexpr uint32_t kTimerPeriodMax = 1'000'000;
constexpr uint32_t kNoTimerPeriod = 0xFFFFFFFF;

bool s_timerPeriodSet = false;
uint32_t s_timerPeriod = 0;
int s_savedSleepMargin = 0;

} // namespace

void Scheduler_EndPeriod()
{
    if (!s_timerPeriodSet) return;
    g_DebugConsole->Output("Unsetting previous scheduler resolution of %d\n", int(s_timerPeriod));
    Clock_SetSleepMargin(s_savedSleepMargin);
    s_timerPeriodSet = false;
}

void SetSchedulerResolution(uint32_t milliseconds)
{
    // Ending the old period first means the margin saved below is the uncapped one: from a margin
    // of 10, setting 4 and then 8 gives 8, not 4, and ending still restores 10.
    Scheduler_EndPeriod();
    if (milliseconds == 0) return;
    milliseconds = std::clamp(milliseconds, kSchedulerPeriodMin, kTimerPeriodMax);
    s_timerPeriod = milliseconds;
    s_timerPeriodSet = true;
    g_DebugConsole->Output("Setting scheduler resolution to %d\n", int(milliseconds));
    s_savedSleepMargin = Clock_GetSleepMargin();
    Clock_SetSleepMargin(std::min(s_savedSleepMargin, int(milliseconds)));
}

uint32_t GetSchedulerResolution()
{
    return s_timerPeriodSet ? s_timerPeriod : kNoTimerPeriod;
}
