#pragma once
// The particle layer's neighbour grid: particles keyed by the cell (of a chosen width) that holds
// them, the keys sorted, and the near pairs found by meeting each cell with its right neighbour
// and the three cells below it, so each pair is met once. Cells are clamped to +-1e9 (a position
// that is not finite lands in the last cell), so any position gives a key.
//
// A pair is certain to be met only when the particles lie less than one cell width apart; pairs
// further apart are met when their cells touch.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <box2d/box2d.h>

struct PhysicsParticleProxy {
    uint64_t key;
    int32_t index;
};

namespace PhysicsParticleGrid {

constexpr float kCellLimit = 1.0e9f;

inline int64_t Cell(float value)
{
    float c = std::floor(value);
    if (!(c > -kCellLimit)) c = -kCellLimit; // also not finite
    if (c > kCellLimit) c = kCellLimit;
    return int64_t(c) + (int64_t(1) << 31);
}

inline uint64_t Key(int64_t cx, int64_t cy)
{
    return (uint64_t(cy) << 32) | uint64_t(cx);
}

inline uint64_t KeyOf(b2Vec2 at, float inverseCell)
{
    return Key(Cell(at.x * inverseCell), Cell(at.y * inverseCell));
}

inline void Sort(std::vector<PhysicsParticleProxy>& proxies)
{
    std::sort(proxies.begin(), proxies.end(), [](const PhysicsParticleProxy& a, const PhysicsParticleProxy& b) {
        return a.key < b.key || (a.key == b.key && a.index < b.index);
    });
}

// consider(a, b) for each pair of particles in the same or touching cells, each pair once.
template <class Consider>
void ForEachNearPair(const std::vector<PhysicsParticleProxy>& proxies, Consider&& consider)
{
    const size_t count = proxies.size();
    size_t below = 0;
    for (size_t a = 0; a < count; ++a) {
        const uint64_t key = proxies[a].key;
        const int64_t cx = int64_t(key & 0xFFFFFFFFu), cy = int64_t(key >> 32);
        const uint64_t rowEnd = Key(cx + 1, cy);
        for (size_t b = a + 1; b < count && proxies[b].key <= rowEnd; ++b) consider(proxies[a].index, proxies[b].index);
        const uint64_t first = Key(cx - 1, cy + 1), last = Key(cx + 1, cy + 1);
        while (below < count && proxies[below].key < first) ++below;
        for (size_t b = below; b < count && proxies[b].key <= last; ++b) consider(proxies[a].index, proxies[b].index);
    }
}

} // namespace PhysicsParticleGrid
