#pragma once
// The physics world's own particle layer: liquid particles and particle groups that live in the
// kit's units (metres) beside the kit world, collide with its fixtures and are stepped once per
// physics sub-step (PhysicsParticleSolver.h). Box2D 2.4 has no particles, so this layer holds
// them: five parallel buffers (flags, position, velocity, colour, user data) and the groups.
//
// Invariants:
// - every group is one contiguous range [first, first + count) of the buffers; particles made
//   one by one belong to no group;
// - a destroyed particle only gains the zombie flag; the next step removes it and compacts the
//   buffers keeping their order, so the indices of later particles close up;
// - the count never passes Limit() (at most kMaxParticles, whatever the maximum count says).
//
// Flag meanings (other bits are stored and read back): water 0, zombie (removed at the next
// step), wall (never moves); group flags solid (other particles are pushed out of it twice as
// hard) and rigid (moves as one body, by shape matching).

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <box2d/box2d.h>

namespace PhysicsParticleFlags {
constexpr uint32_t kZombie = 1u << 1;
constexpr uint32_t kWall = 1u << 2;
constexpr uint32_t kGroupSolid = 1u << 0;
constexpr uint32_t kGroupRigid = 1u << 1;
} // namespace PhysicsParticleFlags

struct PhysicsParticleGroupDef {
    uint32_t flags = 0;
    uint32_t groupFlags = 0;
    b2Vec2 position{0.0f, 0.0f};
    float angle = 0.0f;
    b2Vec2 linearVelocity{0.0f, 0.0f};
    float angularVelocity = 0.0f;
    uint32_t colour = 0; // bytes red, green, blue, alpha in memory order
    float strength = 1.0f;
    bool destroyAutomatically = true;
    int32_t userData = 0;
};

// The group the group built-ins fill between begin and end: its definition and its shape, which
// stays for the groups after it.
struct PhysicsParticlePending {
    enum Shape { kNone, kCircle, kBox, kPolygon };
    static constexpr int32_t kMostPoints = 8;
    PhysicsParticleGroupDef def;
    Shape shape = kNone;
    b2CircleShape circle;
    b2PolygonShape box;
    std::array<b2Vec2, kMostPoints> points{};
    int32_t pointCount = 0;
};

struct PhysicsParticleGroup {
    int32_t first = 0;
    int32_t count = 0;
    uint32_t groupFlags = 0;
    float strength = 1.0f;
    bool destroyAutomatically = true;
    // The script id (table slot), -1 once the group has left the table.
    int32_t slot = -1;
    // The group's transform: the definition's, moved with a rigid group.
    b2Vec2 position{0.0f, 0.0f};
    float angle = 0.0f;
    // Rigid groups: each particle's offset from the centre when the reference was taken, and the
    // group's angle and position then.
    std::vector<b2Vec2> reference;
    float referenceAngle = 0.0f;
    b2Vec2 referenceOffset{0.0f, 0.0f}; // position - centre at that time
};

class PhysicsParticles {
public:
    static constexpr int32_t kMaxParticles = 1000000;

    PhysicsParticles() = default;
    PhysicsParticles(const PhysicsParticles&) = delete;
    PhysicsParticles& operator=(const PhysicsParticles&) = delete;
    // The settings of another layer, no particles or groups.
    void CopySettings(const PhysicsParticles& source);

    int32_t Count() const { return int32_t(m_flags.size()); }
    // The most particles the layer holds now: the maximum count, 0 or less meaning none set.
    int32_t Limit() const;

    // A new particle's index, -1 past the limit.
    int32_t Create(uint32_t flags, b2Vec2 position, b2Vec2 velocity, uint32_t colour, int32_t userData);
    // Marks the particle for removal at the next step; nothing outside 0..count - 1.
    void Destroy(int32_t index);
    // Marks every particle inside the shape placed by the transform.
    void DestroyInShape(const b2Shape& shape, const b2Transform& transform);

    // A group filled from the shape (in the group's frame) on a lattice one diameter apart, in
    // the first empty table slot; null when it would pass the limit.
    PhysicsParticleGroup* CreateGroup(const PhysicsParticleGroupDef& def, const b2Shape& shape);
    // The group in that slot, null for an empty slot or one outside the table.
    PhysicsParticleGroup* Group(int32_t slot) const;
    int32_t TableLength() const { return int32_t(m_table.size()); }
    // b's particles join a (moved next to a's range), b leaves the table. a != b.
    void JoinGroups(PhysicsParticleGroup* a, PhysicsParticleGroup* b);
    // Marks the group's particles for removal and takes the group out of the table.
    void DestroyGroupParticles(PhysicsParticleGroup* group);
    void SetGroupFlags(PhysicsParticleGroup* group, uint32_t flags);

    // Group statistics, in kit units, from the particles as they are.
    float ParticleMass() const;
    float GroupMass(const PhysicsParticleGroup& group) const;
    float GroupInertia(const PhysicsParticleGroup& group) const;
    b2Vec2 GroupCentre(const PhysicsParticleGroup& group) const;
    b2Vec2 GroupLinearVelocity(const PhysicsParticleGroup& group) const;
    float GroupAngularVelocity(const PhysicsParticleGroup& group) const;

    // Removes the zombies, order kept; groups left empty leave the table.
    void Compact();
    // The rigid group's reference taken from its particles as they are now.
    void TakeReference(PhysicsParticleGroup* group) const;

    // The five buffers, one entry per particle.
    std::vector<uint32_t> m_flags;
    std::vector<b2Vec2> m_position;
    std::vector<b2Vec2> m_velocity;
    std::vector<uint32_t> m_colour;
    std::vector<int32_t> m_userData;
    // The particle's group, null for none.
    std::vector<PhysicsParticleGroup*> m_group;

    // World-wide settings, as the script sets them (kit units).
    float m_radius = 1.0f;
    float m_density = 1.0f;
    float m_damping = 1.0f;
    float m_gravityScale = 1.0f;
    int32_t m_maxCount = 0;

    std::vector<std::unique_ptr<PhysicsParticleGroup>> m_groups;

private:
    void Append(uint32_t flags, b2Vec2 position, b2Vec2 velocity, uint32_t colour, int32_t userData,
                PhysicsParticleGroup* group);
    // Buffers [start, end) rotated so that mid comes first; group ranges follow.
    void Rotate(int32_t start, int32_t mid, int32_t end);
    void LeaveTable(PhysicsParticleGroup* group);

    std::vector<PhysicsParticleGroup*> m_table;
};
