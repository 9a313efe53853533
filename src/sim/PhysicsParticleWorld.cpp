/*
 * Carries particle calls from room units to the world's particle layer and back: lengths and
 * velocities are multiplied by m_scale on the way in and divided on the way out, and the work
 * itself is left to m_particles. Single particles go through in one call. A group is put together
 * in m_pendingGroup over several calls: its settings, then a shape, for a polygon its points, and
 * last the end call, which checks the shape and has the group made. Deleting marks particles; they
 * stay in the arrays until the layer compacts.
 */
#include "sim/PhysicsParticleWorld.h"

#include <algorithm>
#include <cmath>

#include "core/CompiledServices.h"
#include "core/Error.h"
#include "core/RValue.h"
#include "lib/Buffer.h"
#include "sim/PhysicsChecks.h"
#include "sim/PhysicsWorld.h"

namespace {

constexpr float kPi = 3.1415927f;
// The skin of the polygons that delete particles.
constexpr float kSkin = 0.01f;

// Red, green, blue from the script's colour and alpha as the low byte of the integer part of
// alpha x 255, in memory order.
uint32_t ParticleColour(int32_t colour, float alpha)
{
    // A float outside the range of int32_t, or a NaN, has no defined conversion, hence the test
    // before the cast. Alpha 0.5 gives 127.5 and so 127; alpha 2 gives 510, whose low byte is 254,
    // so values above 1 wrap instead of stopping at 255.
    const float scaled = alpha * 255.0f;
    const uint32_t a = std::isfinite(scaled) && std::fabs(scaled) < 2147483648.0f ? uint32_t(int32_t(scaled)) & 0xFFu
                                                                                  : 0u;
    // The script's colour already has red in its low byte, so just the alpha is added on top:
    // 0x0000FF with alpha 1 becomes 0xFF0000FF.
    return (uint32_t(colour) & 0xFFFFFFu) | (a << 24);
}

b2Vec2 Scaled(const CPhysicsWorld* world, float x, float y)
{
    return b2Vec2(x * world->m_scale, y * world->m_scale);
}

} // namespace

// The index returned holds until particles are removed or groups joined, since both can move
// particles in the arrays; -1 means the layer was full.
int32_t PhysicsParticle_Create(CPhysicsWorld* world, uint32_t flags, float x, float y, float vx, float vy,
                               int32_t colour, float alpha, int32_t category)
{
    return world->m_particles.Create(flags, Scaled(world, x, y), Scaled(world, vx, vy), ParticleColour(colour, alpha),
                                     category);
}

void PhysicsParticle_Delete(CPhysicsWorld* world, int32_t index)
{
    world->m_particles.Destroy(index);
}

void PhysicsParticle_DeleteInCircle(CPhysicsWorld* world, float x, float y, float radius)
{
    b2CircleShape circle;
    circle.m_radius = radius * world->m_scale;
    world->m_particles.DestroyInShape(circle, b2Transform(Scaled(world, x, y), b2Rot(0.0f)));
}

void PhysicsParticle_DeleteInBox(CPhysicsWorld* world, float x, float y, float halfWidth, float halfHeight)
{
    b2PolygonShape box;
    box.SetAsBox(halfWidth * world->m_scale, halfHeight * world->m_scale);
    box.m_radius = kSkin;
    world->m_particles.DestroyInShape(box, b2Transform(Scaled(world, x, y), b2Rot(0.0f)));
}

void PhysicsParticle_DeleteInPolygon(CPhysicsWorld* world, const float* points, int32_t count)
{
    // Keeps both arrays below within bounds. With 10 points given, the first 8 are used and the
    // rest ignored.
    count = std::min(count, int32_t(b2_maxPolygonVertices));
    if (count < 3) return;
    b2Vec2 scaled[b2_maxPolygonVertices], hull[b2_maxPolygonVertices];
    for (int32_t i = 0; i < count; ++i) scaled[i] = Scaled(world, points[2 * i], points[2 * i + 1]);
    // The kit asserts on points that make no hull.
    if (!std::all_of(scaled, scaled + count, [](const b2Vec2& v) { return v.IsValid(); })) return;
    if (PhysicsCheck_Hull(scaled, count, hull) < 3) return;
    b2PolygonShape polygon;
    polygon.Set(scaled, count);
    polygon.m_radius = kSkin;
    // The points were scaled in world coordinates already, so the transform leaves them where they
    // are.
    world->m_particles.DestroyInShape(polygon, b2Transform(b2Vec2(0.0f, 0.0f), b2Rot(0.0f)));
}

// Replaces all the flags instead of adding to them, so a zombie mark set since the last removal
// goes too, and the particle stays, unless the new flags carry it.
void PhysicsParticle_SetFlags(CPhysicsWorld* world, int32_t index, uint32_t flags)
{
    PhysicsParticles& p = world->m_particles;
    if (index >= 0 && index < p.Count()) p.m_flags[size_t(index)] = flags;
}

void PhysicsParticle_SetFlagsByCategory(CPhysicsWorld* world, int32_t category, uint32_t flags)
{
    PhysicsParticles& p = world->m_particles;
    for (size_t i = 0; i < p.m_flags.size(); ++i)
        if (category == 0 || p.m_userData[i] == category) p.m_flags[i] = flags;
}

// Fills in the settings only; the pending shape is left as it was, and nothing is created before
// PhysicsParticle_EndGroup.
void PhysicsParticle_BeginGroup(CPhysicsWorld* world, const PhysicsParticleGroupArgs& args)
{
    PhysicsParticleGroupDef& def = world->m_pendingGroup.def;
    def.flags = args.flags;
    def.groupFlags = args.groupFlags;
    def.position = Scaled(world, args.x, args.y);
    // The sign turns along with the unit: 90 degrees becomes about -1.571 radians.
    def.angle = -args.angle * kPi / 180.0f;
    def.linearVelocity = Scaled(world, args.vx, args.vy);
    def.angularVelocity = args.angularVelocity * kPi / 180.0f;
    def.colour = ParticleColour(args.colour, args.alpha);
    def.strength = args.strength;
    // Lets the layer drop the group once it has no particles left, unless its flags say it can be
    // empty.
    def.destroyAutomatically = true;
    def.userData = args.category;
}

void PhysicsParticle_SetGroupCircle(CPhysicsWorld* world, float radius)
{
    PhysicsParticlePending& pending = world->m_pendingGroup;
    pending.shape = PhysicsParticlePending::kCircle;
    // Centred on zero because the group's position places the shape later. The radius loses its
    // sign, so -5 makes the same circle as 5.
    pending.circle.m_p.SetZero();
    pending.circle.m_radius = std::fabs(radius * world->m_scale);
}

void PhysicsParticle_SetGroupBox(CPhysicsWorld* world, float halfWidth, float halfHeight)
{
    PhysicsParticlePending& pending = world->m_pendingGroup;
    pending.shape = PhysicsParticlePending::kBox;
    if (halfWidth == 0.0f) halfWidth = 1.0f;
    if (halfHeight == 0.0f) halfHeight = 1.0f;
    pending.box.SetAsBox(halfWidth * world->m_scale, halfHeight * world->m_scale);
}

void PhysicsParticle_SetGroupPolygon(CPhysicsWorld* world)
{
    world->m_pendingGroup.shape = PhysicsParticlePending::kPolygon;
    world->m_pendingGroup.pointCount = 0;
}

void PhysicsParticle_AddGroupPoint(CPhysicsWorld* world, float x, float y)
{
    PhysicsParticlePending& pending = world->m_pendingGroup;
    if (pending.shape != PhysicsParticlePending::kPolygon || pending.pointCount >= PhysicsParticlePending::kMostPoints)
        return;
    // The point is relative to the group's position and angle, which are applied when the group is
    // created.
    pending.points[size_t(pending.pointCount++)] = Scaled(world, x, y);
}

int32_t PhysicsParticle_EndGroup(CPhysicsWorld* world)
{
    PhysicsParticlePending& pending = world->m_pendingGroup;
    const b2Shape* shape = nullptr;
    // Declared outside the switch because shape may point to it until CreateGroup has returned.
    b2PolygonShape polygon;
    switch (pending.shape) {
    case PhysicsParticlePending::kNone:
        PTError("physics_particle_group_end() - the particle group has no shape");
        return -1;
    case PhysicsParticlePending::kCircle:
        shape = &pending.circle;
        break;
    case PhysicsParticlePending::kBox:
        shape = &pending.box;
        break;
    case PhysicsParticlePending::kPolygon: {
        // The kit asserts on fewer than 3 points, or on points that make no hull.
        b2Vec2 hull[b2_maxPolygonVertices];
        const bool finite = std::all_of(pending.points.begin(), pending.points.begin() + pending.pointCount,
                                        [](const b2Vec2& v) { return v.IsValid(); });
        // The order counts: the hull is worked out only with enough points, all of them finite.
        if (pending.pointCount < 3 || !finite ||
            PhysicsCheck_Hull(pending.points.data(), pending.pointCount, hull) < 3) {
            PTError("physics_particle_group_end() - a polygon particle group needs at least 3 points that enclose an "
                    "area, it has %d",
                    pending.pointCount);
            return -1;
        }
        polygon.Set(pending.points.data(), pending.pointCount);
        shape = &polygon;
        break;
    }
    }
    // The pending group is not cleared here, so a second end call would make another group from
    // the same settings and shape.
    const PhysicsParticleGroup* group = world->m_particles.CreateGroup(pending.def, *shape);
    // The id is a table slot, which a later group can take over once this one has left the table.
    return group != nullptr ? group->slot : -1;
}

void PhysicsParticle_JoinGroups(CPhysicsWorld* world, int32_t a, int32_t b)
{
    PhysicsParticles& p = world->m_particles;
    PhysicsParticleGroup* ga = p.Group(a);
    PhysicsParticleGroup* gb = p.Group(b);
    if (ga != nullptr && gb != nullptr && ga != gb) p.JoinGroups(ga, gb);
}

void PhysicsParticle_DeleteGroup(CPhysicsWorld* world, int32_t group)
{
    if (PhysicsParticleGroup* g = world->m_particles.Group(group)) world->m_particles.DestroyGroupParticles(g);
}

void PhysicsParticle_SetGroupFlags(CPhysicsWorld* world, int32_t group, uint32_t flags)
{
    if (PhysicsParticleGroup* g = world->m_particles.Group(group)) world->m_particles.SetGroupFlags(g, flags);
}

double PhysicsParticle_GroupValue(const CPhysicsWorld* world, int32_t group, PhysicsGroupValue which)
{
    const PhysicsParticles& p = world->m_particles;
    const PhysicsParticleGroup* g = p.Group(group);
    if (g == nullptr) return 0.0;
    // Divides lengths and velocities only; mass and inertia go out in the kit's units.
    const double scale = world->m_scale;
    switch (which) {
    case PhysicsGroupValue::kCount:
        return g->count;
    case PhysicsGroupValue::kFlags:
        return g->groupFlags;
    case PhysicsGroupValue::kMass:
        return p.GroupMass(*g);
    case PhysicsGroupValue::kInertia:
        return p.GroupInertia(*g);
    case PhysicsGroupValue::kAngle:
        return g->angle * 180.0 / kPi;
    case PhysicsGroupValue::kAngularVelocity:
        return p.GroupAngularVelocity(*g) * 180.0 / kPi;
    case PhysicsGroupValue::kCentreX:
        return p.GroupCentre(*g).x / scale;
    case PhysicsGroupValue::kCentreY:
        return p.GroupCentre(*g).y / scale;
    case PhysicsGroupValue::kVelocityX:
        return p.GroupLinearVelocity(*g).x / scale;
    case PhysicsGroupValue::kVelocityY:
        return p.GroupLinearVelocity(*g).y / scale;
    // The group's stored origin, where the centre above is the mean of its particles.
    case PhysicsGroupValue::kX:
        return g->position.x / scale;
    case PhysicsGroupValue::kY:
        return g->position.y / scale;
    }
    return 0.0;
}

void PhysicsParticle_WriteData(const CPhysicsWorld* world, Buffer_Standard* buffer, uint32_t fields, int32_t first,
                               int32_t end)
{
    const PhysicsParticles& p = world->m_particles;
    const int32_t count = p.Count();
    if (first < 0 || first >= count || end < first || end > count) return;
    const int32_t cursor = buffer->Seek(1, 0);
    const float scale = world->m_scale;
    RValue value;
    // Numbers pass through a double, which holds each 32-bit integer exactly, so flags and colours
    // come out bit for bit.
    const auto write = [&](int type, double number) {
        RValue_MakeReal(&value, number);
        buffer->Write(type, &value);
    };
    for (int32_t i = first; i < end; ++i) {
        const size_t k = size_t(i);
        if ((fields & 1) != 0) write(BUFFER_U32, p.m_flags[k]);
        if ((fields & 2) != 0) {
            write(BUFFER_F32, p.m_position[k].x / scale);
            write(BUFFER_F32, p.m_position[k].y / scale);
        }
        if ((fields & 4) != 0) {
            write(BUFFER_F32, p.m_velocity[k].x / scale);
            write(BUFFER_F32, p.m_velocity[k].y / scale);
        }
        if ((fields & 8) != 0) {
            const uint32_t c = p.m_colour[k];
            // Swaps red and blue and leaves green and alpha in place: 0x80112233 is written as
            // 0x80332211.
            write(BUFFER_U32, (c & 0xFF000000u) | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu));
        }
        if ((fields & 16) != 0) write(BUFFER_S32, p.m_userData[k]);
    }
    buffer->Seek(0, cursor);
}

void PhysicsParticle_WriteGroupData(const CPhysicsWorld* world, int32_t group, Buffer_Standard* buffer, uint32_t fields)
{
    if (const PhysicsParticleGroup* g = world->m_particles.Group(group))
        PhysicsParticle_WriteData(world, buffer, fields, g->first, g->first + g->count);
}
