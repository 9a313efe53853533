/*
 * Keeps particles as parallel arrays sharing one index, and groups as unbroken ranges of those
 * indices, reached from outside by their slot in m_table. New particles go on the end; deleting
 * only sets the zombie flag, and Compact later closes the gaps and drops groups that are done.
 * Joining groups moves whole ranges so that the result is unbroken again. Whatever moves particles
 * must also pass the new indices to RemapIndices, or the bonds and contact records would point at
 * the wrong particles. Rigid groups take a new reference shape when they gain or lose particles.
 */
#include "sim/PhysicsParticles.h"

#include <algorithm>
#include <cmath>

#include "core/CompiledServices.h"
#include "sim/PhysicsParticleBonds.h"

namespace {

using namespace PhysicsParticleFlags;

// Lattice points a group's bounds may hold before the fill is refused without being tried: a
// filled circle uses about 79 % of its bounds, so any group within the limit passes this.
constexpr double kMostLatticePoints = 16.0 * double(PhysicsParticles::kMaxParticles);

// Where the horizontal line at y crosses a circle or convex polygon placed by the transform:
// from low to high (low > high when it misses); false for other shapes.
bool RowSpan(const b2Shape& shape, const b2Transform& transform, float y, float* low, float* high)
{
    *low = b2_maxFloat;
    *high = -b2_maxFloat;
    if (shape.GetType() == b2Shape::e_circle) {
        const auto& circle = static_cast<const b2CircleShape&>(shape);
        const b2Vec2 centre = b2Mul(transform, circle.m_p);
        const double dy = double(y) - double(centre.y), r = double(circle.m_radius);
        // A row that misses leaves low above high, and the caller's loop then runs over nothing.
        // For radius 5 centred at x 10, a row 3 away has a half-width of 4 and spans 6 to 14.
        if (dy * dy <= r * r) {
            const double half = std::sqrt(r * r - dy * dy);
            *low = float(double(centre.x) - half);
            *high = float(double(centre.x) + half);
        }
        return true;
    }
    if (shape.GetType() != b2Shape::e_polygon) return false;
    const auto& polygon = static_cast<const b2PolygonShape&>(shape);
    for (int32_t i = 0; i < polygon.m_count; ++i) {
        const b2Vec2 a = b2Mul(transform, polygon.m_vertices[i]);
        const b2Vec2 b = b2Mul(transform, polygon.m_vertices[(i + 1) % polygon.m_count]);
        // Skips an edge with both ends strictly on one side. An end exactly on the line gives 0
        // and counts, so a row through a single corner is still found.
        if ((a.y - y) * (b.y - y) > 0.0f) continue;
        // A flat edge has no height to divide by; both its ends are taken instead. The edge from
        // (0, 0) to (4, 2) meets y = 1 at x = 2.
        const float x = a.y == b.y ? a.x : float(double(a.x) + (double(y) - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y));
        *low = std::min({*low, x, a.y == b.y ? b.x : x});
        *high = std::max({*high, x, a.y == b.y ? b.x : x});
    }
    return true;
}

} // namespace

void PhysicsParticles::CopySettings(const PhysicsParticles& source)
{
    m_radius = source.m_radius;
    m_density = source.m_density;
    m_damping = source.m_damping;
    m_gravityScale = source.m_gravityScale;
    m_maxCount = source.m_maxCount;
}

int32_t PhysicsParticles::Limit() const
{
    // Zero or less means no limit of its own, yet kMaxParticles still caps it.
    return m_maxCount > 0 ? std::min(m_maxCount, kMaxParticles) : kMaxParticles;
}

// All six arrays grow together, since one index has to be valid in each. The group's first index
// and count are not touched; the caller sets them.
void PhysicsParticles::Append(uint32_t flags, b2Vec2 position, b2Vec2 velocity, uint32_t colour, int32_t userData,
                              PhysicsParticleGroup* group)
{
    m_flags.push_back(flags);
    m_position.push_back(position);
    m_velocity.push_back(velocity);
    m_colour.push_back(colour);
    m_userData.push_back(userData);
    m_group.push_back(group);
}

int32_t PhysicsParticles::Create(uint32_t flags, b2Vec2 position, b2Vec2 velocity, uint32_t colour, int32_t userData)
{
    // Zombies still count here, so deleting a particle makes room only after the next Compact.
    if (Count() >= Limit()) {
        DebugConsole_Printf("Physics particle refused: the world holds its most particles (%d)\n", Limit());
        return -1;
    }
    Append(flags, position, velocity, colour, userData, nullptr);
    return Count() - 1;
}

void PhysicsParticles::Destroy(int32_t index)
{
    if (index >= 0 && index < Count()) m_flags[size_t(index)] |= kZombie;
}

void PhysicsParticles::DestroyInShape(const b2Shape& shape, const b2Transform& transform)
{
    for (size_t i = 0; i < m_flags.size(); ++i)
        if (shape.TestPoint(transform, m_position[i])) m_flags[i] |= kZombie;
}

// Fills the shape with points of a grid one diameter wide that is fixed to the world, not to the
// group. With a radius of 0.5 and a box from x 0.2 to 2.7, the columns tried are 0, 1 and 2, and
// the shape takes 1 and 2. The layer's arrays don't change before the points are all found, so a
// refused group leaves nothing behind in them. A shape that covers no grid point still gives a
// group, an empty one.
PhysicsParticleGroup* PhysicsParticles::CreateGroup(const PhysicsParticleGroupDef& def, const b2Shape& shape)
{
    const b2Transform transform(def.position, b2Rot(def.angle));
    const float stride = 2.0f * m_radius;
    b2AABB box;
    shape.ComputeAABB(&box, transform, 0);
    const int32_t room = Limit() - Count();
    const double firstX = std::floor(double(box.lowerBound.x) / stride),
                 lastX = std::floor(double(box.upperBound.x) / stride);
    const double firstY = std::floor(double(box.lowerBound.y) / stride),
                 lastY = std::floor(double(box.upperBound.y) / stride);
    const double lattice = (lastX - firstX + 1.0) * (lastY - firstY + 1.0);
    std::vector<b2Vec2> points;
    // Written as a negated test so that a NaN refuses as well; a radius of 0 divides by zero above
    // and ends here.
    bool refused = !(lattice <= kMostLatticePoints);
    for (double y = firstY; !refused && y <= lastY; y += 1.0) {
        // Only the row's stretch across the shape (a lattice point more each side) is tested.
        double rowFirst = firstX, rowLast = lastX;
        float low = 0.0f, high = 0.0f;
        if (RowSpan(shape, transform, float(y * stride), &low, &high)) {
            rowFirst = std::max(firstX, std::floor(double(low) / stride) - 1.0);
            rowLast = std::min(lastX, std::floor(double(high) / stride) + 1.0);
        }
        for (double x = rowFirst; x <= rowLast; x += 1.0) {
            const b2Vec2 p(float(x * stride), float(y * stride));
            if (!shape.TestPoint(transform, p)) continue;
            if (int32_t(points.size()) >= room) {
                refused = true;
                break;
            }
            points.push_back(p);
        }
    }
    if (refused) {
        DebugConsole_Printf("Physics particle group refused: it would pass the world's most particles (%d)\n", Limit());
        return nullptr;
    }
    auto owned = std::make_unique<PhysicsParticleGroup>();
    PhysicsParticleGroup* group = owned.get();
    group->first = Count();
    group->count = int32_t(points.size());
    group->groupFlags = def.groupFlags;
    group->strength = def.strength;
    group->destroyAutomatically = def.destroyAutomatically;
    group->position = def.position;
    group->angle = def.angle;
    for (const b2Vec2& p : points) {
        const b2Vec2 velocity = def.linearVelocity + b2Cross(def.angularVelocity, p - def.position);
        Append(def.flags, p, velocity, def.colour, def.userData, group);
    }
    m_groups.push_back(std::move(owned));
    if ((group->groupFlags & kGroupRigid) != 0) TakeReference(group);
    PhysicsParticleBonds_MakeInRange(*this, group->first, group->first + group->count, {});
    // The first empty slot; none: the table grows by half (lengths 0, 1, 3, 6, 10, ...).
    auto empty = std::find(m_table.begin(), m_table.end(), nullptr);
    if (empty == m_table.end()) {
        const size_t length = m_table.size();
        m_table.resize((length + 1) * 3 / 2, nullptr);
        empty = m_table.begin() + std::ptrdiff_t(length);
    }
    *empty = group;
    group->slot = int32_t(empty - m_table.begin());
    return group;
}

PhysicsParticleGroup* PhysicsParticles::Group(int32_t slot) const
{
    return slot >= 0 && size_t(slot) < m_table.size() ? m_table[size_t(slot)] : nullptr;
}

// Clears the slot only if it still holds this group, so a call for a group already out does no
// harm. Compact takes a slot of -1 as the sign to drop the group.
void PhysicsParticles::LeaveTable(PhysicsParticleGroup* group)
{
    if (group->slot >= 0 && size_t(group->slot) < m_table.size() && m_table[size_t(group->slot)] == group)
        m_table[size_t(group->slot)] = nullptr;
    group->slot = -1;
}

// Swaps the neighbouring ranges [start, mid) and [mid, end), keeping the order inside each. With
// 2, 5 and 9, index 3 becomes 7 and index 6 becomes 3. The cuts must lie on group borders, or a
// group's particles would no longer be one range.
void PhysicsParticles::Rotate(int32_t start, int32_t mid, int32_t end)
{
    if (start == mid || mid == end) return;
    const auto rotate = [&](auto& buffer) {
        std::rotate(buffer.begin() + start, buffer.begin() + mid, buffer.begin() + end);
    };
    rotate(m_flags);
    rotate(m_position);
    rotate(m_velocity);
    rotate(m_colour);
    rotate(m_userData);
    rotate(m_group);
    const auto moved = [start, mid, end](int32_t i) {
        if (i >= start && i < mid) return i + (end - mid);
        if (i >= mid && i < end) return i - (mid - start);
        return i;
    };
    for (const auto& group : m_groups) group->first = moved(group->first);
    RemapIndices(moved);
}

// Rewrites the stored indices through map, which gives a negative number for a removed particle;
// an entry naming one is dropped. Must run once per move, since a second run would map the new
// indices again.
template <class Map>
void PhysicsParticles::RemapIndices(const Map& map)
{
    const auto gone = [&](int32_t& i) {
        i = map(i);
        return i < 0;
    };
    m_pairs.erase(std::remove_if(m_pairs.begin(), m_pairs.end(),
                                 [&](PhysicsParticlePair& pair) { return gone(pair.a) | gone(pair.b); }),
                  m_pairs.end());
    m_triads.erase(
        std::remove_if(m_triads.begin(), m_triads.end(),
                       [&](PhysicsParticleTriad& triad) { return gone(triad.a) | gone(triad.b) | gone(triad.c); }),
        m_triads.end());
    m_touching.erase(std::remove_if(m_touching.begin(), m_touching.end(),
                                    [&](uint64_t& key) {
                                        int32_t a = int32_t(key >> 32), b = int32_t(key & 0xFFFFFFFFu);
                                        if (gone(a) | gone(b)) return true;
                                        // The lower index stays in the high half, even when the
                                        // move swapped the two: (3, 7) sent to 9 and 4 is stored
                                        // as (4, 9).
                                        key = (uint64_t(std::min(a, b)) << 32) | uint64_t(std::max(a, b));
                                        return false;
                                    }),
                     m_touching.end());
    std::sort(m_touching.begin(), m_touching.end());
    m_fixtureTouching.erase(std::remove_if(m_fixtureTouching.begin(), m_fixtureTouching.end(),
                                           [&](PhysicsParticleFixtureTouch& touch) { return gone(touch.particle); }),
                            m_fixtureTouching.end());
    std::sort(m_fixtureTouching.begin(), m_fixtureTouching.end());
}

void PhysicsParticles::EraseGroup(PhysicsParticleGroup* group)
{
    // Takes the group out of the table before the object is freed, or the slot would be left
    // pointing at freed memory. No particle may still refer to the group by now.
    LeaveTable(group);
    m_groups.erase(std::find_if(m_groups.begin(), m_groups.end(), [group](const auto& g) { return g.get() == group; }));
}

// Keeps a, with its slot, strength, angle and position, and frees b. With a at 0 to 2 and b at 5
// to 6, the rotation brings b to 3 and 4 and moves what lay between to 5 and 6. When b came first,
// it ends up just before a.
void PhysicsParticles::JoinGroups(PhysicsParticleGroup* a, PhysicsParticleGroup* b)
{
    if (a == nullptr || b == nullptr || a == b) return;
    // b's range goes right after a's, whichever comes first in the buffers.
    if (a->first < b->first)
        Rotate(a->first + a->count, b->first, b->first + b->count);
    else
        Rotate(b->first, b->first + b->count, a->first);
    // The two ranges now meet at the later first index; bonds reach across it (with each side's
    // strength, before b's particles take a's group).
    const int32_t split = std::max(a->first, b->first);
    a->first = std::min(a->first, b->first);
    a->count += b->count;
    a->groupFlags |= b->groupFlags;
    PhysicsParticleBonds_MakeInRange(*this, a->first, a->first + a->count, {PhysicsParticleBondRule::kAcross, split});
    for (int32_t i = a->first; i < a->first + a->count; ++i) m_group[size_t(i)] = a;
    EraseGroup(b);
    if ((a->groupFlags & kGroupRigid) != 0) TakeReference(a);
}

void PhysicsParticles::DestroyGroupParticles(PhysicsParticleGroup* group)
{
    for (int32_t i = group->first; i < group->first + group->count; ++i)
        m_flags[size_t(i)] |= kZombie;
    // Out of the table nothing can reach the group: it goes at the next step (at once when empty).
    if (group->count == 0)
        EraseGroup(group);
    else
        LeaveTable(group);
}

void PhysicsParticles::SetGroupFlags(PhysicsParticleGroup* group, uint32_t flags)
{
    const bool wasRigid = (group->groupFlags & kGroupRigid) != 0;
    group->groupFlags = flags;
    // Only on becoming rigid: taking the shape again for a group already rigid would make its
    // present deformation the new rest shape.
    if (!wasRigid && (flags & kGroupRigid) != 0) TakeReference(group);
}

// Each particle stands for a square one diameter wide, its cell in the grid fill: radius 0.25 and
// density 4 give 1.
float PhysicsParticles::ParticleMass() const
{
    const float stride = 2.0f * m_radius;
    return m_density * stride * stride;
}

float PhysicsParticles::GroupMass(const PhysicsParticleGroup& group) const
{
    return ParticleMass() * float(group.count);
}

b2Vec2 PhysicsParticles::GroupCentre(const PhysicsParticleGroup& group) const
{
    if (group.count == 0) return b2Vec2(0.0f, 0.0f);
    double x = 0, y = 0;
    for (int32_t i = group.first; i < group.first + group.count; ++i) {
        x += m_position[size_t(i)].x;
        y += m_position[size_t(i)].y;
    }
    return b2Vec2(float(x / group.count), float(y / group.count));
}

b2Vec2 PhysicsParticles::GroupLinearVelocity(const PhysicsParticleGroup& group) const
{
    if (group.count == 0) return b2Vec2(0.0f, 0.0f);
    double x = 0, y = 0;
    for (int32_t i = group.first; i < group.first + group.count; ++i) {
        x += m_velocity[size_t(i)].x;
        y += m_velocity[size_t(i)].y;
    }
    return b2Vec2(float(x / group.count), float(y / group.count));
}

float PhysicsParticles::GroupInertia(const PhysicsParticleGroup& group) const
{
    const b2Vec2 centre = GroupCentre(group);
    double sum = 0;
    for (int32_t i = group.first; i < group.first + group.count; ++i)
        sum += (m_position[size_t(i)] - centre).LengthSquared();
    return float(sum) * ParticleMass();
}

// Total moment about the centre over total squared distance; the equal masses cancel out.
// Particles at x -1 and 1 moving at (0, -3) and (0, 3) give 6 / 2 = 3. With no spread, as for one
// particle, the answer is 0.
float PhysicsParticles::GroupAngularVelocity(const PhysicsParticleGroup& group) const
{
    const b2Vec2 centre = GroupCentre(group), velocity = GroupLinearVelocity(group);
    double moment = 0, inertia = 0;
    for (int32_t i = group.first; i < group.first + group.count; ++i) {
        const b2Vec2 r = m_position[size_t(i)] - centre;
        moment += b2Cross(r, m_velocity[size_t(i)] - velocity);
        inertia += r.LengthSquared();
    }
    return inertia > 0 ? float(moment / inertia) : 0.0f;
}

// Entry i belongs to the particle at first + i, so the shape has to be taken again when the range
// gains or loses particles.
void PhysicsParticles::TakeReference(PhysicsParticleGroup* group) const
{
    const b2Vec2 centre = GroupCentre(*group);
    group->reference.resize(size_t(group->count));
    for (int32_t i = 0; i < group->count; ++i)
        group->reference[size_t(i)] = m_position[size_t(group->first + i)] - centre;
    group->referenceAngle = group->angle;
    group->referenceOffset = group->position - centre;
}

float PhysicsParticles::BondStrength(int32_t index) const
{
    const PhysicsParticleGroup* group = m_group[size_t(index)];
    return group != nullptr ? group->strength : 1.0f;
}

void PhysicsParticles::ForgetFixture(const b2Fixture* fixture)
{
    m_fixtureTouching.erase(std::remove_if(m_fixtureTouching.begin(), m_fixtureTouching.end(),
                                           [fixture](const PhysicsParticleFixtureTouch& t) { return t.fixture == fixture; }),
                            m_fixtureTouching.end());
}

void PhysicsParticles::Compact()
{
    // Runs first so that groups emptied by it are seen with a count of 0 below.
    if (std::any_of(m_flags.begin(), m_flags.end(), [](uint32_t f) { return (f & kZombie) != 0; })) RemoveZombies();
    for (auto it = m_groups.begin(); it != m_groups.end();) {
        PhysicsParticleGroup* group = it->get();
        if (group->slot < 0 ||
            (group->count == 0 && group->destroyAutomatically && (group->groupFlags & kGroupCanBeEmpty) == 0))
            group->groupFlags |= kGroupWillBeDestroyed;
        if ((group->groupFlags & kGroupWillBeDestroyed) == 0) {
            ++it;
            continue;
        }
        // The particles outlive the group, so their pointers are cleared before it is freed.
        for (int32_t i = group->first; i < group->first + group->count; ++i) m_group[size_t(i)] = nullptr;
        LeaveTable(group);
        it = m_groups.erase(it);
    }
}

void PhysicsParticles::RemoveZombies()
{
    const size_t count = m_flags.size();
    // The listener hears of them before anything moves, while the indices are still the old ones.
    if (m_listener != nullptr)
        for (size_t i = 0; i < count; ++i)
            if ((m_flags[i] & (kZombie | kDestructionListener)) == (kZombie | kDestructionListener))
                m_listener->ParticleDestroyed(int32_t(i));
    size_t kept = 0;
    // Each group's first index and count, found again as its particles are kept.
    std::vector<int32_t> before;
    before.reserve(m_groups.size());
    for (const auto& group : m_groups) {
        before.push_back(group->count);
        group->first = -1;
        group->count = 0;
    }
    // -1 marks a removed particle. With 1 and 3 of five removed, this ends as 0, -1, 1, -1, 2.
    std::vector<int32_t> moved(count, -1);
    for (size_t i = 0; i < count; ++i) {
        PhysicsParticleGroup* group = m_group[i];
        if ((m_flags[i] & kZombie) != 0) continue;
        if (group != nullptr) {
            if (group->first < 0) group->first = int32_t(kept);
            ++group->count;
        }
        moved[i] = int32_t(kept);
        // The write position never passes i, so copying down overwrites no particle still to be
        // read, and the order is kept, which leaves each group one range.
        if (kept != i) {
            m_flags[kept] = m_flags[i];
            m_position[kept] = m_position[i];
            m_velocity[kept] = m_velocity[i];
            m_colour[kept] = m_colour[i];
            m_userData[kept] = m_userData[i];
            m_group[kept] = group;
        }
        ++kept;
    }
    m_flags.resize(kept);
    m_position.resize(kept);
    m_velocity.resize(kept);
    m_colour.resize(kept);
    m_userData.resize(kept);
    m_group.resize(kept);
    RemapIndices([&moved](int32_t i) { return i >= 0 && size_t(i) < moved.size() ? moved[size_t(i)] : -1; });
    // A rigid group that lost particles matches its shape from what remains.
    size_t g = 0;
    for (const auto& group : m_groups) {
        if (group->first < 0) group->first = int32_t(kept);
        if (group->count > 0 && group->count < before[g] && (group->groupFlags & kGroupRigid) != 0)
            TakeReference(group.get());
        ++g;
    }
}
