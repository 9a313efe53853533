#include "core/Random.h"

#include <cstring>

#include "core/Assert.h"
#include "core/Error.h"

// WELL512a (Panneton, L'Ecuyer, Matsumoto), with its state filled from the seed by the
// classic 214013 / 2531011 linear congruential sequence. Recordings and rollback peers replay
// draws bit for bit, so neither the seeding nor the step may change.

namespace {

struct RandomGenerator {
    uint32_t state[16];
    uint32_t index;
    uint32_t seed;
};
static_assert(sizeof(RandomGenerator) == sizeof(RandomState));

constexpr uint32_t kFeedbackMask = 0xDA442D24;

constexpr RandomGenerator SeededGenerator(uint32_t seed)
{
    RandomGenerator generator{};
    generator.seed = seed;
    uint32_t x = seed;
    for (uint32_t& word : generator.state) {
        x = (x * 214013u + 2531011u) >> 16;
        word = x;
    }
    generator.index = 0;
    return generator;
}

// Constant-initialised rather than seeded by a constructor: no other translation unit's
// static initialiser can then run before the seeding and draw from an empty state.
constinit RandomGenerator g_random = SeededGenerator(0);

} // namespace

uint32_t Random_SetSeed(uint32_t seed)
{
    g_random = SeededGenerator(seed);
    return seed;
}

uint32_t Random_GetSeed()
{
    return g_random.seed;
}

uint32_t Random_NextU32()
{
    uint32_t* s = g_random.state;
    uint32_t i = g_random.index;

    uint32_t a = s[i];
    uint32_t c = s[(i + 13) & 15];
    uint32_t b = a ^ c ^ (a << 16) ^ (c << 15);
    c = s[(i + 9) & 15];
    c ^= c >> 11;
    a = s[i] = b ^ c;
    uint32_t d = a ^ ((a << 5) & kFeedbackMask);
    i = (i + 15) & 15;
    a = s[i];
    s[i] = a ^ b ^ d ^ (a << 2) ^ (b << 18) ^ (c << 28);
    g_random.index = i;
    return s[i];
}

uint32_t Random_Int(int32_t n)
{
    TWL_ASSERT(n != 0, "callers reject a zero range");
    // Negating as unsigned keeps INT32_MIN meaningful: its magnitude 2^31 fits a u32.
    uint32_t modulus = n < 0 ? 0u - uint32_t(n) : uint32_t(n);
    return Random_NextU32() % modulus;
}

double Random_Real(double x)
{
    // 2^-32 is exact and the largest output is 2^32 - 1, so the unit draw stays below 1.0.
    double unit = double(Random_NextU32()) * (1.0 / 4294967296.0);
    return x == 1.0 ? unit : unit * x;
}

void Random_SaveState(RandomState& out)
{
    std::memcpy(&out, &g_random, sizeof out);
}

void Random_RestoreState(const RandomState& in)
{
    if (in.index > 15) {
        PTError("Random_RestoreState :: saved generator index %u is outside 0..15", in.index);
        return; // a suppressed raise returns; the generator stays as it was
    }
    std::memcpy(&g_random, &in, sizeof in);
}
