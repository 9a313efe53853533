#pragma once
// A room's physics world over the physics kit (Box2D 2.4). The room side works in pixels, degrees
// and y down, the kit in metres and radians: lengths are multiplied by the world's scale on the
// way in and divided by it on the way out, and a body's kit angle is -image_angle in radians.
//
// The step moves every instance with a body to where its body went and raises the collision
// events (type 4) from the contacts the kit reported: solid pairs in every step the kit solves
// them, sensor pairs once when they start touching. The contact stack keeps one entry per fixture
// pair (up to 8 manifolds) and hands them out last in, first out; a hash finds a pair's entry.
//
// Collision filtering: each fixture keeps a 32-bit category, mask and group in its record (the
// kit's user data); the world's contact filter applies them: the same non-zero group collides when
// positive and never when negative, else each mask must hold the other's category.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <box2d/box2d.h>

#include "sim/PhysicsParticles.h"

class CInstance;
class CPhysicsWorld;

// A fixture's filter words, the record behind the kit fixture's user data.
struct PhysicsFilter {
    uint32_t category = 0;
    uint32_t mask = 0;
    int32_t group = 0;
};

// One pair of fixtures reported during a step, with up to 8 manifolds.
struct PhysicsContactEntry {
    static constexpr int32_t kMaxManifolds = 8;
    int32_t manifoldCount = 0;
    b2Fixture* fixtureA = nullptr;
    b2Fixture* fixtureB = nullptr;
    std::array<b2Manifold, kMaxManifolds> manifolds{};
    std::array<b2WorldManifold, kMaxManifolds> worldManifolds{};
};

class PhysicsContactStack {
public:
    void Push(b2Contact* contact);
    // The entry pushed last, null when empty; valid until the next Push.
    PhysicsContactEntry* Pop();
    void ForgetFixture(const b2Fixture* fixture);
    int32_t Count() const { return m_count; }

private:
    // Open addressing over entry indices; a slot is live only in the current generation, so
    // emptying the stack forgets every slot at once.
    struct Slot {
        int32_t entry = -1;
        uint32_t generation = 0;
    };
    int32_t Find(const b2Fixture* a, const b2Fixture* b, size_t* slot) const;
    void Rehash();
    std::vector<PhysicsContactEntry> m_entries;
    int32_t m_count = 0;
    std::vector<Slot> m_slots;
    uint32_t m_generation = 1;
};

// A collision-category slot of a world.
struct PhysicsCategory {
    int32_t owner = -1;
    uint32_t bit = 0;
    uint32_t mask = 0;
};

class CPhysicsWorld {
public:
    CPhysicsWorld(float scale, int32_t updateSpeed);
    // A copy of another's settings and gravity, with no bodies.
    explicit CPhysicsWorld(const CPhysicsWorld& source);
    ~CPhysicsWorld();
    CPhysicsWorld& operator=(const CPhysicsWorld&) = delete;

    void SetGravity(float x, float y);
    // Contact recording by the listener.
    void PushContact(b2Contact* contact) { m_contacts.Push(contact); }
    // The fixture is going: neither the contact stack nor the particles' reports keep it.
    void ForgetFixtureContacts(const b2Fixture* fixture)
    {
        m_contacts.ForgetFixture(fixture);
        m_particles.ForgetFixture(fixture);
    }
    int32_t GetCollisionPointCount(const CInstance* instance) const;
    bool GetCollisionPoint(const CInstance* instance, int32_t n, float* x, float* y) const;
    bool GetCollisionNormal(const CInstance* instance, int32_t n, float* x, float* y) const;
    void DrawDebug(uint32_t flags);
    // The collision-category slot of an object, assigned on first use; -1 for none.
    int32_t AssignCollisionCategory(int32_t objectIndex);
    const PhysicsCategory& Category(int32_t slot) const { return m_categories[size_t(slot)]; }
    // Every fixture of every body with a slot takes its slot's words again.
    void RefreshFilters();
    // Iterations as a step uses them (1 to kMaxIterations).
    int32_t StepIterations();

    b2World* Kit() { return m_world.get(); }
    const b2World* Kit() const { return m_world.get(); }

    static constexpr int32_t kMaxSubSteps = 16;
    static constexpr int32_t kMaxIterations = 1000;

    int32_t m_updateSpeed = 60;
    int32_t m_iterations = 10;
    float m_scale = 0.1f;
    bool m_paused = false;
    // Whether the clamps of the sub-steps and iterations have written their debug line.
    bool m_noteSubSteps = false;
    bool m_noteIterations = false;
    // The entry whose collision events run, null otherwise.
    const PhysicsContactEntry* m_currentContact = nullptr;
    // The particle layer, stepped after each kit step, and the group the group built-ins fill.
    PhysicsParticles m_particles;
    PhysicsParticlePending m_pendingGroup;

private:
    friend void PhysicsWorld_Step(CPhysicsWorld* world, float frameRate, bool anyPath);
    void Init();
    const PhysicsContactEntry* ContactOf(const CInstance* instance) const;
    bool FindPoint(const CInstance* instance, int32_t n, int32_t* manifold, int32_t* point) const;

    PhysicsContactStack m_contacts;
    std::unique_ptr<b2World> m_world;
    std::unique_ptr<b2ContactListener> m_listener;
    std::unique_ptr<b2ContactFilter> m_filter;
    std::unique_ptr<b2Draw> m_debugDraw;
    std::array<PhysicsCategory, 32> m_categories{};
};

// A valid world scale: finite and above 0.
bool PhysicsWorld_ValidScale(float scale);
// The step of the motion stage in a room with a world (path following inside it).
void PhysicsWorld_Step(CPhysicsWorld* world, float frameRate, bool anyPath);
// The world of the current room, null without a room or a world.
CPhysicsWorld* PhysicsWorld_Current();
// The instance whose body owns the kit body (its user data), null for none.
CInstance* PhysicsWorld_BodyInstance(const b2Body* body);
