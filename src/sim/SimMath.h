#pragma once
// SimMath: the one conversion of script numbers (depths, positions, drawn ranges) to whole
// numbers in the simulation: truncated toward zero, NaN 0, and values beyond the 32-bit range
// held at its ends, so that no script value reaches an undefined conversion; and the triangle
// wave that the particles' wiggles follow.

#include <cstdint>

inline int32_t Sim_TruncToInt32(double value)
{
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return int32_t(value);
}

// A triangle wave from -1 to 1 whose period is 4 x quarter steps.
inline float Sim_Wave(int64_t value, int32_t period, float quarter)
{
    const int64_t k = value % period;
    float w = float(k) / quarter;
    if (w > 2) w = 4 - w;
    return w - 1;
}
