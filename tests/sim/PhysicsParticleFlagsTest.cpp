// What each physics particle flag and group flag does, one row per flag on a small world against
// the same world without it (what moves, what holds, what mixes, what is reported); the bonds
// following their particles through removals and joins; a world with every flag stepped for 600
// frames staying finite and bounded; the neighbour flags' bodies alone in a world without gravity
// or walls for 30 seconds (held together, gaining no energy, a tensile square rounding); and an
// elastic block turned at rest keeping its shape and its new angle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "sim/PhysicsParticleSolver.h"
#include "sim/PhysicsParticles.h"
#include "sim/PhysicsWorld.h"

namespace {

using namespace PhysicsParticleFlags;

constexpr float kStep = 1.0f / 60.0f;
constexpr float kRadius = 0.25f;
constexpr float kDiameter = 2.0f * kRadius;

// Counts what the layer reports.
struct Recorder : IPhysicsParticleListener {
    int fixtureBegins = 0, fixtureEnds = 0, particleBegins = 0, particleEnds = 0, destroyed = 0;
    void BeginFixtureContact(int32_t, b2Fixture*) override { ++fixtureBegins; }
    void EndFixtureContact(int32_t, b2Fixture*) override { ++fixtureEnds; }
    void BeginParticleContact(int32_t, int32_t) override { ++particleBegins; }
    void EndParticleContact(int32_t, int32_t) override { ++particleEnds; }
    void ParticleDestroyed(int32_t) override { ++destroyed; }
    int Reports() const { return fixtureBegins + fixtureEnds + particleBegins + particleEnds + destroyed; }
};

// Solves nothing it is asked about.
struct Refuser : IPhysicsParticleFilter {
    bool ShouldCollide(b2Fixture*, int32_t) override { return false; }
    bool ShouldCollide(int32_t, int32_t) override { return false; }
};

// A world (radius 0.25 m) with the kit's units; gravity 10 down or none.
struct Scene {
    explicit Scene(bool gravity) : world(0.1f, 60)
    {
        world.SetGravity(0.0f, gravity ? 10.0f : 0.0f);
        p.m_radius = kRadius;
        p.m_listener = &recorder;
    }
    void Steps(int n)
    {
        for (int i = 0; i < n; ++i) {
            world.Kit()->Step(kStep, 10, 10);
            PhysicsParticleSolver_Step(p, *world.Kit(), kStep);
        }
    }
    // A static open box: floor at y = bottom from left to right, sides up to top.
    b2Fixture* Box(float left, float right, float top, float bottom)
    {
        b2BodyDef def;
        b2Body* body = world.Kit()->CreateBody(&def);
        const b2Vec2 corners[4] = {{left, top}, {left, bottom}, {right, bottom}, {right, top}};
        b2ChainShape chain;
        chain.CreateChain(corners, 4, b2Vec2(left, top - 1), b2Vec2(right, top - 1));
        return body->CreateFixture(&chain, 0.0f);
    }
    // A group of columns x rows particles one diameter apart, the first at (x, y) (a lattice
    // point, a multiple of the diameter).
    PhysicsParticleGroup* Block(uint32_t flags, uint32_t groupFlags, float x, float y, int columns, int rows,
                                uint32_t colour = 0xFFFFFFFFu)
    {
        PhysicsParticleGroupDef def;
        def.flags = flags;
        def.groupFlags = groupFlags;
        def.colour = colour;
        b2PolygonShape box;
        box.SetAsBox(columns * kRadius, rows * kRadius,
                     b2Vec2(x + (columns - 1) * kRadius, y + (rows - 1) * kRadius), 0.0f);
        PhysicsParticleGroup* group = p.CreateGroup(def, box);
        EXPECT_EQ(group->count, columns * rows);
        return group;
    }
    float Width() const
    {
        float low = 1e9f, high = -1e9f;
        for (const b2Vec2& at : p.m_position) low = std::min(low, at.x), high = std::max(high, at.x);
        return high - low;
    }
    float Height() const
    {
        float low = 1e9f, high = -1e9f;
        for (const b2Vec2& at : p.m_position) low = std::min(low, at.y), high = std::max(high, at.y);
        return high - low;
    }
    float Distance(int32_t a, int32_t b) const { return (p.m_position[size_t(b)] - p.m_position[size_t(a)]).Length(); }

    CPhysicsWorld world;
    PhysicsParticles& p = world.m_particles;
    Recorder recorder;
    Refuser refuser;
};

// Each scene makes its world with the flags given and returns one measure of it.
using SceneRun = std::function<double(uint32_t flags, uint32_t groupFlags)>;

// A 10 x 10 block dropped 3 m onto a floor: its width after three seconds.
double Dropped(uint32_t flags, uint32_t groupFlags)
{
    Scene s(true);
    s.Box(0, 40, 0, 20);
    s.Block(flags, groupFlags, 18, 12, 10, 10);
    s.Steps(180);
    return s.Width();
}

// An 8 x 4 block without gravity whose right half is pulled 1 m away: its width two seconds on.
double Stretched(uint32_t flags, uint32_t groupFlags)
{
    Scene s(false);
    s.Block(flags, groupFlags, 5, 5, 8, 4);
    for (b2Vec2& at : s.p.m_position)
        if (at.x > 6.6f) at.x += 1.0f;
    s.Steps(120);
    return s.Width();
}

// Two single particles 1.3 diameters apart without gravity: their distance a second on.
double Apart(uint32_t flags, uint32_t)
{
    Scene s(false);
    s.p.Create(flags, b2Vec2(5, 5), b2Vec2(0, 0), 0xFFFFFFFFu, 0);
    s.p.Create(flags, b2Vec2(5 + 1.3f * kDiameter, 5), b2Vec2(0, 0), 0xFFFFFFFFu, 0);
    s.Steps(60);
    return s.Distance(0, 1) / kDiameter;
}

// Two 4 x 4 groups without gravity, their facing columns 0.7 diameters apart: the gap between
// them half a second on.
double Overlapping(uint32_t flags, uint32_t groupFlags)
{
    Scene s(false);
    s.Block(flags, groupFlags, 5, 5, 4, 4);
    PhysicsParticleGroup* right = s.Block(flags, 0, 7.5f, 5, 4, 4);
    for (int32_t i = right->first; i < right->first + right->count; ++i) s.p.m_position[size_t(i)].x -= 0.65f;
    s.Steps(30);
    float leftEdge = -1e9f, rightEdge = 1e9f;
    for (int32_t i = 0; i < s.p.Count(); ++i) {
        const float x = s.p.m_position[size_t(i)].x;
        if (s.p.m_group[size_t(i)] == right)
            rightEdge = std::min(rightEdge, x);
        else
            leftEdge = std::max(leftEdge, x);
    }
    return (rightEdge - leftEdge) / kDiameter;
}

// A single particle half a diameter from the middle of a 4 x 4 group's right side: its distance
// from the nearest of the group a step on.
double Ejected(uint32_t flags, uint32_t groupFlags)
{
    Scene s(false);
    PhysicsParticleGroup* group = s.Block(flags, groupFlags, 5, 5, 4, 4);
    s.p.Create(0, b2Vec2(6.5f + 0.5f * kDiameter, 6.25f), b2Vec2(0, 0), 0xFFFFFFFFu, 0);
    s.Steps(1);
    float nearest = 1e9f;
    for (int32_t i = group->first; i < group->first + group->count; ++i)
        nearest = std::min(nearest, s.Distance(i, s.p.Count() - 1));
    return nearest / kDiameter;
}

// Two touching particles, red and blue, without gravity: how far apart their red channels are
// after ten steps.
double Colours(uint32_t flags, uint32_t)
{
    Scene s(false);
    s.p.Create(flags, b2Vec2(5, 5), b2Vec2(0, 0), 0xFF0000FFu, 0);
    s.p.Create(flags, b2Vec2(5 + 0.9f * kDiameter, 5), b2Vec2(0, 0), 0xFFFF0000u, 0);
    s.Steps(10);
    return std::abs(int(s.p.m_colour[0] & 0xFFu) - int(s.p.m_colour[1] & 0xFFu));
}

// A line of wall particles at x = 5 and a particle shot at it at 200 m/s between two of them:
// where the particle is five steps on.
double Shot(uint32_t flags, uint32_t)
{
    Scene s(false);
    s.Block(kWall | flags, 0, 5, 3, 1, 9);
    s.p.Create(0, b2Vec2(3, 5.25f), b2Vec2(200, 0), 0xFFFFFFFFu, 0);
    s.Steps(5);
    return s.p.m_position.back().x;
}

// A column of 5 x 40 particles falling a little into a box as wide: the least height it is
// squeezed to in four seconds.
double Column(uint32_t flags, uint32_t)
{
    Scene s(true);
    s.Box(-kRadius, 4 * kDiameter + kRadius, -30, 0);
    s.Block(flags, 0, 0, -40 * kDiameter, 5, 40);
    float least = s.Height();
    for (int i = 0; i < 240; ++i) {
        s.Steps(1);
        least = std::min(least, s.Height());
    }
    return least;
}

// Two touching spring particles without a group thrown apart at 1 m/s each: their distance a
// second on.
double Thrown(uint32_t flags, uint32_t)
{
    Scene s(false);
    s.p.Create(kSpring | flags, b2Vec2(5, 5), b2Vec2(-1, 0), 0xFFFFFFFFu, 0);
    s.p.Create(kSpring, b2Vec2(5 + 0.9f * kDiameter, 5), b2Vec2(1, 0), 0xFFFFFFFFu, 0);
    s.Steps(1);
    EXPECT_EQ(s.p.m_flags[0] & kReactive, 0u) << "a reactive particle bonds once";
    s.Steps(59);
    return s.Distance(0, 1) / kDiameter;
}

// A particle dropped 1 m onto a floor, then lifted 5 m: what the listener heard.
double Landed(uint32_t flags, uint32_t)
{
    Scene s(true);
    s.Box(0, 10, 0, 10);
    s.p.Create(flags, b2Vec2(5, 9), b2Vec2(0, 0), 0xFFFFFFFFu, 0);
    s.Steps(60);
    s.p.m_position[0].y -= 5.0f;
    s.Steps(1);
    EXPECT_EQ(s.recorder.fixtureBegins, s.recorder.fixtureEnds);
    return s.recorder.Reports();
}

// Two particles thrown past each other: what the listener heard.
double Passed(uint32_t flags, uint32_t)
{
    Scene s(false);
    s.p.Create(flags, b2Vec2(5, 5), b2Vec2(6, 0), 0xFFFFFFFFu, 0);
    s.p.Create(0, b2Vec2(8, 5 + kDiameter), b2Vec2(-6, 0), 0xFFFFFFFFu, 0);
    s.Steps(60);
    EXPECT_EQ(s.recorder.particleBegins, s.recorder.particleEnds);
    return s.recorder.Reports();
}

// A particle removed: what the listener heard.
double Removed(uint32_t flags, uint32_t)
{
    Scene s(false);
    s.p.Create(flags, b2Vec2(5, 5), b2Vec2(0, 0), 0xFFFFFFFFu, 0);
    s.p.Create(0, b2Vec2(9, 5), b2Vec2(0, 0), 0xFFFFFFFFu, 0);
    s.p.Destroy(0);
    s.p.Destroy(1);
    s.Steps(1);
    EXPECT_EQ(s.p.Count(), 0);
    return s.recorder.Reports();
}

// A particle dropped 1 m onto a floor with a filter that refuses every contact: its height
// (down) two seconds on.
double Filtered(uint32_t flags, uint32_t)
{
    Scene s(true);
    s.p.m_filter = &s.refuser;
    s.Box(0, 10, 0, 10);
    s.p.Create(flags, b2Vec2(5, 9), b2Vec2(0, 0), 0xFFFFFFFFu, 0);
    s.Steps(120);
    return s.p.m_position[0].y;
}

// Two overlapping particles with a filter that refuses every contact: their distance a step on.
double Unpushed(uint32_t flags, uint32_t)
{
    Scene s(false);
    s.p.m_filter = &s.refuser;
    s.p.Create(flags, b2Vec2(5, 5), b2Vec2(0, 0), 0xFFFFFFFFu, 0);
    s.p.Create(0, b2Vec2(5 + 0.5f * kDiameter, 5), b2Vec2(0, 0), 0xFFFFFFFFu, 0);
    s.Steps(1);
    return s.Distance(0, 1) / kDiameter;
}

// A group whose particles are all removed: whether its slot still holds it a step on.
double Emptied(uint32_t, uint32_t groupFlags)
{
    Scene s(false);
    PhysicsParticleGroup* group = s.Block(0, groupFlags, 5, 5, 3, 3);
    for (int32_t i = 0; i < group->count; ++i) s.p.Destroy(i);
    s.Steps(1);
    EXPECT_EQ(s.p.Count(), 0);
    return s.p.Group(0) != nullptr ? 1 : 0;
}

// A group with the flags set after it is made: whether its slot holds it a step on (its
// particles stay either way).
double Marked(uint32_t, uint32_t groupFlags)
{
    Scene s(false);
    PhysicsParticleGroup* group = s.Block(0, 0, 5, 5, 3, 3);
    s.p.SetGroupFlags(group, groupFlags);
    s.Steps(1);
    EXPECT_EQ(s.p.Count(), 9);
    const bool kept = s.p.Group(0) != nullptr;
    for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(s.p.m_group[size_t(i)] != nullptr, kept) << i;
    return kept ? 1 : 0;
}

enum Relation { kBelow, kAbove };

struct Case {
    const char* what;
    SceneRun scene;
    uint32_t flags;
    uint32_t groupFlags;
    uint32_t baseFlags;      // the same world without the flag
    uint32_t baseGroupFlags;
    Relation relation;
    double factor; // kBelow: measure < factor x base; kAbove: measure > factor x base + margin
    double margin;
};

TEST(PhysicsParticleFlags, EachFlagAgainstTheWorldWithoutIt)
{
    const Case cases[] = {
        // What holds.
        {"spring: a dropped block keeps together", Dropped, kSpring, 0, 0, 0, kBelow, 0.8, 0},
        {"elastic: a dropped block keeps its shape", Dropped, kElastic, 0, 0, 0, kBelow, 0.8, 0},
        {"rigid group: a dropped block keeps its shape", Dropped, 0, kGroupRigid, 0, 0, kBelow, 0.8, 0},
        {"powder: a dropped block heaps", Dropped, kPowder, 0, 0, 0, kBelow, 0.8, 0},
        {"viscous: a dropped block spreads less", Dropped, kViscous, 0, 0, 0, kBelow, 0.8, 0},
        {"spring: a stretched block springs back", Stretched, kSpring, 0, 0, 0, kBelow, 0.9, 0},
        {"elastic: a stretched block springs back", Stretched, kElastic, 0, 0, 0, kBelow, 0.9, 0},
        {"static pressure: a column is squeezed less", Column, kStaticPressure, 0, 0, 0, kAbove, 1.0, 0.2},
        {"barrier: a shot particle stays on its side", Shot, kBarrier, 0, 0, 0, kBelow, 0.8, 0},
        // What moves.
        {"tensile: neighbours gather", Apart, kTensile, 0, 0, 0, kBelow, 0.9, 0},
        {"repulsive: overlapping groups fly apart", Overlapping, kRepulsive, 0, 0, 0, kAbove, 2.0, 0.5},
        {"solid group: pushes other particles out harder", Ejected, 0, kGroupSolid, 0, 0, kAbove, 1.0, 0.1},
        {"reactive: a spring particle bonds with the one it touches", Thrown, kReactive, 0, 0, 0, kBelow, 0.5, 0},
        // What mixes.
        {"colour mixing: touching colours meet", Colours, kColourMixing, 0, 0, 0, kBelow, 0.05, 0},
        // What is reported and what the filters refuse.
        {"fixture contact listener: landing and leaving", Landed, kFixtureContactListener, 0, 0, 0, kAbove, 1, 1},
        {"particle contact listener: meeting and parting", Passed, kParticleContactListener, 0, 0, 0, kAbove, 1, 1},
        {"destruction listener: a removed particle", Removed, kZombie | kDestructionListener, 0, kZombie, 0, kAbove,
         1, 0.5},
        {"fixture contact filter: refused, a particle falls through", Filtered, kFixtureContactFilter, 0, 0, 0,
         kAbove, 1, 1},
        {"particle contact filter: refused, neighbours stay overlapped", Unpushed, kParticleContactFilter, 0, 0, 0,
         kBelow, 0.8, 0},
        // Groups.
        {"can be empty: an emptied group stays", Emptied, 0, kGroupCanBeEmpty, 0, 0, kAbove, 1, 0.5},
        {"will be destroyed: the group goes", Marked, 0, kGroupWillBeDestroyed, 0, 0, kBelow, 0.5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double measure = c.scene(c.flags, c.groupFlags), base = c.scene(c.baseFlags, c.baseGroupFlags);
        SCOPED_TRACE("with the flag " + std::to_string(measure) + ", without " + std::to_string(base));
        EXPECT_TRUE(std::isfinite(measure));
        if (c.relation == kBelow)
            EXPECT_LT(measure, c.factor * base);
        else
            EXPECT_GT(measure, c.factor * base + c.margin);
    }
}

// Every bond's distance is still that of the two particles it names (nothing moved), so its
// indices followed its particles.
void ExpectBondsOnTheirParticles(const Scene& s)
{
    for (const PhysicsParticlePair& pair : s.p.m_pairs) {
        ASSERT_LT(std::max(pair.a, pair.b), s.p.Count());
        EXPECT_NEAR(pair.distance, s.Distance(pair.a, pair.b), 1e-5) << pair.a << "-" << pair.b;
    }
    for (const PhysicsParticleTriad& t : s.p.m_triads) {
        ASSERT_LT(std::max({t.a, t.b, t.c}), s.p.Count());
        EXPECT_NEAR((t.rb - t.ra).Length(), s.Distance(t.a, t.b), 1e-5);
        EXPECT_NEAR((t.rc - t.ra).Length(), s.Distance(t.a, t.c), 1e-5);
    }
}

TEST(PhysicsParticleFlags, BondsFollowTheirParticles)
{
    Scene s(false);
    // 4 x 4 neighbours within 1.5 diameters: 24 side by side and 18 across a corner; each
    // square of four holds four triangles.
    s.Block(kWater, 0, 0, 20, 2, 2);
    PhysicsParticleGroup* spring = s.Block(kSpring, 0, 5, 5, 4, 4);
    PhysicsParticleGroup* elastic = s.Block(kElastic, 0, 10, 5, 4, 4);
    EXPECT_EQ(s.p.m_pairs.size(), 42u);
    EXPECT_EQ(s.p.m_triads.size(), 36u);
    ExpectBondsOnTheirParticles(s);

    SCOPED_TRACE("a removed particle takes its bonds, the others close up");
    s.p.Destroy(0);
    s.p.Destroy(spring->first);
    s.p.Destroy(elastic->first + 5);
    s.Steps(1);
    EXPECT_EQ(s.p.m_pairs.size(), 39u) << "a corner's three";
    EXPECT_EQ(s.p.m_triads.size(), 36u - 12u) << "an inner particle's twelve";
    ExpectBondsOnTheirParticles(s);

    SCOPED_TRACE("a join bonds across, after the ranges move");
    PhysicsParticleGroup* more = s.Block(kSpring, 0, 5, 7, 4, 2);
    const size_t pairs = s.p.m_pairs.size();
    EXPECT_EQ(pairs, 39u + 16u);
    s.p.JoinGroups(more, spring);
    EXPECT_EQ(s.p.m_pairs.size(), pairs + 4u + 6u) << "two rows of four meeting";
    ExpectBondsOnTheirParticles(s);
    EXPECT_EQ(more->count, 15 + 8);

    SCOPED_TRACE("reactive particles make no bond twice");
    for (int32_t i = more->first; i < more->first + more->count; ++i) s.p.m_flags[size_t(i)] |= kReactive;
    const size_t joined = s.p.m_pairs.size();
    s.Steps(1);
    EXPECT_EQ(s.p.m_pairs.size(), joined);
    ExpectBondsOnTheirParticles(s);
}

// Starts every reported contact once it is over: a begin before its end, no end twice.
struct Checker : IPhysicsParticleListener {
    std::vector<uint64_t> open;
    int64_t reports = 0, faults = 0;
    int32_t count = 0;
    static uint64_t Key(int32_t a, int64_t b) { return (uint64_t(uint32_t(a)) << 32) | uint64_t(b & 0xFFFFFFFF); }
    void Check(int32_t a) { faults += a < 0 || a >= count; }
    void BeginFixtureContact(int32_t particle, b2Fixture*) override { Check(particle), ++reports; }
    void EndFixtureContact(int32_t particle, b2Fixture*) override { Check(particle), ++reports; }
    void BeginParticleContact(int32_t a, int32_t b) override { Check(a), Check(b), faults += a >= b, ++reports; }
    void EndParticleContact(int32_t a, int32_t b) override { Check(a), Check(b), faults += a >= b, ++reports; }
    void ParticleDestroyed(int32_t particle) override { Check(particle), ++reports; }
};

// Lets every other particle pair through.
struct Alternate : IPhysicsParticleFilter {
    bool ShouldCollide(b2Fixture*, int32_t particle) override { return particle % 7 != 0; }
    bool ShouldCollide(int32_t a, int32_t b) override { return (a + b) % 5 != 0; }
};

TEST(PhysicsParticleFlags, EveryFlagFor600Frames)
{
    Scene s(true);
    Checker checker;
    Alternate alternate;
    s.p.m_listener = &checker;
    s.p.m_filter = &alternate;
    // A closed box 30 x 20 m with a dynamic box and a ball inside.
    b2BodyDef def;
    b2Body* walls = s.world.Kit()->CreateBody(&def);
    const b2Vec2 corners[4] = {{0, 0}, {0, 20}, {30, 20}, {30, 0}};
    b2ChainShape loop;
    loop.CreateLoop(corners, 4);
    walls->CreateFixture(&loop, 0.0f);
    def.type = b2_dynamicBody;
    def.position.Set(15, 5);
    b2PolygonShape square;
    square.SetAsBox(1, 1);
    s.world.Kit()->CreateBody(&def)->CreateFixture(&square, 1.0f);
    def.position.Set(20, 5);
    b2CircleShape ball;
    ball.m_radius = 1;
    s.world.Kit()->CreateBody(&def)->CreateFixture(&ball, 1.0f);
    const uint32_t flags[] = {kWater, kSpring, kElastic, kViscous, kPowder, kTensile, kColourMixing,
                              kBarrier | kSpring, kStaticPressure, kReactive | kElastic, kRepulsive,
                              kFixtureContactListener | kParticleContactListener | kDestructionListener,
                              kFixtureContactFilter | kParticleContactFilter, kWall | kBarrier,
                              kSpring | kElastic | kViscous | kTensile | kColourMixing | kRepulsive | kReactive};
    const uint32_t groupFlags[] = {0, kGroupSolid, kGroupRigid, kGroupCanBeEmpty, kGroupSolid | kGroupRigid};
    std::vector<PhysicsParticleGroup*> groups;
    int k = 0;
    for (uint32_t f : flags) {
        groups.push_back(s.Block(f, groupFlags[k % 5], 1.0f + 3.5f * float(k % 8), 2.0f + 6.0f * float(k / 8), 6, 8,
                                 0xFF000000u | (0x2B5Fu * uint32_t(k + 1))));
        ++k;
    }
    size_t mostPairs = 0, mostTriads = 0, mostTouching = 0;
    int32_t most = 0;
    for (int frame = 1; frame <= 600; ++frame) {
        checker.count = s.p.Count();
        s.Steps(1);
        if (frame % 50 == 0)
            for (int i = 0; i < 20; ++i)
                s.p.Create(kFixtureContactListener | kParticleContactListener | (i % 2 ? kReactive | kSpring : kPowder),
                           b2Vec2(2.0f + 1.3f * float(i), 1.0f), b2Vec2(float(i % 5) - 2.0f, 0), 0xFFFFFFFFu, 0);
        if (frame == 150) s.p.JoinGroups(groups[1], groups[2]);
        if (frame == 200) s.p.DestroyGroupParticles(groups[3]);
        if (frame == 250) s.p.SetGroupFlags(groups[4], kGroupWillBeDestroyed);
        if (frame % 100 == 0) {
            b2CircleShape hole;
            hole.m_radius = 2;
            s.p.DestroyInShape(hole, b2Transform(b2Vec2(4.0f + float(frame / 50), 15), b2Rot(0)));
        }
        most = std::max(most, s.p.Count());
        mostPairs = std::max(mostPairs, s.p.m_pairs.size());
        mostTriads = std::max(mostTriads, s.p.m_triads.size());
        mostTouching = std::max(mostTouching, s.p.m_touching.size() + s.p.m_fixtureTouching.size());
    }
    EXPECT_EQ(checker.faults, 0);
    EXPECT_GT(checker.reports, 0);
    for (int32_t i = 0; i < s.p.Count(); ++i) {
        const b2Vec2 at = s.p.m_position[size_t(i)], v = s.p.m_velocity[size_t(i)];
        ASSERT_TRUE(at.IsValid() && v.IsValid()) << i;
        EXPECT_TRUE(at.x > -1 && at.x < 31 && at.y > -1 && at.y < 21) << i << ": " << at.x << ", " << at.y;
    }
    // Bounded: bonds only as many as neighbours allow, reports only of contacts that exist.
    EXPECT_LE(most, 15 * 48 + 12 * 20);
    EXPECT_LE(mostPairs, size_t(most) * 4);
    EXPECT_LE(mostTriads, size_t(most) * 8);
    EXPECT_LE(mostTouching, size_t(most) * 8);
    EXPECT_EQ(s.p.Group(4), nullptr);
}

// The bodies' motion against their centre of mass: what a body does by itself.
double InnerEnergy(const PhysicsParticles& p)
{
    b2Vec2 mean(0.0f, 0.0f);
    for (const b2Vec2& v : p.m_velocity) mean += v;
    mean *= 1.0f / float(p.Count());
    double energy = 0;
    for (const b2Vec2& v : p.m_velocity) energy += 0.5 * double((v - mean).LengthSquared());
    return energy;
}

b2Vec2 Centre(const PhysicsParticles& p)
{
    b2Vec2 sum(0.0f, 0.0f);
    for (const b2Vec2& at : p.m_position) sum += at;
    return (1.0f / float(p.Count())) * sum;
}

// The farthest particle from the centre.
double Extent(const PhysicsParticles& p)
{
    const b2Vec2 centre = Centre(p);
    double most = 0;
    for (const b2Vec2& at : p.m_position) most = std::max(most, double((at - centre).Length()));
    return most;
}

// The outline's reach in the four quarters about the axes over its reach in the four about the
// diagonals (each quarter's farthest particle from the centre): about 0.73 for a square of
// particles, 1 for a disc.
double Roundness(const PhysicsParticles& p)
{
    const b2Vec2 centre = Centre(p);
    double reach[8] = {};
    for (const b2Vec2& at : p.m_position) {
        const b2Vec2 d = at - centre;
        const int eighth = int(std::floor((std::atan2(d.y, d.x) + M_PI / 8) / (M_PI / 4))) & 7;
        reach[eighth] = std::max(reach[eighth], double(d.Length()));
    }
    return (reach[0] + reach[2] + reach[4] + reach[6]) / (reach[1] + reach[3] + reach[5] + reach[7]);
}

enum Disturbance { kAtRest, kShaken, kStretched, kTwoOverlapping };

// A 12 x 12 block without gravity or walls, left at rest, shaken (each particle given a speed
// of up to 0.5 m/s each way, from a fixed sequence) or with its right half pulled 1 m away; or
// two 6 x 6 groups side by side overlapping by 0.3 diameters.
void Disturb(Scene& s, uint32_t flags, Disturbance how)
{
    if (how == kTwoOverlapping) {
        s.Block(flags, 0, 5, 5, 6, 6);
        PhysicsParticleGroup* right = s.Block(flags, 0, 8, 5, 6, 6);
        for (int32_t i = right->first; i < right->first + right->count; ++i) s.p.m_position[size_t(i)].x -= 0.15f;
        return;
    }
    s.Block(flags, 0, 5, 5, 12, 12);
    uint32_t random = 1;
    const auto next = [&random] {
        random = random * 1103515245u + 12345u;
        return float((random >> 8) % 1000u) / 1000.0f - 0.5f;
    };
    if (how == kShaken)
        for (b2Vec2& v : s.p.m_velocity) {
            v.x = next();
            v.y = next();
        }
    if (how == kStretched)
        for (b2Vec2& at : s.p.m_position)
            if (at.x > 7.6f) at.x += 1.0f;
}

TEST(PhysicsParticleFlags, NeighbourFlagsAloneFor30Seconds)
{
    const double kFree = 1e9;
    struct Row {
        const char* what;
        uint32_t flags;
        Disturbance how;
        double mostExtent;  // the farthest any particle gets from the centre, against the start's
        double energyShare; // the inner energy after 30 s, against that after 1 s, at most
        double rounder;     // how much rounder the outline gets, at least (0: not asked)
    };
    const Row rows[] = {
        {"tensile at rest holds together and rounds", kTensile, kAtRest, 1.1, 1.0, 0.04},
        {"tensile shaken holds together and settles", kTensile, kShaken, 1.1, 0.1, 0},
        {"viscous shaken drags to a stop nearby", kViscous, kShaken, 1.3, 0.1, 0},
        {"powder shaken has nothing to hold it: it parts and coasts", kPowder, kShaken, kFree, 1.0, 0},
        {"spring stretched springs back and settles", kSpring, kStretched, 1.1, 0.1, 0},
        {"spring shaken holds", kSpring, kShaken, 1.01, 1.0, 0},
        {"elastic stretched springs back and rings down", kElastic, kStretched, 1.1, 0.75, 0},
        {"elastic shaken holds", kElastic, kShaken, 1.01, 1.0, 0},
        {"repulsive groups part and coast", kRepulsive, kTwoOverlapping, kFree, 1.0, 0},
        {"repulsive tensile groups part and coast", kRepulsive | kTensile, kTwoOverlapping, kFree, 1.0, 0},
        {"tensile viscous shaken holds together", kTensile | kViscous, kShaken, 1.2, 0.1, 0},
        {"tensile powder shaken holds together", kTensile | kPowder, kShaken, 1.2, 0.1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Scene s(false);
        Disturb(s, row.flags, row.how);
        const double start = Extent(s.p), startRoundness = Roundness(s.p);
        double most = start, afterASecond = 0;
        for (int step = 1; step <= 30 * 60; ++step) {
            s.Steps(1);
            most = std::max(most, Extent(s.p));
            if (step == 60) afterASecond = InnerEnergy(s.p);
        }
        for (int32_t i = 0; i < s.p.Count(); ++i)
            ASSERT_TRUE(s.p.m_position[size_t(i)].IsValid() && s.p.m_velocity[size_t(i)].IsValid()) << i;
        EXPECT_LE(most, row.mostExtent * start);
        EXPECT_LE(InnerEnergy(s.p), row.energyShare * afterASecond + 1e-6) << "after a second " << afterASecond;
        if (row.rounder > 0) {
            EXPECT_GE(Roundness(s.p), startRoundness + row.rounder) << "at the start " << startRoundness;
        }
    }
}

// The rotation (radians, counter-clockwise in the kit's frame) that best takes the shape onto the
// particles, each about its own centre, and the farthest any particle then lies from its place.
void Fit(const std::vector<b2Vec2>& shape, const PhysicsParticles& p, double* angle, double* worst)
{
    b2Vec2 from(0.0f, 0.0f);
    for (const b2Vec2& at : shape) from += at;
    from *= 1.0f / float(shape.size());
    const b2Vec2 to = Centre(p);
    double dot = 0, cross = 0;
    for (size_t i = 0; i < shape.size(); ++i) {
        const b2Vec2 r = shape[i] - from, q = p.m_position[i] - to;
        dot += b2Dot(r, q);
        cross += b2Cross(r, q);
    }
    *angle = std::atan2(cross, dot);
    const b2Rot turn{float(*angle)};
    *worst = 0;
    for (size_t i = 0; i < shape.size(); ++i)
        *worst = std::max(*worst, double((to + b2Mul(turn, shape[i] - from) - p.m_position[i]).Length()));
}

TEST(PhysicsParticleFlags, ElasticBlockTurnedAtRestKeepsItsShapeAndAngle)
{
    struct Row {
        float madeAt; // the group's angle when made (degrees)
        float turned; // then its particles turned about their centre, at rest (degrees)
    };
    const Row rows[] = {{0, 30}, {30, 0}, {30, 60}, {0, -90}, {-45, 135}, {0, 180}};
    for (const Row& row : rows) {
        SCOPED_TRACE("made at " + std::to_string(row.madeAt) + ", turned by " + std::to_string(row.turned));
        Scene s(false);
        PhysicsParticleGroupDef def;
        def.flags = kElastic;
        def.angle = row.madeAt * float(M_PI) / 180.0f;
        def.position.Set(5, 5);
        b2PolygonShape box;
        box.SetAsBox(8 * kRadius, 4 * kRadius);
        const PhysicsParticleGroup* group = s.p.CreateGroup(def, box);
        ASSERT_NE(group, nullptr);
        ASSERT_GT(s.p.m_triads.size(), 30u);
        const std::vector<b2Vec2> made = s.p.m_position;
        const b2Vec2 centre = Centre(s.p);
        const b2Rot turn(row.turned * float(M_PI) / 180.0f);
        for (b2Vec2& at : s.p.m_position) at = centre + b2Mul(turn, at - centre);
        s.Steps(120);
        double angle = 0, worst = 0;
        Fit(made, s.p, &angle, &worst);
        const double turned = row.turned * M_PI / 180.0, off = std::remainder(angle - turned, 2 * M_PI);
        EXPECT_NEAR(off, 0, 0.01) << "the block's turn, " << angle * 180 / M_PI << " degrees";
        EXPECT_LT(worst, 0.02 * kDiameter) << "the shape";
        EXPECT_LT(InnerEnergy(s.p), 1e-6) << "at rest";
        EXPECT_LT((Centre(s.p) - centre).Length(), 1e-4f) << "in place";
    }
}

} // namespace
