#pragma once
// The few functions the art needs, in plain arithmetic: the library's sin, cos and exp may round
// differently from one machine to the next, and the pictures and sounds must come out the same
// bit for bit wherever they are made. Square roots are exact under IEEE rules, so std::sqrt stays.

#include <cmath>
#include <cstdint>

namespace art {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTau = 2.0 * kPi;

// The nearest whole number, halves away from zero.
inline double Round(double x)
{
    return x >= 0.0 ? double(int64_t(x + 0.5)) : -double(int64_t(-x + 0.5));
}

inline double Floor(double x)
{
    const double whole = double(int64_t(x));
    return whole > x ? whole - 1.0 : whole;
}

inline double Clamp(double x, double low, double high)
{
    return x < low ? low : (x > high ? high : x);
}

inline double Lerp(double a, double b, double t)
{
    return a + (b - a) * t;
}

// 0 below edge0, 1 above edge1, a smooth step between.
inline double SmoothStep(double edge0, double edge1, double x)
{
    const double t = Clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// Sine of an angle in radians, within 1e-13 over any angle the art uses.
inline double Sin(double x)
{
    x -= kTau * Round(x / kTau); // [-pi, pi]
    if (x > kPi / 2) x = kPi - x;
    if (x < -kPi / 2) x = -kPi - x; // [-pi/2, pi/2]
    const double x2 = x * x;
    double term = x;
    double sum = x;
    for (int n = 1; n <= 10; ++n) {
        term *= -x2 / double((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

inline double Cos(double x)
{
    return Sin(x + kPi / 2);
}

inline double SinDegrees(double degrees)
{
    return Sin(degrees * kPi / 180.0);
}

inline double CosDegrees(double degrees)
{
    return Cos(degrees * kPi / 180.0);
}

// e to the x, for the decays and pitches of the sounds.
inline double Exp(double x)
{
    constexpr double kLn2 = 0.69314718055994530942;
    const double n = Round(x / kLn2);
    const double r = x - n * kLn2; // |r| <= ln 2 / 2
    double term = 1.0;
    double sum = 1.0;
    for (int k = 1; k <= 16; ++k) {
        term *= r / double(k);
        sum += term;
    }
    // Powers of two are exact.
    for (int k = 0; k < int(n); ++k) sum *= 2.0;
    for (int k = 0; k < -int(n); ++k) sum *= 0.5;
    return sum;
}

// 2 to the x.
inline double Pow2(double x)
{
    return Exp(x * 0.69314718055994530942);
}

} // namespace art
