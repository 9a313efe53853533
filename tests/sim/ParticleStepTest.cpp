// Particles and emitters: making particles, the step (life with death and step spawns, motion
// with gravity and wiggle), bursts and streams by region shape, emitter slots, and the limit on
// a system's particles; the random generator seeded fixed for every case.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "core/Console.h"
#include "core/Error.h"
#include "core/Random.h"
#include "runner/world/Room.h"
#include "sim/ParticleEmitter.h"
#include "sim/ParticleRecords.h"
#include "sim/ParticleStep.h"
#include "sim/ParticleSystem.h"
#include "sim/ParticleType.h"
#include "sim/SimMath.h"

namespace {

// Steps particle systems through ParticleSystem_Update and checks the records left behind, either
// against fixed numbers or against StepAlone, a one-at-a-time model of the same rules. The fixture
// clears the particle tables, seeds the random generator and makes one system; a case then makes
// types, adds particles or emitters, updates, and reads records back through At and Count. The two
// long comparisons use UlpsApart and SameRecord to decide how closely floats must agree. Debug
// text goes to the fixture's own console, so that cases can match its exact wording.
constexpr double kDegreesToRadians = 3.1415927 / 180.0;

// One particle's motion and look by the rules alone, one particle at a time, with the C library's
// trigonometry: what the step must give each particle, whatever it does for speed.
void StepAlone(Particle& p, const ParticleType& t)
{
    // Saved before anything moves, so that previousX and previousY hold the position the step
    // began from.
    p.previousX = p.x;
    p.previousY = p.y;
    p.speed += t.speedIncrement;
    if (p.speed < 0) p.speed = 0;
    p.direction += t.directionIncrement;
    p.angle += t.angleIncrement;
    // Gravity is added as a vector to the stored velocity, and the sum is turned back into speed
    // and direction. y grows downward, hence the minus signs on the sines: speed 3 at direction 90
    // with gravity 1 toward 270 gives vy = -3 + 1 = -2, so speed 2, still upward.
    if (t.gravityAmount != 0) {
        const double g = double(t.gravityDirection) * kDegreesToRadians, d = double(p.direction) * kDegreesToRadians;
        const double vx = std::cos(d) * p.speed + std::cos(g) * t.gravityAmount;
        const double vy = -std::sin(d) * p.speed - std::sin(g) * t.gravityAmount;
        // A purely vertical velocity gets its direction directly. When vy is 0 as well the
        // particle stands still and keeps its old direction, so it has one to go on from.
        if (vx == 0) {
            if (vy > 0)
                p.direction = 270;
            else if (vy < 0)
                p.direction = 90;
        } else {
            const double a = std::atan2(vy, vx) / kDegreesToRadians;
            // atan2 measures with y downward, directions count with y upward, so the angle is
            // mirrored into 0 to 360: vx = 1, vy = 1 gives a = 45 and direction 315, down and to
            // the right.
            p.direction = float(a <= 0 ? -a : 360 - a);
        }
        // Takes off whole turns, also for negative values: 365 becomes 5 and -10 becomes 350. This
        // happens only under gravity; without it a turning direction simply keeps growing.
        p.direction -= std::floor(p.direction / 360) * 360;
        p.speed = float(std::sqrt(vx * vx + vy * vy));
    }
    // Age and phase are widened to 64 bits before the multiplication, so that a large phase cannot
    // overflow the sum.
    const float w = Sim_Wave(int64_t(p.age) + 3 * int64_t(p.wigglePhase), 24, 6);
    const float sw = Sim_Wave(int64_t(p.age) + 4 * int64_t(p.wigglePhase), 20, 5);
    // The wiggles bend just this step's heading and pace. They are not written back to direction
    // or speed, so they do not add up from step to step and the gravity above does not see them.
    const double e = double(p.direction + w * t.directionWiggle) * kDegreesToRadians;
    const double m = p.speed + sw * t.speedWiggle;
    // The product is rounded to float before it is added, and the sum is a float sum. Adding in
    // double and rounding once could give a different last bit, which the exact comparisons would
    // notice.
    p.x += float(std::cos(e) * m);
    p.y -= float(std::sin(e) * m);
    p.size += t.sizeIncrement;
    if (p.size < 0) p.size = 0;
    const float f = float(p.age) / float(p.lifetime);
    // The cap holds the blend at the second colour once age reaches the lifetime.
    if (t.colourMode == 1) p.colour = MergeColour(t.colour[0], t.colour[1], std::min(1.0f, f));
    if (t.colourMode == 2) {
        // Two blends end to end: at a quarter of the life u is 0.5, halfway from the first colour
        // to the second; at three quarters it is 1.5, halfway from the second to the third.
        const float u = std::min(2.0f, 2.0f * f);
        p.colour = u < 1 ? MergeColour(t.colour[0], t.colour[1], u) : MergeColour(t.colour[1], t.colour[2], u - 1);
    }
    // Alpha runs through three values the same way, meeting alpha2 at half life and alpha3 at the
    // end. At age 3 of 10, u is 0.6, so alpha is 0.4 of alpha1 plus 0.6 of alpha2.
    const float u = 2.0f * float(p.age) / float(p.lifetime);
    p.alpha = u < 1 ? (1 - u) * t.alpha1 + u * t.alpha2 : (u - 1) * t.alpha3 + (2 - u) * t.alpha2;
}

// Every field the same, floats bit for bit.
bool SameRecord(const Particle& a, const Particle& b)
{
    // Comparing bits tells 0.0 from -0.0 and lets a NaN equal an identical NaN, neither of which
    // == would do.
    auto bits = [](float f) {
        uint32_t u = 0;
        std::memcpy(&u, &f, 4);
        return u;
    };
    const float fa[] = {a.x, a.y, a.previousX, a.previousY, a.speed, a.direction, a.angle, a.alpha, a.size};
    const float fb[] = {b.x, b.y, b.previousX, b.previousY, b.speed, b.direction, b.angle, b.alpha, b.size};
    for (size_t i = 0; i < std::size(fa); ++i)
        if (bits(fa[i]) != bits(fb[i])) return false;
    return a.alive == b.alive && a.type == b.type && a.age == b.age && a.lifetime == b.lifetime &&
           a.colour == b.colour && a.frameOffset == b.frameOffset && a.wigglePhase == b.wigglePhase;
}

// How many floats lie between a and b (0 when equal, both NaN counting as equal).
int64_t UlpsApart(float a, float b)
{
    if (std::isnan(a) && std::isnan(b)) return 0;
    int32_t ia = 0, ib = 0;
    std::memcpy(&ia, &a, 4);
    std::memcpy(&ib, &b, 4);
    // Negative floats order backwards as integers. Subtracting from the lowest integer puts them
    // on one line with the positive ones: -0.0 maps to 0, the same as 0.0, and the smallest
    // negative float to -1, so neighbours across zero are one apart.
    if (ia < 0) ia = int32_t(0x80000000u) - ia;
    if (ib < 0) ib = int32_t(0x80000000u) - ib;
    // Widened first, because the distance between two floats of opposite sign can exceed 32 bits.
    return std::abs(int64_t(ia) - int64_t(ib));
}

// Gives each case empty particle tables, a fixed seed and one fresh system. A case that needs
// several independent runs has to repeat those steps itself, as the tables of cases below do.
class ParticleStepTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With no current room the system gets no layer element, so these cases need no rooms or
        // layers.
        Run_Room = nullptr;
        Particle_ClearAll();
        Random_SetSeed(42);
        // Made right after the clearing, so it takes id 0, which the expected text about a full
        // system relies on.
        system = ParticleSystem_Create(-1, 1);
    }
    void TearDown() override { Particle_ClearAll(); }
    // A type living `life` steps, otherwise at its defaults.
    static int32_t Type(int32_t life)
    {
        const int32_t type = ParticleType_Create();
        // Equal lower and upper bounds take the chance out of the lifetime, so a case can count on
        // the exact step of a death.
        ParticleType_SetLife(type, life, life);
        return type;
    }
    // The reference points into the system's particle vector. An update or a new particle can move
    // or overwrite the records, so call this again afterwards rather than keeping the result.
    const Particle& At(int32_t index) const { return ParticleSystem_Get(system)->particles[size_t(index)]; }
    int32_t Count() const { return ParticleSystem_ParticleCount(system); }

    int32_t system = -1;
    // Declared before the redirect, which takes its address. Members are destroyed in reverse
    // order, so the redirect ends while this console still exists.
    TErrStreamConsole debug;
    ConsoleRedirect redirect{g_DebugConsole, &debug};
};

TEST_F(ParticleStepTest, DeathParticlesAreMadeWhereOneDiesAndAgeInTheSamePass)
{
    const int32_t spark = Type(10);
    // A life of 1 means the shell dies in the very first update.
    const int32_t shell = Type(1);
    ParticleType_SetDeath(shell, 3, spark);
    ParticleSystem_CreateParticles(system, 5, 6, shell, 1);
    ParticleSystem_Update(system);
    // Three and not four: the dying shell leaves no record behind.
    ASSERT_EQ(Count(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(At(i).type, spark);
        // One update has already aged the sparks, so the pass that appended them went on to reach
        // them too.
        EXPECT_EQ(At(i).age, 1);
        // The position can be compared exactly, since the spark type was given no speed and stays
        // where the shell died.
        EXPECT_EQ(At(i).x, 5);
        EXPECT_EQ(At(i).y, 6);
    }
}

// A negative number -n stands for one particle with a chance of one in n, drawn anew at each step
// or death.
TEST_F(ParticleStepTest, NegativeSpawnNumbersSpawnWithChanceOneIn)
{
    struct Case {
        std::string name;
        bool death; // the death number, else the step number
    };
    const Case cases[] = {{"step -4", false}, {"death -4", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing and seeding again makes each case independent of how many random numbers the
        // one before it drew.
        Particle_ClearAll();
        Random_SetSeed(7);
        system = ParticleSystem_Create(-1, 1);
        // Spawned particles live two steps, so after each step the count is that step's spawns.
        const int32_t child = Type(2);
        int32_t spawned = 0;
        if (c.death) {
            // One parent is made and dies in each step, which gives 10,000 separate draws. The
            // child then lives through this step and dies in the next, before the next count.
            const int32_t parent = Type(1);
            ParticleType_SetDeath(parent, -4, child);
            for (int step = 0; step < 10000; ++step) {
                ParticleSystem_CreateParticles(system, 0, 0, parent, 1);
                ParticleSystem_Update(system);
                spawned += Count();
            }
        } else {
            // Outlives the 10,000 steps, so that a single parent does all the drawing.
            const int32_t parent = Type(100000);
            ParticleType_SetStep(parent, -4, child);
            ParticleSystem_CreateParticles(system, 0, 0, parent, 1);
            for (int step = 0; step < 10000; ++step) {
                ParticleSystem_Update(system);
                // Less one for the parent, which is still alive and counted.
                spawned += Count() - 1;
            }
        }
        // One in four of 10,000 is 2,500, with a standard deviation of about 43. The bounds lie
        // 200 away on either side, over four deviations, yet far from what one in three or one in
        // five would give.
        EXPECT_GT(spawned, 2300);
        EXPECT_LT(spawned, 2700);
    }
}

TEST_F(ParticleStepTest, ATypeThatStepsItselfRaisesAnError)
{
    const int32_t type = Type(10);
    // Setting the type up this way is accepted; the error comes when a particle of it is stepped.
    ParticleType_SetStep(type, 1, type);
    ParticleSystem_CreateParticles(system, 0, 0, type, 1);
    EXPECT_THROW(ParticleSystem_Update(system), RuntimeError);
}

// While errors are suppressed the raise returns: the particle lives on and spawns nothing, where
// its own kind would have spawned again through the same pass.
TEST_F(ParticleStepTest, AQuietStepOfATypeThatStepsItselfSpawnsNothing)
{
    const int32_t type = Type(10);
    ParticleType_SetStep(type, 3, type);
    ParticleSystem_CreateParticles(system, 0, 0, type, 1);
    ErrorSuppressionScope quiet;
    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE(step);
        ParticleSystem_Update(system);
        // Had the spawns gone ahead, three more particles would have joined in the first step
        // alone.
        ASSERT_EQ(Count(), 1);
        EXPECT_EQ(At(0).age, step);
    }
    // Shows that the error was raised and held back, not that the step never noticed the type.
    EXPECT_TRUE(quiet.Seen());
}

TEST_F(ParticleStepTest, ASystemHoldsAtMostTheLimitAndSaysSoOncePerStep)
{
    struct Case {
        std::string name;
        // A plain function pointer, so the lambdas cannot capture: the system and type are handed
        // in.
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
             // A number this close to the 32-bit maximum checks that the limit is applied to the
             // request itself, before a sum of counts can overflow or memory is asked for.
             ParticleEmitter_Burst(s, e, t, INT32_MAX - 5);
         },
         false, kParticleLimit},
        {"a type that dies into itself",
         [](int32_t s, int32_t t) {
             // Each particle dies at age 1 and leaves one more, which the same pass reaches, ages
             // and kills in turn. Only the limit ends that chain. Unlike a type that steps itself,
             // this raises no error.
             ParticleType_SetDeath(t, 1, t);
             ParticleType_SetLife(t, 1, 1);
             ParticleSystem_CreateParticles(s, 0, 0, t, 1);
         },
         true, 0}, // the pass ends at the limit, and every one of them dies in it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Particle_ClearAll();
        // Emptied for each case, so that the comparison below sees just this case's text.
        debug.Clear();
        system = ParticleSystem_Create(-1, 1);
        const int32_t type = Type(100);
        c.make(system, type);
        if (c.step) ParticleSystem_Update(system);
        EXPECT_EQ(Count(), c.count);
        // Matching the whole text also proves that the line was written once, not once per
        // particle refused.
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
    // One in one always makes a particle, so -1 must give exactly 1,000. For -2 the mean is 500
    // with a deviation of about 16, and the bounds leave 70 on each side. Zero makes nothing.
    const Case cases[] = {{-1, 1000, 1000}, {-2, 430, 570}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        // Removes the particles but keeps the system and its emitter, which the next case uses
        // again.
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
        // Takes the position as fractions of the region's width and height, so one test fits a
        // region of any size.
        bool (*inside)(double u, double v);
    };
    // In these fractions the ellipse is a circle of radius 0.5, the diamond is the points whose
    // distances from the centre add up to at most 0.5, and the line is the diagonal u = v. The
    // small allowances cover the rounding of float positions. The rectangle leaves out its far
    // edges.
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
            // Undoes the region set above: (200, 75) becomes (0.5, 0.5), the centre. No update
            // runs in between, so these are the places where the burst put the particles.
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
        // Exact equality is fair here: the cosine of 0 is exactly 1, so each step adds exactly 2.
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
    // Gravity acts before the move, so the speeds are 2, 1 and 0 and y goes to -2, -3 and -3.
    for (int step = 0; step < 3; ++step) ParticleSystem_Update(system);
    EXPECT_NEAR(At(0).speed, 0, 1e-4);
    EXPECT_NEAR(At(0).y, -3, 1e-4) << "two and one pixels up";
    // From rest the speeds are 1, 2 and 3, and the direction turns over to 270, straight down.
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
    // The loop order fixes the indices used below: 0 and 2 swing in direction, 1 and 3 surge in
    // speed, and i / 2 is the phase.
    for (const int32_t phase : {0, 1}) {
        for (const int32_t type : {swinging, surging}) {
            ParticleSystem_CreateParticles(system, 0, 0, type, 1);
            // Overwrites the phase the new particle came with, as the expected values are worked
            // out for phases 0 and 1.
            ParticleSystem_Get(system)->particles[size_t(Count() - 1)].wigglePhase = phase;
        }
    }
    // The direction -90 at age 0, 90 at 12; the speed 1 at age 0, 3 at 10.
    struct Move {
        int32_t age;        // of the step's motion
        float direction[2]; // of the swinging particles of phase 0 and 1
        float speed[2];     // of the surging ones
    };
    // The direction climbs 15 degrees a step, the speed 0.2. At age 3 the direction is -90 + 45 =
    // -45; phase 1 runs 3 steps ahead and stands at 0. The speed of phase 1 runs 4 ahead: at age 1
    // it is 1 + 5 x 0.2 = 2.
    const Move moves[] = {
        {1, {-75, -30}, {1.2f, 2}},   {3, {-45, 0}, {1.6f, 2.4f}}, {6, {0, 45}, {2.2f, 3}},
        {9, {45, 90}, {2.8f, 2.4f}},  {12, {90, 45}, {2.6f, 1.8f}}, {15, {45, 0}, {2, 1.2f}},
        {18, {0, -45}, {1.4f, 1.4f}}, {21, {-45, -90}, {1.2f, 2}},  {24, {-90, -45}, {1.8f, 2.6f}},
    };
    float x[4] = {}, y[4] = {};
    int32_t age = 0;
    for (const Move& m : moves) {
        for (; age < m.age; ++age) {
            // Overwritten before each update, so that afterwards it holds the position one step
            // back and the difference is the last step's motion alone.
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
            // Negative because y grows downward while directions turn upward.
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
        // The particles live 100 steps, so none dies during the case and the count is exactly what
        // the stream added.
        EXPECT_EQ(Count(), 3 * step);
    }
    ParticleEmitter_Clear(system, emitter);
    ParticleSystem_Update(system);
    EXPECT_EQ(Count(), 12) << "a cleared emitter streams nothing";
}

TEST_F(ParticleStepTest, EmitterSlotsAreReusedAndCounted)
{
    // The count takes no system, so it is compared with its value before this case.
    const int32_t base = ParticleEmitter_CountInUse();
    EXPECT_EQ(ParticleEmitter_Create(system), 0);
    EXPECT_EQ(ParticleEmitter_Create(system), 1);
    ParticleEmitter_Destroy(system, 0);
    EXPECT_FALSE(ParticleEmitter_Exists(system, 0));
    EXPECT_EQ(ParticleEmitter_CountInUse(), base + 1);
    // The freed slot 0 is taken again before the table grows to a slot 2.
    EXPECT_EQ(ParticleEmitter_Create(system), 0);
    EXPECT_EQ(ParticleEmitter_Create(99), -1);
    ParticleSystem_Destroy(system);
    // Emitter 0 and emitter 1 were both still in use; destroying their system gives them up as
    // well.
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
    // Types and systems are numbered from 0 after the fixture's clearing, so type 9 and system 7
    // do not exist. The burst asks for a huge number, so a check made per particle would repeat
    // its line endlessly. That case leaves one emitter behind, number 0, so emitter 3 is still
    // missing afterwards.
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
        // Checks the fixture's system in each case, also where the call named another one.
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
    // The colour given in the call wins over the type's own. It is checked before the first
    // update, since a step may blend the colour anew.
    EXPECT_EQ(At(0).colour, 0x00FF00u);
    EXPECT_EQ(At(0).alpha, 0.5f);
    EXPECT_EQ(At(0).lifetime, 10);
    ParticleSystem_Update(system);
    ParticleSystem_Update(system);
    ParticleSystem_Update(system);
    // Size 2 shrinks by 1 a step: 1, 0, and then held at 0 instead of -1.
    EXPECT_EQ(At(0).size, 0) << "a shrinking size stops at 0";
    // With two alphas the middle value lies halfway, at 0.75, so 0.4 x 0.5 + 0.6 x 0.75 = 0.65.
    EXPECT_FLOAT_EQ(At(0).alpha, 0.65f) << "0.4 of alpha 1, 0.6 of alpha 2 at 3 of 10 steps";
}

// The step takes particles in batches with vector trigonometry and keeps each particle's last
// cosine and sine; each particle must still come out as the rules give it alone: every value that
// needs no trigonometry exactly, position, speed and direction within one float step of the C
// library's (the two trigonometries may differ in a double's last bit), and almost always exactly.
// Mixed types (gravity with and without wiggles, a straight mover whose angle never changes, a
// turning one, colour modes 1 and 2, a type freed half way) over several batches and a short one.
TEST_F(ParticleStepTest, EachParticleMovesAsTheRulesGiveItAlone)
{
    // The lifetimes of 1,000 far outlast the 40 steps, so no particle dies and an index means the
    // same particle throughout.
    const int32_t falling = Type(1000);
    ParticleType_SetSpeed(falling, 0.5f, 2, 0, 0.3f);
    ParticleType_SetDirection(falling, 0, 360, 0, 10);
    ParticleType_SetGravity(falling, 0.01f, 270);
    ParticleType_SetColour2(falling, 0x2040FF, 0xFFE020);
    ParticleType_SetAlpha2(falling, 1, 0.5f);
    const int32_t straight = Type(1000);
    ParticleType_SetSpeed(straight, 1, 3, 0, 0);
    ParticleType_SetDirection(straight, 0, 360, 0, 0);
    ParticleType_SetColour3(straight, 0x0000FF, 0x00FF00, 0xFF0000);
    ParticleType_SetAlpha3(straight, 1, 0.25f, 0.75f);
    const int32_t turning = Type(1000);
    ParticleType_SetSpeed(turning, 1, 2, -0.01f, 0.5f);
    ParticleType_SetDirection(turning, 0, 360, 3, 0);
    ParticleType_SetOrientation(turning, 0, 90, 2, 0, 0);
    ParticleType_SetSize(turning, 1, 2, -0.01f, 0);
    const int32_t heavy = Type(1000);
    ParticleType_SetSpeed(heavy, 2, 4, 0, 0);
    ParticleType_SetDirection(heavy, 0, 180, 0, 0);
    ParticleType_SetGravity(heavy, 0.2f, 250);
    const int32_t doomed = Type(1000);
    ParticleType_SetSpeed(doomed, 1, 1, 0, 0);
    const int32_t types[] = {falling, straight, turning, heavy, doomed};
    for (int32_t i = 0; i < 301; ++i)
        ParticleSystem_CreateParticles(system, float(Random_Real(640)), float(Random_Real(360)), types[i % 5], 1);
    ASSERT_EQ(Count(), 301);

    int64_t compared = 0, exact = 0;
    for (int32_t step = 1; step <= 40; ++step) {
        if (step == 20) ParticleType_Destroy(doomed);
        // The expected values start from the real records before each step, so that rounding
        // differences of one step do not pile up in the next. Just the first Count() records are
        // copied, as those are the live ones.
        const std::vector<Particle> before(ParticleSystem_Get(system)->particles.begin(),
                                           ParticleSystem_Get(system)->particles.begin() + Count());
        ParticleSystem_Update(system);
        ASSERT_EQ(Count(), 301);
        for (int32_t i = 0; i < Count(); ++i) {
            SCOPED_TRACE(testing::Message() << "step " << step << ", particle " << i);
            Particle want = before[size_t(i)];
            // The age goes up before the motion, because the wave, colour and alpha read the new
            // age.
            want.age += 1;
            // Once its type is destroyed a particle only ages: position, previous position and
            // look must stay as they were.
            if (const ParticleType* t = ParticleType_Get(want.type)) StepAlone(want, *t);
            const Particle& got = At(i);
            EXPECT_EQ(got.age, want.age);
            EXPECT_EQ(got.previousX, want.previousX);
            EXPECT_EQ(got.previousY, want.previousY);
            EXPECT_EQ(got.angle, want.angle);
            EXPECT_EQ(got.size, want.size);
            EXPECT_EQ(got.colour, want.colour);
            EXPECT_EQ(got.alpha, want.alpha);
            const float gotValues[] = {got.x, got.y, got.speed, got.direction};
            const float wantValues[] = {want.x, want.y, want.speed, want.direction};
            for (int v = 0; v < 4; ++v) {
                EXPECT_LE(UlpsApart(gotValues[v], wantValues[v]), 1) << "value " << v;
                ++compared;
                if (UlpsApart(gotValues[v], wantValues[v]) == 0) ++exact;
            }
        }
    }
    // 40 steps of 301 particles with 4 values each make 48,160 comparisons, of which at most 48
    // may be off by a float step.
    EXPECT_GE(double(exact), 0.999 * double(compared)) << exact << " of " << compared << " exactly";
}

// The step walks life, motion and look once, a batch at a time, unless a type spawns itself
// (its particles raise part way through the life pass), when it takes them as three passes. Both
// must leave the same particles: deaths at every step, death and step spawns with their random
// values, the records moved down over the dead.
TEST_F(ParticleStepTest, OneWalkAndThreePassesLeaveTheSameParticles)
{
    auto run = [&](bool withSelfSpawner) {
        // Starting over inside the lambda gives both runs the same ids and the same random
        // numbers, without which the records could not be compared.
        Particle_ClearAll();
        Random_SetSeed(11);
        system = ParticleSystem_Create(-1, 1);
        const int32_t spark = Type(3);
        ParticleType_SetSpeed(spark, 1, 2, 0, 0.2f);
        ParticleType_SetDirection(spark, 0, 360, 0, 5);
        const int32_t shell = ParticleType_Create();
        // Lives spread from 2 to 20 make the shells die in different steps, leaving gaps at
        // changing places in the records.
        ParticleType_SetLife(shell, 2, 20);
        ParticleType_SetSpeed(shell, 1, 3, 0, 0);
        ParticleType_SetDirection(shell, 0, 360, 0, 0);
        ParticleType_SetGravity(shell, 0.1f, 270);
        ParticleType_SetDeath(shell, 2, spark);
        ParticleType_SetStep(shell, -3, spark);
        ParticleType_SetColour1(shell, 0x112233);
        // Made last, so that the other types keep their ids; no particle of it exists.
        if (withSelfSpawner) {
            const int32_t selfSpawner = Type(5);
            // Having such a type is enough to switch the update to three passes, and with no
            // particle of it no error is raised.
            ParticleType_SetStep(selfSpawner, 1, selfSpawner);
        }
        for (int32_t i = 0; i < 150; ++i)
            ParticleSystem_CreateParticles(system, float(Random_Real(100)), float(Random_Real(100)), shell, 1);
        std::vector<std::vector<Particle>> steps;
        for (int32_t step = 0; step < 15; ++step) {
            ParticleSystem_Update(system);
            // Copies the records, as the next update changes them in place.
            steps.emplace_back(ParticleSystem_Get(system)->particles.begin(),
                               ParticleSystem_Get(system)->particles.begin() + Count());
        }
        return steps;
    };
    const auto oneWalk = run(false);
    const auto threePasses = run(true);
    ASSERT_EQ(oneWalk.size(), threePasses.size());
    for (size_t step = 0; step < oneWalk.size(); ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step + 1);
        ASSERT_EQ(oneWalk[step].size(), threePasses[step].size());
        // Keeps the comparison from passing on empty systems.
        EXPECT_GT(oneWalk[step].size(), 0u);
        for (size_t i = 0; i < oneWalk[step].size(); ++i) {
            SCOPED_TRACE(i);
            const Particle &a = oneWalk[step][i], &b = threePasses[step][i];
            // The spawns take random values, so equal records also show that both ways draw them
            // in the same order.
            EXPECT_TRUE(SameRecord(a, b)) << "type " << a.type << " / " << b.type << ", age " << a.age << " / " << b.age
                                          << ", x " << a.x << " / " << b.x;
        }
    }
}

// The step reduces directions with Sim_Floor in its vector loops: std::floor's value, bit for bit,
// at the edges of its cases.
TEST(SimFloor, GivesStdFloorsValueBitForBit)
{
    // The large values sit around 2^23 = 8388608, from where floats have no fraction left;
    // 8388607.5 is the last that has one. The tiny -1e-45 must go down to -1, and -0.0 must keep
    // its sign.
    const float cases[] = {0.0f,   -0.0f,      0.5f,       -0.5f,       1.0f,       -1.0f,       2.75f,
                           -2.25f, 359.99997f, 8388607.5f, -8388607.5f, 8388608.0f, -8388609.0f, 1e30f,
                           -1e30f, 1e-45f,     -1e-45f,    INFINITY,    -INFINITY,  NAN};
    for (const float x : cases) {
        SCOPED_TRACE(x);
        const float want = std::floor(x), got = Sim_Floor(x);
        // NaN can have many bit patterns, so here it is enough that the result is NaN.
        if (std::isnan(want)) {
            EXPECT_TRUE(std::isnan(got));
            continue;
        }
        // Compared as bits because == would take -0.0 for 0.0.
        uint32_t a = 0, b = 0;
        std::memcpy(&a, &want, 4);
        std::memcpy(&b, &got, 4);
        EXPECT_EQ(a, b) << want << " / " << got;
    }
}

} // namespace
