// Particle types: the slot table, the defaults a clear sets and keeps, the setters, and the
// values new particles draw from a type (lifetime, colour, alpha over the life).

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/Random.h"
#include "draw/Colour.h"
#include "sim/ParticleType.h"

namespace {

// Exercises the particle type table through its free functions, from slot bookkeeping to the
// lifetime, colour and alpha computed from a type. The types and the random generator are shared
// between tests, so the fixture empties the table and reseeds before each one and empties the
// table again afterwards. A test creates a type, changes it by id through the setters, and reads
// the result through the pointer that ParticleType_Get returns. The table-driven tests reset the
// state before each row or overwrite the fields under test, so rows do not depend on their order.
class ParticleTypeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests count on ids starting from 0, so slots left over from earlier work must go
        // first.
        ParticleType_DestroyAll();
        // A fixed seed makes the values drawn from ranges the same on every run.
        Random_SetSeed(1234);
    }
    void TearDown() override { ParticleType_DestroyAll(); }
};

// Gives the number of slots, empty ones included. The live count that ParticleType_CountInUse
// returns is dropped here.
int32_t Slots()
{
    int32_t last = 0, slots = 0;
    ParticleType_CountInUse(last, slots);
    return slots;
}

TEST_F(ParticleTypeTest, NewTypesTakeTheLowestEmptySlotAndGrowByOne)
{
    struct Case {
        std::string name;
        std::vector<int32_t> destroy; // after making types 0, 1 and 2
        int32_t expected;
        int32_t slots;
        int32_t live;
        int32_t lastLive;
    };
    // Traced for "lowest of two": types 2 and 1 are destroyed and the new type takes slot 1. Types
    // 0 and 1 are then live, so the live count is 2 and the last live id is 1, while slot 2 stays
    // in the table empty and the slot count remains 3.
    const Case cases[] = {
        {"slot 0 reused", {0}, 0, 3, 3, 2},
        {"middle slot reused", {1}, 1, 3, 3, 2},
        {"lowest of two", {2, 1}, 1, 3, 2, 1},
        {"none empty: one more slot", {}, 3, 4, 4, 3},
        {"bad ids destroy nothing", {-1, 7, INT32_MIN}, 3, 4, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs an empty table, or the three creations below would not return 0, 1 and 2.
        ParticleType_DestroyAll();
        for (int i = 0; i < 3; ++i) ASSERT_EQ(ParticleType_Create(), i);
        for (int32_t id : c.destroy) ParticleType_Destroy(id);
        EXPECT_EQ(ParticleType_Create(), c.expected);
        int32_t last = 0, slots = 0;
        // Counted after the new type is made, so the row's numbers include it. The last live id
        // and the slot count come back through the reference arguments.
        EXPECT_EQ(ParticleType_CountInUse(last, slots), c.live);
        EXPECT_EQ(slots, c.slots);
        EXPECT_EQ(last, c.lastLive);
    }
    // Destroying everything drops the slots themselves, where destroying single types leaves them
    // empty for reuse. With nothing live the last id is -1.
    ParticleType_DestroyAll();
    int32_t last = 0, slots = 0;
    EXPECT_EQ(ParticleType_CountInUse(last, slots), 0);
    EXPECT_EQ(last, -1);
    EXPECT_EQ(slots, 0);
}

TEST_F(ParticleTypeTest, ANewTypeHoldsTheDefaults)
{
    const ParticleType* t = ParticleType_Get(ParticleType_Create());
    // Fatal on purpose: the checks below dereference the pointer.
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->sprite, -1);
    EXPECT_EQ(t->animate, 1);
    EXPECT_EQ(t->stretch, 0);
    EXPECT_EQ(t->shape, 0);
    EXPECT_EQ(t->sizeMin, 1);
    EXPECT_EQ(t->sizeMax, 1);
    EXPECT_EQ(t->xScale, 1);
    EXPECT_EQ(t->yScale, 1);
    EXPECT_EQ(t->lifeMin, 100);
    EXPECT_EQ(t->lifeMax, 100);
    EXPECT_EQ(t->gravityDirection, 270);
    EXPECT_EQ(t->colourMode, 0);
    // Only the first three entries default to white. The other three start at 0, and a clear does
    // not reset them.
    const uint32_t colours[6] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0, 0, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(t->colour[i], colours[i]) << i;
    EXPECT_EQ(t->alpha1, 1);
    EXPECT_EQ(t->alpha3, 1);
    EXPECT_EQ(t->additive, 0);
}

TEST_F(ParticleTypeTest, ClearRestoresDefaultsButKeepsBlendAndTheLastColourValues)
{
    const int32_t type = ParticleType_Create();
    ParticleType_SetBlend(type, 1);
    // Fills colour[0] to colour[5] with 1 to 6. The clear then writes white over the first three,
    // which leaves 4, 5 and 6 in the rest.
    ParticleType_SetColourRGB(type, 1, 2, 3, 4, 5, 6);
    ParticleType_SetSprite(type, 4, 0, 1, 1);
    ParticleType_SetSpeed(type, 1, 2, 3, 4);
    ParticleType_SetLife(type, 5, 6);
    ParticleType_Clear(type);
    const ParticleType* t = ParticleType_Get(type);
    EXPECT_EQ(t->additive, 1);
    EXPECT_EQ(t->colourMode, 0);
    const uint32_t colours[6] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 4, 5, 6};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(t->colour[i], colours[i]) << i;
    EXPECT_EQ(t->sprite, -1);
    EXPECT_EQ(t->animate, 1);
    EXPECT_EQ(t->random, 0);
    EXPECT_EQ(t->speedMax, 0);
    EXPECT_EQ(t->lifeMin, 100);
}

TEST_F(ParticleTypeTest, SettersStoreTheirFields)
{
    const int32_t type = ParticleType_Create();
    // Taken once and read in every row, so the checks rely on the setters and the clear writing to
    // this same object in place.
    const ParticleType* t = ParticleType_Get(type);
    struct Case {
        std::string name;
        // A plain function pointer accepts only lambdas without captures, which is why the type's
        // id is passed as an argument.
        void (*set)(int32_t);
        bool (*check)(const ParticleType&);
    };
    // Setting two alphas fills the middle one with their mean: 0 and 1 give 0.5. These values are
    // exact in binary, so == is enough. Colour entries are unsigned, so the HSV row casts the
    // entry back to int32_t to find the -1 it stored.
    const Case cases[] = {
        {"shape after sprite draws the shape",
         [](int32_t id) {
             ParticleType_SetSprite(id, 3, 1, 1, 1);
             // Choosing a shape resets the sprite to -1 but leaves the stretch value from the
             // sprite call as it was.
             ParticleType_SetShape(id, 6);
         },
         [](const ParticleType& p) { return p.sprite == -1 && p.shape == 6 && p.stretch == 1; }},
        {"alpha2 0 and 1", [](int32_t id) { ParticleType_SetAlpha2(id, 0, 1); },
         [](const ParticleType& p) { return p.alpha1 == 0 && p.alpha2 == 0.5f && p.alpha3 == 1; }},
        {"alpha1", [](int32_t id) { ParticleType_SetAlpha1(id, 0.25f); },
         [](const ParticleType& p) { return p.alpha1 == 0.25f && p.alpha2 == 0.25f && p.alpha3 == 0.25f; }},
        {"step and death",
         [](int32_t id) {
             ParticleType_SetStep(id, -4, 7);
             ParticleType_SetDeath(id, 3, 8);
         },
         [](const ParticleType& p) {
             return p.stepNumber == -4 && p.stepType == 7 && p.deathNumber == 3 && p.deathType == 8;
         }},
        {"orientation relative", [](int32_t id) { ParticleType_SetOrientation(id, 1, 2, 3, 4, 1); },
         [](const ParticleType& p) {
             return p.angleMin == 1 && p.angleMax == 2 && p.angleIncrement == 3 && p.angleWiggle == 4 &&
                    p.relative == 1;
         }},
        {"colour3 mode 2", [](int32_t id) { ParticleType_SetColour3(id, 1, 2, 3); },
         [](const ParticleType& p) { return p.colourMode == 2 && p.colour[2] == 3; }},
        {"mix mode 5", [](int32_t id) { ParticleType_SetColourMix(id, 9, 8); },
         [](const ParticleType& p) { return p.colourMode == 5 && p.colour[0] == 9 && p.colour[1] == 8; }},
        {"hsv mode 4 keeps negative values", [](int32_t id) { ParticleType_SetColourHSV(id, -1, 2, 3, 4, 5, 6); },
         [](const ParticleType& p) { return p.colourMode == 4 && int32_t(p.colour[0]) == -1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A clear keeps the blend and colour[3] to colour[5] from earlier rows. No check in this
        // table reads them, and a new row that does must set them itself.
        ParticleType_Clear(type);
        c.set(type);
        EXPECT_TRUE(c.check(*t));
    }
}

TEST_F(ParticleTypeTest, OperationsOnMissingTypesDoNothing)
{
    ParticleType_Create();
    // Only id 0 is live, so 1 is the first id past the end of the table. The extremes catch index
    // arithmetic that overflows.
    const int32_t ids[] = {-1, 1, 99, INT32_MIN, INT32_MAX};
    for (int32_t id : ids) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(ParticleType_Exists(id));
        EXPECT_EQ(ParticleType_Get(id), nullptr);
        ParticleType_Clear(id);
        ParticleType_SetShape(id, 3);
        ParticleType_SetAlpha2(id, 0, 1);
        ParticleType_SetColourRGB(id, 1, 2, 3, 4, 5, 6);
        ParticleType_Destroy(id);
    }
    // Still one slot: the calls neither grew the table nor removed type 0.
    EXPECT_EQ(Slots(), 1);
    // Would be 3 if a setter given a bad id had written to slot 0.
    EXPECT_EQ(ParticleType_Get(0)->shape, 0);
}

TEST_F(ParticleTypeTest, RangesDrawOnlyWhenMaximumIsAboveMinimum)
{
    struct Case {
        std::string name;
        float minimum, maximum;
        bool draws;
    };
    // Any comparison with NaN is false, so a NaN maximum is not above the minimum and the minimum
    // comes back without a draw.
    const Case cases[] = {
        {"equal", 10, 10, false},
        {"reversed", 5, 2, false},
        {"NaN maximum", 3, std::numeric_limits<float>::quiet_NaN(), false},
        {"proper", 2, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Random_SetSeed(77);
        const float value = ParticleType_RandomInRange(c.minimum, c.maximum);
        // Shows whether the range call used the generator. With the same seed, this value equals
        // the first of the sequence if nothing was drawn, and is a later one if something was.
        const uint32_t next = Random_NextU32();
        Random_SetSeed(77);
        const uint32_t first = Random_NextU32();
        EXPECT_EQ(next != first, c.draws);
        if (c.draws) {
            EXPECT_GE(value, c.minimum);
            // The maximum itself is excluded, unlike in the whole-number lifetimes below.
            EXPECT_LT(value, c.maximum);
        } else {
            EXPECT_EQ(value, c.minimum);
        }
    }
}

TEST_F(ParticleTypeTest, LifetimesLieInTheLifeRange)
{
    struct Case {
        int32_t minimum, maximum;
    };
    // A reversed range such as 9..3 gives its minimum, 9. The INT32_MAX row would show an overflow
    // from adding 1 to the maximum, and the last row shows that negative lifetimes are not
    // clamped.
    const Case cases[] = {{10, 10}, {1, 1}, {5, 8}, {9, 3}, {INT32_MAX, INT32_MAX}, {-5, -2}};
    const int32_t type = ParticleType_Create();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.minimum) + ".." + std::to_string(c.maximum));
        ParticleType_SetLife(type, c.minimum, c.maximum);
        for (int i = 0; i < 200; ++i) {
            const int32_t life = ParticleType_DrawLifetime(*ParticleType_Get(type));
            if (c.maximum <= c.minimum) {
                ASSERT_EQ(life, c.minimum);
            } else {
                ASSERT_GE(life, c.minimum);
                // Both ends are allowed, so 5..8 may give 5, 6, 7 or 8.
                ASSERT_LE(life, c.maximum);
            }
        }
    }
}

TEST_F(ParticleTypeTest, ColourAtCreationAndOverTheLife)
{
    const int32_t type = ParticleType_Create();
    const ParticleType& t = *ParticleType_Get(type);
    struct Case {
        std::string name;
        void (*set)(int32_t);
        // An age past the lifetime holds the final colour, and a lifetime of 0 takes the first
        // colour.
        int32_t age, lifetime;
        // The colour the particle has already. It matters for the single-colour type, which keeps
        // it after age 0.
        uint32_t current, expected;
    };
    // Age 25 of 100 is halfway through the first half of the life, so three colours blend the
    // first two by 0.5. Red is the low byte: 10, 20, 30 pack as 0x1E140A. RGB values keep their
    // low eight bits, so 257 becomes 1 and -1 becomes 255, giving 0xFF0001. HSV clamps instead:
    // saturation -50 becomes 0 and value 400 becomes 255, which is white.
    const Case cases[] = {
        {"one colour", [](int32_t id) { ParticleType_SetColour1(id, 0x123456); }, 0, 10, 0, 0x123456},
        {"one colour keeps the current later", [](int32_t id) { ParticleType_SetColour1(id, 0x123456); }, 5, 10,
         0xABCDEF, 0xABCDEF},
        {"two colours start at the first", [](int32_t id) { ParticleType_SetColour2(id, 0x0000FF, 0xFF0000); }, 0, 10,
         0, 0x0000FF},
        {"two colours halfway", [](int32_t id) { ParticleType_SetColour2(id, 0x0000FF, 0xFF0000); }, 5, 10, 0,
         MergeColour(0x0000FF, 0xFF0000, 0.5f)},
        {"two colours past the end stay at the second",
         [](int32_t id) { ParticleType_SetColour2(id, 0x0000FF, 0xFF0000); }, 30, 10, 0, 0xFF0000},
        {"three colours at a quarter", [](int32_t id) { ParticleType_SetColour3(id, 0, 0x00FF00, 0xFFFFFF); }, 25, 100,
         0, MergeColour(0, 0x00FF00, 0.5f)},
        {"three colours at three quarters", [](int32_t id) { ParticleType_SetColour3(id, 0, 0x00FF00, 0xFFFFFF); }, 75,
         100, 0, MergeColour(0x00FF00, 0xFFFFFF, 0.5f)},
        {"two colours with lifetime 0 take the first",
         [](int32_t id) { ParticleType_SetColour2(id, 0x0000FF, 0xFF0000); }, 5, 0, 7, 0x0000FF},
        {"RGB ranges of one value each", [](int32_t id) { ParticleType_SetColourRGB(id, 10, 10, 20, 20, 30, 30); }, 0,
         10, 0, 0x1E140A},
        {"RGB values wrap to a byte", [](int32_t id) { ParticleType_SetColourRGB(id, 257, 257, 0, 0, -1, -1); }, 0, 10,
         0, 0xFF0001},
        {"HSV clamps to 0..255", [](int32_t id) { ParticleType_SetColourHSV(id, 0, 0, -50, -50, 400, 400); }, 0, 10, 0,
         0xFFFFFF},
        {"mix of one colour twice", [](int32_t id) { ParticleType_SetColourMix(id, 0x445566, 0x445566); }, 0, 10, 0,
         0x445566},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleType_Clear(type);
        c.set(type);
        EXPECT_EQ(Particle_ComputeColour(t, c.age, c.lifetime, c.current), c.expected);
    }
}

TEST_F(ParticleTypeTest, ColourRangesDrawEachChannelInItsRange)
{
    const int32_t type = ParticleType_Create();
    // The three ranges do not overlap, so channels packed in the wrong order would fail.
    ParticleType_SetColourRGB(type, 10, 20, 100, 110, 200, 210);
    for (int i = 0; i < 200; ++i) {
        const uint32_t c = Particle_ComputeColour(*ParticleType_Get(type), 0, 10, 0);
        ASSERT_GE(c & 0xFF, 10u);
        ASSERT_LT(c & 0xFF, 20u);
        ASSERT_GE((c >> 8) & 0xFF, 100u);
        ASSERT_LT((c >> 8) & 0xFF, 110u);
        // Left unmasked, so a bit set above the 24 colour bits fails the upper check too.
        ASSERT_GE(c >> 16, 200u);
        ASSERT_LT(c >> 16, 210u);
    }
}

TEST_F(ParticleTypeTest, AlphaMovesThroughItsThreeValues)
{
    const int32_t type = ParticleType_Create();
    ParticleType_SetAlpha3(type, 0.2f, 1.0f, 0.0f);
    const ParticleType& t = *ParticleType_Get(type);
    struct Case {
        int32_t age, lifetime;
        float expected;
    };
    // At 25 of 100 the alpha is midway from 0.2 to 1.0, which is 0.6; at 75 it is midway from 1.0
    // to 0.0, which is 0.5. A lifetime of 0 gives 1.0, not the first value as the two-colour case
    // does.
    const Case cases[] = {
        {0, 100, 0.2f}, {25, 100, 0.6f}, {50, 100, 1.0f}, {75, 100, 0.5f}, {100, 100, 0.0f}, {3, 0, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.age) + " of " + std::to_string(c.lifetime));
        EXPECT_FLOAT_EQ(Particle_ComputeAlpha(t, c.age, c.lifetime), c.expected);
    }
}

} // namespace
