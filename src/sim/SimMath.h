#pragma once
// SimMath: the one conversion of script numbers (depths, positions, drawn ranges) to whole
// numbers in the simulation: truncated toward zero, NaN 0, and values beyond the 32-bit range
// held at its ends, so that no script value reaches an undefined conversion.

#include <cstdint>

inline int32_t Sim_TruncToInt32(double value)
{
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return int32_t(value);
}
