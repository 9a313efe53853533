#pragma once
// Angles on the constraints' hot paths: a turn held as its cosine and sine, so that turning by
// the angle between two directions, and putting turns together, takes no angle at all; and an
// arc tangent, sine and cosine for where an angle is needed, quicker than the C library's.

#include <cmath>

// atan2 (y, x) in radians, within 5e-7 of the C library's: atan of the smaller over the larger
// part as an odd polynomial (least largest error on [0, 1], fitted for this kit), then the
// octant, without a branch on it. (0, 0) gives 0.
inline float SkAtan2(float y, float x)
{
    const float ax = std::fabs(x), ay = std::fabs(y);
    const float big = std::fmax(ax, ay), small = std::fmin(ax, ay);
    if (big == 0) return 0;
    const float t = small / big, u = t * t;
    float r = -0.00405456498f;
    r = r * u + 0.0218629558f;
    r = r * u - 0.0559123307f;
    r = r * u + 0.0964219868f;
    r = r * u - 0.139086306f;
    r = r * u + 0.199465662f;
    r = r * u - 0.333298594f;
    r = r * u + 0.999999344f;
    r *= t;
    r = ay > ax ? 1.57079633f - r : r;
    r = x < 0 ? 3.14159265f - r : r;
    return std::copysign(r, y);
}

// Degrees brought within a half turn either way.
inline float SkWrap180(float degrees)
{
    if (degrees >= -180 && degrees <= 180) return degrees;
    degrees = std::fmod(degrees, 360.0f);
    if (degrees > 180) return degrees - 360;
    if (degrees < -180) return degrees + 360;
    return degrees;
}

// sin and cos of radians of a few turns at most (what SkAtan2 gives, times a share, or a sum of
// two such), to within a float step or two: the nearest quarter turn taken off (in double, so that
// the rest stays exact), then the rest by its Taylor series, whose next terms lie below a float
// step within an eighth of a turn.
inline void SkSinCos(float radians, float* sine, float* cosine)
{
    // A pose gone to infinity or NaN, or turns beyond counting, go the C library's way.
    if (!(std::fabs(radians) < 1e5f)) {
        *sine = std::sin(radians);
        *cosine = std::cos(radians);
        return;
    }
    const float quarters = std::nearbyint(radians * 0.636619772f);
    const float y = float(double(radians) - double(quarters) * 1.5707963267948966);
    const float y2 = y * y;
    const float s = y * (1 + y2 * (-1.0f / 6 + y2 * (1.0f / 120 + y2 * (-1.0f / 5040 + y2 * (1.0f / 362880)))));
    const float c = 1 + y2 * (-0.5f + y2 * (1.0f / 24 + y2 * (-1.0f / 720 + y2 * (1.0f / 40320 - y2 / 3628800))));
    switch (int(quarters) & 3) {
    case 0:
        *sine = s, *cosine = c;
        break;
    case 1:
        *sine = c, *cosine = -s;
        break;
    case 2:
        *sine = -s, *cosine = -c;
        break;
    default:
        *sine = -c, *cosine = s;
        break;
    }
}

struct SkTurn {
    float cosine = 1, sine = 0;

    static SkTurn Of(float radians) { return {std::cos(radians), std::sin(radians)}; }
    // From the direction (x1, y1) to (x2, y2); a direction of no length counts as the x axis,
    // as its angle would.
    static SkTurn Between(float x1, float y1, float x2, float y2)
    {
        const float l1 = x1 * x1 + y1 * y1, l2 = x2 * x2 + y2 * y2;
        if (l1 == 0) x1 = 1, y1 = 0;
        if (l2 == 0) x2 = 1, y2 = 0;
        const float scale = 1 / std::sqrt((l1 == 0 ? 1 : l1) * (l2 == 0 ? 1 : l2));
        return {(x1 * x2 + y1 * y2) * scale, (x1 * y2 - y1 * x2) * scale};
    }
    SkTurn Then(SkTurn t) const { return {cosine * t.cosine - sine * t.sine, sine * t.cosine + cosine * t.sine}; }
    SkTurn Back() const { return {cosine, -sine}; }
    // The share of the turn, taken the shorter way round.
    SkTurn Part(float mix) const
    {
        if (mix == 1) return *this;
        SkTurn part;
        SkSinCos(SkAtan2(sine, cosine) * mix, &part.sine, &part.cosine);
        return part;
    }
    void Apply(float* x, float* y) const
    {
        const float tx = *x;
        *x = cosine * tx - sine * *y;
        *y = sine * tx + cosine * *y;
    }
};
