#pragma once
// The physics world's own particle layer: liquid particles and particle groups that live in the
// kit's units (metres) beside the kit world, collide with its fixtures and are stepped once per
// physics sub-step (PhysicsParticleSolver.h). Box2D 2.4 has no particles, so this layer holds
// them: five parallel buffers (flags, position, velocity, colour, user data), the groups, and the
// bonds between particles (pairs and triads).
//
// Invariants:
// - every group is one contiguous range [first, first + count) of the buffers; particles made
//   one by one belong to no group;
// - a destroyed particle only gains the zombie flag; the next step removes it and compacts the
//   buffers keeping their order, so the indices of later particles close up; bonds and the
//   contacts kept for reports follow every move of an index and go with their particles;
// - the count never passes Limit() (at most kMaxParticles, whatever the maximum count says).
//
// The flag bits are the particle extension's (PhysicsParticleFlags below); what each one does is
// told in PhysicsParticleSolver.h. Bits above the last one are stored and read back.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <box2d/box2d.h>

namespace PhysicsParticleFlags {
// Particle flags.
constexpr uint32_t kWater = 0;
constexpr uint32_t kZombie = 1u << 1;
constexpr uint32_t kWall = 1u << 2;
constexpr uint32_t kSpring = 1u << 3;
constexpr uint32_t kElastic = 1u << 4;
constexpr uint32_t kViscous = 1u << 5;
constexpr uint32_t kPowder = 1u << 6;
constexpr uint32_t kTensile = 1u << 7;
constexpr uint32_t kColourMixing = 1u << 8;
constexpr uint32_t kDestructionListener = 1u << 9;
constexpr uint32_t kBarrier = 1u << 10;
constexpr uint32_t kStaticPressure = 1u << 11;
constexpr uint32_t kReactive = 1u << 12;
constexpr uint32_t kRepulsive = 1u << 13;
constexpr uint32_t kFixtureContactListener = 1u << 14;
constexpr uint32_t kParticleContactListener = 1u << 15;
constexpr uint32_t kFixtureContactFilter = 1u << 16;
constexpr uint32_t kParticleContactFilter = 1u << 17;
// Flags that bond: pairs for springs and barriers, triads for elastic particles.
constexpr uint32_t kPairFlags = kSpring | kBarrier;
constexpr uint32_t kTriadFlags = kElastic;
// Group flags.
constexpr uint32_t kGroupSolid = 1u << 0;
constexpr uint32_t kGroupRigid = 1u << 1;
constexpr uint32_t kGroupCanBeEmpty = 1u << 2;
constexpr uint32_t kGroupWillBeDestroyed = 1u << 3;
} // namespace PhysicsParticleFlags

// What the layer reports, for particles whose flags ask for it: contacts with fixtures and with
// other particles as they begin and end, and particles as they are removed. Calls come from
// inside the step, with the indices of that step; a listener must not change the layer.
class IPhysicsParticleListener {
public:
    virtual ~IPhysicsParticleListener() = default;
    virtual void BeginFixtureContact(int32_t particle, b2Fixture* fixture) = 0;
    virtual void EndFixtureContact(int32_t particle, b2Fixture* fixture) = 0;
    virtual void BeginParticleContact(int32_t a, int32_t b) = 0;
    virtual void EndParticleContact(int32_t a, int32_t b) = 0;
    virtual void ParticleDestroyed(int32_t particle) = 0;
};

// Asked, for particles whose flags ask for it, whether a contact is solved at all.
class IPhysicsParticleFilter {
public:
    virtual ~IPhysicsParticleFilter() = default;
    virtual bool ShouldCollide(b2Fixture* fixture, int32_t particle) = 0;
    virtual bool ShouldCollide(int32_t a, int32_t b) = 0;
};

// Two bonded particles: a spring keeps them at their distance, a barrier lets no other particle
// through the line between them.
struct PhysicsParticlePair {
    int32_t a;
    int32_t b;
    uint32_t flags; // the two particles' flags together when bonded
    float strength;
    float distance;
};

// Three bonded elastic particles: their triangle keeps its shape (each corner's offset from the
// middle when bonded), free to turn.
struct PhysicsParticleTriad {
    int32_t a;
    int32_t b;
    int32_t c;
    uint32_t flags;
    float strength;
    b2Vec2 ra;
    b2Vec2 rb;
    b2Vec2 rc;
};

// A fixture contact kept for the reports.
struct PhysicsParticleFixtureTouch {
    int32_t particle;
    b2Fixture* fixture;
    bool operator<(const PhysicsParticleFixtureTouch& o) const
    {
        return particle != o.particle ? particle < o.particle : std::less<const b2Fixture*>()(fixture, o.fixture);
    }
    bool operator==(const PhysicsParticleFixtureTouch& o) const
    {
        return particle == o.particle && fixture == o.fixture;
    }
};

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
    // How far apart, in diameters, particles are neighbours: solved as a pair by the step, and
    // bonded when they bond.
    static constexpr float kReach = 1.5f;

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
    // b's particles join a (moved next to a's range, bonded to a's where their flags bond), b
    // leaves the table. a != b.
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

    // The end of a step: the zombies are removed, order kept (those with the destruction-listener
    // flag reported first); then a group left empty goes unless it can be empty, and a group
    // marked to be destroyed (or out of the table) goes, its particles kept without a group.
    void Compact();
    // The rigid group's reference taken from its particles as they are now.
    void TakeReference(PhysicsParticleGroup* group) const;
    // The fixture is going: the contacts kept for reports forget it.
    void ForgetFixture(const b2Fixture* fixture);
    // The group's strength for bonds, 1 for a particle without a group.
    float BondStrength(int32_t index) const;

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

    // Bonds, made when a group is made or joined and when a reactive particle meets others.
    std::vector<PhysicsParticlePair> m_pairs;
    std::vector<PhysicsParticleTriad> m_triads;

    // Borrowed; null for none (the kit's defaults: nothing reported, every contact solved).
    IPhysicsParticleListener* m_listener = nullptr;
    IPhysicsParticleFilter* m_filter = nullptr;
    // The contacts of the last step that the reports know of: particle pairs (a < b, as
    // a << 32 | b) and fixture contacts, both sorted.
    std::vector<uint64_t> m_touching;
    std::vector<PhysicsParticleFixtureTouch> m_fixtureTouching;

private:
    void Append(uint32_t flags, b2Vec2 position, b2Vec2 velocity, uint32_t colour, int32_t userData,
                PhysicsParticleGroup* group);
    // Buffers [start, end) rotated so that mid comes first; group ranges follow.
    void Rotate(int32_t start, int32_t mid, int32_t end);
    void LeaveTable(PhysicsParticleGroup* group);
    void RemoveZombies();
    // Bonds and kept contacts take each index through map (-1: gone, and so is what holds it).
    template <class Map>
    void RemapIndices(const Map& map);
    void EraseGroup(PhysicsParticleGroup* group);

    std::vector<PhysicsParticleGroup*> m_table;
};
