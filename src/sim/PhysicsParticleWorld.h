#pragma once
// The world's particle operations in the room's units: pixels in and out (times the world's scale
// on the way in, divided on the way out), degrees for group angles, colours as a script's
// 0xBBGGRR with a separate alpha. Group ids are slots of the layer's group table.

#include <cstdint>

class CPhysicsWorld;
class Buffer_Standard;

int32_t PhysicsParticle_Create(CPhysicsWorld* world, uint32_t flags, float x, float y, float vx, float vy,
                               int32_t colour, float alpha, int32_t category);
void PhysicsParticle_Delete(CPhysicsWorld* world, int32_t index);
void PhysicsParticle_DeleteInCircle(CPhysicsWorld* world, float x, float y, float radius);
void PhysicsParticle_DeleteInBox(CPhysicsWorld* world, float x, float y, float halfWidth, float halfHeight);
// The first min(count, 8) (x, y) pairs; fewer than 3 points, or points without a hull of some
// area, delete nothing.
void PhysicsParticle_DeleteInPolygon(CPhysicsWorld* world, const float* points, int32_t count);
void PhysicsParticle_SetFlags(CPhysicsWorld* world, int32_t index, uint32_t flags);
// Category 0: every particle.
void PhysicsParticle_SetFlagsByCategory(CPhysicsWorld* world, int32_t category, uint32_t flags);

struct PhysicsParticleGroupArgs {
    uint32_t flags = 0;
    uint32_t groupFlags = 0;
    float x = 0, y = 0, angle = 0, vx = 0, vy = 0, angularVelocity = 0;
    int32_t colour = 0;
    float alpha = 1;
    float strength = 1;
    int32_t category = 0;
};
void PhysicsParticle_BeginGroup(CPhysicsWorld* world, const PhysicsParticleGroupArgs& args);
void PhysicsParticle_SetGroupCircle(CPhysicsWorld* world, float radius);
// A half-extent of 0 counts as one pixel.
void PhysicsParticle_SetGroupBox(CPhysicsWorld* world, float halfWidth, float halfHeight);
void PhysicsParticle_SetGroupPolygon(CPhysicsWorld* world);
// Ignored unless the pending shape is a polygon with fewer than 8 points.
void PhysicsParticle_AddGroupPoint(CPhysicsWorld* world, float x, float y);
// The new group's id; -1 when refused (past the particle limit, one debug line) or after the
// runtime error of a polygon without 3 points on a hull of some area.
int32_t PhysicsParticle_EndGroup(CPhysicsWorld* world);
void PhysicsParticle_JoinGroups(CPhysicsWorld* world, int32_t a, int32_t b);
void PhysicsParticle_DeleteGroup(CPhysicsWorld* world, int32_t group);
void PhysicsParticle_SetGroupFlags(CPhysicsWorld* world, int32_t group, uint32_t flags);

enum class PhysicsGroupValue {
    kCount,
    kFlags,
    kMass,
    kInertia,
    kAngle,
    kAngularVelocity,
    kCentreX,
    kCentreY,
    kVelocityX,
    kVelocityY,
    kX,
    kY
};
// 0 for a slot outside the table or empty.
double PhysicsParticle_GroupValue(const CPhysicsWorld* world, int32_t group, PhysicsGroupValue which);

// Field bits: 1 flags (u32), 2 position (two f32), 4 velocity (two f32), 8 colour (u32
// 0xAARRGGBB), 16 category (s32), in that order for each particle of [first, end); the buffer's
// cursor ends where it was. Nothing for a range outside 0..count.
void PhysicsParticle_WriteData(const CPhysicsWorld* world, Buffer_Standard* buffer, uint32_t fields, int32_t first,
                               int32_t end);
// Over the group's range; nothing for an empty slot.
void PhysicsParticle_WriteGroupData(const CPhysicsWorld* world, int32_t group, Buffer_Standard* buffer,
                                    uint32_t fields);
