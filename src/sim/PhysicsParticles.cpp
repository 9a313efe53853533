#include "sim/PhysicsParticles.h"

#include <algorithm>
#include <cmath>

#include "core/CompiledServices.h"

namespace {

// Lattice points a group's bounds may hold before the fill is refused without being tried: a
// filled circle uses about 79 % of its bounds, so any group within the limit passes this.
constexpr double kMostLatticePoints = 16.0 * double(PhysicsParticles::kMaxParticles);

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
    return m_maxCount > 0 ? std::min(m_maxCount, kMaxParticles) : kMaxParticles;
}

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
    if (Count() >= Limit()) {
        DebugConsole_Printf("Physics particle refused: the world holds its most particles (%d)\n", Limit());
        return -1;
    }
    Append(flags, position, velocity, colour, userData, nullptr);
    return Count() - 1;
}

void PhysicsParticles::Destroy(int32_t index)
{
    if (index >= 0 && index < Count()) m_flags[size_t(index)] |= PhysicsParticleFlags::kZombie;
}

void PhysicsParticles::DestroyInShape(const b2Shape& shape, const b2Transform& transform)
{
    for (size_t i = 0; i < m_flags.size(); ++i)
        if (shape.TestPoint(transform, m_position[i])) m_flags[i] |= PhysicsParticleFlags::kZombie;
}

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
    bool refused = !(lattice <= kMostLatticePoints);
    for (double y = firstY; !refused && y <= lastY; y += 1.0) {
        for (double x = firstX; x <= lastX; x += 1.0) {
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
    if ((group->groupFlags & PhysicsParticleFlags::kGroupRigid) != 0) TakeReference(group);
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

void PhysicsParticles::LeaveTable(PhysicsParticleGroup* group)
{
    if (group->slot >= 0 && size_t(group->slot) < m_table.size() && m_table[size_t(group->slot)] == group)
        m_table[size_t(group->slot)] = nullptr;
    group->slot = -1;
}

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
    for (const auto& group : m_groups) {
        int32_t& i = group->first;
        if (i >= start && i < mid)
            i += end - mid;
        else if (i >= mid && i < end)
            i -= mid - start;
    }
}

void PhysicsParticles::JoinGroups(PhysicsParticleGroup* a, PhysicsParticleGroup* b)
{
    if (a == nullptr || b == nullptr || a == b) return;
    // b's range goes right after a's, whichever comes first in the buffers.
    if (a->first < b->first)
        Rotate(a->first + a->count, b->first, b->first + b->count);
    else
        Rotate(b->first, b->first + b->count, a->first);
    a->first = std::min(a->first, b->first);
    a->count += b->count;
    a->groupFlags |= b->groupFlags;
    for (int32_t i = a->first; i < a->first + a->count; ++i) m_group[size_t(i)] = a;
    LeaveTable(b);
    m_groups.erase(std::find_if(m_groups.begin(), m_groups.end(), [b](const auto& g) { return g.get() == b; }));
    if ((a->groupFlags & PhysicsParticleFlags::kGroupRigid) != 0) TakeReference(a);
}

void PhysicsParticles::DestroyGroupParticles(PhysicsParticleGroup* group)
{
    for (int32_t i = group->first; i < group->first + group->count; ++i)
        m_flags[size_t(i)] |= PhysicsParticleFlags::kZombie;
    // Nothing else can reach the group, so it goes with its last particle.
    group->destroyAutomatically = true;
    LeaveTable(group);
    if (group->count == 0)
        m_groups.erase(
            std::find_if(m_groups.begin(), m_groups.end(), [group](const auto& g) { return g.get() == group; }));
}

void PhysicsParticles::SetGroupFlags(PhysicsParticleGroup* group, uint32_t flags)
{
    const bool wasRigid = (group->groupFlags & PhysicsParticleFlags::kGroupRigid) != 0;
    group->groupFlags = flags;
    if (!wasRigid && (flags & PhysicsParticleFlags::kGroupRigid) != 0) TakeReference(group);
}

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

void PhysicsParticles::TakeReference(PhysicsParticleGroup* group) const
{
    const b2Vec2 centre = GroupCentre(*group);
    group->reference.resize(size_t(group->count));
    for (int32_t i = 0; i < group->count; ++i)
        group->reference[size_t(i)] = m_position[size_t(group->first + i)] - centre;
    group->referenceAngle = group->angle;
    group->referenceOffset = group->position - centre;
}

void PhysicsParticles::Compact()
{
    const size_t count = m_flags.size();
    if (std::none_of(m_flags.begin(), m_flags.end(),
                     [](uint32_t f) { return (f & PhysicsParticleFlags::kZombie) != 0; }))
        return;
    size_t kept = 0;
    // Each group's first index and count, found again as its particles are kept.
    std::vector<int32_t> before;
    before.reserve(m_groups.size());
    for (const auto& group : m_groups) {
        before.push_back(group->count);
        group->first = -1;
        group->count = 0;
    }
    for (size_t i = 0; i < count; ++i) {
        PhysicsParticleGroup* group = m_group[i];
        if ((m_flags[i] & PhysicsParticleFlags::kZombie) != 0) continue;
        if (group != nullptr) {
            if (group->first < 0) group->first = int32_t(kept);
            ++group->count;
        }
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
    // A group that lost particles: left empty it goes (when it goes by itself), otherwise a rigid
    // one matches its shape from what remains. A group made empty stays until it is deleted.
    size_t g = 0;
    for (auto it = m_groups.begin(); it != m_groups.end(); ++g) {
        PhysicsParticleGroup* group = it->get();
        if (group->first < 0) group->first = int32_t(kept);
        const bool lost = group->count < before[g];
        if (lost && group->count == 0 && group->destroyAutomatically) {
            LeaveTable(group);
            it = m_groups.erase(it);
            continue;
        }
        if (lost && (group->groupFlags & PhysicsParticleFlags::kGroupRigid) != 0) TakeReference(group);
        ++it;
    }
}
