/*
 * Checks a seeded pseudo-random generator: how a seed fills its state, which numbers follow, and
 * how draws are scaled to reals and integers. The generator is one state shared by the whole
 * program, so the tests that draw seed it first and do not depend on the order they run in.
 * Repeatability is shown by seeding or restoring, drawing a run with Draw, and comparing it with a
 * second run from the same point. State snapshots are compared as raw bytes through SameState.
 */
#include "core/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "core/Error.h"

namespace {

// Taken during static initialisation, before main and before any test has drawn or seeded.
const RandomState g_stateAtStart = [] {
    RandomState state;
    Random_SaveState(state);
    return state;
}();

std::vector<uint32_t> Draw(int n)
{
    std::vector<uint32_t> values;
    for (int i = 0; i < n; ++i) values.push_back(Random_NextU32());
    return values;
}

// Comparing bytes covers the index and the seed as well as the words, so a difference in one of
// them alone is enough to fail.
bool SameState(const RandomState& a, const RandomState& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

TEST(Random, SeedZeroFillsTheStateFromTheCongruentialSequence)
{
    EXPECT_EQ(Random_SetSeed(0), 0u);
    RandomState state;
    Random_SaveState(state);
    // The words fit a sequence that feeds each one back in: 38 * 214013 + 2531011 = 10663505, and
    // shifting that right by 16 gives 162, the next word. The product wraps at 32 bits before the
    // shift.
    const uint32_t expected[16] = {38,   162,   567,   1890,  6210, 20317, 849, 2811,
                                   9218, 30140, 32927, 42028, 6212, 20324, 872, 2886};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(state.state[i], expected[i]) << "word " << i;
    EXPECT_EQ(state.index, 0u);
    EXPECT_EQ(state.seed, 0u);
}

TEST(Random, ProgramStartsSeededWithZero)
{
    Random_SetSeed(0);
    RandomState seeded;
    Random_SaveState(seeded);
    EXPECT_TRUE(SameState(g_stateAtStart, seeded));
}

TEST(Random, FirstOutputsAfterSeedZero)
{
    // Worked out from the step's definition, outside this code base.
    Random_SetSeed(0);
    const std::vector<uint32_t> expected = {0xCF0C5FECu, 0xE6E40FCEu, 0x4D8D590Eu, 0xEE447205u, 0x8CA676E8u};
    EXPECT_EQ(Draw(5), expected);
}

TEST(Random, EqualSeedsGiveEqualSequences)
{
    Random_SetSeed(12345);
    const std::vector<uint32_t> first = Draw(100);
    Random_SetSeed(12345);
    EXPECT_EQ(Draw(100), first);
    Random_SetSeed(12346);
    EXPECT_NE(Draw(100), first);
}

TEST(Random, RestoreReplaysTheSameDraws)
{
    Random_SetSeed(99);
    Draw(37); // leave the index somewhere in the middle
    RandomState saved;
    Random_SaveState(saved);
    const std::vector<uint32_t> first = Draw(50);
    Random_SetSeed(7);
    Random_RestoreState(saved);
    EXPECT_EQ(Draw(50), first);
    // Seed 7 was set in between, so reading 99 here shows that the seed travels with the saved
    // state.
    EXPECT_EQ(Random_GetSeed(), 99u);
}

TEST(Random, RestoringAnIndexOutOfRangeIsRefused)
{
    Random_SetSeed(5);
    RandomState before;
    Random_SaveState(before);
    RandomState bad = before;
    // The state has 16 words, so 16 is the first index outside it. The changed word below would
    // show up in the final comparison if the words were copied before the index was checked.
    bad.index = 16;
    bad.state[0] = 0xDEADBEEF;
    EXPECT_THROW(Random_RestoreState(bad), RuntimeError);
    {
        ErrorSuppressionScope suppressed; // the raise returns here
        Random_RestoreState(bad);
        EXPECT_TRUE(suppressed.Seen());
    }
    RandomState after;
    Random_SaveState(after);
    EXPECT_TRUE(SameState(after, before)) << "nothing of a refused state is applied";
}

TEST(Random, SeedIsReportedAfterDraws)
{
    EXPECT_EQ(Random_SetSeed(0xCAFEu), 0xCAFEu);
    Draw(1000);
    EXPECT_EQ(Random_GetSeed(), 0xCAFEu);
}

TEST(Random, RealStaysBelowItsLimit)
{
    Random_SetSeed(1);
    for (int i = 0; i < 10000; ++i) {
        double unit = Random_Real(1.0);
        ASSERT_GE(unit, 0.0);
        ASSERT_LT(unit, 1.0);
        double scaled = Random_Real(250.0);
        ASSERT_GE(scaled, 0.0);
        ASSERT_LT(scaled, 250.0);
    }
}

TEST(Random, RealIsTheOutputScaledByTwoToTheMinus32)
{
    Random_SetSeed(0);
    // Exact comparison works because a 32-bit value fits a double's 53-bit significand and
    // dividing by a power of two does not round.
    EXPECT_EQ(Random_Real(1.0), 0xCF0C5FECu / 4294967296.0);
    EXPECT_EQ(Random_Real(3.0), 0xE6E40FCEu / 4294967296.0 * 3.0);
}

TEST(Random, IntTakesTheMagnitudeOfItsRange)
{
    struct Case {
        const char* name;
        int32_t n;
        // Held in 64 bits because the magnitude of INT_MIN, 2147483648, does not fit an int32_t.
        uint64_t modulus;
    };
    const Case cases[] = {
        {"one", 1, 1},
        {"seven", 7, 7},
        {"minus five", -5, 5},
        {"most negative", INT_MIN, 2147483648u},
        {"largest", INT_MAX, 2147483647u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Random_SetSeed(3);
        const std::vector<uint32_t> raw = Draw(200);
        // Seeding again lines up the calls with the raw outputs, one draw per call: for n = -5 a
        // raw value of 13 must come back as 13 % 5 = 3.
        Random_SetSeed(3);
        for (uint32_t value : raw) ASSERT_EQ(Random_Int(c.n), value % c.modulus);
    }
}

TEST(Random, MinusFiveCoversZeroToFour)
{
    Random_SetSeed(11);
    bool seen[5] = {};
    for (int i = 0; i < 1000; ++i) {
        uint32_t value = Random_Int(-5);
        // Has to stop the test on failure, since the value indexes the five-element array next.
        ASSERT_LT(value, 5u);
        seen[value] = true;
    }
    for (int v = 0; v < 5; ++v) EXPECT_TRUE(seen[v]) << v;
}
