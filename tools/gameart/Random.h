#pragma once
// The art's own random numbers: a seeded SplitMix64 stream and a hash of lattice points, so every
// run on every machine scatters the same pebbles and plays the same noise.

#include <cstdint>
#include <string_view>

namespace art {

inline uint64_t Mix64(uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// A seed from a name (FNV-1a), so each asset draws from a stream of its own.
inline uint64_t SeedOf(std::string_view name)
{
    uint64_t hash = 0xCBF29CE484222325ull;
    for (const char c : name) hash = (hash ^ uint8_t(c)) * 0x100000001B3ull;
    return hash;
}

class Random {
public:
    explicit Random(uint64_t seed) : m_state(seed) {}
    explicit Random(std::string_view name) : m_state(SeedOf(name)) {}

    uint64_t Next()
    {
        m_state += 0x9E3779B97F4A7C15ull;
        return Mix64(m_state);
    }
    // [0, 1), from the top 53 bits.
    double Uniform() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }
    double Range(double low, double high) { return low + (high - low) * Uniform(); }
    // A whole number in [low, high].
    int Int(int low, int high) { return low + int(Next() % uint64_t(high - low + 1)); }

private:
    uint64_t m_state;
};

// [0, 1) for a lattice point and a seed.
inline double LatticeValue(int64_t x, int64_t y, uint64_t seed)
{
    const uint64_t h = Mix64(seed ^ Mix64(uint64_t(x) * 0x9E3779B97F4A7C15ull + uint64_t(y)));
    return double(h >> 11) * (1.0 / 9007199254740992.0);
}

} // namespace art
