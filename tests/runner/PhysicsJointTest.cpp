// Joints through their built-ins (ids, the gear's refusal, values by code, the weld's reference,
// the check layer's refusals, the instance lookup), forces and body properties on static and
// kinematic bodies, and the built-ins' own edge cases (a second create, binding to many or to
// other, the group's low bits, deleting twice, overlap with self, removal without bodies).
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsTestSupport.h"
#include "sim/PhysicsFixture.h"
#include "sim/PhysicsJoint.h"
#include "sim/PhysicsVariables.h"

namespace {

constexpr double kPi = 3.1415927;

// The tests start with two dynamic boxes on one line, 50 px apart, which is 5 m at the scale of
// 0.1. Both are bound from the same fixture record, as index 0 of each body.
class PhysicsJointTest : public PhysicsTest {
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        Object(0, -1, "part");
        const int32_t box = Fixture(8, 8, 1);
        m_a = Body(0, 100001, 100, 100, box);
        m_b = Body(0, 100002, 150, 100, box);
    }
    CInstance* m_a = nullptr;
    CInstance* m_b = nullptr;
};

// Ids run on across the kinds of joint. The two refusals differ: Box2D gears couple only revolute
// and prismatic joints, so a distance joint gives -1 without an error, while an id with no joint
// behind it raises one.
TEST_F(PhysicsJointTest, IdsAndGears)
{
    const double revolute = Call("physics_joint_revolute_create", {100001, 100002, 125, 100, -45, 30, 1, 10, 2, 1, 0},
                                 m_a);
    const double distance = Call("physics_joint_distance_create", {100001, 100002, 100, 100, 150, 100, 0}, m_a);
    EXPECT_EQ(distance, revolute + 1);
    EXPECT_EQ(Call("physics_joint_gear_create", {100001, 100002, revolute, distance, 1}, m_a), -1)
        << "a gear over a distance joint";
    const double prismatic = Call("physics_joint_prismatic_create",
                                  {100001, 100002, 125, 100, 1, 0, -10, 10, 1, 5, 1, 1, 0}, m_a);
    EXPECT_EQ(prismatic, distance + 1) << "the refused gear used no id";
    const double gear = Call("physics_joint_gear_create", {100001, 100002, revolute, prismatic, 2}, m_a);
    EXPECT_EQ(gear, prismatic + 1);
    EXPECT_EQ(Raised("physics_joint_gear_create", {100001, 100002, revolute, 9999, 1}, m_a), "A joint does not exist");
    // Deleting a joint a gear couples takes the gear first.
    Call("physics_joint_delete", {revolute}, m_a);
    EXPECT_EQ(PhysicsJoint_Find(int32_t(gear)), nullptr);
    // A gear left behind would have the solver reach through the deleted revolute joint in this
    // step.
    Step();
}

TEST_F(PhysicsJointTest, ValuesByCode)
{
    // The arguments after the anchor come back in the table below: limits -45 and 30 (codes 19 and
    // 20), limit on (21), torque 10 (10) and motor speed 2 (7).
    const double revolute = Call("physics_joint_revolute_create", {100001, 100002, 125, 100, -45, 30, 1, 10, 2, 1, 0},
                                 m_a);
    const double distance = Call("physics_joint_distance_create", {100001, 100002, 100, 100, 150, 100, 0}, m_a);
    // Angles change sign on the way into the kit: 90 degrees are held as -pi / 2 radians, and code
    // 8 hands back the kit's value unconverted.
    const double weld = Call("physics_joint_weld_create", {100001, 100002, 125, 100, 90, 0, 0, 0}, m_a);
    const double rope = Call("physics_joint_rope_create", {100001, 100002, 100, 100, 150, 100, 80, 0}, m_a);
    const double friction = Call("physics_joint_friction_create", {100001, 100002, 125, 100, 3, 4, 0}, m_a);
    // Code 15 is written unscaled but read in pixels: 7 goes in and 7 / 0.1 = 70 comes out. Code
    // 18 is not scaled either way.
    Call("physics_joint_set_value", {distance, 15, 7});
    Call("physics_joint_set_value", {distance, 18, 4});
    struct Case {
        double joint;
        int32_t code;
        double value;
    };
    // A code the joint's kind has no value for reads 0 and raises nothing: 19, the lower limit of
    // the revolute joint, gives 0 on the distance joint. Anchors and lengths come back in pixels,
    // such as 125 and the rope's 80.
    const Case cases[] = {
        {revolute, 19, -45}, {revolute, 20, 30}, {revolute, 21, 1},   {revolute, 7, 2},  {revolute, 10, 10},
        {revolute, 0, 125},  {revolute, 8, 0},   {revolute, 15, 0},   {revolute, 25, 0}, {distance, 15, 7 / 0.1},
        {distance, 18, 4},   {distance, 17, 0},  {weld, 8, -kPi / 2}, {rope, 22, 80},    {friction, 23, 4},
        {friction, 24, 3},   {distance, 2, 150}, {distance, 19, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.joint << " code " << c.code);
        EXPECT_NEAR(Call("physics_joint_get_value", {c.joint, double(c.code)}), c.value, 1e-3);
    }
    EXPECT_EQ(Raised("physics_joint_get_value", {9999, 0}), "A joint does not exist");
}

// Each would fail an assertion of the kit and abort; here a runtime error that changes nothing.
TEST_F(PhysicsJointTest, CheckLayerRefusals)
{
    const double revolute = Call("physics_joint_revolute_create", {100001, 100002, 125, 100, -45, 30, 1, 10, 2, 1, 0},
                                 m_a);
    const double friction = Call("physics_joint_friction_create", {100001, 100002, 125, 100, 3, 4, 0}, m_a);
    struct Case {
        const char* name;
        const char* function;
        std::vector<double> args;
    };
    // The limits stand at -45 and 30, so 40 is above the upper and -50 below the lower. 1e38 is
    // still a finite float, so testing the arguments for being finite would not be enough. In the
    // mass row the centre is 0.5, 0.5 m out: Box2D takes 10 x 0.5 = 5 off the inertia of 1 and
    // asserts that more than 0 is left.
    const Case cases[] = {
        {"lower above upper", "physics_joint_set_value", {revolute, 19, 40}},
        {"upper below lower", "physics_joint_set_value", {revolute, 20, -50}},
        {"limit not finite", "physics_joint_set_value", {revolute, 20, NAN}},
        {"negative torque", "physics_joint_set_value", {friction, 23, -1}},
        {"force not finite", "physics_joint_set_value", {friction, 24, INFINITY}},
        {"one body twice", "physics_joint_distance_create", {100001, 100001, 0, 0, 10, 0, 0}},
        {"anchor not finite", "physics_joint_weld_create", {100001, 100002, NAN, 0, 0, 0, 0, 0}},
        {"created upside down", "physics_joint_revolute_create", {100001, 100002, 125, 100, 30, -45, 1, 0, 0, 0, 0}},
        {"prismatic upside down",
         "physics_joint_prismatic_create",
         {100001, 100002, 0, 0, 1, 0, 10, -10, 1, 0, 0, 0, 0}},
        {"pulley ratio 0", "physics_joint_pulley_create", {100001, 100002, 100, 0, 150, 0, 0, 0, 0, 0, 0, 0}},
        {"negative friction force", "physics_joint_friction_create", {100001, 100002, 0, 0, -3, 4, 0}},
        {"impulse not finite", "physics_apply_impulse", {0, 0, NAN, 0}},
        {"force beyond reach", "physics_apply_force", {0, 0, 1e38, 0}},
        {"mass with no inertia left", "physics_mass_properties", {10, 5, 5, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(Raised(c.function, c.args, m_a), "");
    }
    EXPECT_NEAR(Call("physics_joint_get_value", {revolute, 19}), -45, 1e-3);
    EXPECT_NEAR(Call("physics_joint_get_value", {friction, 23}), 4, 1e-6);
    // A NaN that had got into the body would reach m_x within these steps.
    for (int i = 0; i < 3; ++i) Step();
    EXPECT_TRUE(std::isfinite(m_a->m_x));
}

TEST_F(PhysicsJointTest, InstanceLookup)
{
    struct Case {
        int32_t target;
        CInstance* found;
    };
    // -1 is self, -2 is other, and 0 is an object, for which m_a is the instance found. -3 and -4
    // name no single instance and give null, like an unknown object or id.
    const Case cases[] = {{-1, m_a},     {-2, m_b},       {0, m_a},     {100002, m_b},    {-3, nullptr},
                          {-4, nullptr}, {-100, nullptr}, {7, nullptr}, {99999, nullptr}, {100077, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(Physics_FindJointInstance(c.target, m_a, m_b), c.found);
    }
    EXPECT_EQ(Raised("physics_joint_distance_create", {-3, 100002, 0, 0, 0, 0, 0}, m_a), "Unable to find instance: -3");
    // The lookup succeeds for this one; the refusal is for its missing body.
    CInstance* plain = MakeInstance(0, 100003, 0, 0);
    EXPECT_EQ(Raised("physics_joint_weld_create", {100001, 100003, 0, 0, 0, 0, 0, 0}, plain),
              "physics_joint_weld_create: An instance does not have an associated physics representation");
}

TEST_F(PhysicsJointTest, WeldHoldsItsReference)
{
    Call("physics_world_gravity", {0, 0});
    // Both boxes start at angle 0, so the solver has to turn them a quarter against each other,
    // and without gravity the weld is what moves them. The 120 steps give it 2 s.
    Call("physics_joint_weld_create", {100001, 100002, 125, 100, 90, 0, 0, 0}, m_a);
    for (int i = 0; i < 120; ++i) Step();
    EXPECT_NEAR(KitBody(m_b)->GetAngle() - KitBody(m_a)->GetAngle(), -kPi / 2, 0.02);
}

TEST_F(PhysicsJointTest, StaticAndKinematicBodies)
{
    const int32_t still = Fixture(8, 8, 0);
    CInstance* wall = Body(0, 100010, 300, 300, still);
    const double kinematicFixture = Call("physics_fixture_create", {});
    Call("physics_fixture_set_box_shape", {kinematicFixture, 4, 4});
    Call("physics_fixture_set_kinematic", {kinematicFixture});
    CInstance* lift = Body(0, 100011, 400, 300, int32_t(kinematicFixture));
    EXPECT_EQ(KitBody(lift)->GetType(), b2_kinematicBody);
    for (CInstance* body : {wall, lift}) {
        SCOPED_TRACE(body->m_id);
        // Put to sleep first, so that a call that wakes the body shows up.
        KitBody(body)->SetAwake(false);
        Call("physics_apply_force", {300, 300, 100, 100}, body);
        Call("physics_apply_impulse", {300, 300, 100, 100}, body);
        Call("physics_apply_torque", {50}, body);
        EXPECT_FALSE(KitBody(body)->IsAwake()) << "forces leave static and kinematic bodies asleep";
        EXPECT_EQ(KitBody(body)->GetLinearVelocity().x, 0);
    }
    EXPECT_TRUE(PhysicsVariable_Set(wall, kPhyAngularVelocity, 90));
    EXPECT_EQ(KitBody(wall)->GetAngularVelocity(), 0) << "a static body keeps its spin";
    // The 0 has to be tried before the 20, because that write makes the wall kinematic; 20 px/s
    // become 2 m/s at the scale of 0.1. The setter returns true even where the value has no
    // effect, as with the spin above.
    EXPECT_TRUE(PhysicsVariable_Set(wall, kPhyLinearVelocityX, 0));
    EXPECT_EQ(KitBody(wall)->GetType(), b2_staticBody) << "0 only wakes it";
    EXPECT_TRUE(PhysicsVariable_Set(wall, kPhyLinearVelocityX, 20));
    EXPECT_EQ(KitBody(wall)->GetType(), b2_kinematicBody);
    EXPECT_NEAR(KitBody(wall)->GetLinearVelocity().x, 2.0, 1e-6);
}

TEST_F(PhysicsJointTest, FixtureMaterials)
{
    EXPECT_EQ(Call("physics_set_friction", {0, -1}, m_a), 0);
    EXPECT_EQ(Call("physics_get_friction", {0}, m_a), 0) << "friction -1 is kept as 0";
    // Mass is density times area, so going from density 1 to 2 doubles it.
    const float mass = KitBody(m_a)->GetMass();
    Call("physics_set_density", {0, 2}, m_a);
    EXPECT_NEAR(KitBody(m_a)->GetMass(), mass * 2, 1e-5) << "density recomputes the mass at once";
    Call("physics_set_restitution", {0, 0.5}, m_a);
    EXPECT_NEAR(KitBody(m_a)->GetMass(), mass * 2, 1e-5);
    // An unknown index reads 0, while an instance without a body raises an error.
    EXPECT_EQ(Call("physics_get_density", {7}, m_a), 0) << "an index never given";
    CInstance* plain = MakeInstance(0, 100003, 0, 0);
    EXPECT_EQ(Raised("physics_get_density", {0}, plain),
              "The instance does not have an associated physics representation");
    EXPECT_EQ(Call("physics_get_density", {0}, m_a), 2);
}

TEST_F(PhysicsJointTest, BuiltinEdges)
{
    // With a world in place, create takes over the new scale and leaves the bodies. The scale goes
    // back to 0.1 before the pixel positions below are used.
    Call("physics_world_create", {0.2});
    EXPECT_EQ(World()->m_scale, 0.2f) << "the second create keeps the world";
    EXPECT_NE(m_a->m_physicsObject, nullptr);
    Call("physics_world_create", {0.1});

    Object(1, -1, "many");
    for (int32_t id : {100020, 100021, 100022}) MakeInstance(1, id, float(id - 100000) * 20, 0);
    const int32_t box = Fixture(4, 4, 1);
    // Target 1 is an object, so its three instances get a fixture each; the result is 0 because it
    // is the first on the last body.
    EXPECT_EQ(Call("physics_fixture_bind", {double(box), 1}, m_a), 0) << "three bodies, the last index";
    EXPECT_EQ(Call("physics_fixture_bind", {double(box), 5}, m_a), -1) << "an object without instances";
    // m_a already has index 0 from SetUp, so this one is 1.
    EXPECT_EQ(Call("physics_fixture_bind", {double(box), -2}, m_a), 1) << "other stands for self";

    const double grouped = Call("physics_fixture_create", {});
    // The low 16 bits are read as a signed number, so 65535 (0xFFFF) is group -1.
    Call("physics_fixture_set_collision_group", {grouped, 65535});
    EXPECT_EQ(PhysicsFixture_Find(int32_t(grouped))->m_group, -1);
    Call("physics_fixture_delete", {grouped});
    EXPECT_EQ(Raised("physics_fixture_delete", {grouped}), "") << "deleting twice";

    EXPECT_EQ(Call("physics_test_overlap", {100, 100, 0, -1}, m_a), 1) << "self against its own body";
    EXPECT_EQ(Call("physics_test_overlap", {100, 300, 0, 100002}, m_a), 0);
    AddObject(2);
    CInstance* plain = MakeInstance(2, 100030, 0, 0);
    // -1 is kept apart from 0, the answer for a body that lacks the fixture.
    EXPECT_EQ(Call("physics_remove_fixture", {2, 0}, plain), -1) << "no instance of the target has a body";
}

} // namespace
