#pragma once
// The joint table: ids from 1, never reused, over the kit joints of every world. Stand-ins for
// what Box2D 2.4 lacks: a rope is a distance joint with minimum 0 and the rope's length as
// maximum; distance, wheel and weld joints keep a frequency and a damping ratio here, turned
// into the kit's stiffness and damping (a distance joint at frequency 0 is rigid).

#include <cstdint>

#include <box2d/box2d.h>

class CInstance;
class CPhysicsWorld;

enum PhysicsJointKind : int32_t {
    kJointRevolute = 1,
    kJointPrismatic = 2,
    kJointDistance = 3,
    kJointPulley = 4,
    kJointGear = 6,
    kJointWheel = 7,
    kJointWeld = 8,
    kJointFriction = 9,
    kJointRope = 10,
};

struct CPhysicsJoint {
    CPhysicsWorld* world = nullptr;
    b2Joint* kit = nullptr;
    int32_t id = 0;
    int32_t kind = 0;
    float frequency = 0.0f;
    float dampingRatio = 0.0f;
    float weldReference = 0.0f;
};

// Room-unit parameters of a joint, as the built-ins read them (pixels, degrees).
struct PhysicsJointParams {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0; // anchors (or anchor and axis)
    float gx1 = 0, gy1 = 0, gx2 = 0, gy2 = 0;
    float lower = 0, upper = 0;
    float maxMotor = 0, motorSpeed = 0;
    float frequency = 0, dampingRatio = 0;
    float ratio = 1, length = 0, reference = 0;
    float maxForce = 0, maxTorque = 0;
    bool limit = false, motor = false, collide = false;
};

// A joint of the kind between two bodies; its id, -1 when refused (raised, or a gear over
// joints that are neither revolute nor prismatic).
int32_t PhysicsJoint_CreateKind(CPhysicsWorld* world, int32_t kind, b2Body* a, b2Body* b,
                                const PhysicsJointParams& params, int32_t gearJoint1, int32_t gearJoint2);
CPhysicsJoint* PhysicsJoint_Find(int32_t id);
CPhysicsJoint* PhysicsJoint_FindByKitJoint(const b2Joint* joint);
bool PhysicsJoint_Delete(int32_t id);
void PhysicsJoint_EnableMotor(CPhysicsJoint* joint, bool on);
float PhysicsJoint_GetValue(const CPhysicsJoint* joint, int32_t code);
void PhysicsJoint_SetValue(CPhysicsJoint* joint, int32_t code, float value);
// Every joint that the world's kit world still holds leaves the table.
void PhysicsJoint_DeleteWorldJoints(CPhysicsWorld* world);
void PhysicsJoints_FreeAll();
// -1 self, -2 other, an object index's first instance, an instance id from 100000.
CInstance* Physics_FindJointInstance(int32_t target, CInstance* self, CInstance* other);
