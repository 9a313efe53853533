#pragma once
// The system timer period (the scheduler resolution) and the cap it puts on the sleep margin.
// Start-up asks for the shortest period; scripts read and set it through built-ins.

#include <cstdint>

// The system timer's limits in milliseconds: the monotonic clock's sleeps are already fine
// grained, so the shortest period the runner asks for is what it gets.
constexpr uint32_t kSchedulerPeriodMin = 1;

// The timer period in milliseconds; GetSchedulerResolution answers 0xFFFFFFFF when none is set.
// A period caps the sleep margin while it is active.
void SetSchedulerResolution(uint32_t milliseconds);
uint32_t GetSchedulerResolution();

// Ends the active period, if any, and gives the sleep margin its value from before it.
void Scheduler_EndPeriod();
