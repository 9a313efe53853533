#pragma once
// The phy_* instance variables over an instance's body. A read is undefined without a body, and,
// for the variables that convert units, without a current room with a world; the collision
// point variables answer only inside a physics collision event. A write converts and sets
// through the body (PhysicsObject.h) and fails with the messages of the instance variables.

#include <cstdint>

class CInstance;
struct RValue;

enum PhysicsVariable : int32_t {
    kPhyRotation,
    kPhyPositionX,
    kPhyPositionY,
    kPhyAngularVelocity,
    kPhyLinearVelocityX,
    kPhyLinearVelocityY,
    kPhySpeedX,
    kPhySpeedY,
    kPhyAngularDamping,
    kPhyLinearDamping,
    kPhyBullet,
    kPhyFixedRotation,
    kPhyActive,
    kPhyMass,
    kPhyInertia,
    kPhyComX,
    kPhyComY,
    kPhySpeed,
    kPhyDynamic,
    kPhyKinematic,
    kPhySleeping,
    kPhyPositionXPrevious,
    kPhyPositionYPrevious,
    kPhyCollisionPoints,
    kPhyCollisionX,
    kPhyCollisionY,
    kPhyNormalX,
    kPhyNormalY,
};

// The read; false when it fails (an indexed variable with a negative index has raised).
bool PhysicsVariable_Get(CInstance* instance, PhysicsVariable variable, int32_t arrayIndex, RValue* result);
// The write of value (a real); false when it fails (raised).
bool PhysicsVariable_Set(CInstance* instance, PhysicsVariable variable, double value);
