// Particles and emitters: making particles, the step (life with death and step spawns, motion
// with gravity and wiggle), bursts and streams by region shape, emitter slots, and the limit on
// a system's particles; the random generator seeded fixed for every case.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "core/Console.h"
#include "core/Error.h"
#include "core/Random.h"
#include "runner/world/Room.h"
#include "sim/ParticleEmitter.h"
#include "sim/ParticleRecords.h"
#include "sim/ParticleStep.h"
#include "sim/ParticleSystem.h"
#include "sim/ParticleType.h"

namespace {

class ParticleStepTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Run_Room = nullptr;
        Particle_ClearAll();
        Random_SetSeed(42);
        system = ParticleSystem_Create(-1, 1);
    }
    void TearDown() override { Particle_ClearAll(); }
    // A type living `life` steps, otherwise at its defaults.
    static int32_t Type(int32_t life)
    {
        const int32_t type = ParticleType_Create();
        ParticleType_SetLife(type, life, life);
        return type;
    }
    const Particle& At(int32_t index) const { return *ParticleSystem_Get(system)->particles[size_t(index)]; }
    int32_t Count() const { return ParticleSystem_ParticleCount(system); }

    int32_t system = -1;
    TErrStreamConsole debug;
    ConsoleRedirect redirect{g_DebugConsole, &debug};
};

TEST_F(ParticleStepTest, DeathParticlesAreMadeWhereOneDiesAndAgeInTheSamePass)
{
    const int32_t spark = Type(10);
    const int32_t shell = Type(1);
    ParticleType_SetDeath(shell, 3, spark);
    ParticleSystem_CreateParticles(system, 5, 6, shell, 1);
    ParticleSystem_Update(system);
    ASSERT_EQ(Count(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(At(i).type, spark);
        EXPECT_EQ(At(i).age, 1);
        EXPECT_EQ(At(i).x, 5);
        EXPECT_EQ(At(i).y, 6);
    }
}

TEST_F(ParticleStepTest, NegativeSpawnNumbersSpawnWithChanceOneIn)
{
    struct Case {
        std::string name;
        bool death; // the death number, else the step number
    };
    const Case cases[] = {{"step -4", false}, {"death -4", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Particle_ClearAll();
        Random_SetSeed(7);
        system = ParticleSystem_Create(-1, 1);
        // Spawned particles live two steps, so after each step the count is that step's spawns.
        const int32_t child = Type(2);
        int32_t spawned = 0;
        if (c.death) {
            const int32_t parent = Type(1);
            ParticleType_SetDeath(parent, -4, child);
            for (int step = 0; step < 10000; ++step) {
                ParticleSystem_CreateParticles(system, 0, 0, parent, 1);
                ParticleSystem_Update(system);
                spawned += Count();
            }
        } else {
            const int32_t parent = Type(100000);
            ParticleType_SetStep(parent, -4, child);
            ParticleSystem_CreateParticles(system, 0, 0, parent, 1);
            for (int step = 0; step < 10000; ++step) {
                ParticleSystem_Update(system);
                spawned += Count() - 1;
            }
        }
        EXPECT_GT(spawned, 2300);
        EXPECT_LT(spawned, 2700);
    }
}

TEST_F(ParticleStepTest, ATypeThatStepsItselfRaisesAnError)
{
    const int32_t type = Type(10);
    ParticleType_SetStep(type, 1, type);
    ParticleSystem_CreateParticles(system, 0, 0, type, 1);
    EXPECT_THROW(ParticleSystem_Update(system), RuntimeError);
}

TEST_F(ParticleStepTest, ASystemHoldsAtMostTheLimitAndSaysSoOncePerStep)
{
    struct Case {
        std::string name;
        void (*make)(int32_t system, int32_t type);
        bool step;
        int32_t count; // after it
    };
    const Case cases[] = {
        {"a number near 2^31", [](int32_t s, int32_t t) { ParticleSystem_CreateParticles(s, 0, 0, t, INT32_MAX); },
         false, kParticleLimit},
        {"a burst near 2^31",
         [](int32_t s, int32_t t) {
             const int32_t e = ParticleEmitter_Create(s);
             ParticleEmitter_SetRegion(s, e, 0, 10, 0, 10, 0, 0);
             ParticleEmitter_Burst(s, e, t, INT32_MAX - 5);
         },
         false, kParticleLimit},
        {"a type that dies into itself",
         [](int32_t s, int32_t t) {
             ParticleType_SetDeath(t, 1, t);
             ParticleType_SetLife(t, 1, 1);
             ParticleSystem_CreateParticles(s, 0, 0, t, 1);
         },
         true, 0}, // the pass ends at the limit, and every one of them dies in it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Particle_ClearAll();
        debug.Clear();
        system = ParticleSystem_Create(-1, 1);
        const int32_t type = Type(100);
        c.make(system, type);
        if (c.step) ParticleSystem_Update(system);
        EXPECT_EQ(Count(), c.count);
        EXPECT_EQ(debug.GetText(), "particle system 0 is full: it holds at most 1000000 particles\n");
    }
}

TEST_F(ParticleStepTest, BurstsWithNegativeNumbersMakeOneParticleByChance)
{
    const int32_t type = Type(100);
    const int32_t emitter = ParticleEmitter_Create(system);
    struct Case {
        int32_t number;
        int32_t low, high; // particles after 1,000 calls
    };
    const Case cases[] = {{-1, 1000, 1000}, {-2, 430, 570}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        ParticleSystem_ClearParticles(system);
        for (int i = 0; i < 1000; ++i) ParticleEmitter_Burst(system, emitter, type, c.number);
        EXPECT_GE(Count(), c.low);
        EXPECT_LE(Count(), c.high);
    }
}

TEST_F(ParticleStepTest, BurstsPlaceParticlesByTheRegionShape)
{
    const int32_t type = Type(100);
    const int32_t emitter = ParticleEmitter_Create(system);
    struct Case {
        std::string name;
        int32_t shape, distribution;
        bool (*inside)(double u, double v);
    };
    const Case cases[] = {
        {"rectangle", 0, 0, [](double u, double v) { return u >= 0 && u < 1 && v >= 0 && v < 1; }},
        {"ellipse", 1, 0,
         [](double u, double v) { return (u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5) <= 0.2500001; }},
        {"ellipse inverse gaussian", 1, 2,
         [](double u, double v) { return (u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5) <= 0.2500001; }},
        {"diamond gaussian", 2, 1,
         [](double u, double v) { return std::fabs(u - 0.5) + std::fabs(v - 0.5) <= 0.5000001; }},
        {"line", 3, 0, [](double u, double v) { return std::fabs(u - v) < 1e-5; }},
        {"line inverse gaussian", 3, 2, [](double u, double v) { return std::fabs(u - v) < 1e-5; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSystem_ClearParticles(system);
        ParticleEmitter_SetRegion(system, emitter, 100, 300, 50, 100, c.shape, c.distribution);
        ParticleEmitter_Burst(system, emitter, type, 500);
        ASSERT_EQ(Count(), 500);
        for (int32_t i = 0; i < Count(); ++i) {
            const double u = (At(i).x - 100) / 200.0, v = (At(i).y - 50) / 50.0;
            ASSERT_TRUE(c.inside(u, v)) << u << ", " << v;
        }
    }
}

TEST_F(ParticleStepTest, MotionFollowsSpeedDirectionAndGravity)
{
    const int32_t straight = Type(100);
    ParticleType_SetSpeed(straight, 2, 2, 0, 0);
    ParticleType_SetDirection(straight, 0, 0, 0, 0);
    ParticleSystem_CreateParticles(system, 10, 20, straight, 1);
    for (int step = 1; step <= 5; ++step) {
        ParticleSystem_Update(system);
        EXPECT_EQ(At(0).x, 10 + 2 * step);
        EXPECT_EQ(At(0).y, 20);
    }

    // Thrown up against gravity of one pixel a step: stops after three steps, then falls.
    ParticleSystem_ClearParticles(system);
    const int32_t thrown = Type(100);
    ParticleType_SetSpeed(thrown, 3, 3, 0, 0);
    ParticleType_SetDirection(thrown, 90, 90, 0, 0);
    ParticleType_SetGravity(thrown, 1, 270);
    ParticleSystem_CreateParticles(system, 0, 0, thrown, 1);
    for (int step = 0; step < 3; ++step) ParticleSystem_Update(system);
    EXPECT_NEAR(At(0).speed, 0, 1e-4);
    EXPECT_NEAR(At(0).y, -3, 1e-4) << "two and one pixels up";
    for (int step = 0; step < 3; ++step) ParticleSystem_Update(system);
    EXPECT_NEAR(At(0).speed, 3, 1e-4);
    EXPECT_NEAR(At(0).direction, 270, 1e-2);
}

// The wiggles follow a triangle wave over the particle's age, each shifted by its own multiple of
// the particle's phase: the direction's over 24 steps (3 x the phase), the speed's over 20 (4 x).
TEST_F(ParticleStepTest, WigglesSwingTheDirectionAndSpeedOnATriangleWave)
{
    const int32_t swinging = Type(100); // speed 2, direction 0 swinging by 90
    ParticleType_SetSpeed(swinging, 2, 2, 0, 0);
    ParticleType_SetDirection(swinging, 0, 0, 0, 90);
    const int32_t surging = Type(100); // direction 0, speed 2 swinging by 1
    ParticleType_SetSpeed(surging, 2, 2, 0, 1);
    ParticleType_SetDirection(surging, 0, 0, 0, 0);
    for (const int32_t phase : {0, 1}) {
        for (const int32_t type : {swinging, surging}) {
            ParticleSystem_CreateParticles(system, 0, 0, type, 1);
            ParticleSystem_Get(system)->particles[size_t(Count() - 1)]->wigglePhase = phase;
        }
    }
    // The direction -90 at age 0, 90 at 12; the speed 1 at age 0, 3 at 10.
    struct Move {
        int32_t age;        // of the step's motion
        float direction[2]; // of the swinging particles of phase 0 and 1
        float speed[2];     // of the surging ones
    };
    const Move moves[] = {
        {1, {-75, -30}, {1.2f, 2}},   {3, {-45, 0}, {1.6f, 2.4f}}, {6, {0, 45}, {2.2f, 3}},
        {9, {45, 90}, {2.8f, 2.4f}},  {12, {90, 45}, {2.6f, 1.8f}}, {15, {45, 0}, {2, 1.2f}},
        {18, {0, -45}, {1.4f, 1.4f}}, {21, {-45, -90}, {1.2f, 2}},  {24, {-90, -45}, {1.8f, 2.6f}},
    };
    float x[4] = {}, y[4] = {};
    int32_t age = 0;
    for (const Move& m : moves) {
        for (; age < m.age; ++age) {
            for (int32_t i = 0; i < 4; ++i) x[i] = At(i).x, y[i] = At(i).y;
            ParticleSystem_Update(system);
        }
        for (int32_t i = 0; i < 4; ++i) {
            const bool swings = i % 2 == 0;
            SCOPED_TRACE(testing::Message() << (swings ? "direction" : "speed") << ", phase " << i / 2 << ", age "
                                            << m.age);
            ASSERT_EQ(At(i).age, m.age);
            const double angle = (swings ? m.direction[i / 2] : 0.0) * M_PI / 180;
            const double speed = swings ? 2.0 : m.speed[i / 2];
            EXPECT_NEAR(At(i).x - x[i], speed * std::cos(angle), 1e-4);
            EXPECT_NEAR(At(i).y - y[i], -speed * std::sin(angle), 1e-4);
        }
    }
}

TEST_F(ParticleStepTest, StreamsAddTheirNumberEveryStep)
{
    const int32_t type = Type(100);
    const int32_t emitter = ParticleEmitter_Create(system);
    ParticleEmitter_SetRegion(system, emitter, 0, 10, 0, 10, 0, 0);
    ParticleEmitter_SetStream(system, emitter, type, 3);
    for (int step = 1; step <= 4; ++step) {
        ParticleSystem_Update(system);
        EXPECT_EQ(Count(), 3 * step);
    }
    ParticleEmitter_Clear(system, emitter);
    ParticleSystem_Update(system);
    EXPECT_EQ(Count(), 12) << "a cleared emitter streams nothing";
}

TEST_F(ParticleStepTest, EmitterSlotsAreReusedAndCounted)
{
    const int32_t base = ParticleEmitter_CountInUse();
    EXPECT_EQ(ParticleEmitter_Create(system), 0);
    EXPECT_EQ(ParticleEmitter_Create(system), 1);
    ParticleEmitter_Destroy(system, 0);
    EXPECT_FALSE(ParticleEmitter_Exists(system, 0));
    EXPECT_EQ(ParticleEmitter_CountInUse(), base + 1);
    EXPECT_EQ(ParticleEmitter_Create(system), 0);
    EXPECT_EQ(ParticleEmitter_Create(99), -1);
    ParticleSystem_Destroy(system);
    EXPECT_EQ(ParticleEmitter_CountInUse(), base);
}

TEST_F(ParticleStepTest, BadIndicesWriteTheirDebugLinesAndAddNothing)
{
    const int32_t type = Type(100);
    struct Case {
        std::string name;
        void (*call)(int32_t system, int32_t type);
        const char* line;
    };
    const Case cases[] = {
        {"missing system", [](int32_t, int32_t t) { ParticleSystem_CreateParticles(7, 0, 0, t, 1); },
         "part_particles_create :: particle system does not exist!\n"},
        {"missing type", [](int32_t s, int32_t) { ParticleSystem_CreateParticles(s, 0, 0, 9, 1); },
         "part_particles_create :: particle type does not exist!\n"},
        {"number 0", [](int32_t s, int32_t t) { ParticleSystem_CreateParticles(s, 0, 0, t, 0); }, ""},
        {"burst of a missing type says so once",
         [](int32_t s, int32_t) { ParticleEmitter_Burst(s, ParticleEmitter_Create(s), 9, INT32_MAX); },
         "part_particles_create :: particle type does not exist!\n"},
        {"stream of a missing system", [](int32_t, int32_t t) { ParticleEmitter_SetStream(7, 0, t, 1); },
         "part_emitter_stream :: particle system does not exist!\n"},
        {"stream of a missing emitter", [](int32_t s, int32_t t) { ParticleEmitter_SetStream(s, 3, t, 1); },
         "part_emitter_stream :: specified emitter does not exist\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        debug.Clear();
        c.call(system, type);
        EXPECT_EQ(debug.GetText(), c.line);
        EXPECT_EQ(Count(), 0);
    }
}

TEST_F(ParticleStepTest, ANewParticleDrawsItsValuesFromItsType)
{
    const int32_t type = Type(10);
    ParticleType_SetColour2(type, 0x0000FF, 0xFF0000);
    ParticleType_SetAlpha2(type, 0.5f, 1);
    ParticleType_SetSize(type, 2, 2, -1, 0);
    ParticleSystem_CreateParticlesColour(system, 1, 2, type, 0x00FF00, 1);
    EXPECT_EQ(At(0).colour, 0x00FF00u);
    EXPECT_EQ(At(0).alpha, 0.5f);
    EXPECT_EQ(At(0).lifetime, 10);
    ParticleSystem_Update(system);
    ParticleSystem_Update(system);
    ParticleSystem_Update(system);
    EXPECT_EQ(At(0).size, 0) << "a shrinking size stops at 0";
    EXPECT_FLOAT_EQ(At(0).alpha, 0.65f) << "0.4 of alpha 1, 0.6 of alpha 2 at 3 of 10 steps";
}

} // namespace
