#pragma once
// SimMath: the one conversion of script numbers (depths, positions, drawn ranges) to whole
// numbers in the simulation: truncated toward zero, NaN 0, and values beyond the 32-bit range
// held at its ends, so that no script value reaches an undefined conversion; and the triangle
// wave that the particles' wiggles follow; and floor in operations a vector loop takes.

#include <algorithm>
#include <cmath>
#include <cstdint>

inline int32_t Sim_TruncToInt32(double value)
{
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return int32_t(value);
}

// A triangle wave from -1 to 1 whose period is 4 x quarter steps: w = k / quarter folded to 4 - w
// above 2, which is the lesser of the two (a choice without a jump: the fold is taken half the
// time, at random across particles).
inline float Sim_Wave(int64_t value, int32_t period, float quarter)
{
    const int64_t k = value % period;
    const float w = float(k) / quarter;
    return std::min(w, 4 - w) - 1;
}

// std::floor's value for every float (-0, NaN and the infinities too), made of a truncating
// conversion, a comparison and a sign copy, which the compiler turns into vector code where the
// processor has no rounding instruction of its own. Every float from 2^23 up is whole.
inline float Sim_Floor(float x)
{
    const bool whole = !(std::fabs(x) < 8388608.0f);
    const float part = whole ? 0.0f : x;
    const float truncated = float(int32_t(part));
    const float below = truncated > part ? truncated - 1 : truncated;
    // floor(-0) is -0 and floor(-0.5) is -1: the sign follows x.
    const float floored = std::copysign(below, part);
    return whole ? x : floored;
}
