/*
 * Runs a room's Box2D world frame by frame and turns its contacts into collision events. While the
 * kit steps, the contact listener pushes touching fixture pairs onto the contact stack; once the
 * steps are done, the step function copies body positions back to the instances, then pops the
 * stack and performs both sides' events. During those events m_currentContact names the entry that
 * the collision point and normal getters read; it is null at other times. Category slots are
 * assigned per object from the registered collision pairs, and RefreshFilters copies them to the
 * fixtures, where the contact filter reads them.
 */
#include "sim/PhysicsWorld.h"

#include <cmath>
#include <cstring>

#include "core/CompiledServices.h"
#include "draw/DrawShapes.h"
#include "gfx/DrawState.h"
#include "runner/world/Event.h"
#include "runner/world/EventDispatch.h"
#include "runner/world/Instance.h"
#include "runner/world/Object.h"
#include "runner/world/Room.h"
#include "runner/world/RoomWalk.h"
#include "runner/world/SpatialIndex.h"
#include "core/Error.h"
#include "sim/PhysicsChecks.h"
#include "sim/PhysicsJoint.h"
#include "sim/PhysicsObject.h"
#include "sim/PhysicsParticleSolver.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr int32_t kEndOfPath = 8;
// No collision event is raised for a pair when either instance has one of these flags.
constexpr uint32_t kSkipCollision = INSTANCE_DESTROYED | INSTANCE_DESTROY_PENDING;

// Null when the fixture was given no record, a case ShouldCollide tests for.
const PhysicsFilter* FilterOf(const b2Fixture* fixture)
{
    return reinterpret_cast<const PhysicsFilter*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
}

// Splits the kit's callbacks so that a contact arrives by one route only. Box2D never solves a
// sensor contact, so BeginContact must report it; a solid contact is left to PostSolve, since
// pushing it in both would store a manifold twice.
class ContactListener : public b2ContactListener {
public:
    explicit ContactListener(CPhysicsWorld* world) : m_world(world) {}
    void BeginContact(b2Contact* contact) override
    {
        if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor()) m_world->PushContact(contact);
    }
    // A pair can come here several times in one frame, as the frame may take several kit steps,
    // which is why Push gathers manifolds under the pair's entry.
    void PostSolve(b2Contact* contact, const b2ContactImpulse*) override { m_world->PushContact(contact); }

private:
    CPhysicsWorld* m_world;
};

class ContactFilter : public b2ContactFilter {
public:
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override
    {
        const PhysicsFilter* fa = FilterOf(a);
        const PhysicsFilter* fb = FilterOf(b);
        // A fixture without a record collides with nothing.
        if (fa == nullptr || fb == nullptr) return false;
        if (fa->group != 0 && fa->group == fb->group) return fa->group > 0;
        // Both directions must agree: categories 1 and 8 collide only if the first fixture's mask
        // holds 8 and the second's holds 1.
        return (fa->mask & fb->category) != 0 && (fb->mask & fa->category) != 0;
    }
};

// A kit colour as the drawing colour: each channel's integer part of c × 256, modulo 256.
void SetKitColour(const b2Color& colour)
{
    const auto byte = [](float c) { return uint32_t(int32_t(c * 256.0f)) & 0xFFu; };
    // Red takes the low byte: (0.5, 0.25, 0) gives 128, 64 and 0, packed as 0x004080.
    GR_Draw_SetColour(byte(colour.r) | (byte(colour.g) << 8) | (byte(colour.b) << 16));
}

// Box2D hands over points in metres, so the drawing callbacks multiply by 1 / m_scale to get
// pixels: at a scale of 0.1, 2 metres become 20 pixels. The scale is read from the world at each
// call, so a changed scale shows in the next drawing.
class DebugRender : public b2Draw {
public:
    explicit DebugRender(const CPhysicsWorld* world) : m_world(world) {}
    void DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override
    {
        SetKitColour(colour);
        const float k = 1.0f / m_world->m_scale;
        for (int32 i = 0; i < count; ++i) {
            const b2Vec2& a = vertices[i];
            // The modulo closes the outline: with 4 vertices the last edge joins vertex 3 to
            // vertex 0.
            const b2Vec2& b = vertices[(i + 1) % count];
            GR_Draw_Line(a.x * k, a.y * k, b.x * k, b.y * k);
        }
    }
    void DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override
    {
        SetKitColour(colour);
        const float k = 1.0f / m_world->m_scale;
        // A fan around vertex 0, which fills the shape because the kit's polygons are convex: 4
        // vertices give the triangles 0-1-2 and 0-2-3.
        for (int32 i = 1; i + 1 < count; ++i)
            GR_Draw_Triangle(vertices[0].x * k, vertices[0].y * k, vertices[i].x * k, vertices[i].y * k,
                             vertices[i + 1].x * k, vertices[i + 1].y * k, 0);
    }
    void DrawCircle(const b2Vec2& centre, float radius, const b2Color& colour) override
    {
        SetKitColour(colour);
        Ellipse(centre, radius, 1);
    }
    void DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2&, const b2Color& colour) override
    {
        SetKitColour(colour);
        Ellipse(centre, radius, 0);
    }
    void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour) override
    {
        SetKitColour(colour);
        const float k = 1.0f / m_world->m_scale;
        GR_Draw_Line(p1.x * k, p1.y * k, p2.x * k, p2.y * k);
    }
    void DrawTransform(const b2Transform& xf) override
    {
        const float k = 1.0f / m_world->m_scale;
        // Axis length in metres, so 4 pixels at a scale of 0.1.
        constexpr float kAxis = 0.4f;
        const b2Vec2 p = xf.p;
        const b2Vec2 px = p + kAxis * xf.q.GetXAxis();
        const b2Vec2 py = p + kAxis * xf.q.GetYAxis();
        GR_Draw_SetColour(0x0000FF);
        GR_Draw_Line(p.x * k, p.y * k, px.x * k, px.y * k);
        GR_Draw_SetColour(0xFF0000);
        GR_Draw_Line(p.x * k, p.y * k, py.x * k, py.y * k);
    }
    // The kit's point slot has no counterpart in the debug view.
    void DrawPoint(const b2Vec2&, float, const b2Color&) override {}

private:
    void Ellipse(const b2Vec2& centre, float radius, uint8_t outline) const
    {
        const float k = 1.0f / m_world->m_scale;
        GR_Draw_Ellipse((centre.x - radius) * k, (centre.y - radius) * k, (centre.x + radius) * k,
                        (centre.y + radius) * k, outline);
    }
    const CPhysicsWorld* m_world;
};

// Puts the lower address first so that (a, b) and (b, a) hash alike, as Find accepts a pair in
// either order.
size_t PairHash(const b2Fixture* a, const b2Fixture* b)
{
    uint64_t x = uint64_t(reinterpret_cast<uintptr_t>(a < b ? a : b));
    uint64_t y = uint64_t(reinterpret_cast<uintptr_t>(a < b ? b : a));
    uint64_t h = x * 0x9E3779B97F4A7C15ull ^ (y + 0x7F4A7C159E3779B9ull + (x << 6) + (x >> 2));
    h ^= h >> 29;
    return size_t(h * 0xBF58476D1CE4E5B9ull);
}

} // namespace

// Contact stack.

int32_t PhysicsContactStack::Find(const b2Fixture* a, const b2Fixture* b, size_t* slot) const
{
    // The slot count is a power of two, so the mask does the work of a modulo: 32 slots give 31.
    // The table must not be empty here, which Push ensures by calling Rehash first.
    const size_t mask = m_slots.size() - 1;
    for (size_t i = PairHash(a, b) & mask;; i = (i + 1) & mask) {
        const Slot& s = m_slots[i];
        // A slot from an older generation counts as free: it ends the probe and is handed back as
        // the place to insert the pair.
        if (s.generation != m_generation || s.entry < 0) {
            *slot = i;
            return -1;
        }
        const PhysicsContactEntry& e = m_entries[size_t(s.entry)];
        // After a pop, a slot may still name an entry at or beyond m_count. Such a slot is stepped
        // over and not taken as free, because ending the probe there could hide a live pair stored
        // further along.
        if (s.entry < m_count && ((e.fixtureA == a && e.fixtureB == b) || (e.fixtureA == b && e.fixtureB == a)))
            return s.entry;
    }
}

void PhysicsContactStack::Rehash()
{
    // Push asks for growth when entries × 2 + 2 exceeds the slots: with 32 slots, 15 entries still
    // fit (32), while 16 need 34 and the table goes to 64.
    size_t size = m_slots.empty() ? 32 : m_slots.size() * 2;
    while (size < size_t(m_count) * 2 + 2) size *= 2;
    m_slots.assign(size, Slot{});
    // The new slots carry generation 0 and m_generation starts at 1, so they read as free until
    // filled below.
    ++m_generation;
    for (int32_t i = 0; i < m_count; ++i) {
        const PhysicsContactEntry& e = m_entries[size_t(i)];
        // An entry that lost a fixture can no longer match a contact, so it needs no slot.
        if (e.fixtureA == nullptr || e.fixtureB == nullptr) continue;
        size_t slot = 0;
        if (Find(e.fixtureA, e.fixtureB, &slot) < 0) m_slots[slot] = Slot{i, m_generation};
    }
}

void PhysicsContactStack::Push(b2Contact* contact)
{
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    b2WorldManifold world;
    // World points are worked out now, from the current transforms, because bodies may move on in
    // later sub-steps while the events wait until after the last one. A sensor's manifold has no
    // points, so such an entry adds none to the point count.
    world.Initialize(contact->GetManifold(), a->GetBody()->GetTransform(), a->GetShape()->m_radius,
                     b->GetBody()->GetTransform(), b->GetShape()->m_radius);
    // This must come before Find: growing the table relocates the pairs, and a slot index found
    // earlier would no longer be right.
    if (m_slots.empty() || size_t(m_count) * 2 + 2 > m_slots.size()) Rehash();
    size_t slot = 0;
    const int32_t found = Find(a, b, &slot);
    if (found >= 0) {
        PhysicsContactEntry& e = m_entries[size_t(found)];
        // The first 8 manifolds are kept and further ones of the same pair are dropped.
        if (e.manifoldCount >= PhysicsContactEntry::kMaxManifolds) {
            DebugConsole_Printf("WARNING: Too many manifolds in collision\n");
            return;
        }
        e.manifolds[size_t(e.manifoldCount)] = *contact->GetManifold();
        e.worldManifolds[size_t(e.manifoldCount)] = world;
        ++e.manifoldCount;
        return;
    }
    // Growing may move the entries in memory, so pointers to them do not survive this line.
    if (size_t(m_count) == m_entries.size()) m_entries.resize(m_entries.size() + 10);
    PhysicsContactEntry& e = m_entries[size_t(m_count)];
    // Entries are reused after pops, so the count starts again at 1 and manifolds past it are
    // leftovers.
    e.manifoldCount = 1;
    e.fixtureA = a;
    e.fixtureB = b;
    e.manifolds[0] = *contact->GetManifold();
    e.worldManifolds[0] = world;
    m_slots[slot] = Slot{m_count, m_generation};
    ++m_count;
}

PhysicsContactEntry* PhysicsContactStack::Pop()
{
    if (m_count == 0) return nullptr;
    --m_count;
    if (m_count == 0) ++m_generation;
    // The entry stays in the vector, so its contents can still be read while its events run.
    return &m_entries[size_t(m_count)];
}

// Clears the pointers and keeps the entries in place, since removing one would shift the indices
// held by the slots. It also stops a new fixture at the same address from matching an old entry.
void PhysicsContactStack::ForgetFixture(const b2Fixture* fixture)
{
    for (int32_t i = 0; i < m_count; ++i) {
        PhysicsContactEntry& e = m_entries[size_t(i)];
        if (e.fixtureA == fixture) e.fixtureA = nullptr;
        if (e.fixtureB == fixture) e.fixtureB = nullptr;
    }
    // A popped entry (being raised) may hold it too.
    for (size_t i = size_t(m_count); i < m_entries.size(); ++i) {
        PhysicsContactEntry& e = m_entries[i];
        if (e.fixtureA == fixture) e.fixtureA = nullptr;
        if (e.fixtureB == fixture) e.fixtureB = nullptr;
    }
}

// World.

bool PhysicsWorld_ValidScale(float scale)
{
    return std::isfinite(scale) && scale > 0.0f;
}

CPhysicsWorld::CPhysicsWorld(float scale, int32_t updateSpeed) : m_updateSpeed(updateSpeed), m_scale(scale)
{
    // Positive y is down in the room, so this gravity pulls down.
    m_world = std::make_unique<b2World>(b2Vec2(0.0f, 10.0f));
    Init();
}

// The pause state, the category slots and the pending particle group are not taken over; they
// start fresh.
CPhysicsWorld::CPhysicsWorld(const CPhysicsWorld& source)
    : m_updateSpeed(source.m_updateSpeed), m_iterations(source.m_iterations), m_scale(source.m_scale)
{
    m_world = std::make_unique<b2World>(source.m_world->GetGravity());
    m_particles.CopySettings(source.m_particles);
    Init();
}

void CPhysicsWorld::Init()
{
    m_currentContact = nullptr;
    m_paused = false;
    // The kit stores plain pointers to the listener, the filter and the debug drawer, so the world
    // owns all three and must keep them for as long as the kit may use them.
    m_listener = std::make_unique<ContactListener>(this);
    m_world->SetContactListener(m_listener.get());
    m_filter = std::make_unique<ContactFilter>();
    m_world->SetContactFilter(m_filter.get());
    for (PhysicsCategory& slot : m_categories) slot = PhysicsCategory{};
    m_debugDraw = std::make_unique<DebugRender>(this);
    m_debugDraw->SetFlags(0);
    m_world->SetDebugDraw(m_debugDraw.get());
}

CPhysicsWorld::~CPhysicsWorld()
{
    m_world->SetContactListener(nullptr);
    PhysicsJoint_DeleteWorldJoints(this);
    // Members are destroyed in reverse order of declaration, so without this reset the kit would
    // outlive the listener, filter and debug drawer it points at. The joints are deleted above,
    // while the kit still exists.
    m_world.reset();
}

void CPhysicsWorld::SetGravity(float x, float y)
{
    // A value that fails the check leaves the gravity as it was.
    if (!PhysicsCheck_Finite("physics_world_gravity", {x, y})) return;
    m_world->SetGravity(b2Vec2(x, y));
    if (x == 0.0f && y == 0.0f) return;
    // Box2D does not move sleeping bodies, so one at rest would ignore the new gravity until
    // something else woke it. Gravity acts on dynamic bodies only, and zero gravity gives no
    // reason to wake them.
    for (b2Body* body = m_world->GetBodyList(); body != nullptr; body = body->GetNext())
        if (body->GetType() == b2_dynamicBody) body->SetAwake(true);
}

int32_t CPhysicsWorld::StepIterations()
{
    // m_iterations keeps the value it was given: 0 is used as 1 and 5000 as 1000, and the debug
    // line is written once per world.
    const int32_t clamped = m_iterations < 1 ? 1 : (m_iterations > kMaxIterations ? kMaxIterations : m_iterations);
    if (clamped != m_iterations && !m_noteIterations) {
        m_noteIterations = true;
        DebugConsole_Printf("Physics world iterations %d held at %d\n", m_iterations, clamped);
    }
    return clamped;
}

const PhysicsContactEntry* CPhysicsWorld::ContactOf(const CInstance* instance) const
{
    const PhysicsContactEntry* e = m_currentContact;
    // A fixture pointer can turn null while the events run, when a handler destroys the fixture;
    // the getters then answer as if there were no contact.
    if (e == nullptr || instance == nullptr || e->fixtureA == nullptr || e->fixtureB == nullptr) return nullptr;
    if (PhysicsWorld_BodyInstance(e->fixtureA->GetBody()) == instance ||
        PhysicsWorld_BodyInstance(e->fixtureB->GetBody()) == instance)
        return e;
    return nullptr;
}

int32_t CPhysicsWorld::GetCollisionPointCount(const CInstance* instance) const
{
    const PhysicsContactEntry* e = ContactOf(instance);
    if (e == nullptr) return 0;
    int32_t total = 0;
    // A Box2D manifold holds at most 2 points, so 8 manifolds give at most 16.
    for (int32_t m = 0; m < e->manifoldCount; ++m) total += e->manifolds[size_t(m)].pointCount;
    return total;
}

// Numbers the points through all manifolds in turn. With point counts 2, 1 and 2, n = 3 passes the
// first two manifolds (before = 3) and lands on manifold 2, point 0. A negative n, or one past the
// last point, gives false.
bool CPhysicsWorld::FindPoint(const CInstance* instance, int32_t n, int32_t* manifold, int32_t* point) const
{
    const PhysicsContactEntry* e = ContactOf(instance);
    if (e == nullptr || n < 0) return false;
    int32_t before = 0;
    for (int32_t m = 0; m < e->manifoldCount; ++m) {
        const int32_t count = e->manifolds[size_t(m)].pointCount;
        if (before + count > n) {
            *manifold = m;
            *point = n - before;
            return true;
        }
        before += count;
    }
    return false;
}

bool CPhysicsWorld::GetCollisionPoint(const CInstance* instance, int32_t n, float* x, float* y) const
{
    int32_t m = 0, p = 0;
    if (!FindPoint(instance, n, &m, &p)) return false;
    const b2Vec2& point = m_currentContact->worldManifolds[size_t(m)].points[p];
    *x = point.x / m_scale;
    *y = point.y / m_scale;
    return true;
}

bool CPhysicsWorld::GetCollisionNormal(const CInstance* instance, int32_t n, float* x, float* y) const
{
    int32_t m = 0, p = 0;
    if (!FindPoint(instance, n, &m, &p)) return false;
    // A unit direction, so it is not scaled. It points from the contact's fixture A to its fixture
    // B and is the same whichever of the two instances asks.
    const b2Vec2& normal = m_currentContact->worldManifolds[size_t(m)].normal;
    *x = normal.x;
    *y = normal.y;
    return true;
}

// Translates the caller's bits into the kit's and ignores the others: 0x41 draws shapes and pairs.
// The drawer's flags are on only for this call.
void CPhysicsWorld::DrawDebug(uint32_t flags)
{
    uint32_t kit = 0;
    if ((flags & 0x1) != 0) kit |= b2Draw::e_shapeBit;
    if ((flags & 0x2) != 0) kit |= b2Draw::e_jointBit;
    if ((flags & 0x4) != 0) kit |= b2Draw::e_centerOfMassBit;
    if ((flags & 0x8) != 0) kit |= b2Draw::e_aabbBit;
    if ((flags & 0x40) != 0) kit |= b2Draw::e_pairBit;
    m_debugDraw->SetFlags(kit);
    m_world->DebugDraw();
    m_debugDraw->SetFlags(0);
}

// Objects listed in no collision pair get no slot. For the others the result is a slot whose bit
// and mask suit the object's fixtures; masks of slots already in use may grow too, so existing
// fixtures need RefreshFilters to pick that up.
int32_t CPhysicsWorld::AssignCollisionCategory(int32_t objectIndex)
{
    const auto& pairs = Event_CollisionPairs();
    const auto partnersOf = [&pairs](int32_t index, std::vector<int32_t>* out) {
        int32_t count = 0;
        for (uint64_t pair : pairs) {
            // A pair packs two object indices into one 64-bit word, one in each half; either half
            // may be the object asked about.
            const auto high = int32_t(uint32_t(pair >> 32));
            const auto low = int32_t(uint32_t(pair));
            if (high != index && low != index) continue;
            ++count;
            if (out != nullptr) out->push_back(high == index ? low : high);
        }
        return count;
    };
    std::vector<int32_t> partners;
    const int32_t pairCount = partnersOf(objectIndex, &partners);
    if (pairCount == 0) return -1;
    int32_t owner = objectIndex;
    for (;;) {
        const CObject* object = Object_Find(owner);
        if (object == nullptr || object->m_parent == nullptr) break;
        const int32_t parentIndex = object->m_parent->m_index;
        // An object that has as many pairs as its parent shares the parent's slot, and the climb
        // goes on while the counts stay equal. With 3 pairs on the child, 3 on the parent and 5 on
        // the grandparent, the parent owns the slot. This saves slots, of which there are only 32.
        if (partnersOf(parentIndex, nullptr) != pairCount) break;
        owner = parentIndex;
    }
    int32_t slot = -1;
    for (int32_t i = 0; i < 32 && slot < 0; ++i)
        if (m_categories[size_t(i)].owner == owner) slot = i;
    if (slot < 0) {
        for (int32_t i = 0; i < 32 && slot < 0; ++i) {
            if (m_categories[size_t(i)].owner != -1) continue;
            slot = i;
            // Each slot has its own bit, so slot 3 gets 8. The mask starts empty and is filled
            // from the partners below.
            m_categories[size_t(i)] = PhysicsCategory{owner, 1u << i, 0};
        }
        if (slot < 0) {
            PTError("Unable to assign a collision category for object %s.\nConsider using parenting to reduce "
                    "collision overheads where possible.",
                    Object_GetName(owner));
            return -1;
        }
    }
    // Links both ways, because the contact filter needs both masks to agree: slot 0 (bit 1) and
    // slot 3 (bit 8) give each other 8 and 1. A partner that owns no slot yet adds nothing here.
    // Repeated calls only set bits that are already set.
    for (int32_t partner : partners) {
        for (PhysicsCategory& other : m_categories) {
            if (other.owner != partner) continue;
            m_categories[size_t(slot)].mask |= other.bit;
            other.mask |= m_categories[size_t(slot)].bit;
        }
    }
    return slot;
}

void CPhysicsWorld::RefreshFilters()
{
    for (b2Body* body = m_world->GetBodyList(); body != nullptr; body = body->GetNext()) {
        const CInstance* instance = PhysicsWorld_BodyInstance(body);
        if (instance == nullptr || instance->m_physicsObject == nullptr) continue;
        const CPhysicsObject* object = instance->m_physicsObject;
        if (object->m_categorySlot < 0) continue;
        const PhysicsCategory& slot = m_categories[size_t(object->m_categorySlot)];
        for (const auto& [index, fixture] : object->m_fixtures) {
            if (fixture.filter == nullptr || fixture.kit == nullptr) continue;
            // Unchanged fixtures are skipped, which spares the kit needless work.
            if (fixture.filter->category == slot.bit && fixture.filter->mask == slot.mask) continue;
            fixture.filter->category = slot.bit;
            fixture.filter->mask = slot.mask;
            // The kit cannot see a change in the record, so it must be told to filter the
            // fixture's contacts again; otherwise existing contacts would keep their old verdict.
            fixture.kit->Refilter();
        }
    }
}

CPhysicsWorld* PhysicsWorld_Current()
{
    return Run_Room != nullptr && Run_Room->m_hasPhysicsWorld ? Run_Room->m_physicsWorld : nullptr;
}

CInstance* PhysicsWorld_BodyInstance(const b2Body* body)
{
    return body != nullptr ? reinterpret_cast<CInstance*>(const_cast<b2Body*>(body)->GetUserData().pointer) : nullptr;
}

// A frame rate that is zero, negative or NaN does nothing at all. Path following comes before the
// pause test, so instances keep moving along their paths while the world is paused.
void PhysicsWorld_Step(CPhysicsWorld* world, float frameRate, bool anyPath)
{
    if (world == nullptr || !(frameRate > 0.0f)) return;
    const float scale = world->m_scale;
    if (anyPath && Run_Room != nullptr) {
        Room_ForEachActive(*Run_Room, [world, scale](CInstance* instance) {
            if ((instance->m_instanceFlags & INSTANCE_GONE) != 0 || !instance->FollowsPath()) return;
            if (instance->AdvancePath()) Instance_PerformEvent(instance, instance, EVENT_OTHER, kEndOfPath);
            // Read after the event, since its handler may have changed or removed the body.
            CPhysicsObject* object = instance->m_physicsObject;
            // A body that is not dynamic is carried along the path. A dynamic one is left to the
            // kit, and its instance takes the body's position again after the steps.
            if (object != nullptr && object->m_body != nullptr && object->m_body->GetType() != b2_dynamicBody &&
                object->m_world == world)
                object->SetPosition(instance->m_x * scale, instance->m_y * scale);
        });
    }
    if (world->m_paused) return;
    b2World* kit = world->Kit();
    for (b2Body* body = kit->GetBodyList(); body != nullptr;) {
        // Taken before the body may be destroyed, as the walk could not continue from it
        // afterwards.
        b2Body* next = body->GetNext();
        CInstance* instance = PhysicsWorld_BodyInstance(body);
        if (instance != nullptr && instance->m_physicsObject != nullptr) {
            if ((instance->m_instanceFlags & INSTANCE_DESTROYED) != 0) {
                PhysicsObject_Destroy(world, instance);
            } else {
                // Kept in metres, as the body stood before this frame's steps.
                instance->m_physicsObject->m_previousX = body->GetPosition().x;
                instance->m_physicsObject->m_previousY = body->GetPosition().y;
            }
        }
        body = next;
    }
    // The number of kit steps this frame, fractions included. An update speed of 60 at 40 frames a
    // second gives 1.5: one step of 1/60 s and one of 1/120 s, together the frame's 1/40 s.
    float r = float(world->m_updateSpeed) / frameRate;
    if (!(r <= float(CPhysicsWorld::kMaxSubSteps))) {
        if (!world->m_noteSubSteps) {
            world->m_noteSubSteps = true;
            DebugConsole_Printf("Physics world update speed %d at %g frames a second held at %d steps a frame\n",
                                world->m_updateSpeed, double(frameRate), CPhysicsWorld::kMaxSubSteps);
        }
        // Past the cap the simulation runs slower than real time: 60 at 2 frames a second would
        // need 30 steps, but 16 are made.
        r = float(CPhysicsWorld::kMaxSubSteps);
    }
    const int32_t iterations = world->StepIterations();
    const float speed = float(world->m_updateSpeed);
    while (r > 0.0f) {
        const float dt = r > 1.0f ? 1.0f / speed : r / speed;
        kit->Step(dt, iterations, iterations);
        PhysicsParticleSolver_Step(world->m_particles, *kit, dt);
        r -= 1.0f;
    }
    kit->ClearForces();
    for (b2Body* body = kit->GetBodyList(); body != nullptr; body = body->GetNext()) {
        CInstance* instance = PhysicsWorld_BodyInstance(body);
        if (instance == nullptr || instance->m_physicsObject == nullptr) continue;
        const CPhysicsObject* object = instance->m_physicsObject;
        const float a = body->GetAngle();
        const float ox = object->m_offsetX, oy = object->m_offsetY;
        float x = body->GetPosition().x / scale;
        float y = body->GetPosition().y / scale;
        // The offset is in pixels and turns with the body: at a quarter turn (a = π/2), an offset
        // of (4, 0) adds 4 to y and nothing to x, and the image angle becomes -90.
        if (ox != 0.0f || oy != 0.0f) {
            x += ox * std::cos(a) - oy * std::sin(a);
            y += oy * std::cos(a) + ox * std::sin(a);
        }
        instance->SetPosition(x, y);
        instance->SetImageAngle(-a * 180.0f / kPi);
        instance->m_instanceFlags |= INSTANCE_BBOX_DIRTY;
        SpatialIndex_Touch(instance);
    }
    // Events wait until every body's instance has been moved, so handlers see the positions at the
    // end of the frame.
    while (PhysicsContactEntry* entry = world->m_contacts.Pop()) {
        // Entries whose fixture was destroyed meanwhile, perhaps by an earlier event in this loop,
        // are passed over.
        if (entry->fixtureA == nullptr || entry->fixtureB == nullptr) continue;
        CInstance* a = PhysicsWorld_BodyInstance(entry->fixtureA->GetBody());
        CInstance* b = PhysicsWorld_BodyInstance(entry->fixtureB->GetBody());
        if (a == nullptr || b == nullptr) continue;
        world->m_currentContact = entry;
        if (((a->m_instanceFlags | b->m_instanceFlags) & kSkipCollision) == 0) {
            // Both object indices are read before the first event, so its handler cannot alter
            // which event the other instance receives.
            const int32_t objectA = a->m_objectIndex, objectB = b->m_objectIndex;
            Instance_PerformEvent(a, b, EVENT_COLLISION, objectB);
            Instance_PerformEvent(b, a, EVENT_COLLISION, objectA);
        }
        world->m_currentContact = nullptr;
    }
}
