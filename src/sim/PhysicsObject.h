#pragma once
// An instance's physics object: its kit body (whose user data is the instance), the offset from
// the body to the instance, the body's position before the last step, its collision-category
// slot and its fixtures by index (0, 1, 2, ... in binding order). Forces and impulses act on
// dynamic bodies only; every value is checked before it reaches the kit.

#include <cstdint>
#include <map>
#include <memory>

#include <box2d/box2d.h>

#include "sim/PhysicsWorld.h"

class CInstance;
class CPhysicsFixture;

class CPhysicsObject {
public:
    struct Fixture {
        b2Fixture* kit = nullptr;
        std::unique_ptr<PhysicsFilter> filter;
    };

    b2Fixture* FindFixture(int32_t index) const;
    int32_t AddFixture(b2Fixture* fixture, std::unique_ptr<PhysicsFilter> filter);
    bool RemoveFixture(CPhysicsWorld* world, int32_t index);

    void ApplyForce(float px, float py, float fx, float fy);
    void ApplyImpulse(float px, float py, float jx, float jy);
    void ApplyLocalForce(float lx, float ly, float fx, float fy);
    void ApplyLocalImpulse(float lx, float ly, float jx, float jy);
    void ApplyAngularImpulse(float impulse);
    void ApplyTorque(float torque);
    void SetLinearVelocity(float vx, float vy);
    void SetAngularVelocity(float degreesPerSecond);
    void SetPosition(float x, float y);
    void SetRotation(float degrees);
    void SetMassProperties(float mass, float cx, float cy, float inertia);
    float GetFixtureDensity(int32_t index) const;
    float GetFixtureFriction(int32_t index) const;
    float GetFixtureRestitution(int32_t index) const;
    void SetFixtureDensity(int32_t index, float value);
    void SetFixtureFriction(int32_t index, float value);
    void SetFixtureRestitution(int32_t index, float value);
    void DrawDebug(float inverseScale) const;
    void DrawJoints(float inverseScale) const;

    CPhysicsWorld* m_world = nullptr;
    b2Body* m_body = nullptr;
    float m_offsetX = 0.0f;
    float m_offsetY = 0.0f;
    float m_previousX = 0.0f;
    float m_previousY = 0.0f;
    int32_t m_categorySlot = -1;
    int32_t m_nextFixture = 0;
    std::map<int32_t, Fixture> m_fixtures;
};

// Binds a fixture record to an instance in the world: the body first when it has none. The
// offset is in pixels; offsetMovesBody places the body away from the instance (object physics
// shapes) rather than moving the shape. The new fixture's index, -1 when none is made.
int32_t PhysicsWorld_CreateBody(CPhysicsWorld* world, CPhysicsFixture* fixture, CInstance* instance, float ox, float oy,
                                bool offsetMovesBody);
// Frees an instance's physics object: its joints, its body, then the object; the pointer cleared.
void PhysicsObject_Destroy(CPhysicsWorld* world, CInstance* instance);
// The first instance's shapes placed at (x, y) metres turned by angle radians against the other's
// body where it is.
bool PhysicsWorld_TestOverlap(const CInstance* instance, const CInstance* other, float x, float y, float angle);
