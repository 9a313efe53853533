#pragma once
// Smooth value noise on the art's own lattice hash: grass, sand, skies and smoke.

#include <cstdint>

#include "Maths.h"
#include "Random.h"

namespace art {

// [0, 1], varying over lattice cells one unit wide.
inline double ValueNoise(double x, double y, uint64_t seed)
{
    const double fx = Floor(x);
    const double fy = Floor(y);
    const int64_t ix = int64_t(fx);
    const int64_t iy = int64_t(fy);
    double tx = x - fx;
    double ty = y - fy;
    tx = tx * tx * (3.0 - 2.0 * tx);
    ty = ty * ty * (3.0 - 2.0 * ty);
    const double top = Lerp(LatticeValue(ix, iy, seed), LatticeValue(ix + 1, iy, seed), tx);
    const double bottom = Lerp(LatticeValue(ix, iy + 1, seed), LatticeValue(ix + 1, iy + 1, seed), tx);
    return Lerp(top, bottom, ty);
}

// Octaves of value noise, each at twice the frequency and half the weight; [0, 1].
inline double Fbm(double x, double y, uint64_t seed, int octaves = 3)
{
    double sum = 0.0;
    double weight = 0.5;
    double total = 0.0;
    for (int k = 0; k < octaves; ++k) {
        sum += weight * ValueNoise(x, y, seed + uint64_t(k) * 0x9E3779B9ull);
        total += weight;
        x *= 2.0;
        y *= 2.0;
        weight *= 0.5;
    }
    return sum / total;
}

} // namespace art
