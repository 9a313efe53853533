// The small utilities: the library's own random numbers, the position of a value in an array, and
// a sprite's speed in image frames per game step.

#include "TypesetTestSupport.h"

#include <cmath>

using namespace twl;
using namespace typeset;
using namespace typeset_tests;

namespace {

using Utilities = TypesetTest;

TEST_F(Utilities, TheRandomNumbersFollowTheirRecurrence)
{
    // Seeded from the wall clock on the first call; the test then sets the state itself.
    const Value first = Run(twl_Script___typeset_random);
    EXPECT_GE(first.ToReal(), 0.0);
    EXPECT_LT(first.ToReal(), 1.0);
    // Read only after the first call, which has seeded the state by then.
    const Value statics = Statics(twl_Script___typeset_random);
    double state = Get(statics, n__lcg).ToReal();
    EXPECT_DOUBLE_EQ(first.ToReal(), state / 2147483648.0);
    for (int i = 0; i < 20; ++i) {
        const double next = Run(twl_Script___typeset_random).ToReal();
        // The product stays below 2^53, so the doubles hold it exactly and the results can be
        // compared with EXPECT_EQ. The state is below 2^31 - 1 and is divided by 2^31, so a result
        // never reaches 1.
        state = std::fmod(48271.0 * state, 2147483647.0);
        EXPECT_EQ(next, state / 2147483648.0) << "call " << i;
        EXPECT_LT(next, 1.0);
    }
    Set(statics, n__lcg, Real(1));
    EXPECT_EQ(Run(twl_Script___typeset_random).ToReal(), 48271.0 / 2147483648.0);
    // 48271 * 48271 is 2330089441; less 2147483647 that leaves 182605794.
    EXPECT_EQ(Run(twl_Script___typeset_random).ToReal(), 182605794.0 / 2147483648.0);
    EXPECT_TRUE(Get(statics, n__lcg) == Real(182605794));
}

TEST_F(Utilities, AnArraysFirstEqualElementIsFound)
{
    struct Row {
        const char* name;
        Value array;
        Value value;
        const char* expected;
    };
    // The search stops at the first match, index 2 rather than 5 for the two sevens, and answers
    // -1 when nothing matches. Comparing undefined with a number is no error, so the search goes
    // on to the next element.
    const Row rows[] = {
        {"an empty array", Array(), Real(1), "-1"},
        {"the first of two equals", Array(Real(0), Real(1), Real(7), Real(3), Real(4), Real(7)), Real(7), "2"},
        {"within the epsilon", Array(Real(1), Real(3.0000001)), Real(3), "1"},
        {"none equal", Array("a"_s, "b"_s), "c"_s, "-1"},
        {"kinds that do not compare are unequal", Array(Undefined(), Real(5)), Real(5), "1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Value index = Run(twl_Script___typeset_array_find_index, row.array, row.value);
        EXPECT_STREQ(index.KindName(), "number");
        EXPECT_EQ(index.ToText(), row.expected);
    }
    // A first argument that is no array raises instead of answering -1.
    EXPECT_EQ(ErrorOf([] { Run(twl_Script___typeset_array_find_index, Real(4), Real(4)); }),
              "REAL argument incorrect type undefined");
}

TEST_F(Utilities, ASpritesSpeedIsGivenInImagesPerGameStep)
{
    struct Row {
        const char* name;
        double sprite;
        double expected;
    };
    // A speed in frames a second is divided by the game's 60 steps: 15 / 60 = 0.25. A speed
    // already given per game frame is passed through. For a missing sprite the speed is -1,
    // divided the same way.
    const Row rows[] = {
        {"15 frames a second at 60", 0, 0.25},
        {"half a frame a game frame", 1, 0.5},
        {"no such sprite", 9, -1.0 / 60.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_DOUBLE_EQ(Run(twl_Script___typeset_image_speed_get, Real(row.sprite)).ToReal(), row.expected);
    }
    // The one call for sprite 9 logs its line twice, while the two sprites that exist log nothing.
    EXPECT_EQ(NewLines(), (Lines{"Sprite id 9 not found", "Sprite id 9 not found"}));
}

} // namespace
