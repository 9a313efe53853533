/*
 * Makes the lasting bonds between neighbouring particles: pairs that remember a distance and
 * triads that remember a triangle's shape. PhysicsParticleBonds_MakeInRange collects near pairs
 * through the grid and passes them to PhysicsParticleBonds_Make, which narrows them to live
 * particles within reach. The result is one sorted edge list holding both directions, and
 * MakePairs and MakeTriads depend on that order for their runs and binary searches. New bonds are
 * appended to the particle system's lists; bonds already there are left as they are.
 */
#include "sim/PhysicsParticleBonds.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "sim/PhysicsParticleGrid.h"
#include "sim/PhysicsParticles.h"

namespace {

using namespace PhysicsParticleFlags;
using Edge = std::pair<int32_t, int32_t>;

// A triad whose doubled area is below this share of a diameter squared lies on a line.
constexpr float kFlattest = 0.01f;

// Under kAcross the members must lie on both sides of the split: with split 10, particles 8 and 12
// may bond, but 10 and 12 may not, as 10 counts as the upper side. Under kReactive one reactive
// member is enough.
bool Allowed(const PhysicsParticleBondRule& rule, const PhysicsParticles& p, std::initializer_list<int32_t> members)
{
    switch (rule.kind) {
    case PhysicsParticleBondRule::kAll:
        return true;
    case PhysicsParticleBondRule::kAcross: {
        bool below = false, from = false;
        for (int32_t i : members) (i < rule.split ? below : from) = true;
        return below && from;
    }
    case PhysicsParticleBondRule::kReactive:
        return std::any_of(members.begin(), members.end(),
                           [&](int32_t i) { return (p.m_flags[size_t(i)] & kReactive) != 0; });
    }
    return false;
}

// A bond is as strong as its weakest member. The list must not be empty, since its first entry
// starts the minimum.
float Strength(const PhysicsParticles& p, std::initializer_list<int32_t> members)
{
    float strength = p.BondStrength(*members.begin());
    for (int32_t i : members) strength = std::min(strength, p.BondStrength(i));
    return strength;
}

// The same key for either order: (7, 3) and (3, 7) both put 3 in the high half and 7 in the low.
// Indices must not be negative, or the sign bits would spill into the other half.
uint64_t PairKey(int32_t a, int32_t b)
{
    return (uint64_t(std::min(a, b)) << 32) | uint64_t(std::max(a, b));
}

std::array<int32_t, 3> TriadKey(int32_t a, int32_t b, int32_t c)
{
    std::array<int32_t, 3> key{a, b, c};
    std::sort(key.begin(), key.end());
    return key;
}

// Needs the edges sorted. Since they hold both directions, a and b may come in either order.
bool Adjacent(const std::vector<Edge>& edges, int32_t a, int32_t b)
{
    return std::binary_search(edges.begin(), edges.end(), Edge(a, b));
}

void MakePairs(PhysicsParticles& p, const std::vector<Edge>& edges, const PhysicsParticleBondRule& rule)
{
    std::vector<uint64_t> existing;
    // Other rules can run over particles that are already bonded, so the stored pairs are gathered
    // for lookup. kAll takes every candidate as new and skips the cost.
    if (rule.kind != PhysicsParticleBondRule::kAll) {
        for (const PhysicsParticlePair& pair : p.m_pairs) existing.push_back(PairKey(pair.a, pair.b));
        std::sort(existing.begin(), existing.end());
    }
    for (const auto& [a, b] : edges) {
        // Each edge is listed both ways; keeping the ascending one makes one pair of it.
        if (a > b) continue;
        // The flags are joined, so one member that asks for pairs bonds with a neighbour that does
        // not.
        const uint32_t flags = p.m_flags[size_t(a)] | p.m_flags[size_t(b)];
        if ((flags & kPairFlags) == 0 || !Allowed(rule, p, {a, b})) continue;
        if (!existing.empty() && std::binary_search(existing.begin(), existing.end(), PairKey(a, b))) continue;
        // The distance at this moment is stored with the pair.
        const float distance = (p.m_position[size_t(b)] - p.m_position[size_t(a)]).Length();
        p.m_pairs.push_back({a, b, flags, Strength(p, {a, b}), distance});
    }
}

void MakeTriads(PhysicsParticles& p, const std::vector<Edge>& edges, const PhysicsParticleBondRule& rule)
{
    std::vector<std::array<int32_t, 3>> existing;
    if (rule.kind != PhysicsParticleBondRule::kAll) {
        for (const PhysicsParticleTriad& t : p.m_triads) existing.push_back(TriadKey(t.a, t.b, t.c));
        std::sort(existing.begin(), existing.end());
    }
    const float diameter = 2.0f * p.m_radius;
    // The cross product below is twice the triangle's area. With radius 0.5 the limit is 0.01, so
    // a base of 1 with a height of 0.005 is refused as flat.
    const float flattest = kFlattest * diameter * diameter;
    // Each particle's neighbours above it (the edges are sorted), met in pairs (j < k): a
    // triangle when j and k are neighbours too.
    for (size_t first = 0; first < edges.size();) {
        const int32_t a = edges[first].first;
        size_t end = first;
        while (end < edges.size() && edges[end].first == a) ++end;
        for (size_t x = first; x < end; ++x) {
            const int32_t j = edges[x].second;
            // Only higher neighbours count, so a triangle is found once, from its lowest particle:
            // 2, 5, 9 is met at a = 2 and not again at 5 or 9.
            if (j < a) continue;
            for (size_t y = x + 1; y < end; ++y) {
                const int32_t k = edges[y].second;
                const uint32_t flags = p.m_flags[size_t(a)] | p.m_flags[size_t(j)] | p.m_flags[size_t(k)];
                if ((flags & kTriadFlags) == 0 || !Adjacent(edges, j, k) || !Allowed(rule, p, {a, j, k})) continue;
                const b2Vec2 pa = p.m_position[size_t(a)], pj = p.m_position[size_t(j)], pk = p.m_position[size_t(k)];
                if (std::abs(b2Cross(pj - pa, pk - pa)) < flattest) continue;
                if (!existing.empty() && std::binary_search(existing.begin(), existing.end(), TriadKey(a, j, k)))
                    continue;
                // The corners are stored relative to their centroid, which makes the remembered
                // shape independent of where the triangle lies.
                const b2Vec2 middle = (1.0f / 3.0f) * (pa + pj + pk);
                p.m_triads.push_back({a, j, k, flags, Strength(p, {a, j, k}), pa - middle, pj - middle, pk - middle});
            }
        }
        first = end;
    }
}

} // namespace

// The near list may hold repeats, either order and indices out of range; these are sorted out
// here.
void PhysicsParticleBonds_Make(PhysicsParticles& p, const std::vector<std::pair<int32_t, int32_t>>& near,
                               PhysicsParticleBondRule rule)
{
    const int32_t n = p.Count();
    const float reach = PhysicsParticles::kReach * 2.0f * p.m_radius;
    const float limit = reach * reach;
    // The candidates between live particles within reach, both ways, sorted: each particle's
    // neighbours in one run.
    std::vector<Edge> edges;
    uint32_t flags = 0;
    for (const auto& [a, b] : near) {
        if (a == b || a < 0 || b < 0 || a >= n || b >= n) continue;
        const uint32_t fa = p.m_flags[size_t(a)], fb = p.m_flags[size_t(b)];
        if (((fa | fb) & kZombie) != 0) continue;
        const b2Vec2 d = p.m_position[size_t(b)] - p.m_position[size_t(a)];
        // Written as a negation so that a NaN distance is refused too. A pair exactly at the reach
        // is also refused.
        if (!(d.LengthSquared() < limit)) continue;
        edges.emplace_back(a, b);
        edges.emplace_back(b, a);
        flags |= fa | fb;
    }
    // The flags come only from accepted edges, so the sort is skipped when no particle among them
    // wants a bond.
    if ((flags & (kPairFlags | kTriadFlags)) == 0) return;
    std::sort(edges.begin(), edges.end());
    // Unique removes only adjacent repeats and so needs the sort. If near lists both (3, 7) and
    // (7, 3), four edges shrink to two.
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    if ((flags & kPairFlags) != 0) MakePairs(p, edges, rule);
    if ((flags & kTriadFlags) != 0) MakeTriads(p, edges, rule);
}

// Works on particles first up to but not including end, which must be valid indices. Both ends of
// a bond lie in the range, so a kAcross split has to fall inside it for anything to be made.
void PhysicsParticleBonds_MakeInRange(PhysicsParticles& p, int32_t first, int32_t end, PhysicsParticleBondRule rule)
{
    // One flagged particle is enough to go on; without any, the grid work is saved.
    bool bonds = false;
    for (int32_t i = first; i < end && !bonds; ++i) bonds = (p.m_flags[size_t(i)] & (kPairFlags | kTriadFlags)) != 0;
    if (!bonds) return;
    const float reach = PhysicsParticles::kReach * 2.0f * p.m_radius;
    const float inverse = 1.0f / reach;
    std::vector<PhysicsParticleProxy> proxies;
    proxies.reserve(size_t(end - first));
    for (int32_t i = first; i < end; ++i) proxies.push_back({PhysicsParticleGrid::KeyOf(p.m_position[size_t(i)], inverse), i});
    PhysicsParticleGrid::Sort(proxies);
    std::vector<std::pair<int32_t, int32_t>> near;
    // The grid gives candidates by cell; the exact distance test is left to
    // PhysicsParticleBonds_Make.
    PhysicsParticleGrid::ForEachNearPair(proxies, [&](int32_t a, int32_t b) { near.emplace_back(a, b); });
    PhysicsParticleBonds_Make(p, near, rule);
}
