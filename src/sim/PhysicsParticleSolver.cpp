#include "sim/PhysicsParticleSolver.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "sim/PhysicsParticleSolverParts.h"
#include "sim/PhysicsParticles.h"

namespace {

using namespace PhysicsParticleFlags;
using PhysicsParticleMotion::Moves;
using PhysicsParticleMotion::ShareA;
using Contact = PhysicsParticleContact;
using Scratch = PhysicsParticleScratch;

// Share of a neighbour overlap removed per pass, and the passes per step: enough to hold a
// column of water at rest without it springing back.
constexpr float kStiffness = 1.0f;
constexpr int kPasses = 3;
// How many pushes a particle may take in a pass before its pairs' pushes are shared out.
constexpr float kCrowd = 2.0f;
// The share of a full overlap's relative speed that viscosity takes in a step, at damping 1.
constexpr float kViscosity = 0.2f;
// The share of a pair's closing speed it may leave with.
constexpr float kRebound = 0.1f;
constexpr float kReach = PhysicsParticles::kReach;

Scratch& Work()
{
    static Scratch scratch;
    return scratch;
}

// Pairs closer than one diameter (and most within the reach), each once, through a grid of cells
// one diameter wide. A particle-contact filter may refuse a pair whose particles ask for it.
void FindContacts(const PhysicsParticles& p, float diameter, Scratch& work)
{
    const float inverse = 1.0f / diameter;
    work.proxies.clear();
    for (int32_t i = 0, n = p.Count(); i < n; ++i) {
        if ((p.m_flags[size_t(i)] & kZombie) != 0) continue;
        work.proxies.push_back({PhysicsParticleGrid::KeyOf(p.m_position[size_t(i)], inverse), i});
    }
    PhysicsParticleGrid::Sort(work.proxies);
    work.contacts.clear();
    IPhysicsParticleFilter* filter = (work.flags & kParticleContactFilter) != 0 ? p.m_filter : nullptr;
    // Pairs a little further apart are kept too: the passes may push them together.
    const float limit = kReach * kReach * diameter * diameter;
    PhysicsParticleGrid::ForEachNearPair(work.proxies, [&](int32_t a, int32_t b) {
        const uint32_t fa = p.m_flags[size_t(a)], fb = p.m_flags[size_t(b)];
        if (!Moves(fa) && !Moves(fb)) return;
        const b2Vec2 d = p.m_position[size_t(b)] - p.m_position[size_t(a)];
        const float squared = d.x * d.x + d.y * d.y;
        if (squared >= limit) return;
        if (filter != nullptr && ((fa | fb) & kParticleContactFilter) != 0 && !filter->ShouldCollide(a, b)) return;
        const float length = std::sqrt(squared);
        const float apart = length > 0.0f ? b2Dot(p.m_velocity[size_t(b)] - p.m_velocity[size_t(a)], d) / length : 0.0f;
        work.contacts.push_back({a, b, apart, length});
    });
}

} // namespace

// Pushes neighbours apart along their line; a wall particle gives the whole move to the other.
// Both sides of a pair move alike, so a push is equal and opposite: shares by each particle's
// own count would move the less crowded side more, and under a load that never ends (a
// surface's pull, bonds holding a shape) such unequal pushes do work every step, until a free
// body of particles flies apart. A pair's push is shared out by the larger of its two particles'
// counts of pushes once that passes kCrowd, so a crowded particle takes at most kCrowd times its
// even share and is not pushed far past its place (which would turn the overlap into speed). A
// solid group pushes another group out twice as hard, shared by the smaller count, so an
// intruder among the group's crowded particles is still thrown out at once.
void PhysicsParticleSolver_SolvePairs(PhysicsParticles& p, float diameter, const std::vector<Contact>& contacts,
                                      Scratch& work)
{
    const size_t n = p.m_position.size();
    // The overlapping pairs' pushes and each particle's count of them first, then the shares.
    work.moves.assign(n, 0);
    work.pushes.resize(contacts.size());
    size_t pushes = 0;
    for (const Contact& c : contacts) {
        b2Vec2 normal = p.m_position[size_t(c.b)] - p.m_position[size_t(c.a)];
        const float d = normal.Length();
        if (d >= diameter) continue;
        if (d > 0.0f)
            normal *= 1.0f / d;
        else
            normal.Set(c.a < c.b ? 1.0f : -1.0f, 0.0f);
        const PhysicsParticleGroup* ga = p.m_group[size_t(c.a)];
        const PhysicsParticleGroup* gb = p.m_group[size_t(c.b)];
        const uint32_t groupFlags = (ga != nullptr ? ga->groupFlags : 0u) | (gb != nullptr ? gb->groupFlags : 0u);
        const bool solid = ga != gb && (groupFlags & kGroupSolid) != 0;
        const float shareA = ShareA(Moves(p.m_flags[size_t(c.a)]), Moves(p.m_flags[size_t(c.b)]));
        if (shareA > 0.0f) ++work.moves[size_t(c.a)];
        if (shareA < 1.0f) ++work.moves[size_t(c.b)];
        const float move = (diameter - d) * (solid ? 2.0f * kStiffness : kStiffness);
        work.pushes[pushes++] = {c.a, c.b, normal, move, shareA, solid};
    }
    work.delta.assign(n, b2Vec2(0.0f, 0.0f));
    for (size_t k = 0; k < pushes; ++k) {
        const PhysicsParticlePush& push = work.pushes[k];
        const int32_t na = work.moves[size_t(push.a)], nb = work.moves[size_t(push.b)];
        // A wall particle takes no push and counts none.
        const int32_t crowd = push.solid && na > 0 && nb > 0 ? std::min(na, nb) : std::max(na, nb);
        const float move = push.move * std::min(1.0f, kCrowd / float(crowd));
        work.delta[size_t(push.a)] -= (move * push.shareA) * push.normal;
        work.delta[size_t(push.b)] += (move * (1.0f - push.shareA)) * push.normal;
    }
    for (size_t i = 0; i < n; ++i)
        if (work.moves[i] > 0) p.m_position[i] += work.delta[i];
}

namespace {

// Velocities of the pairs after the moves: viscosity shrinks a touching pair's relative speed by
// a share that grows with the overlap; a touching pair still closing loses that closing speed in
// the share the damping gives (1: all of it); and no pair leaves faster than it was moving apart
// before the step (or a tenth of its closing speed), so the overlaps the passes undo do not turn
// into speed.
void DampPairs(PhysicsParticles& p, float diameter, const Scratch& work)
{
    const float damping = p.m_damping;
    for (const Contact& c : work.contacts) {
        b2Vec2 n = p.m_position[size_t(c.b)] - p.m_position[size_t(c.a)];
        const float d = n.Length();
        if (d <= 0.0f) continue;
        n *= 1.0f / d;
        b2Vec2& va = p.m_velocity[size_t(c.a)];
        b2Vec2& vb = p.m_velocity[size_t(c.b)];
        const float shareA = ShareA(Moves(p.m_flags[size_t(c.a)]), Moves(p.m_flags[size_t(c.b)]));
        const bool touching = d < diameter;
        if (touching && damping > 0.0f) {
            const b2Vec2 relative = (std::min(1.0f, kViscosity * damping * (1.0f - d / diameter))) * (vb - va);
            va += shareA * relative;
            vb -= (1.0f - shareA) * relative;
        }
        const float normal = b2Dot(vb - va, n);
        float target = normal;
        if (normal < 0.0f && touching && damping > 0.0f) {
            target = normal * (1.0f - std::min(1.0f, damping));
        } else if (normal > 0.0f) {
            const float allowed = c.apart > 0.0f ? c.apart : -c.apart * kRebound;
            target = std::min(normal, allowed);
        }
        const float change = target - normal;
        va -= (change * shareA) * n;
        vb += (change * (1.0f - shareA)) * n;
    }
}

class FixtureGatherer : public b2QueryCallback {
public:
    explicit FixtureGatherer(std::vector<b2Fixture*>* out) : m_out(out) {}
    bool ReportFixture(b2Fixture* fixture) override
    {
        // A chain reports itself once for each of its edges near the box.
        if (!fixture->IsSensor() && std::find(m_out->begin(), m_out->end(), fixture) == m_out->end())
            m_out->push_back(fixture);
        return true;
    }

private:
    std::vector<b2Fixture*>* m_out;
};

// How far the point lies outside the shape's surface (negative inside) and the outward normal;
// false when the point is nowhere near (edges without length).
bool SurfaceDistance(const b2Shape* shape, int32_t child, const b2Transform& xf, b2Vec2 point, b2Vec2 toward,
                     float* distance, b2Vec2* normal)
{
    switch (shape->GetType()) {
    case b2Shape::e_circle: {
        const auto* circle = static_cast<const b2CircleShape*>(shape);
        const b2Vec2 centre = b2Mul(xf, circle->m_p);
        b2Vec2 d = point - centre;
        const float length = d.Length();
        *normal = length > 0.0f ? (1.0f / length) * d : b2Vec2(0.0f, -1.0f);
        *distance = length - circle->m_radius;
        return true;
    }
    case b2Shape::e_polygon: {
        const auto* polygon = static_cast<const b2PolygonShape*>(shape);
        const b2Vec2 local = b2MulT(xf, point);
        float best = -b2_maxFloat;
        int32_t face = 0;
        for (int32_t i = 0; i < polygon->m_count; ++i) {
            const float s = b2Dot(polygon->m_normals[i], local - polygon->m_vertices[i]);
            if (s > best) {
                best = s;
                face = i;
            }
        }
        *normal = b2Mul(xf.q, polygon->m_normals[face]);
        *distance = best - polygon->m_radius;
        return true;
    }
    case b2Shape::e_edge:
    case b2Shape::e_chain: {
        b2EdgeShape edge;
        if (shape->GetType() == b2Shape::e_chain)
            static_cast<const b2ChainShape*>(shape)->GetChildEdge(&edge, child);
        else
            edge = *static_cast<const b2EdgeShape*>(shape);
        const b2Vec2 v1 = b2Mul(xf, edge.m_vertex1), v2 = b2Mul(xf, edge.m_vertex2);
        const b2Vec2 e = v2 - v1;
        const float lengthSquared = e.LengthSquared();
        if (!(lengthSquared > 0.0f)) return false;
        const float t = b2Dot(point - v1, e) / lengthSquared;
        b2Vec2 side(-e.y, e.x);
        side.Normalize();
        if (t > 0.0f && t < 1.0f) {
            // Beside the edge: straight out from its line (the offset along the edge is rounding).
            const float across = b2Dot(point - v1, side);
            *normal = across >= 0.0f ? side : -side;
            *distance = std::fabs(across);
            if (across != 0.0f) return true;
        } else {
            const b2Vec2 d = point - (t <= 0.0f ? v1 : v2);
            *distance = d.Length();
            if (*distance > 0.0f) {
                *normal = (1.0f / *distance) * d;
                return true;
            }
        }
        // On the line: out on the side the particle came from; from on the line as well, out of
        // a one-sided edge's front (the right of its direction).
        const float came = b2Dot(side, toward - v1);
        *normal = came > 0.0f ? side : came < 0.0f || edge.m_oneSided ? -side : side;
        return true;
    }
    default:
        return false;
    }
}

// Particles pushed out of the kit's fixtures (the opposite impulse on dynamic bodies). When the
// flags of the step need them, the particles left within reach of a surface are kept as body
// contacts; a fixture-contact filter may let a particle that asks for it pass through a fixture.
void Collide(PhysicsParticles& p, b2World& world, float dt, Scratch& work)
{
    const float radius = p.m_radius;
    work.bodyContacts.clear();
    const bool record = (work.flags & (kViscous | kPowder | kFixtureContactListener)) != 0;
    IPhysicsParticleFilter* filter = (work.flags & kFixtureContactFilter) != 0 ? p.m_filter : nullptr;
    const float reach = record ? kReach * radius : radius;
    b2AABB bounds;
    bounds.lowerBound.Set(b2_maxFloat, b2_maxFloat);
    bounds.upperBound.Set(-b2_maxFloat, -b2_maxFloat);
    const int32_t n = p.Count();
    for (int32_t i = 0; i < n; ++i) {
        if (!Moves(p.m_flags[size_t(i)])) continue;
        for (const b2Vec2 at : {p.m_position[size_t(i)], work.start[size_t(i)]}) {
            if (!at.IsValid()) continue;
            bounds.lowerBound = b2Min(bounds.lowerBound, at);
            bounds.upperBound = b2Max(bounds.upperBound, at);
        }
    }
    if (!(bounds.lowerBound.x <= bounds.upperBound.x)) return;
    const b2Vec2 margin(reach, reach);
    bounds.lowerBound -= margin;
    bounds.upperBound += margin;
    work.fixtures.clear();
    FixtureGatherer gatherer(&work.fixtures);
    world.QueryAABB(&gatherer, bounds);
    const float mass = p.ParticleMass();
    for (b2Fixture* fixture : work.fixtures) {
        b2Body* body = fixture->GetBody();
        const b2Transform& xf = body->GetTransform();
        const b2Shape* shape = fixture->GetShape();
        const bool dynamic = body->GetType() == b2_dynamicBody;
        // Edges and chains have no inside to push out of: a particle that crossed one in the
        // step, however little, comes back to where it hit.
        const bool thin = shape->GetType() == b2Shape::e_edge || shape->GetType() == b2Shape::e_chain;
        for (int32_t child = 0; child < shape->GetChildCount(); ++child) {
            b2AABB box;
            shape->ComputeAABB(&box, xf, child);
            box.lowerBound -= margin;
            box.upperBound += margin;
            for (int32_t i = 0; i < n; ++i) {
                if (!Moves(p.m_flags[size_t(i)])) continue;
                b2Vec2& at = p.m_position[size_t(i)];
                const b2Vec2 from = work.start[size_t(i)];
                // The step's path, not only its end, may meet the shape.
                if (std::max(at.x, from.x) < box.lowerBound.x || std::min(at.x, from.x) > box.upperBound.x ||
                    std::max(at.y, from.y) < box.lowerBound.y || std::min(at.y, from.y) > box.upperBound.y)
                    continue;
                if (!at.IsValid() || !from.IsValid()) continue;
                if (filter != nullptr && (p.m_flags[size_t(i)] & kFixtureContactFilter) != 0 &&
                    !filter->ShouldCollide(fixture, i))
                    continue;
                const b2Vec2 before = at;
                // A particle that went through the surface in one step comes back to where it hit.
                if ((from - at).LengthSquared() > (thin ? 0.0f : radius * radius)) {
                    b2RayCastInput ray{from, at, 1.0f};
                    b2RayCastOutput hit;
                    if (shape->RayCast(&hit, ray, xf, child)) at = from + hit.fraction * (at - from);
                }
                float distance = 0.0f;
                b2Vec2 normal;
                if (SurfaceDistance(shape, child, xf, at, from, &distance, &normal)) {
                    if (distance < radius) {
                        at += (radius - distance) * normal;
                        distance = radius;
                    }
                    if (record && distance < reach)
                        work.bodyContacts.push_back({i, fixture, normal, 1.0f - std::max(distance, 0.0f) / reach});
                }
                if (at.x == before.x && at.y == before.y) continue;
                if (dynamic) {
                    const b2Vec2 impulse = (-mass / dt) * (at - before);
                    if (impulse.IsValid()) body->ApplyLinearImpulse(impulse, at, true);
                }
            }
        }
    }
}

// Rigid groups: the rotation that best takes the reference onto the particles, about their
// centre; every particle goes to its place in the turned reference.
void MatchRigidGroups(PhysicsParticles& p)
{
    for (const auto& owned : p.m_groups) {
        PhysicsParticleGroup& group = *owned;
        if ((group.groupFlags & kGroupRigid) == 0 || group.count == 0) continue;
        if (group.reference.size() != size_t(group.count)) p.TakeReference(&group);
        const b2Vec2 centre = p.GroupCentre(group);
        float dot = 0.0f, cross = 0.0f;
        for (int32_t i = 0; i < group.count; ++i) {
            const b2Vec2 r = group.reference[size_t(i)];
            const b2Vec2 q = p.m_position[size_t(group.first + i)] - centre;
            dot += b2Dot(r, q);
            cross += b2Cross(r, q);
        }
        const float turn = (dot != 0.0f || cross != 0.0f) ? std::atan2(cross, dot) : 0.0f;
        if (!std::isfinite(turn) || !centre.IsValid()) continue;
        const b2Rot rotation(turn);
        for (int32_t i = 0; i < group.count; ++i) {
            const size_t k = size_t(group.first + i);
            if ((p.m_flags[k] & kWall) == 0) p.m_position[k] = centre + b2Mul(rotation, group.reference[size_t(i)]);
        }
        group.angle = group.referenceAngle + turn;
        group.position = centre + b2Mul(rotation, group.referenceOffset);
    }
}

} // namespace

void PhysicsParticleSolver_Step(PhysicsParticles& p, b2World& world, float dt)
{
    const int32_t n = p.Count();
    if (!(dt > 0.0f)) return;
    if (n == 0) {
        p.Compact(); // the groups' end still comes
        return;
    }
    Scratch& work = Work();
    const float diameter = 2.0f * p.m_radius;
    const b2Vec2 gravity = (p.m_gravityScale * dt) * world.GetGravity();
    work.start.assign(p.m_position.begin(), p.m_position.end());
    uint32_t all = 0;
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t flags = p.m_flags[size_t(i)];
        all |= flags;
        if ((flags & kWall) != 0) p.m_velocity[size_t(i)].SetZero();
        if (!Moves(flags)) continue;
        b2Vec2& v = p.m_velocity[size_t(i)];
        v += gravity;
        p.m_position[size_t(i)] += dt * v;
    }
    work.flags = all;
    FindContacts(p, diameter, work);
    PhysicsParticleFlagSolver_AfterContacts(p, work);
    const bool bonds = !p.m_pairs.empty() || !p.m_triads.empty();
    const bool tension = (all & kTensile) != 0;
    for (int pass = 0; pass < kPasses; ++pass) {
        if (tension) PhysicsParticleFlagSolver_SolveTension(p, diameter, dt, 1.0f / float(kPasses), work);
        PhysicsParticleSolver_SolvePairs(p, diameter, work.contacts, work);
        if (bonds) PhysicsParticleFlagSolver_SolveBonds(p);
    }
    PhysicsParticleFlagSolver_SolvePressure(p, diameter, work);
    MatchRigidGroups(p);
    Collide(p, world, dt, work);
    PhysicsParticleFlagSolver_SolveBarriers(p, diameter, work);
    const float inverse = 1.0f / dt;
    for (int32_t i = 0; i < n; ++i)
        if (Moves(p.m_flags[size_t(i)]))
            p.m_velocity[size_t(i)] = inverse * (p.m_position[size_t(i)] - work.start[size_t(i)]);
    DampPairs(p, diameter, work);
    PhysicsParticleFlagSolver_ApplyEffects(p, diameter, dt, work);
    PhysicsParticleFlagSolver_Report(p, diameter, work);
    p.Compact();
}
