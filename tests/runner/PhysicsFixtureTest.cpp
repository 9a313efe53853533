// Fixture records and binding: polygon outlines (winding, the ninth point, a restart), chains
// growing, too few points, two binds on one body, density turning a body dynamic; collision
// categories from the objects' collision events; and the check layer, whose every refusal here
// is a call the kit would otherwise abort the process on.
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"
#include "sim/PhysicsChecks.h"
#include "sim/PhysicsFixture.h"

namespace {

// Adds nothing to PhysicsTest, whose helpers carry the tests: Call runs a built-in by name, and
// Raised runs one and gives back the text of its runtime error, empty when there is none.
class PhysicsFixtureTest : public PhysicsTest {};

// Winding is judged while points are added, before any bind. With y growing downwards, (0,0),
// (10,0), (10,10) turns by a cross product of 10 x 10 = +100 and is taken; the same corners as
// (0,0), (10,10), (10,0) give -100, and the third point is refused.
TEST_F(PhysicsFixtureTest, PolygonOutlines)
{
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> points;
        const char* message; // of the last point
    };
    const Case cases[] = {
        {"clockwise on screen", {{0, 0}, {10, 0}, {10, 10}}, ""},
        {"anti-clockwise", {{0, 0}, {10, 10}, {10, 0}}, "concave or ordered anti-clockwise"},
        {"eight", {{0, 0}, {4, -1}, {8, 0}, {10, 4}, {8, 8}, {4, 9}, {0, 8}, {-2, 4}}, ""},
        {"a ninth", {{0, 0}, {4, -1}, {8, 0}, {10, 4}, {8, 8}, {4, 9}, {0, 8}, {-2, 4}, {-1, 1}}, "no more than 8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double f = Call("physics_fixture_create", {});
        Call("physics_fixture_set_polygon_shape", {f});
        std::string last;
        for (const auto& [x, y] : c.points) last = Raised("physics_fixture_add_point", {f, x, y});
        EXPECT_NE(last.find(c.message), std::string::npos) << last;
    }
    // A new polygon shape starts again from no points.
    const double f = Call("physics_fixture_create", {});
    Call("physics_fixture_set_polygon_shape", {f});
    Call("physics_fixture_add_point", {f, 0, 0});
    Call("physics_fixture_add_point", {f, 10, 0});
    Call("physics_fixture_set_polygon_shape", {f});
    EXPECT_EQ(PhysicsFixture_Find(int32_t(f))->PointCount(), 0);
    EXPECT_EQ(Raised("physics_fixture_add_point", {f + 100, 0, 0}), "The physics fixture does not exist");
}

TEST_F(PhysicsFixtureTest, ChainsGrow)
{
    const double f = Call("physics_fixture_create", {});
    Call("physics_fixture_set_chain_shape", {f, 0});
    CPhysicsFixture* record = PhysicsFixture_Find(int32_t(f));
    // The first point makes room for 8. The ninth finds that full and gets 8 x 3 / 2 = 12, and the
    // thirteenth gets 12 x 3 / 2 = 18.
    const int32_t expected[] = {8, 8, 8, 8, 8, 8, 8, 8, 12, 12, 12, 12, 18};
    for (int32_t i = 0; i < 13; ++i) {
        SCOPED_TRACE(i);
        // Neighbours lie 10 px apart, so the bind below does not run into the refusal of chain
        // points that coincide.
        Call("physics_fixture_add_point", {f, double(i * 10), double(i % 2)});
        EXPECT_EQ(record->PointCapacity(), expected[i]);
    }
    Object(0);
    CInstance* wall = MakeInstance(0, 100001, 0, 0);
    EXPECT_EQ(Call("physics_fixture_bind", {f, 100001}, wall), 0);
    EXPECT_EQ(KitBody(wall)->GetFixtureList()->GetShape()->GetType(), b2Shape::e_chain);
}

TEST_F(PhysicsFixtureTest, BindsOnOneBody)
{
    Object(0, -1, "crate");
    CInstance* crate = MakeInstance(0, 100001, 50, 50);
    const double few = Call("physics_fixture_create", {});
    Call("physics_fixture_set_polygon_shape", {few});
    Call("physics_fixture_add_point", {few, 0, 0});
    Call("physics_fixture_add_point", {few, 10, 0});
    EXPECT_EQ(Raised("physics_fixture_bind", {few, 100001}, crate),
              "Too few vertices in polygon shape fixture for crate");
    const double none = Call("physics_fixture_create", {});
    EXPECT_EQ(Raised("physics_fixture_bind", {none, 100001}, crate), "No fixture shape data present for crate\n");

    const int32_t light = Fixture(8, 8, 0);
    // The two refused binds used up no index, so the first one that works still gets 0.
    EXPECT_EQ(Call("physics_fixture_bind", {double(light), 100001}, crate), 0);
    EXPECT_EQ(Call("physics_fixture_bind", {double(light), 100001}, crate), 1) << "the same body, index 1";
    EXPECT_EQ(KitBody(crate)->GetType(), b2_staticBody);
    EXPECT_EQ(Call("physics_remove_fixture", {100001, 0}, crate), 1);
    EXPECT_EQ(Call("physics_remove_fixture", {100001, 1}, crate), 1);
    EXPECT_EQ(Call("physics_remove_fixture", {100001, 1}, crate), 0) << "gone already";
    // Indices are not handed out again: 0 and 1 are gone, yet this bind gives 2. Numbering by how
    // many fixtures the body holds would give 0 here and let an old index name a new fixture.
    EXPECT_EQ(Call("physics_fixture_bind", {double(Fixture(8, 8, 2)), 100001}, crate), 2);
    EXPECT_EQ(KitBody(crate)->GetType(), b2_dynamicBody) << "density on a body left without fixtures";
}

// Categories: an object without collision events passes through everything; one event makes
// both collide; a child with its parent's pairs shares the parent's slot.
TEST_F(PhysicsFixtureTest, CollisionCategories)
{
    CObject& a = Object(0, -1, "a");
    Object(1, -1, "b");
    Object(2, -1, "ghost");
    CObject& parent = Object(3, -1, "parent");
    Object(4, 3, "child");
    // Only a names b, and b has no event of its own. The pair still has to work both ways, which
    // is why b gets a slot and a mask bit below.
    AddEvent(a, EVENT_COLLISION, 1, [](PTObjectBase*, PTObjectBase*) {});
    // The child has no event of its own either and gets this pair through the inheritance resolved
    // below, so the two calls after this line have to follow the AddEvent lines.
    AddEvent(parent, EVENT_COLLISION, 0, [](PTObjectBase*, PTObjectBase*) {});
    Object_ResolveInheritance();
    BuildObjectEventLists();
    struct Case {
        int32_t object;
        int32_t slot;
    };
    // Slots go out in the order they are asked for. The ghost gets -1 and uses none, so the parent
    // takes 2, and the child is given that same 2 instead of a slot 3.
    const Case cases[] = {{0, 0}, {1, 1}, {2, -1}, {3, 2}, {4, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        EXPECT_EQ(World()->AssignCollisionCategory(c.object), c.slot);
    }
    // Bits 1 and 2 make 6; one bit covers both parent and child because they share slot 2.
    EXPECT_EQ(World()->Category(0).mask, (1u << 1) | (1u << 2)) << "a collides with b and the parent's family";
    EXPECT_EQ(World()->Category(1).mask, 1u << 0);

    // One record serves both bodies, so their filters differ by the instance's object and not by
    // the fixture.
    const int32_t box = Fixture(8, 8, 1);
    CInstance* ghost = Body(2, 100001, 100, 100, box);
    CInstance* b = Body(1, 100002, 100, 100, box);
    // The filter hangs off the kit fixture's user data as a pointer, so the cast has to name the
    // type that was stored there.
    const PhysicsFilter* filter = reinterpret_cast<const PhysicsFilter*>(
        KitBody(ghost)->GetFixtureList()->GetUserData().pointer);
    EXPECT_EQ(filter->category, 0u);
    EXPECT_EQ(filter->mask, 0u);
    filter = reinterpret_cast<const PhysicsFilter*>(KitBody(b)->GetFixtureList()->GetUserData().pointer);
    EXPECT_EQ(filter->category, 1u << 1);
}

// Each row would abort the process inside the kit; here it is a runtime error and nothing changes.
TEST_F(PhysicsFixtureTest, CheckLayerRefusals)
{
    Object(0, -1, "thing");
    CInstance* self = MakeInstance(0, 100001, 10, 10);
    const double f = Call("physics_fixture_create", {});
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, std::vector<double>>> calls; // the last one is refused
    };
    // Lengths are in pixels at a scale of 0.1. Points 0.01 px apart are 0.001 m apart, under the
    // kit's slop of 0.005 m, and weld into one. The offset of 1e30 px is 1e29 m, still a finite
    // float, but its square, which the inertia needs, is past the float limit of about 3.4e38.
    const Case cases[] = {
        {"collinear polygon",
         {{"physics_fixture_set_polygon_shape", {f}},
          {"physics_fixture_add_point", {f, 0, 0}},
          {"physics_fixture_add_point", {f, 10, 0}},
          {"physics_fixture_add_point", {f, 20, 0}},
          {"physics_fixture_bind", {f, 100001}}}},
        {"points within the weld distance",
         {{"physics_fixture_set_polygon_shape", {f}},
          {"physics_fixture_add_point", {f, 0, 0}},
          {"physics_fixture_add_point", {f, 0.01, 0}},
          {"physics_fixture_add_point", {f, 0.01, 0.01}},
          {"physics_fixture_bind", {f, 100001}}}},
        {"chain points together",
         {{"physics_fixture_set_chain_shape", {f, 0}},
          {"physics_fixture_add_point", {f, 5, 5}},
          {"physics_fixture_add_point", {f, 5, 5}},
          {"physics_fixture_bind", {f, 100001}}}},
        {"chain of one point",
         {{"physics_fixture_set_chain_shape", {f, 1}},
          {"physics_fixture_add_point", {f, 5, 5}},
          {"physics_fixture_bind", {f, 100001}}}},
        {"box of no width", {{"physics_fixture_set_box_shape", {f, 0, 10}}}},
        {"circle of no radius", {{"physics_fixture_set_circle_shape", {f, 0}}}},
        {"circle not finite", {{"physics_fixture_set_circle_shape", {f, NAN}}}},
        {"edge of one point", {{"physics_fixture_set_edge_shape", {f, 3, 3, 3, 3}}}},
        {"offset beyond the kit's precision",
         {{"physics_fixture_set_box_shape", {f, 4, 4}},
          {"physics_fixture_set_density", {f, 1}},
          {"physics_fixture_bind_ext", {f, 100001, 1e30, 0}}}},
        {"negative density",
         {{"physics_fixture_set_box_shape", {f, 4, 4}},
          {"physics_fixture_set_density", {f, -1}},
          {"physics_fixture_bind", {f, 100001}}}},
        {"restitution not finite",
         {{"physics_fixture_set_box_shape", {f, 4, 4}},
          {"physics_fixture_set_density", {f, 1}},
          {"physics_fixture_set_restitution", {f, INFINITY}},
          {"physics_fixture_bind", {f, 100001}}}},
        {"negative damping",
         {{"physics_fixture_set_box_shape", {f, 4, 4}},
          {"physics_fixture_set_restitution", {f, 0}},
          {"physics_fixture_set_linear_damping", {f, -1}},
          {"physics_fixture_bind", {f, 100001}}}},
        {"a world of scale 0", {{"physics_world_create", {0}}}},
        {"a world of scale not finite", {{"physics_world_create", {NAN}}}},
        {"gravity not finite", {{"physics_world_gravity", {0, INFINITY}}}},
    };
    // The record is shared: a row's earlier calls stay for the rows after it, so each row sets
    // what its refusal needs after the rows that could refuse for another reason.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Leftovers are undone by hand: the restitution row sets the density back to 1 after the
        // row before left -1, and the damping row puts the restitution back to 0 after infinity.
        // In a row of a single call this loop makes no pass.
        for (size_t i = 0; i + 1 < c.calls.size(); ++i) Call(c.calls[i].first, c.calls[i].second, self);
        EXPECT_NE(Raised(c.calls.back().first, c.calls.back().second, self), "") << c.calls.back().first;
        // A refused bind may not leave a body behind, and the refused world calls may not touch
        // the scale of 0.1 or the gravity of 10 already in place.
        EXPECT_EQ(self->m_physicsObject, nullptr);
        EXPECT_EQ(World()->m_scale, 0.1f);
        EXPECT_EQ(World()->Kit()->GetGravity().y, 10.0f);
    }
    EXPECT_EQ(Raised("physics_world_create", {0}, self), "physics_world_create() - invalid scale");
}

// PhysicsCheck_Hull returns the number of corners of the hull, or 0 where no polygon can be made,
// so a caller can refuse the points before the kit asserts on them.
TEST_F(PhysicsFixtureTest, HullOfTheKit)
{
    struct Case {
        const char* name;
        std::vector<b2Vec2> points;
        int32_t hull;
    };
    // Here the points are in metres. Their order does not matter and an inner point is dropped:
    // (1,1) inside the 2 x 2 square leaves 4 of 5. Nine points give 0 and are not cut down to 8.
    const Case cases[] = {
        {"triangle", {{0, 0}, {1, 0}, {0, 1}}, 3},
        {"square in any order", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, 4},
        {"inner point dropped", {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 1}}, 4},
        {"collinear", {{0, 0}, {1, 0}, {2, 0}}, 0},
        {"welded", {{0, 0}, {0.001f, 0}, {0, 0.001f}}, 0},
        {"two", {{0, 0}, {1, 0}}, 0},
        {"nine", {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {3, 2}, {2, 3}, {1, 3}, {0, 2}, {-1, 1}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        b2Vec2 hull[b2_maxPolygonVertices];
        EXPECT_EQ(PhysicsCheck_Hull(c.points.data(), int32_t(c.points.size()), hull), c.hull);
    }
}

} // namespace
