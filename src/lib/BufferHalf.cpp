#include "lib/Buffer.h"

#include <bit>
#include <cmath>
#include <cstdint>

// Half precision goes through single precision first, as the graphics formats do. The rounding
// to ten fraction bits breaks ties away from zero, not to even as IEEE would: the halves are
// bytes in files and packets that other readers compare bit for bit, so the rule is fixed.

namespace {

constexpr uint32_t kFloatSign = 0x80000000u;
constexpr uint16_t kHalfInfinity = 0x7C00;
constexpr uint16_t kHalfQuietNaN = 0x7E00;
constexpr float kSmallestNormalHalf = 6.103515625e-05f; // 2^-14
constexpr float kHalfOverflow = 65520.0f;               // rounds past the largest half, 65504

} // namespace

uint16_t Buffer_DoubleToHalf(double value)
{
    const float single = float(value);
    const uint32_t bits = std::bit_cast<uint32_t>(single);
    const auto sign = uint16_t((bits & kFloatSign) >> 16);
    const float magnitude = std::fabs(single);
    if (std::isnan(single)) return sign | kHalfQuietNaN;
    if (magnitude >= kHalfOverflow) return sign | kHalfInfinity; // infinities included
    if (magnitude >= kSmallestNormalHalf) {
        const uint32_t exponent = ((bits >> 23) & 0xFF) - 127 + 15;
        const uint32_t fraction = bits & 0x7FFFFF;
        uint32_t half = (exponent << 10) | (fraction >> 13);
        if (fraction & 0x1000) ++half; // a carry moves into the exponent
        return sign | uint16_t(half);
    }
    // Subnormal: a multiple of 2^-24; std::round breaks ties away from zero.
    return sign | uint16_t(std::round(double(magnitude) * 16777216.0));
}

float Buffer_HalfToFloat(uint16_t half)
{
    const uint32_t sign = uint32_t(half & 0x8000) << 16;
    const uint32_t exponent = (half >> 10) & 0x1F;
    uint32_t fraction = half & 0x3FF;
    if (exponent == 0x1F) return std::bit_cast<float>(sign | 0x7F800000u | (fraction << 13));
    if (exponent != 0) return std::bit_cast<float>(sign | ((exponent - 15 + 127) << 23) | (fraction << 13));
    if (fraction == 0) return std::bit_cast<float>(sign);
    // Subnormal: shift the fraction up until its leading bit reaches the implicit position.
    int32_t shift = 0;
    while ((fraction & 0x400) == 0) {
        fraction <<= 1;
        ++shift;
    }
    return std::bit_cast<float>(sign | uint32_t(127 - 15 + 1 - shift) << 23 | ((fraction & 0x3FF) << 13));
}
