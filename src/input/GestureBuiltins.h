#pragma once
// The gesture built-ins: eleven setters of the recogniser's thresholds, then their eleven getters.

#include <cstdint>

// Registered by the interaction group for data files of major version 2 or later.
void Gesture_RegisterFunctions();

// Seconds from a script as stored microseconds: truncated, NaN giving 0, and anything past
// ±2^62 microseconds held there, so the step's time arithmetic cannot overflow.
int64_t Gesture_SecondsToMicroseconds(double seconds);
