/*
 * Turns script calls into operations on the current room's physics world, its fixtures, instance
 * bodies and joints. Handlers read their arguments by position, look up the world, fixture, body
 * or joint they need through small shared helpers that raise the script error and hand back null,
 * and leave early on that null. Where positions or sizes are multiplied by the world's scale here,
 * that happens at the moment of the call, so a world must already exist; joint coordinates are
 * passed on as given, together with the world. A script usually creates the world, then a fixture
 * and its shape, then binds it to instances, and only then applies forces or creates joints. One
 * table ties the script names to the handlers and is registered at the end.
 */
#include "sim/PhysicsBuiltins.h"

#include <cmath>

#include "core/ArgumentGetters.h"
#include "core/CompiledServices.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceIterator.h"
#include "runner/world/Room.h"
#include "sim/PhysicsChecks.h"
#include "sim/PhysicsFixture.h"
#include "sim/PhysicsJoint.h"
#include "sim/PhysicsObject.h"
#include "sim/PhysicsParticleBuiltins.h"
#include "sim/PhysicsRoom.h"
#include "sim/PhysicsWorld.h"

namespace {

// Single precision, to match the float angle that the overlap test converts from degrees to
// radians.
constexpr float kPi = 3.1415927f;
constexpr const char* kNoWorld = "The current room does not have a physics world representation";
constexpr const char* kNoRoom = "No room is available to create a physics world for";
constexpr const char* kNoFixture = "The physics fixture does not exist";
constexpr const char* kNoBody = "The instance does not have an associated physics representation";
constexpr const char* kNoBindWorld = "Cannot bind a fixture if no physics world exists for the current room";
constexpr const char* kNoJoint = "A joint does not exist";
// An instance with any one of these three bits set is passed over by ForEachTarget, so a target
// that matches only such instances behaves like a target that matches nothing.
constexpr uint32_t kSkipped = INSTANCE_DESTROYED | INSTANCE_DEACTIVATED | INSTANCE_DESTROY_PENDING;

int32_t Int(const RValue* args, int i)
{
    return PTGetInt32(args, i);
}

float Real(const RValue* args, int i)
{
    return PTGetFloat(args, i);
}

bool Bool(const RValue* args, int i)
{
    return PTGetBool(args, i);
}

void SetReal(RValue* result, double value)
{
    RValue_MakeReal(result, value);
}

// The current room's world, or null after raising the message.
CPhysicsWorld* World(const char* message = kNoWorld)
{
    // Looked up afresh on every call, so no handler keeps a world pointer from one call to the
    // next. Callers take null to mean that the error has been raised, and must not raise a second
    // one.
    CPhysicsWorld* world = PhysicsWorld_Current();
    if (world == nullptr) PTError("%s", message);
    return world;
}

// Resolves the fixture id, which is argument 0 in every call that uses this. Null means the error
// is already raised, so callers just return.
CPhysicsFixture* Fixture(const RValue* args)
{
    CPhysicsFixture* fixture = PhysicsFixture_Find(Int(args, 0));
    if (fixture == nullptr) PTError("%s", kNoFixture);
    return fixture;
}

// Gives null both when self is not an instance and when the instance has no body. It raises
// nothing itself, because its callers differ: most report the missing body, while the debug draw
// ignores it.
CPhysicsObject* Body(PTObjectBase* self)
{
    const CInstance* instance = Instance_Of(self);
    return instance != nullptr ? instance->m_physicsObject : nullptr;
}

// Self's body, body checked first then the world; null after raising.
CPhysicsObject* BodyThenWorld(PTObjectBase* self, CPhysicsWorld** world)
{
    // The order decides which message a script sees when both are missing: the body's. When the
    // body is missing, *world is left untouched, so callers test the returned body before they use
    // the world.
    CPhysicsObject* body = Body(self);
    if (body == nullptr) {
        PTError("%s", kNoBody);
        return nullptr;
    }
    *world = World();
    return *world != nullptr ? body : nullptr;
}

// Runs visit on each usable instance that the target id selects, with self as the context for the
// iterator. The visitor returns true to go on and false to stop the walk, which lets a yes/no
// query end at its first hit. With no match, visit is never called, so callers set their default
// result beforehand.
template <typename Visit>
void ForEachTarget(int32_t target, PTObjectBase* self, Visit&& visit)
{
    InstanceIterator it;
    it.Init(target, self, self, false);
    for (; it.Get() != nullptr; it.Next()) {
        CInstance* instance = Instance_Of(it.Get());
        if (instance == nullptr || (instance->m_instanceFlags & kSkipped) != 0) continue;
        if (!visit(instance)) return;
    }
}

// World built-ins.

TWL_BUILTIN(F_PhysicsWorldCreate)
{
    // The room is checked before the scale, so without a room even a bad scale is reported as a
    // missing room. The world takes its frame rate from the room at this point.
    const float scale = Real(args, 0);
    if (Run_Room == nullptr) {
        PTError("%s", kNoRoom);
        return;
    }
    if (!PhysicsWorld_ValidScale(scale)) {
        PTError("physics_world_create() - invalid scale");
        return;
    }
    Physics_CreateRoomWorld(Run_Room, scale, Physics_FrameRate(Run_Room));
}

TWL_BUILTIN(F_PhysicsWorldGravity)
{
    // The separate room check exists for its message: without it, a missing room would be reported
    // by World() as a room that has no world. The two update settings below follow the same order.
    if (Run_Room == nullptr) {
        PTError("%s", kNoRoom);
        return;
    }
    // Gravity is handed over as given, not multiplied by the world's scale as positions are.
    if (CPhysicsWorld* world = World()) world->SetGravity(Real(args, 0), Real(args, 1));
}

TWL_BUILTIN(F_PhysicsWorldUpdateSpeed)
{
    if (Run_Room == nullptr) {
        PTError("%s", kNoRoom);
        return;
    }
    if (CPhysicsWorld* world = World()) world->m_updateSpeed = Int(args, 0);
}

TWL_BUILTIN(F_PhysicsWorldUpdateIterations)
{
    if (Run_Room == nullptr) {
        PTError("%s", kNoRoom);
        return;
    }
    if (CPhysicsWorld* world = World()) world->m_iterations = Int(args, 0);
}

TWL_BUILTIN(F_PhysicsWorldDrawDebug)
{
    if (CPhysicsWorld* world = World()) world->DrawDebug(PTGetUint32(args, 0));
}

TWL_BUILTIN(F_PhysicsPauseEnable)
{
    // Looks the world up directly instead of through World(), because its error text starts with
    // the function's name.
    CPhysicsWorld* world = PhysicsWorld_Current();
    if (world == nullptr) {
        PTError("physics_pause_enable() %s", kNoWorld);
        return;
    }
    world->m_paused = Bool(args, 0);
}

// Fixture built-ins.

TWL_BUILTIN(F_PhysicsFixtureCreate)
{
    // The script gets only the numeric id; the setters below turn it back into the fixture through
    // Fixture() on each call.
    SetReal(result, PhysicsFixture_Create()->m_id);
}

TWL_BUILTIN(F_PhysicsFixtureSetKinematic)
{
    // Works in one direction only: the call takes no value, and no other handler here clears the
    // flag again.
    if (CPhysicsFixture* f = Fixture(args)) f->m_kinematic = true;
}

TWL_BUILTIN(F_PhysicsFixtureSetAwake)
{
    if (CPhysicsFixture* f = Fixture(args)) f->m_awake = Bool(args, 1);
}

TWL_BUILTIN(F_PhysicsFixtureSetDensity)
{
    if (CPhysicsFixture* f = Fixture(args)) f->m_density = Real(args, 1);
}

TWL_BUILTIN(F_PhysicsFixtureSetRestitution)
{
    if (CPhysicsFixture* f = Fixture(args)) f->m_restitution = Real(args, 1);
}

TWL_BUILTIN(F_PhysicsFixtureSetFriction)
{
    if (CPhysicsFixture* f = Fixture(args)) {
        const float friction = Real(args, 1);
        // Negative friction becomes 0, so -0.5 is stored as 0. SetMaterial applies the same floor
        // to bodies that are already bound; density and restitution have no such floor in either
        // place.
        f->m_friction = friction < 0.0f ? 0.0f : friction;
    }
}

TWL_BUILTIN(F_PhysicsFixtureSetCollisionGroup)
{
    // Keeps the low 16 bits and reads them as a signed number, so the stored group lies between
    // -32768 and 32767. For example 65535 (0xFFFF) becomes -1, and 70000 becomes 70000 - 65536 =
    // 4464. Going through unsigned types first keeps the masking well defined for negative input:
    // -1 stays -1.
    if (CPhysicsFixture* f = Fixture(args)) f->m_group = int32_t(int16_t(uint16_t(uint32_t(Int(args, 1)) & 0xFFFFu)));
}

TWL_BUILTIN(F_PhysicsFixtureSetSensor)
{
    if (CPhysicsFixture* f = Fixture(args)) f->m_sensor = Bool(args, 1);
}

TWL_BUILTIN(F_PhysicsFixtureSetLinearDamping)
{
    if (CPhysicsFixture* f = Fixture(args)) f->m_linearDamping = Real(args, 1);
}

TWL_BUILTIN(F_PhysicsFixtureSetAngularDamping)
{
    if (CPhysicsFixture* f = Fixture(args)) f->m_angularDamping = Real(args, 1);
}

TWL_BUILTIN(F_PhysicsFixtureSetCircleShape)
{
    CPhysicsFixture* f = Fixture(args);
    if (f == nullptr) return;
    // The radius is scaled before it is stored, so the fixture holds world units and not room
    // units. With a scale of 0.1, a radius of 32 is stored as 3.2. That is why this call needs a
    // world although it changes only the fixture.
    if (CPhysicsWorld* world = World()) f->SetCircleShape(Real(args, 1) * world->m_scale);
}

TWL_BUILTIN(F_PhysicsFixtureSetBoxShape)
{
    CPhysicsFixture* f = Fixture(args);
    if (f == nullptr) return;
    // Both sizes are scaled by the same factor, so the box keeps its proportions.
    if (CPhysicsWorld* world = World()) f->SetBoxShape(Real(args, 1) * world->m_scale, Real(args, 2) * world->m_scale);
}

TWL_BUILTIN(F_PhysicsFixtureSetEdgeShape)
{
    CPhysicsFixture* f = Fixture(args);
    if (f == nullptr) return;
    if (CPhysicsWorld* world = World()) {
        // Both end points of the edge, arguments 1 to 4, are scaled; a coordinate left out would
        // bend the edge out of place.
        const float s = world->m_scale;
        f->SetEdgeShape(Real(args, 1) * s, Real(args, 2) * s, Real(args, 3) * s, Real(args, 4) * s);
    }
}

TWL_BUILTIN(F_PhysicsFixtureSetPolygonShape)
{
    // Needs no world, since there is nothing to scale yet: the points arrive one by one through
    // F_PhysicsFixtureAddPoint, which scales each of them.
    if (CPhysicsFixture* f = Fixture(args)) f->SetPolygonShape();
}

TWL_BUILTIN(F_PhysicsFixtureSetChainShape)
{
    // Like the polygon, this only chooses the shape and takes its flag from argument 1; no
    // coordinates are involved, so no world is needed.
    if (CPhysicsFixture* f = Fixture(args)) f->SetChainShape(Bool(args, 1));
}

TWL_BUILTIN(F_PhysicsFixtureAddPoint)
{
    CPhysicsFixture* f = Fixture(args);
    if (f == nullptr) return;
    CPhysicsWorld* world = World();
    if (world == nullptr) return;
    // The fixture itself decides whether to take the point, and the single message covers every
    // reason for refusal. The point is tested in scaled coordinates.
    if (!f->AddPoint(Real(args, 1) * world->m_scale, Real(args, 2) * world->m_scale))
        PTError("The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 points");
}

// Shared body of both bind calls; ox and oy are the offsets, zero for the plain form. It checks
// the fixture, then the world, then the offsets, and creates no body until all three have passed.
void Bind(RValue* result, PTObjectBase* self, const RValue* args, float ox, float oy)
{
    // Set first so that every early return below leaves -1 as the script's result.
    SetReal(result, -1);
    CPhysicsFixture* f = Fixture(args);
    if (f == nullptr) return;
    CPhysicsWorld* world = World(kNoBindWorld);
    if (world == nullptr) return;
    // The name in the message is that of the extended call because only that one can fail here:
    // the plain bind passes 0, 0, which is finite.
    if (!PhysicsCheck_Finite("physics_fixture_bind_ext", {ox, oy})) return;
    int32_t last = -1;
    ForEachTarget(Int(args, 1), self, [&](CInstance* instance) {
        // Each matching instance gets its own CreateBody call with the same fixture, and only the
        // value from the last one is kept. If three instances match and the calls give 4, 5 and 6,
        // the script receives 6; if none match, it receives -1.
        last = PhysicsWorld_CreateBody(world, f, instance, ox, oy, false);
        return true;
    });
    SetReal(result, last);
}

TWL_BUILTIN(F_PhysicsFixtureBind)
{
    Bind(result, self, args, 0.0f, 0.0f);
}

TWL_BUILTIN(F_PhysicsFixtureBindExt)
{
    Bind(result, self, args, Real(args, 2), Real(args, 3));
}

TWL_BUILTIN(F_PhysicsFixtureDelete)
{
    // Passes the id on without Fixture(), so this handler raises no error of its own for an id
    // that names no fixture.
    PhysicsFixture_Delete(Int(args, 0));
}

// Forces and body properties.

template <void (CPhysicsObject::*Apply)(float, float, float, float)>
void ApplyAt(PTObjectBase* self, const RValue* args)
{
    // Common path of the four force and impulse calls; the template argument picks the
    // CPhysicsObject method, so the checks and the scaling are written once.
    CPhysicsWorld* world = nullptr;
    CPhysicsObject* body = BodyThenWorld(self, &world);
    if (body == nullptr) return;
    // Only the point of application is scaled; the x and y parts of the force or impulse go
    // through unchanged. With a scale of 0.1, arguments (100, 50, 3, 4) reach the body as (10, 5,
    // 3, 4).
    const float s = world->m_scale;
    (body->*Apply)(Real(args, 0) * s, Real(args, 1) * s, Real(args, 2), Real(args, 3));
}

TWL_BUILTIN(F_PhysicsApplyForce)
{
    ApplyAt<&CPhysicsObject::ApplyForce>(self, args);
}

TWL_BUILTIN(F_PhysicsApplyImpulse)
{
    ApplyAt<&CPhysicsObject::ApplyImpulse>(self, args);
}

TWL_BUILTIN(F_PhysicsApplyLocalForce)
{
    ApplyAt<&CPhysicsObject::ApplyLocalForce>(self, args);
}

TWL_BUILTIN(F_PhysicsApplyLocalImpulse)
{
    ApplyAt<&CPhysicsObject::ApplyLocalImpulse>(self, args);
}

TWL_BUILTIN(F_PhysicsApplyAngularImpulse)
{
    CPhysicsWorld* world = nullptr;
    // The world's scale is not used, but the call still requires a world and raises an error
    // without one, unlike F_PhysicsApplyTorque, which asks only for a body.
    if (CPhysicsObject* body = BodyThenWorld(self, &world)) body->ApplyAngularImpulse(Real(args, 0));
}

TWL_BUILTIN(F_PhysicsApplyTorque)
{
    CPhysicsObject* body = Body(self);
    if (body == nullptr) {
        PTError("%s", kNoBody);
        return;
    }
    body->ApplyTorque(Real(args, 0));
}

TWL_BUILTIN(F_PhysicsMassProperties)
{
    CPhysicsWorld* world = nullptr;
    CPhysicsObject* body = BodyThenWorld(self, &world);
    if (body == nullptr) return;
    const float s = world->m_scale;
    // Arguments 1 and 2 are a position and are scaled; arguments 0 and 3 are passed as given.
    body->SetMassProperties(Real(args, 0), Real(args, 1) * s, Real(args, 2) * s, Real(args, 3));
}

TWL_BUILTIN(F_PhysicsDrawDebug)
{
    CPhysicsWorld* world = World();
    if (world == nullptr) return;
    // An instance without a body draws nothing and raises no error, whereas a missing world does
    // raise one. The factor is the inverse of the scale because drawing goes from world units back
    // to room units: a scale of 0.1 gives 10.
    if (const CPhysicsObject* body = Body(self)) body->DrawDebug(1.0f / world->m_scale);
}

TWL_BUILTIN(F_PhysicsTestOverlap)
{
    // The answer is 0 unless an overlap is found, and it stays 0 on every error path.
    SetReal(result, 0);
    CInstance* me = Instance_Of(self);
    if (me == nullptr || me->m_physicsObject == nullptr) {
        PTError("%s", kNoBody);
        return;
    }
    int32_t target = Int(args, 3);
    // Replaces -1 by the caller's own id, so the walk below is given a concrete instance id.
    if (target == -1) target = me->m_id;
    CPhysicsWorld* world = World();
    if (world == nullptr) return;
    const float s = world->m_scale;
    // Position is scaled into world units and the angle goes from degrees to radians: 90 becomes
    // about 1.5708.
    const float x = Real(args, 0) * s, y = Real(args, 1) * s, angle = Real(args, 2) * kPi / 180.0f;
    ForEachTarget(target, self, [&](CInstance* instance) {
        // The instance is tested as if it stood at the given position and angle. The first hit
        // settles the answer, so the visitor then returns false and the remaining targets are not
        // examined.
        if (!PhysicsWorld_TestOverlap(me, instance, x, y, angle)) return true;
        SetReal(result, 1);
        return false;
    });
}

TWL_BUILTIN(F_PhysicsRemoveFixture)
{
    // The result stays -1 when there is no world or when no matching instance has a body, which
    // tells those cases apart from a removal that failed, reported as 0.
    SetReal(result, -1);
    CPhysicsWorld* world = World(kNoBindWorld);
    if (world == nullptr) return;
    const int32_t index = Int(args, 1);
    // The removal is tried on every matching instance, and each one with a body overwrites the
    // result. If the first gives 1 and the last gives 0, the script sees 0 although a fixture was
    // removed.
    ForEachTarget(Int(args, 0), self, [&](CInstance* instance) {
        if (instance->m_physicsObject != nullptr)
            SetReal(result, instance->m_physicsObject->RemoveFixture(world, index) ? 1 : 0);
        return true;
    });
}

// Reads one property of one fixture on self's body; argument 0 is the fixture's index on that
// body, not the id that the fixture setters take. The template argument selects the getter. A
// missing body leaves -1 after the error.
template <float (CPhysicsObject::*Get)(int32_t) const>
void GetMaterial(RValue* result, PTObjectBase* self, const RValue* args)
{
    SetReal(result, -1);
    const CPhysicsObject* body = Body(self);
    if (body == nullptr) {
        PTError("%s", kNoBody);
        return;
    }
    SetReal(result, (body->*Get)(Int(args, 0)));
}

// Writes one property of one fixture on self's body, with the index in argument 0 and the value in
// argument 1. kFloorAtZero raises negative values to 0 and is set only for friction. The result is
// 0 whether or not the call succeeds.
template <void (CPhysicsObject::*Set)(int32_t, float), bool kFloorAtZero>
void SetMaterial(RValue* result, PTObjectBase* self, const RValue* args)
{
    SetReal(result, 0);
    CPhysicsObject* body = Body(self);
    if (body == nullptr) {
        PTError("%s", kNoBody);
        return;
    }
    float value = Real(args, 1);
    if (kFloorAtZero && value < 0.0f) value = 0.0f;
    (body->*Set)(Int(args, 0), value);
}

TWL_BUILTIN(F_PhysicsGetFriction)
{
    GetMaterial<&CPhysicsObject::GetFixtureFriction>(result, self, args);
}

TWL_BUILTIN(F_PhysicsGetDensity)
{
    GetMaterial<&CPhysicsObject::GetFixtureDensity>(result, self, args);
}

TWL_BUILTIN(F_PhysicsGetRestitution)
{
    GetMaterial<&CPhysicsObject::GetFixtureRestitution>(result, self, args);
}

TWL_BUILTIN(F_PhysicsSetFriction)
{
    SetMaterial<&CPhysicsObject::SetFixtureFriction, true>(result, self, args);
}

TWL_BUILTIN(F_PhysicsSetDensity)
{
    SetMaterial<&CPhysicsObject::SetFixtureDensity, false>(result, self, args);
}

TWL_BUILTIN(F_PhysicsSetRestitution)
{
    SetMaterial<&CPhysicsObject::SetFixtureRestitution, false>(result, self, args);
}

// Joints.

// The two instances' bodies for a creator named name; null after raising.
bool JointBodies(const char* name, PTObjectBase* self, PTObjectBase* other, const RValue* args, b2Body** a, b2Body** b)
{
    // Either may be null, because self or other need not be an instance; both are handed to
    // Physics_FindJointInstance as context for resolving the two targets.
    CInstance* me = Instance_Of(self);
    CInstance* them = Instance_Of(other);
    CInstance* instances[2] = {nullptr, nullptr};
    // Resolves arguments 0 and 1 in order and stops at the first that finds nothing, so the
    // message names that target. No body is looked at until both instances are known.
    for (int i = 0; i < 2; ++i) {
        const int32_t target = Int(args, i);
        instances[i] = Physics_FindJointInstance(target, me, them);
        if (instances[i] == nullptr) {
            PTError("Unable to find instance: %d", target);
            return false;
        }
    }
    // Without a world the missing body is only a consequence, so the message then names the
    // missing world instead. The outputs are written only after this check, which keeps a and b
    // null on every failure.
    if (instances[0]->m_physicsObject == nullptr || instances[1]->m_physicsObject == nullptr) {
        if (PhysicsWorld_Current() != nullptr)
            PTError("%s: An instance does not have an associated physics representation", name);
        else
            PTError("%s", kNoWorld);
        return false;
    }
    *a = instances[0]->m_physicsObject->m_body;
    *b = instances[1]->m_physicsObject->m_body;
    return true;
}

// Final step of every joint creator. Arguments 0 and 1 belong to the two instances, which is why
// the creators fill params from argument 2 onwards. gear1 and gear2 matter only for the gear kind
// and keep their default 0 otherwise.
void CreateJoint(const char* name, int32_t kind, RValue* result, PTObjectBase* self, PTObjectBase* other,
                 const RValue* args, const PhysicsJointParams& params, int32_t gear1 = 0, int32_t gear2 = 0)
{
    // The script gets -1 on any failure below and the value from PhysicsJoint_CreateKind on
    // success.
    SetReal(result, -1);
    b2Body* a = nullptr;
    b2Body* b = nullptr;
    if (!JointBodies(name, self, other, args, &a, &b)) return;
    // A gear joins two existing joints, so both ids must resolve first. This test comes after the
    // bodies and before the world, which fixes the order in which errors are reported.
    if (kind == kJointGear && (PhysicsJoint_Find(gear1) == nullptr || PhysicsJoint_Find(gear2) == nullptr)) {
        PTError("%s", kNoJoint);
        return;
    }
    CPhysicsWorld* world = World();
    if (world == nullptr) return;
    SetReal(result, PhysicsJoint_CreateKind(world, kind, a, b, params, gear1, gear2));
}

TWL_BUILTIN(F_PhysicsJointDistanceCreate)
{
    PhysicsJointParams p;
    // Coordinates go into params unscaled, here and in the other creators, unlike the shape and
    // force calls; the world is passed along with them to PhysicsJoint_CreateKind.
    p.x1 = Real(args, 2), p.y1 = Real(args, 3), p.x2 = Real(args, 4), p.y2 = Real(args, 5);
    p.collide = Bool(args, 6);
    CreateJoint("physics_joint_distance_create", kJointDistance, result, self, other, args, p);
}

TWL_BUILTIN(F_PhysicsJointRopeCreate)
{
    PhysicsJointParams p;
    p.x1 = Real(args, 2), p.y1 = Real(args, 3), p.x2 = Real(args, 4), p.y2 = Real(args, 5);
    p.length = Real(args, 6);
    p.collide = Bool(args, 7);
    CreateJoint("physics_joint_rope_create", kJointRope, result, self, other, args, p);
}

TWL_BUILTIN(F_PhysicsJointRevoluteCreate)
{
    PhysicsJointParams p;
    p.x1 = Real(args, 2), p.y1 = Real(args, 3);
    p.lower = Real(args, 4), p.upper = Real(args, 5);
    p.limit = Bool(args, 6);
    p.maxMotor = Real(args, 7), p.motorSpeed = Real(args, 8);
    // The motor flag comes after its torque and speed here and in the prismatic joint, but before
    // them in the wheel joint. The argument numbers therefore can't be copied from one creator to
    // another.
    p.motor = Bool(args, 9);
    p.collide = Bool(args, 10);
    CreateJoint("physics_joint_revolute_create", kJointRevolute, result, self, other, args, p);
}

TWL_BUILTIN(F_PhysicsJointPrismaticCreate)
{
    PhysicsJointParams p;
    p.x1 = Real(args, 2), p.y1 = Real(args, 3), p.x2 = Real(args, 4), p.y2 = Real(args, 5);
    p.lower = Real(args, 6), p.upper = Real(args, 7);
    p.limit = Bool(args, 8);
    p.maxMotor = Real(args, 9), p.motorSpeed = Real(args, 10);
    p.motor = Bool(args, 11);
    p.collide = Bool(args, 12);
    CreateJoint("physics_joint_prismatic_create", kJointPrismatic, result, self, other, args, p);
}

TWL_BUILTIN(F_PhysicsJointPulleyCreate)
{
    PhysicsJointParams p;
    // The g points take arguments 2 to 5 and push x1 to argument 6, whereas the other creators
    // that use x1 read it from argument 2.
    p.gx1 = Real(args, 2), p.gy1 = Real(args, 3), p.gx2 = Real(args, 4), p.gy2 = Real(args, 5);
    p.x1 = Real(args, 6), p.y1 = Real(args, 7), p.x2 = Real(args, 8), p.y2 = Real(args, 9);
    p.ratio = Real(args, 10);
    p.collide = Bool(args, 11);
    CreateJoint("physics_joint_pulley_create", kJointPulley, result, self, other, args, p);
}

TWL_BUILTIN(F_PhysicsJointWheelCreate)
{
    PhysicsJointParams p;
    p.x1 = Real(args, 2), p.y1 = Real(args, 3), p.x2 = Real(args, 4), p.y2 = Real(args, 5);
    // Reads the flag at 6 ahead of the motor values at 7 and 8, the reverse of the revolute order.
    p.motor = Bool(args, 6);
    p.maxMotor = Real(args, 7), p.motorSpeed = Real(args, 8);
    p.frequency = Real(args, 9), p.dampingRatio = Real(args, 10);
    p.collide = Bool(args, 11);
    CreateJoint("physics_joint_wheel_create", kJointWheel, result, self, other, args, p);
}

TWL_BUILTIN(F_PhysicsJointWeldCreate)
{
    PhysicsJointParams p;
    p.x1 = Real(args, 2), p.y1 = Real(args, 3);
    p.reference = Real(args, 4);
    p.frequency = Real(args, 5), p.dampingRatio = Real(args, 6);
    p.collide = Bool(args, 7);
    CreateJoint("physics_joint_weld_create", kJointWeld, result, self, other, args, p);
}

TWL_BUILTIN(F_PhysicsJointFrictionCreate)
{
    PhysicsJointParams p;
    p.x1 = Real(args, 2), p.y1 = Real(args, 3);
    p.maxForce = Real(args, 4), p.maxTorque = Real(args, 5);
    p.collide = Bool(args, 6);
    CreateJoint("physics_joint_friction_create", kJointFriction, result, self, other, args, p);
}

TWL_BUILTIN(F_PhysicsJointGearCreate)
{
    PhysicsJointParams p;
    // The ratio is the only field taken from the script; arguments 2 and 3 are joint ids and go to
    // CreateJoint separately, not through params.
    p.ratio = Real(args, 4);
    CreateJoint("physics_joint_gear_create", kJointGear, result, self, other, args, p, Int(args, 2), Int(args, 3));
}

// Resolves the joint id in argument 0 for the calls that act on an existing joint; null means the
// error has been raised.
CPhysicsJoint* Joint(const RValue* args)
{
    CPhysicsJoint* joint = PhysicsJoint_Find(Int(args, 0));
    if (joint == nullptr) PTError("%s", kNoJoint);
    return joint;
}

TWL_BUILTIN(F_PhysicsJointEnableMotor)
{
    if (CPhysicsJoint* joint = Joint(args)) PhysicsJoint_EnableMotor(joint, Bool(args, 1));
}

TWL_BUILTIN(F_PhysicsJointGetValue)
{
    // A missing joint yields -1, which a script can't tell from a real value of -1 by the result
    // alone.
    SetReal(result, -1);
    if (CPhysicsJoint* joint = Joint(args)) SetReal(result, PhysicsJoint_GetValue(joint, Int(args, 1)));
}

TWL_BUILTIN(F_PhysicsJointSetValue)
{
    if (CPhysicsJoint* joint = Joint(args)) PhysicsJoint_SetValue(joint, Int(args, 1), Real(args, 2));
}

TWL_BUILTIN(F_PhysicsJointDelete)
{
    // Requires a world but does not look the joint up through Joint(), so an unknown id raises no
    // error here.
    if (World() == nullptr) return;
    PhysicsJoint_Delete(Int(args, 0));
}

#undef TWL_PHYSICS_PARTICLE

// Each row gives the script name, the handler and the number of arguments. That number must cover
// the highest index the handler reads: F_PhysicsJointPrismaticCreate reads up to argument 12, so
// its row says 13. The particle handlers are declared in their own header and only listed here.
const BuiltinFunctionRow kPhysicsFunctions[] = {
    {"physics_world_create", F_PhysicsWorldCreate, 1, 1},
    {"physics_world_gravity", F_PhysicsWorldGravity, 2, 1},
    {"physics_world_update_speed", F_PhysicsWorldUpdateSpeed, 1, 1},
    {"physics_world_update_iterations", F_PhysicsWorldUpdateIterations, 1, 1},
    {"physics_world_draw_debug", F_PhysicsWorldDrawDebug, 1, 1},
    {"physics_pause_enable", F_PhysicsPauseEnable, 1, 1},
    {"physics_fixture_create", F_PhysicsFixtureCreate, 0, 1},
    {"physics_fixture_set_kinematic", F_PhysicsFixtureSetKinematic, 1, 1},
    {"physics_fixture_set_awake", F_PhysicsFixtureSetAwake, 2, 1},
    {"physics_fixture_set_density", F_PhysicsFixtureSetDensity, 2, 1},
    {"physics_fixture_set_restitution", F_PhysicsFixtureSetRestitution, 2, 1},
    {"physics_fixture_set_friction", F_PhysicsFixtureSetFriction, 2, 1},
    {"physics_fixture_set_collision_group", F_PhysicsFixtureSetCollisionGroup, 2, 1},
    {"physics_fixture_set_sensor", F_PhysicsFixtureSetSensor, 2, 1},
    {"physics_fixture_set_linear_damping", F_PhysicsFixtureSetLinearDamping, 2, 1},
    {"physics_fixture_set_angular_damping", F_PhysicsFixtureSetAngularDamping, 2, 1},
    {"physics_fixture_set_circle_shape", F_PhysicsFixtureSetCircleShape, 2, 1},
    {"physics_fixture_set_box_shape", F_PhysicsFixtureSetBoxShape, 3, 1},
    {"physics_fixture_set_edge_shape", F_PhysicsFixtureSetEdgeShape, 5, 1},
    {"physics_fixture_set_polygon_shape", F_PhysicsFixtureSetPolygonShape, 1, 1},
    {"physics_fixture_set_chain_shape", F_PhysicsFixtureSetChainShape, 2, 1},
    {"physics_fixture_add_point", F_PhysicsFixtureAddPoint, 3, 1},
    {"physics_fixture_bind", F_PhysicsFixtureBind, 2, 1},
    {"physics_fixture_bind_ext", F_PhysicsFixtureBindExt, 4, 1},
    {"physics_fixture_delete", F_PhysicsFixtureDelete, 1, 1},
    {"physics_apply_force", F_PhysicsApplyForce, 4, 1},
    {"physics_apply_impulse", F_PhysicsApplyImpulse, 4, 1},
    {"physics_apply_angular_impulse", F_PhysicsApplyAngularImpulse, 1, 1},
    {"physics_apply_local_force", F_PhysicsApplyLocalForce, 4, 1},
    {"physics_apply_local_impulse", F_PhysicsApplyLocalImpulse, 4, 1},
    {"physics_apply_torque", F_PhysicsApplyTorque, 1, 1},
    {"physics_mass_properties", F_PhysicsMassProperties, 4, 1},
    {"physics_draw_debug", F_PhysicsDrawDebug, 0, 1},
    {"physics_test_overlap", F_PhysicsTestOverlap, 4, 1},
    {"physics_remove_fixture", F_PhysicsRemoveFixture, 2, 1},
    {"physics_get_friction", F_PhysicsGetFriction, 1, 1},
    {"physics_get_density", F_PhysicsGetDensity, 1, 1},
    {"physics_get_restitution", F_PhysicsGetRestitution, 1, 1},
    {"physics_set_friction", F_PhysicsSetFriction, 2, 1},
    {"physics_set_density", F_PhysicsSetDensity, 2, 1},
    {"physics_set_restitution", F_PhysicsSetRestitution, 2, 1},
    {"physics_joint_distance_create", F_PhysicsJointDistanceCreate, 7, 1},
    {"physics_joint_rope_create", F_PhysicsJointRopeCreate, 8, 1},
    {"physics_joint_revolute_create", F_PhysicsJointRevoluteCreate, 11, 1},
    {"physics_joint_prismatic_create", F_PhysicsJointPrismaticCreate, 13, 1},
    {"physics_joint_pulley_create", F_PhysicsJointPulleyCreate, 12, 1},
    {"physics_joint_wheel_create", F_PhysicsJointWheelCreate, 12, 1},
    {"physics_joint_gear_create", F_PhysicsJointGearCreate, 5, 1},
    {"physics_joint_weld_create", F_PhysicsJointWeldCreate, 8, 1},
    {"physics_joint_friction_create", F_PhysicsJointFrictionCreate, 7, 1},
    {"physics_joint_enable_motor", F_PhysicsJointEnableMotor, 2, 1},
    {"physics_joint_get_value", F_PhysicsJointGetValue, 2, 1},
    {"physics_joint_set_value", F_PhysicsJointSetValue, 3, 1},
    {"physics_joint_delete", F_PhysicsJointDelete, 1, 1},
    {"physics_particle_create", F_PhysicsParticleCreate, 8, 1},
    {"physics_particle_delete", F_PhysicsParticleDelete, 1, 1},
    {"physics_particle_delete_region_circle", F_PhysicsParticleDeleteRegionCircle, 3, 1},
    {"physics_particle_delete_region_box", F_PhysicsParticleDeleteRegionBox, 4, 1},
    {"physics_particle_delete_region_poly", F_PhysicsParticleDeleteRegionPoly, 1, 1},
    {"physics_particle_set_flags", F_PhysicsParticleSetFlags, 2, 1},
    {"physics_particle_set_category_flags", F_PhysicsParticleSetCategoryFlags, 2, 1},
    {"physics_particle_draw", F_PhysicsParticleDraw, 4, 1},
    {"physics_particle_draw_ext", F_PhysicsParticleDrawExt, 9, 1},
    {"physics_particle_count", F_PhysicsParticleCount, 0, 1},
    {"physics_particle_get_data", F_PhysicsParticleGetData, 2, 1},
    {"physics_particle_get_data_particle", F_PhysicsParticleGetDataParticle, 2, 1},
    {"physics_particle_group_begin", F_PhysicsParticleGroupBegin, 12, 1},
    {"physics_particle_group_circle", F_PhysicsParticleGroupCircle, 2, 1},
    {"physics_particle_group_box", F_PhysicsParticleGroupBox, 3, 1},
    {"physics_particle_group_polygon", F_PhysicsParticleGroupPolygon, 1, 1},
    {"physics_particle_group_add_point", F_PhysicsParticleGroupAddPoint, 3, 1},
    {"physics_particle_group_end", F_PhysicsParticleGroupEnd, 0, 1},
    {"physics_particle_group_join", F_PhysicsParticleGroupJoin, 2, 1},
    {"physics_particle_group_delete", F_PhysicsParticleGroupDelete, 1, 1},
    {"physics_particle_group_count", F_PhysicsParticleGroupCount, 1, 1},
    {"physics_particle_group_get_data", F_PhysicsParticleGroupGetData, 3, 1},
    {"physics_particle_group_get_mass", F_PhysicsParticleGroupGetMass, 1, 1},
    {"physics_particle_group_get_inertia", F_PhysicsParticleGroupGetInertia, 1, 1},
    {"physics_particle_group_get_centre_x", F_PhysicsParticleGroupGetCentreX, 1, 1},
    {"physics_particle_group_get_centre_y", F_PhysicsParticleGroupGetCentreY, 1, 1},
    {"physics_particle_group_get_vel_x", F_PhysicsParticleGroupGetVelX, 1, 1},
    {"physics_particle_group_get_vel_y", F_PhysicsParticleGroupGetVelY, 1, 1},
    {"physics_particle_group_get_ang_vel", F_PhysicsParticleGroupGetAngVel, 1, 1},
    {"physics_particle_group_get_x", F_PhysicsParticleGroupGetX, 1, 1},
    {"physics_particle_group_get_y", F_PhysicsParticleGroupGetY, 1, 1},
    {"physics_particle_group_get_angle", F_PhysicsParticleGroupGetAngle, 1, 1},
    {"physics_particle_set_group_flags", F_PhysicsParticleSetGroupFlags, 2, 1},
    {"physics_particle_get_group_flags", F_PhysicsParticleGetGroupFlags, 1, 1},
    {"physics_particle_get_max_count", F_PhysicsParticleGetMaxCount, 0, 1},
    {"physics_particle_get_radius", F_PhysicsParticleGetRadius, 0, 1},
    {"physics_particle_get_density", F_PhysicsParticleGetDensity, 0, 1},
    {"physics_particle_get_damping", F_PhysicsParticleGetDamping, 0, 1},
    {"physics_particle_get_gravity_scale", F_PhysicsParticleGetGravityScale, 0, 1},
    {"physics_particle_set_max_count", F_PhysicsParticleSetMaxCount, 1, 1},
    {"physics_particle_set_radius", F_PhysicsParticleSetRadius, 1, 1},
    {"physics_particle_set_density", F_PhysicsParticleSetDensity, 1, 1},
    {"physics_particle_set_damping", F_PhysicsParticleSetDamping, 1, 1},
    {"physics_particle_set_gravity_scale", F_PhysicsParticleSetGravityScale, 1, 1},
};
// A row added or dropped without changing this number stops the build, which catches accidental
// edits to the table.
static_assert(sizeof(kPhysicsFunctions) / sizeof(kPhysicsFunctions[0]) == 98);

} // namespace

// The only way in from outside: the handlers above sit in an unnamed namespace and are reached
// through the table's function pointers.
void RegisterPhysicsFunctions()
{
    Function_AddTable(kPhysicsFunctions);
}
