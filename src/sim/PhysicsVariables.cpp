/*
 * Reads and writes the physics variables of an instance by translating between script units
 * (pixels, degrees, pixels per frame) and the kit's metres, radians and seconds. Both entry points
 * find the body through the instance's physics object and take the scale from the current world. A
 * return of true means the access was dealt with, even if nothing changed, while false follows a
 * reported error. They treat a missing body differently: reading gives undefined, writing is an
 * error.
 */
#include "sim/PhysicsVariables.h"

#include <cmath>

#include "core/Error.h"
#include "core/RValue.h"
#include "runner/world/Instance.h"
#include "runner/world/Object.h"
#include "runner/world/Room.h"
#include "sim/PhysicsChecks.h"
#include "sim/PhysicsObject.h"
#include "sim/PhysicsRoom.h"
#include "sim/PhysicsWorld.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr const char* kNoPhysicsWorld = "Can not set any physics properties as physics has not been in this room.";
constexpr const char* kNoPhysicsObject =
    "Can not set the physics property for object \"%s\", as physics have not been enabled for this object.";

// Returns true so that a getter case can store its value and report success in one statement.
bool Real(RValue* result, double value)
{
    RValue_MakeReal(result, value);
    return true;
}

bool Undefined(RValue* result)
{
    RValue_MakeUndefined(result);
    return true;
}

// Meant for the four indexed variables alone; anything that is not one of the first three gets the
// last name.
const char* IndexedName(PhysicsVariable variable)
{
    switch (variable) {
    case kPhyCollisionX:
        return "phy_collision_x";
    case kPhyCollisionY:
        return "phy_collision_y";
    case kPhyNormalX:
        return "phy_col_normal_x";
    default:
        return "phy_col_normal_y";
    }
}

float Rate()
{
    return float(Physics_FrameRate(Run_Room));
}

} // namespace

bool PhysicsVariable_Get(CInstance* instance, PhysicsVariable variable, int32_t arrayIndex, RValue* result)
{
    // The comparison relies on enum order: kPhyCollisionX and whatever follows it must be the
    // indexed variables, so a new plain variable belongs before it. The test precedes the body
    // lookup, so a negative index is an error even for an instance without a body.
    if (variable >= kPhyCollisionX && arrayIndex < 0) {
        PTError("Invalid index passed to %s %d", IndexedName(variable), arrayIndex);
        return false;
    }
    const CPhysicsObject* object = instance->m_physicsObject;
    if (object == nullptr || object->m_body == nullptr) return Undefined(result);
    const b2Body* body = object->m_body;
    const CPhysicsWorld* world = PhysicsWorld_Current();
    // Those without unit conversions answer without a world.
    switch (variable) {
    case kPhyRotation:
        // Radians to degrees: an angle of 1.5707964 reads as 90.
        return Real(result, body->GetAngle() * 180.0f / kPi);
    case kPhyAngularVelocity:
        return Real(result, body->GetAngularVelocity() * 180.0f / kPi);
    case kPhyAngularDamping:
        return Real(result, body->GetAngularDamping());
    case kPhyLinearDamping:
        return Real(result, body->GetLinearDamping());
    case kPhyBullet:
        return Real(result, body->IsBullet() ? 1 : 0);
    case kPhyFixedRotation:
        return Real(result, body->IsFixedRotation() ? 1 : 0);
    case kPhyActive:
        return Real(result, body->IsEnabled() ? 1 : 0);
    case kPhyMass:
        return Real(result, body->GetMass());
    case kPhyInertia:
        return Real(result, body->GetInertia());
    case kPhyDynamic:
        return Real(result, body->GetType() == b2_dynamicBody ? 1 : 0);
    case kPhyKinematic:
        return Real(result, body->GetType() == b2_kinematicBody ? 1 : 0);
    case kPhySleeping:
        return Real(result, body->IsAwake() ? 0 : 1);
    default:
        break;
    }
    // Everything below needs the world, for its scale or for its collision records.
    if (world == nullptr) return Undefined(result);
    const float s = world->m_scale;
    float x = 0.0f, y = 0.0f;
    switch (variable) {
    case kPhyPositionX:
        // The scale is metres per pixel, so dividing gives pixels: 3.2 metres at scale 0.1 reads
        // as 32.
        return Real(result, body->GetPosition().x / s);
    case kPhyPositionY:
        return Real(result, body->GetPosition().y / s);
    case kPhyLinearVelocityX:
        return Real(result, body->GetLinearVelocity().x / s);
    case kPhyLinearVelocityY:
        return Real(result, body->GetLinearVelocity().y / s);
    case kPhySpeedX:
        // Kit velocity is per second and this speed is per frame. At scale 0.1 and 60 frames a
        // second, 6 metres a second is 60 pixels a second, which reads as 1.
        return Real(result, body->GetLinearVelocity().x / s / Rate());
    case kPhySpeedY:
        return Real(result, body->GetLinearVelocity().y / s / Rate());
    case kPhySpeed:
        return Real(result, body->GetLinearVelocity().Length() / s / Rate());
    case kPhyComX:
        return Real(result, body->GetWorldCenter().x / s);
    case kPhyComY:
        return Real(result, body->GetWorldCenter().y / s);
    case kPhyPositionXPrevious:
        return Real(result, object->m_previousX / s);
    case kPhyPositionYPrevious:
        return Real(result, object->m_previousY / s);
    case kPhyCollisionPoints:
        return Real(result, world->GetCollisionPointCount(instance));
    case kPhyCollisionX:
        // Each of these four lookups fetches both coordinates and hands back one. If the world has
        // no entry at that index, result is not written here and the call still returns true.
        return world->GetCollisionPoint(instance, arrayIndex, &x, &y) ? Real(result, x) : true;
    case kPhyCollisionY:
        return world->GetCollisionPoint(instance, arrayIndex, &x, &y) ? Real(result, y) : true;
    case kPhyNormalX:
        return world->GetCollisionNormal(instance, arrayIndex, &x, &y) ? Real(result, x) : true;
    case kPhyNormalY:
        return world->GetCollisionNormal(instance, arrayIndex, &x, &y) ? Real(result, y) : true;
    default:
        return Undefined(result);
    }
}

bool PhysicsVariable_Set(CInstance* instance, PhysicsVariable variable, double value)
{
    // These are the writes that multiply by the scale, so they need a room with a world. A new
    // variable that uses s in the switch below has to be added here too.
    const bool converts = variable == kPhyPositionX || variable == kPhyPositionY || variable == kPhyLinearVelocityX ||
                          variable == kPhyLinearVelocityY || variable == kPhySpeedX || variable == kPhySpeedY;
    if (converts) {
        // Without a current room the write is dropped quietly; a room that lacks a world is
        // reported instead.
        if (Run_Room == nullptr) return true;
        if (!Run_Room->m_hasPhysicsWorld) {
            PTError("%s", kNoPhysicsWorld);
            return false;
        }
    }
    CPhysicsObject* object = instance->m_physicsObject;
    if (object == nullptr || object->m_body == nullptr) {
        PTError(kNoPhysicsObject, Object_GetName(instance->m_objectIndex));
        return false;
    }
    b2Body* body = object->m_body;
    const float v = float(value);
    const CPhysicsWorld* world = PhysicsWorld_Current();
    // The fallback of 1 matters little to the variables outside the list above, as their cases do
    // not use s.
    const float s = world != nullptr ? world->m_scale : 1.0f;
    // Position and velocity are set as whole vectors, so the current values are read first and the
    // axis not being written is passed back unchanged, still in kit units.
    const b2Vec2 p = body->GetPosition();
    const b2Vec2 velocity = body->GetLinearVelocity();
    switch (variable) {
    case kPhyRotation:
        // The value is handed over as the script gave it, without conversion here; the same goes
        // for the angular velocity below.
        object->SetRotation(v);
        break;
    case kPhyPositionX:
        object->SetPosition(v * s, p.y);
        break;
    case kPhyPositionY:
        object->SetPosition(p.x, v * s);
        break;
    case kPhyAngularVelocity:
        object->SetAngularVelocity(v);
        break;
    case kPhyLinearVelocityX:
        object->SetLinearVelocity(v * s, velocity.y);
        break;
    case kPhyLinearVelocityY:
        object->SetLinearVelocity(velocity.x, v * s);
        break;
    case kPhySpeedX:
        // Inverse of the read: 1 pixel per frame at scale 0.1 and 60 frames a second becomes 6
        // metres a second.
        object->SetLinearVelocity(v * s * Rate(), velocity.y);
        break;
    case kPhySpeedY:
        object->SetLinearVelocity(velocity.x, v * s * Rate());
        break;
    case kPhyAngularDamping:
        // The check takes an angular and a linear damping together, so the one not being set is
        // passed as 0. A refused value leaves the body's damping alone, yet the function still
        // returns true.
        if (PhysicsCheck_Damping("phy_angular_damping", 0.0f, v)) body->SetAngularDamping(v);
        break;
    case kPhyLinearDamping:
        if (PhysicsCheck_Damping("phy_linear_damping", v, 0.0f)) body->SetLinearDamping(v);
        break;
    case kPhyBullet:
        // Script numbers count as true above one half: 1 sets the flag, 0.5 clears it.
        body->SetBullet(value > 0.5);
        break;
    case kPhyFixedRotation:
        // Box2D locks its world during a step, and SetEnabled asserts that it is unlocked. A write
        // to this or the next variable from inside a step is therefore dropped, not queued, and
        // still returns true.
        if (!body->GetWorld()->IsLocked()) body->SetFixedRotation(value > 0.5);
        break;
    case kPhyActive:
        if (!body->GetWorld()->IsLocked()) body->SetEnabled(value > 0.5);
        break;
    // Variables with no case here, such as kPhyMass, kPhySpeed or kPhySleeping, accept a write and
    // ignore it.
    default:
        break;
    }
    return true;
}
