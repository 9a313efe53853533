// Physics particles through the built-ins and the world's step: the group table's slots, joins
// and shapes, data written into buffers, the refusals that keep the layer finite, and the
// solver's properties (water at rest in a box, a rigid group falling as one, a box slowed by
// water).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "PhysicsTestSupport.h"
#include "core/IBuffer.h"
#include "lib/Buffer.h"
#include "lib/BufferTable.h"
#include "lib/DsList.h"
#include "lib/DsTable.h"
#include "sim/PhysicsParticles.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr uint32_t kRigid = PhysicsParticleFlags::kGroupRigid;

class PhysicsParticleTest : public PhysicsTest {
protected:
    // Lists and buffers live in tables outside the world and the tests do not free their own, so
    // both tables are emptied here, or the next test would find them still filled.
    void TearDown() override
    {
        DS_FreeAll();
        BufferTable_FreeAll();
        PhysicsTest::TearDown();
    }

    PhysicsParticles& Particles() { return World()->m_particles; }

    // Opens a group definition for the shape calls after it; physics_particle_group_end then turns
    // it into particles. The defaults leave the group unturned and at rest.
    void Begin(double x, double y, double groupFlags = 0, double angle = 0, double angularVelocity = 0)
    {
        Call("physics_particle_group_begin", {0, groupFlags, x, y, angle, 0, 0, angularVelocity, 0xFFFFFF, 1, 1, 0});
    }
    double CircleGroup(double x, double y, double radius)
    {
        Begin(x, y);
        Call("physics_particle_group_circle", {radius, 0});
        return Call("physics_particle_group_end", {});
    }
    double Count(double group) { return Call("physics_particle_group_count", {group}); }

    // A number read from the buffer at offset, whatever kind the read gives.
    static double Peek(Buffer_Standard* buffer, int32_t offset, int type)
    {
        RValue value;
        // The value starts as a real so that it is valid before the read fills it. Which member
        // holds the number depends on the kind the read sets, and the number is copied out before
        // the value is freed.
        RValue_MakeReal(&value, -1);
        buffer->Peek(offset, type, &value);
        const double number = value.Kind() == VALUE_INT64   ? double(value.v64)
                              : value.Kind() == VALUE_INT32 ? double(value.v32)
                                                            : value.val;
        RValue_Free(&value);
        return number;
    }

    // A static open box in metres: floor at y = bottom from x = left to right, walls up to top.
    void OpenBox(float left, float right, float top, float bottom)
    {
        // The default body is static and sits at the origin, so the corners are world coordinates.
        // y grows downwards, so bottom is the larger number.
        b2BodyDef def;
        b2Body* body = World()->Kit()->CreateBody(&def);
        // The order of the corners matters, as Box2D chains collide on one side, to the right of
        // each edge, (dy, -dx). Going down the left wall, (0, 1), that is (1, 0), into the box;
        // along the floor, (1, 0), it is (0, -1), up into it. Reversed, the box would let its
        // contents out.
        const b2Vec2 corners[4] = {{left, top}, {left, bottom}, {right, bottom}, {right, top}};
        b2ChainShape chain;
        // The neighbour points before and after the chain carry the walls on straight by 1 m, so
        // the open ends make no corner.
        chain.CreateChain(corners, 4, b2Vec2(left, top - 1), b2Vec2(right, top - 1));
        body->CreateFixture(&chain, 0.0f);
    }

    // Built on the kit directly, with no instance behind it. half is half a side in metres: 1
    // gives a 2 x 2 m box of 4 kg at density 1.
    b2Body* DynamicBox(float x, float y, float half)
    {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(x, y);
        b2Body* body = World()->Kit()->CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(half, half);
        body->CreateFixture(&box, 1.0f);
        return body;
    }

    // Sixty steps make one second of world time.
    void Steps(int n)
    {
        for (int i = 0; i < n; ++i) Step();
    }
};

TEST_F(PhysicsParticleTest, GroupSlotsGrowAndAreReused)
{
    Call("physics_particle_set_radius", {1});
    struct Case {
        int groups;
        // Counts empty slots too. From 0 the table grows to 1 and then 3; the fourth group finds 3
        // full and makes it 4 x 3 / 2 = 6, the seventh makes it 7 x 3 / 2 = 10, rounded down.
        int32_t length;
    };
    // Slots are ids in order; the table grows to (length + 1) x 3 / 2.
    const Case cases[] = {{1, 1}, {2, 3}, {3, 3}, {4, 6}, {6, 6}, {7, 10}};
    // Carried from row to row, so a row adds only the groups still wanting.
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.groups);
        for (; made < c.groups; ++made) EXPECT_EQ(CircleGroup(100 * made, 0, 3), made);
        EXPECT_EQ(Particles().TableLength(), c.length);
    }
    SCOPED_TRACE("a deleted group's slot goes to the next end");
    Call("physics_particle_group_delete", {2});
    EXPECT_EQ(Count(2), 0);
    // Slots 7 to 9 are empty as well, so the end takes the lowest empty one.
    EXPECT_EQ(CircleGroup(1000, 0, 3), 2);

    SCOPED_TRACE("joining 2 and 5");
    const double two = Count(2), five = Count(5);
    ASSERT_GT(two, 0);
    ASSERT_GT(five, 0);
    // The first argument is the group that stays. Group 6 was made after 5 and before the new 2,
    // so the join has to bring together two sets of particles that were not made one after the
    // other.
    Call("physics_particle_group_join", {2, 5});
    EXPECT_EQ(Count(2), two + five);
    EXPECT_EQ(Count(5), 0);
    const PhysicsParticleGroup* joined = Particles().Group(2);
    for (int32_t i = 0; i < Particles().Count(); ++i) {
        const bool inside = i >= joined->first && i < joined->first + joined->count;
        EXPECT_EQ(Particles().m_group[size_t(i)] == joined, inside) << "one contiguous range, particle " << i;
    }
    EXPECT_EQ(CircleGroup(1100, 0, 3), 5);
    SCOPED_TRACE("joining a group with itself or an empty slot changes nothing");
    Call("physics_particle_group_join", {2, 2});
    Call("physics_particle_group_join", {2, 9});
    Call("physics_particle_group_join", {9, 2});
    EXPECT_EQ(Count(2), two + five);
}

TEST_F(PhysicsParticleTest, GroupShapes)
{
    // Radius 0.25 px: a lattice every half pixel.
    Call("physics_particle_set_radius", {0.25});
    struct Case {
        const char* what;
        std::vector<std::vector<double>> calls; // polygon points, or {w, h} for a box
        bool box;
        // At half a pixel apart, 4 points fit across 2 px. The box arguments are half sizes, so 1
        // x 1 is 2 px wide and holds 4 x 4 = 16, and 2 x 2 holds 8 x 8 = 64. A half size of 0 is
        // taken as 1.
        double count;
    };
    const std::vector<std::vector<double>> square = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    std::vector<std::vector<double>> nine = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
    // This point would stretch the outline far beyond the square, so a count of 16 shows it was
    // left out. Unlike a fixture's ninth point it raises no error.
    nine.push_back({100, 100});
    const Case cases[] = {
        {"box 1 x 1", {{1, 1}}, true, 16},          {"box 0 x 0 as one pixel", {{0, 0}}, true, 16},
        {"box 2 x 2", {{2, 2}}, true, 64},          {"polygon square", square, false, 16},
        {"a ninth point ignored", nine, false, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Begin(1.25, 1.25);
        if (c.box) {
            Call("physics_particle_group_box", {c.calls[0][0], c.calls[0][1], 0});
        } else {
            Call("physics_particle_group_polygon", {0});
            for (const std::vector<double>& p : c.calls)
                EXPECT_EQ(Raised("physics_particle_group_add_point", {p[0], p[1], 0}), "");
        }
        const double group = Call("physics_particle_group_end", {});
        EXPECT_EQ(Count(group), c.count);
        Call("physics_particle_group_delete", {group});
    }
    SCOPED_TRACE("two points: a runtime error and no group");
    // Read first, since a refused end has to leave both as they were. No begin follows: the
    // definition of the last row is still there, and the polygon call clears its points.
    const int32_t length = Particles().TableLength(), count = Particles().Count();
    Call("physics_particle_group_polygon", {0});
    Call("physics_particle_group_add_point", {0, 0, 0});
    Call("physics_particle_group_add_point", {4, 0, 0});
    EXPECT_NE(Raised("physics_particle_group_end", {}).find("needs at least 3 points"), std::string::npos);
    // The refused definition keeps its two points, so this is the third, and (0,0), (4,0), (8,0)
    // lie on a line.
    Call("physics_particle_group_add_point", {8, 0, 0});
    EXPECT_NE(Raised("physics_particle_group_end", {}).find("needs at least 3 points"), std::string::npos)
        << "three points on a line make no hull";
    EXPECT_EQ(Particles().TableLength(), length);
    EXPECT_EQ(Particles().Count(), count);
}

TEST_F(PhysicsParticleTest, DataIntoBuffers)
{
    Call("physics_particle_create", {1, 10, 20, 30, 40, 0x332211, 0.5, 7});
    Call("physics_particle_create", {0, -5, 6, 0, 0, 0, 1, 0});
    // Eight bytes are fewer than the calls below write, so the buffer has to grow: the positions
    // alone end at 4 + 2 x 8 = 20.
    const int32_t index = CreateBuffer(8, BUFFER_GROW, 1);
    Buffer_Standard* buffer = GetIBuffer(index);
    buffer->Seek(0, 4);

    SCOPED_TRACE("fields 2: two f32 a particle from the cursor, which stays");
    EXPECT_EQ(Call("physics_particle_get_data", {double(index), 2}), -1);
    // A relative seek by 0 tells the cursor without moving it.
    EXPECT_EQ(buffer->Seek(1, 0), 4);
    const double positions[4] = {10, 20, -5, 6};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(Peek(buffer, 4 + 4 * i, BUFFER_F32), positions[i], 1e-4) << i;

    SCOPED_TRACE("every field of one particle");
    buffer->Seek(0, 0);
    // 31 = 1 + 2 + 4 + 8 + 16 asks for all five fields. They are packed without gaps: flags at 0,
    // position at 4, velocity at 12, colour at 20 and category at 24, 28 bytes in all.
    Call("physics_particle_get_data_particle", {0, double(index), 31});
    EXPECT_EQ(Peek(buffer, 0, BUFFER_U32), 1);
    EXPECT_NEAR(Peek(buffer, 4, BUFFER_F32), 10, 1e-4);
    EXPECT_NEAR(Peek(buffer, 8, BUFFER_F32), 20, 1e-4);
    EXPECT_NEAR(Peek(buffer, 12, BUFFER_F32), 30, 1e-4);
    EXPECT_NEAR(Peek(buffer, 16, BUFFER_F32), 40, 1e-4);
    // The colour goes in as 0x332211 with red lowest and comes out with red above green and blue;
    // the alpha of 0.5 x 255 = 127.5 is cut to 127, 0x7F.
    EXPECT_EQ(Peek(buffer, 20, BUFFER_U32), double(0x7F112233u)) << "0xAARRGGBB, alpha 127";
    EXPECT_EQ(Peek(buffer, 24, BUFFER_S32), 7);

    SCOPED_TRACE("an index equal to the count writes nothing");
    const int32_t size = buffer->m_size;
    RValue nine;
    RValue_MakeReal(&nine, 9);
    // A marker where the cursor stands: a write by either call below would replace it.
    buffer->Poke(0, BUFFER_U32, &nine);
    Call("physics_particle_get_data_particle", {2, double(index), 31});
    Call("physics_particle_get_data_particle", {-1, double(index), 31});
    EXPECT_EQ(Peek(buffer, 0, BUFFER_U32), 9);
    EXPECT_EQ(buffer->m_size, size);

    SCOPED_TRACE("a group's range; an empty slot writes nothing");
    Call("physics_particle_set_radius", {1});
    const double group = CircleGroup(50, 50, 3);
    buffer->Seek(0, 0);
    Call("physics_particle_group_get_data", {group, double(index), 16});
    EXPECT_EQ(Peek(buffer, 0, BUFFER_S32), 0);
    Call("physics_particle_group_get_data", {group + 1, double(index), 1});
    EXPECT_EQ(Peek(buffer, 0, BUFFER_S32), 0);

    SCOPED_TRACE("not a buffer");
    EXPECT_NE(Raised("physics_particle_get_data", {double(index + 5), 2}).find("Illegal Buffer Index"),
              std::string::npos);
}

TEST_F(PhysicsParticleTest, RefusedSettingsKeepTheWorldFinite)
{
    struct Case {
        const char* setter;
        const char* getter;
        double value;
        bool refused;
    };
    const Case cases[] = {
        {"physics_particle_set_radius", "physics_particle_get_radius", 0, true},
        {"physics_particle_set_radius", "physics_particle_get_radius", -1, true},
        {"physics_particle_set_radius", "physics_particle_get_radius", kInf, true},
        {"physics_particle_set_radius", "physics_particle_get_radius", kNaN, true},
        {"physics_particle_set_radius", "physics_particle_get_radius", 1e-39, true}, // 0 once scaled
        {"physics_particle_set_radius", "physics_particle_get_radius", 5, false},
        {"physics_particle_set_density", "physics_particle_get_density", kNaN, true},
        {"physics_particle_set_density", "physics_particle_get_density", 2, false},
        {"physics_particle_set_damping", "physics_particle_get_damping", -kInf, true},
        {"physics_particle_set_damping", "physics_particle_get_damping", 0.5, false},
        {"physics_particle_set_gravity_scale", "physics_particle_get_gravity_scale", kInf, true},
        {"physics_particle_set_gravity_scale", "physics_particle_get_gravity_scale", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setter) + " " + std::to_string(c.value));
        const double before = Call(c.getter, {});
        const std::string message = Raised(c.setter, {c.value});
        EXPECT_EQ(message.empty(), !c.refused) << message;
        EXPECT_NEAR(Call(c.getter, {}), c.refused ? before : c.value, 1e-5);
    }
}

TEST_F(PhysicsParticleTest, TheParticleLimit)
{
    SCOPED_TRACE("no maximum: a group 1,000 m wide at a radius of 1 cm is refused at once");
    EXPECT_EQ(Call("physics_particle_get_max_count", {}), 0);
    Call("physics_particle_set_radius", {0.1});
    // At 0.2 px between points the circle is 50,000 points across, some 2 billion in all, so the
    // refusal has to come before the points are laid out.
    EXPECT_EQ(CircleGroup(0, 0, 5000), -1);
    EXPECT_EQ(Particles().Count(), 0);
    EXPECT_EQ(Particles().TableLength(), 0);
    EXPECT_EQ(Call("physics_particle_group_end", {}), -1) << "the definition is kept";

    SCOPED_TRACE("a maximum of 10");
    Call("physics_particle_set_max_count", {10});
    Call("physics_particle_set_radius", {1});
    // Points 2 px apart put about 78 in a circle of radius 10. The group is refused whole, as the
    // creates below still start at index 0.
    EXPECT_EQ(CircleGroup(0, 0, 10), -1) << "more than 10 lattice points";
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Call("physics_particle_create", {0, double(i), 0, 0, 0, 0, 1, 0}), i);
    EXPECT_EQ(Call("physics_particle_create", {0, 0, 0, 0, 0, 0, 1, 0}), -1);
    EXPECT_EQ(Call("physics_particle_count", {}), 10);

    SCOPED_TRACE("1,000,000 at most whatever the maximum says");
    Call("physics_particle_set_max_count", {2000000});
    EXPECT_EQ(Particles().Limit(), PhysicsParticles::kMaxParticles);
}

TEST_F(PhysicsParticleTest, DeletionsAreRemovedAtTheStepInOrder)
{
    // Particles at x = 0, 10, ..., 90 (y 0), categories 1 and 2 alternating.
    const auto make = [&] {
        // The six arrays run in parallel by particle index, so they have to be emptied together,
        // or their entries would no longer match. Indices then start again at 0.
        Particles().m_flags.clear();
        Particles().m_position.clear();
        Particles().m_velocity.clear();
        Particles().m_colour.clear();
        Particles().m_userData.clear();
        Particles().m_group.clear();
        for (int i = 0; i < 10; ++i) Call("physics_particle_create", {0, 10.0 * i, 0, 0, 0, 0, 1, double(1 + i % 2)});
    };
    const auto lefts = [&] {
        std::vector<double> xs;
        // Metres go back to pixels at the scale of 0.1, rounded so that the comparison with whole
        // numbers holds.
        for (const b2Vec2& p : Particles().m_position) xs.push_back(std::round(p.x * 10));
        return xs;
    };
    Call("physics_world_gravity", {0, 0});
    // Particles 2 px across and 10 px apart do not touch, and without gravity none moves, so a
    // change in the list is down to deletion.
    Call("physics_particle_set_radius", {1});
    const int32_t list = DsListCreate();
    // A 20-value list: its first 8 points make a box round x = 20..40, the last two would reach x = 90.
    const double values[20] = {15, -5, 25, -5, 35, -5, 45, -5, 45, 5, 35, 5, 25, 5, 15, 5, 95, 5, 95, -5};
    for (double v : values) {
        RValue value;
        RValue_MakeReal(&value, v);
        GetDsList(list)->Add(&value);
    }
    // few holds five values, two points and a lone x; line holds three points on y = 0, which run
    // right through the particles but enclose no area.
    const int32_t few = DsListCreate(), line = DsListCreate();
    for (double v : {0.0, -5.0, 50.0, 5.0, 60.0}) {
        RValue value;
        RValue_MakeReal(&value, v);
        GetDsList(few)->Add(&value);
    }
    for (double v : {-5.0, 0.0, 50.0, 0.0, 100.0, 0.0}) {
        RValue value;
        RValue_MakeReal(&value, v);
        GetDsList(line)->Add(&value);
    }
    struct Case {
        const char* what;
        const char* name;
        std::vector<double> args;
        std::vector<double> left;
    };
    // The circle reaches from 39 to 61 and takes 40, 50 and 60. The box arguments are a centre and
    // half sizes: 10 - 10.5 to 10 + 10.5 takes 0, 10 and 20.
    const Case cases[] = {
        {"one particle", "physics_particle_delete", {3}, {0, 10, 20, 40, 50, 60, 70, 80, 90}},
        {"an index equal to the count", "physics_particle_delete", {10}, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}},
        {"a circle", "physics_particle_delete_region_circle", {50, 0, 11}, {0, 10, 20, 30, 70, 80, 90}},
        {"a box", "physics_particle_delete_region_box", {10, 0, 10.5, 1}, {30, 40, 50, 60, 70, 80, 90}},
        {"a 20-value list: its first 8 points",
         "physics_particle_delete_region_poly",
         {double(list)},
         {0, 10, 50, 60, 70, 80, 90}},
        {"two and a half points",
         "physics_particle_delete_region_poly",
         {double(few)},
         {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}},
        {"points on a line",
         "physics_particle_delete_region_poly",
         {double(line)},
         {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make();
        Call(c.name, c.args);
        // Deletion only marks a particle and the step removes it, so indices hold until then. The
        // survivors close up in their old order.
        EXPECT_EQ(Particles().Count(), 10) << "kept until the step";
        Step();
        EXPECT_EQ(lefts(), c.left);
    }
    SCOPED_TRACE("flags by index and by category");
    make();
    Call("physics_particle_set_flags", {0, 64});
    // Index 10 is past the end and is ignored. Category 2 belongs to the odd indices, which gives
    // the 32s below.
    Call("physics_particle_set_flags", {10, 64});
    Call("physics_particle_set_category_flags", {2, 32});
    EXPECT_EQ(Particles().m_flags, (std::vector<uint32_t>{64, 32, 0, 32, 0, 32, 0, 32, 0, 32}));
    // Category 0 stands for all: no particle here has it, yet all ten go.
    Call("physics_particle_set_category_flags", {0, 2});
    Step();
    EXPECT_EQ(Particles().Count(), 0) << "flag 2 removes every particle";
    EXPECT_NE(Raised("physics_particle_delete_region_poly", {double(list + 10)}).find("does not exist"),
              std::string::npos);
}

TEST_F(PhysicsParticleTest, WaterSettlesInAnOpenBox)
{
    // Radius 2.5 px = 0.25 m; a 20 x 20 block one diameter apart over a box 16 m wide.
    Call("physics_particle_set_radius", {2.5});
    OpenBox(0, 16, 0, 20);
    for (int row = 0; row < 20; ++row)
        for (int column = 0; column < 20; ++column)
            Call("physics_particle_create", {0, 30 + 5.0 * column, 95 + 5.0 * row, 0, 0, 0, 1, 0});
    Steps(300);
    const PhysicsParticles& p = Particles();
    ASSERT_EQ(p.Count(), 400);
    double energy = 0, closest = 1e9;
    for (int32_t i = 0; i < p.Count(); ++i) {
        const b2Vec2 at = p.m_position[size_t(i)];
        EXPECT_TRUE(at.x > 0 && at.x < 16 && at.y > 0 && at.y < 20) << i << ": " << at.x << ", " << at.y;
        // A particle weighs density times its diameter squared, 1 x 0.5 x 0.5 = 0.25 kg.
        energy += 0.5 * p.ParticleMass() * p.m_velocity[size_t(i)].LengthSquared();
        for (int32_t j = i + 1; j < p.Count(); ++j)
            closest = std::min(closest, double((p.m_position[size_t(j)] - at).Length()));
    }
    EXPECT_GT(closest, 0.5 * 0.5) << "half a diameter";
    // The fall gives the water some 700 J; at rest its 400 particles of 0.25 kg keep less than 3 J.
    EXPECT_LT(energy, 3.0);
}

TEST_F(PhysicsParticleTest, RigidGroupFallsAsOne)
{
    Call("physics_particle_set_radius", {1});
    Begin(100, 100, kRigid, 30, 90);
    Call("physics_particle_group_box", {10, 6, 0});
    const double group = Call("physics_particle_group_end", {});
    const PhysicsParticles& p = Particles();
    const std::vector<b2Vec2> start = p.m_position;
    ASSERT_GT(start.size(), 20u);
    // The angle comes back in the kit's sense, so the 30 given at the begin reads as -30, while
    // the angular velocity of 90 keeps its sign.
    EXPECT_NEAR(Call("physics_particle_group_get_angle", {group}), -30, 1e-3);
    const double x0 = Call("physics_particle_group_get_centre_x", {group});
    const double y0 = Call("physics_particle_group_get_centre_y", {group});
    Steps(60);
    double worst = 0;
    for (size_t i = 0; i < start.size(); ++i)
        for (size_t j = i + 1; j < start.size(); ++j) {
            // The change is relative, so near and far pairs weigh the same. A group that bent or
            // sheared would alter some of these distances.
            const double before = (start[j] - start[i]).Length(), after = (p.m_position[j] - p.m_position[i]).Length();
            worst = std::max(worst, std::fabs(after - before) / before);
        }
    EXPECT_LT(worst, 0.01);
    // A second of 10 m/s^2 and a quarter turn (kit angles: 90 degrees a second from -30).
    EXPECT_NEAR(Call("physics_particle_group_get_angle", {group}), 60, 5);
    EXPECT_NEAR(Call("physics_particle_group_get_ang_vel", {group}), 90, 5);
    EXPECT_NEAR(Call("physics_particle_group_get_centre_x", {group}), x0, 0.5);
    // The velocity grows before the position moves, so 60 steps fall 10 / 3600 x (1 + ... + 60) =
    // 5.083 m, or 50.8 px, and not the 50 px of g t^2 / 2.
    EXPECT_NEAR(Call("physics_particle_group_get_centre_y", {group}) - y0, 50.8, 1);
    EXPECT_NEAR(Call("physics_particle_group_get_x", {group}), x0, 0.5);
    EXPECT_NEAR(Call("physics_particle_group_get_y", {group}) - y0, 50.8, 1);
    EXPECT_NEAR(Call("physics_particle_group_get_vel_y", {group}), 100, 3);
    // 0.04 kg is density 1 times the square of the 0.2 m diameter.
    EXPECT_NEAR(Call("physics_particle_group_get_mass", {group}), double(start.size()) * 0.04, 1e-4);
    EXPECT_GT(Call("physics_particle_group_get_inertia", {group}), 0);
}

TEST_F(PhysicsParticleTest, BoxFallsSlowerInWater)
{
    // Both runs share one world, so each first removes the particles and bodies already there. The
    // result is the y of the box in metres, larger the further it fell.
    const auto fall = [&](bool water) {
        Particles().m_flags.clear();
        Particles().m_position.clear();
        Particles().m_velocity.clear();
        Particles().m_colour.clear();
        Particles().m_userData.clear();
        Particles().m_group.clear();
        for (b2Body* body = World()->Kit()->GetBodyList(); body != nullptr;) {
            // Taken first, because the kit frees the body that is destroyed.
            b2Body* next = body->GetNext();
            World()->Kit()->DestroyBody(body);
            body = next;
        }
        Call("physics_particle_set_radius", {2.5});
        OpenBox(0, 10, 0, 20);
        // The 19 x 16 particles fill x = 0.5 to 9.5 m and y = 12 to 19.5 m, which leaves no way
        // round for a box 2 m wide.
        if (water)
            for (int row = 0; row < 16; ++row)
                for (int column = 0; column < 19; ++column)
                    Call("physics_particle_create", {0, 5 + 5.0 * column, 120 + 5.0 * row, 0, 0, 0, 1, 0});
        // Two seconds let the water settle before the box is dropped.
        Steps(120);
        b2Body* box = DynamicBox(5, 6, 1);
        // In air 90 steps carry the box 11.4 m, from 6 to about 17.4, and its lower face to 18.4,
        // still short of the floor at 20. A longer run would let it land and blur the difference.
        Steps(90);
        for (const b2Vec2& at : Particles().m_position)
            EXPECT_FALSE(box->GetFixtureList()->TestPoint(at)) << "moved aside";
        return box->GetPosition().y;
    };
    const float air = fall(false), water = fall(true);
    EXPECT_LT(water, air - 1.0f) << "air " << air << " water " << water;
}

} // namespace
