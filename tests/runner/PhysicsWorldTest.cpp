// The physics world: sub-steps per frame and their clamp, contacts turned into collision events
// (solid every solved step, sensors once, two reports in one entry, nothing outside events),
// the units and turning of the phy_* variables and forces, a body's end with its instance and the
// room's world from its record.
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsTestSupport.h"
#include "runner/world/PhysicsHooks.h"
#include "sim/PhysicsJoint.h"
#include "sim/PhysicsVariables.h"

namespace {

class PhysicsWorldTest : public PhysicsTest {};

TEST_F(PhysicsWorldTest, SubStepsPerFrame)
{
    // The kit's step adds the gravity g to the velocity and then moves by the new velocity, so the
    // drop tells the sub-steps apart where the velocity cannot: one step of 1/30 s falls 4g/3600,
    // two of 1/60 s 3g/3600; one of 1/60 s 9g/32400, one of 1/90 s and one of 1/180 s 7g/32400.
    struct Case {
        int32_t updateSpeed;
        float frameRate;
        float velocity; // gravity 10 after one frame, metres per second
        float drop;     // metres fallen in that frame
    };
    const Case cases[] = {
        {60, 60.0f, 10.0f / 60.0f, 10.0f / 3600.0f},
        {60, 30.0f, 10.0f * 2.0f / 60.0f, 10.0f * 3.0f / 3600.0f},
        {30, 60.0f, 10.0f / 60.0f, 10.0f / 3600.0f},
        {90, 60.0f, 10.0f / 60.0f, 10.0f * 7.0f / 32400.0f},
        {60, 0.0f, 0.0f, 0.0f},
        {60, -5.0f, 0.0f, 0.0f},
        // 1e9 steps a second would be 1.6e7 sub-steps a frame: 16 of 1/1e9 s are taken.
        {1000000000, 60.0f, 10.0f * 16.0f / 1e9f, 0.0f},
    };
    Object(0);
    const int32_t fixture = Fixture(8, 8, 1);
    int32_t id = 100001;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.updateSpeed << " at " << c.frameRate);
        World()->m_updateSpeed = c.updateSpeed;
        CInstance* box = Body(0, id++, 100, 100, fixture);
        const float start = KitBody(box)->GetPosition().y;
        Step(c.frameRate);
        EXPECT_NEAR(KitBody(box)->GetLinearVelocity().y, c.velocity, c.velocity * 1e-4f + 1e-12f);
        EXPECT_NEAR(KitBody(box)->GetPosition().y - start, c.drop, c.drop * 1e-2f + 2e-6f);
        Room_MarkDestroyed(box);
        Step(60.0f);
        EXPECT_EQ(box->m_physicsObject, nullptr) << "a destroyed instance loses its body in the next step";
    }
}

TEST_F(PhysicsWorldTest, IterationsAreHeld)
{
    Object(0);
    CInstance* box = Body(0, 100001, 100, 100, Fixture(8, 8, 1));
    for (int32_t iterations : {0, -4, 1000000000}) {
        SCOPED_TRACE(iterations);
        World()->m_iterations = iterations;
        Step();
        EXPECT_TRUE(std::isfinite(KitBody(box)->GetPosition().y));
    }
    EXPECT_EQ(World()->StepIterations(), CPhysicsWorld::kMaxIterations);
}

// Two boxes resting on a floor: solid events in every step the kit solves the contact, a sensor
// once as it begins, and the points only while an event runs.
TEST_F(PhysicsWorldTest, ContactsBecomeCollisionEvents)
{
    CObject& box = Object(0, -1, "box");
    Object(1, -1, "floor");
    CObject& sensor = Object(2, -1, "sensor");
    int32_t boxEvents = 0, sensorOwnEvents = 0, sensorEvents = 0;
    double points = 0;
    AddEvent(box, EVENT_COLLISION, 1, [&](PTObjectBase* self, PTObjectBase*) {
        ++boxEvents;
        RValue value;
        PhysicsVariable_Get(Instance_Of(self), kPhyCollisionPoints, 0, &value);
        points = value.val;
    });
    AddEvent(box, EVENT_COLLISION, 2, [&](PTObjectBase*, PTObjectBase*) { ++sensorEvents; });
    AddEvent(sensor, EVENT_COLLISION, 0, [&](PTObjectBase*, PTObjectBase*) { ++sensorOwnEvents; });
    Object_ResolveInheritance();
    BuildObjectEventLists();
    CInstance* floor = Body(1, 100001, 100, 200, Fixture(100, 10, 0));
    CInstance* fall = Body(0, 100002, 100, 182, Fixture(8, 8, 1));
    const int32_t sensing = Fixture(20, 20, 0);
    Call("physics_fixture_set_sensor", {double(sensing), 1});
    Body(2, 100003, 100, 180, sensing);
    for (int i = 0; i < 3; ++i) Step();
    EXPECT_EQ(boxEvents, 3) << "a solved solid contact every step";
    EXPECT_EQ(sensorEvents, 1) << "a sensor as it begins";
    EXPECT_EQ(sensorOwnEvents, 1) << "the sensor's own event for the box, once";
    EXPECT_EQ(points, 2) << "a box face on the floor";

    // Two sub-steps report the pair twice: one entry, the points of both.
    World()->m_updateSpeed = 120;
    Step();
    EXPECT_EQ(points, 4);
    RValue value;
    RValue_MakeReal(&value, 77);
    PhysicsVariable_Get(fall, kPhyCollisionPoints, 0, &value);
    EXPECT_EQ(value.val, 0) << "outside an event";
    RValue_MakeReal(&value, 77);
    PhysicsVariable_Get(fall, kPhyCollisionX, 0, &value);
    EXPECT_EQ(value.val, 77) << "no point outside an event";
    EXPECT_NE(floor->m_physicsObject, nullptr);
}

// phy_rotation is the kit's angle in degrees, clockwise on the screen: a write turns the body by
// it where it stands, and image_angle, counter-clockwise, shows it with the other sign.
TEST_F(PhysicsWorldTest, PhyRotationTurnsTheBodyClockwiseWhereItStands)
{
    Object(0);
    CInstance* box = Body(0, 100001, 100, 100, Fixture(8, 8, 0)); // static: only the write turns it
    const b2Vec2 at = KitBody(box)->GetPosition();
    for (const float degrees : {30.0f, -135.0f}) {
        SCOPED_TRACE(degrees);
        ASSERT_TRUE(PhysicsVariable_Set(box, kPhyRotation, degrees));
        EXPECT_NEAR(KitBody(box)->GetAngle(), degrees * 3.1415927f / 180.0f, 1e-6f);
        EXPECT_EQ(KitBody(box)->GetPosition().x, at.x);
        EXPECT_EQ(KitBody(box)->GetPosition().y, at.y);
        RValue value;
        ASSERT_TRUE(PhysicsVariable_Get(box, kPhyRotation, 0, &value));
        EXPECT_NEAR(value.val, degrees, 1e-4);
        Step();
        EXPECT_NEAR(box->m_imageAngle, -degrees, 1e-4);
    }
}

// The units the physics guide gives: speeds in pixels a second (phy_linear_velocity_*) and pixels
// a frame (phy_speed_*), mass in kilograms (density a square metre), forces and impulses in the
// kit's units at points in pixels, a force acting in the world's next update only, and the
// angular velocity in degrees a second, clockwise like phy_rotation.
TEST_F(PhysicsWorldTest, UnitsAsTheGuideGivesThem)
{
    Object(0);
    World()->SetGravity(0, 0);
    m_room.m_speed = 60;
    const double rate = Physics_FrameRate(&m_room);
    ASSERT_GT(rate, 0);
    // 16 x 16 pixels at 0.1 m a pixel and 1 kg a square metre: 2.56 kg.
    CInstance* box = Body(0, 100001, 100, 100, Fixture(8, 8, 1));
    RValue value;
    ASSERT_TRUE(PhysicsVariable_Get(box, kPhyMass, 0, &value));
    EXPECT_NEAR(value.val, 2.56, 1e-5);
    ASSERT_TRUE(PhysicsVariable_Set(box, kPhyLinearVelocityX, 120));
    EXPECT_NEAR(KitBody(box)->GetLinearVelocity().x, 12.0f, 1e-5f) << "metres a second in the kit";
    ASSERT_TRUE(PhysicsVariable_Get(box, kPhySpeedX, 0, &value));
    EXPECT_NEAR(value.val, 120 / rate, 1e-4) << "pixels a frame";
    ASSERT_TRUE(PhysicsVariable_Set(box, kPhySpeedX, 3));
    ASSERT_TRUE(PhysicsVariable_Get(box, kPhyLinearVelocityX, 0, &value));
    EXPECT_NEAR(value.val, 3 * rate, 1e-3) << "pixels a second";

    // An impulse of 2.56 N s adds 1 m/s, 10 pixels a second, at once.
    ASSERT_TRUE(PhysicsVariable_Set(box, kPhyLinearVelocityX, 0));
    Call("physics_apply_impulse", {box->m_x, box->m_y, 2.56, 0}, box);
    EXPECT_NEAR(KitBody(box)->GetLinearVelocity().x, 1.0f, 1e-5f);
    // A force of 2.56 N adds 1 m/s in a second of updates, in the next update only: one of 1/60 s,
    // or the first of two of 1/120 s.
    for (const int32_t updateSpeed : {60, 120}) {
        SCOPED_TRACE(updateSpeed);
        World()->m_updateSpeed = updateSpeed;
        ASSERT_TRUE(PhysicsVariable_Set(box, kPhyLinearVelocityX, 0));
        Call("physics_apply_force", {box->m_x, box->m_y, 2.56, 0}, box);
        Step(60.0f);
        EXPECT_NEAR(KitBody(box)->GetLinearVelocity().x, 1.0f / float(updateSpeed), 1e-5f);
        Step(60.0f);
        EXPECT_NEAR(KitBody(box)->GetLinearVelocity().x, 1.0f / float(updateSpeed), 1e-5f) << "gone after it";
    }

    // 90 degrees a second for a frame: a quarter turn's sixtieth, clockwise.
    World()->m_updateSpeed = 60;
    ASSERT_TRUE(PhysicsVariable_Set(box, kPhyLinearVelocityX, 0));
    ASSERT_TRUE(PhysicsVariable_Set(box, kPhyAngularVelocity, 90));
    EXPECT_NEAR(KitBody(box)->GetAngularVelocity(), 3.1415927f / 2.0f, 1e-5f);
    const float before = KitBody(box)->GetAngle();
    Step(60.0f);
    EXPECT_NEAR(KitBody(box)->GetAngle() - before, 3.1415927f / 2.0f / 60.0f, 1e-5f);
    ASSERT_TRUE(PhysicsVariable_Get(box, kPhyRotation, 0, &value));
    EXPECT_NEAR(value.val, 90.0 / 60.0, 1e-3);
    EXPECT_NEAR(box->m_imageAngle, -90.0 / 60.0, 1e-3);
}

TEST_F(PhysicsWorldTest, DestroyedInstanceTakesItsJoints)
{
    Object(0);
    const int32_t fixture = Fixture(8, 8, 1);
    CInstance* a = Body(0, 100001, 100, 100, fixture);
    CInstance* b = Body(0, 100002, 150, 100, fixture);
    const double joint = Call("physics_joint_distance_create", {100001, 100002, 100, 100, 150, 100, 0}, a);
    ASSERT_GT(joint, 0);
    Room_MarkDestroyed(b);
    Step();
    EXPECT_EQ(Raised("physics_joint_get_value", {joint, 15}, a), "A joint does not exist");
    EXPECT_EQ(PhysicsJoint_Find(int32_t(joint)), nullptr);
}

// A change of object takes the old body; an object with physics properties gives a new one.
TEST_F(PhysicsWorldTest, ChangeOfObjectRemakesTheBody)
{
    Object(0);
    CObject& round = Object(1);
    round.m_usesPhysics = true;
    round.m_shape = 0;
    round.m_density = 1;
    round.m_shapePoints = {{0, 0}, {6, 0}};
    CInstance* thing = Body(0, 100001, 50, 50, Fixture(8, 8, 0));
    ASSERT_EQ(KitBody(thing)->GetType(), b2_staticBody);
    thing->ChangeObject(1);
    ASSERT_NE(thing->m_physicsObject, nullptr);
    const b2Shape* shape = KitBody(thing)->GetFixtureList()->GetShape();
    EXPECT_EQ(shape->GetType(), b2Shape::e_circle);
    EXPECT_NEAR(shape->m_radius, 0.6, 1e-6);
    EXPECT_EQ(KitBody(thing)->GetType(), b2_dynamicBody);
    thing->ChangeObject(0);
    EXPECT_EQ(thing->m_physicsObject, nullptr);
    EXPECT_EQ(World()->Kit()->GetBodyCount(), 0);
}

TEST_F(PhysicsWorldTest, RoomRecordScales)
{
    struct Case {
        float scale;
        bool world;
    };
    const Case cases[] = {{0.1f, true}, {0.0f, false}, {-1.0f, false}, {INFINITY, false}, {NAN, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        CRoom definition;
        definition.m_pixelsToMetres = c.scale;
        definition.m_gravityY = 10;
        Physics_Services().createRoomWorld(&definition);
        EXPECT_EQ(definition.m_hasPhysicsWorld, c.world);
        EXPECT_EQ(definition.m_physicsWorld != nullptr, c.world);
        if (c.world) {
            CRoom live;
            Physics_Services().copyRoomWorld(&live, &definition);
            ASSERT_NE(live.m_physicsWorld, nullptr);
            EXPECT_NE(live.m_physicsWorld, definition.m_physicsWorld);
            EXPECT_EQ(live.m_physicsWorld->m_scale, c.scale);
            EXPECT_EQ(live.m_physicsWorld->Kit()->GetGravity().y, 10.0f);
            Physics_DestroyRoomWorld(&live);
        }
        Physics_DestroyRoomWorld(&definition);
    }
}

} // namespace
