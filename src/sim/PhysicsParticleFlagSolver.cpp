// The work of the particle flags inside the layer's step (PhysicsParticleSolver.h tells what each
// flag does; PhysicsParticleSolverParts.h when the step runs each part).
#include <algorithm>
#include <cmath>
#include <iterator>

#include "sim/PhysicsParticleBonds.h"
#include "sim/PhysicsParticleSolverParts.h"

namespace {

using namespace PhysicsParticleFlags;
using PhysicsParticleMotion::Moves;
using PhysicsParticleMotion::ShareA;
using Contact = PhysicsParticleContact;
using Scratch = PhysicsParticleScratch;

// Share of a spring's stretch or squeeze taken back in a pass, at strength 1.
constexpr float kSpringStiffness = 0.25f;
// Share of the way to a triad's shape taken in a pass, at strength 1.
constexpr float kElasticStiffness = 0.25f;
// The passes more that the contacts of static-pressure particles get in a step.
constexpr int kPressurePasses = 4;
// Share of a viscous pair's relative speed taken in a step at full weight (a third of it for
// neighbours one diameter apart).
constexpr float kViscousStrength = 0.75f;
// Share of a powder pair's sliding speed taken in a step, and how far apart (in diameters)
// powder particles still rub.
constexpr float kPowderFriction = 0.5f;
constexpr float kPowderTouch = 1.1f;
// Surface tension: the pull of a pair at full weight and fully on a surface, in diameters per
// second squared. It moves the pair inside the passes, ahead of each pass's pushes, so a drop it
// holds comes to rest; added as speed after the velocities, it kept a load on the surface that
// the next step's pushes turned back into speed, and a free drop spun up.
constexpr float kTensileStrength = 60.0f;
// Repulsion of overlapping particles of different groups at full overlap, in diameters per
// second squared: a diameter a step of speed apart in a step of 1/60 s.
constexpr float kRepulsiveStrength = 3600.0f;
// The share (in 256ths) of a colour-mixing pair's difference that each side takes in a step:
// half, so the two meet.
constexpr int32_t kColourMixingShare = 128;
// How far, in radii, a stopped particle stays on its side of a barrier.
constexpr float kBarrierGap = 0.25f;

constexpr uint32_t kNeighbourEffects = kViscous | kPowder | kRepulsive | kColourMixing;

// A share kept to 0..1 (0 for one that is not a number).
float Unit(float share)
{
    return share > 0.0f ? std::min(share, 1.0f) : 0.0f;
}

void MixColours(uint32_t& a, uint32_t& b)
{
    uint32_t mixedA = 0, mixedB = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int32_t x = int32_t((a >> shift) & 0xFFu), y = int32_t((b >> shift) & 0xFFu);
        const int32_t change = (y - x) * kColourMixingShare / 256;
        mixedA |= uint32_t(x + change) << shift;
        mixedB |= uint32_t(y - change) << shift;
    }
    a = mixedA;
    b = mixedB;
}

void SolveSprings(PhysicsParticles& p)
{
    for (const PhysicsParticlePair& pair : p.m_pairs) {
        if ((pair.flags & kSpring) == 0) continue;
        const bool movesA = Moves(p.m_flags[size_t(pair.a)]), movesB = Moves(p.m_flags[size_t(pair.b)]);
        if (!movesA && !movesB) continue;
        b2Vec2& pa = p.m_position[size_t(pair.a)];
        b2Vec2& pb = p.m_position[size_t(pair.b)];
        const b2Vec2 d = pb - pa;
        const float r = d.Length();
        if (!(r > 0.0f) || !std::isfinite(r) || !std::isfinite(pair.distance)) continue;
        const b2Vec2 correction = (Unit(kSpringStiffness * pair.strength) * (r - pair.distance) / r) * d;
        const float shareA = ShareA(movesA, movesB);
        pa += shareA * correction;
        pb -= (1.0f - shareA) * correction;
    }
}

// Each triad's corners go part of the way to its shape turned by the rotation that best takes
// the shape onto them, about their middle.
void SolveTriads(PhysicsParticles& p)
{
    for (const PhysicsParticleTriad& triad : p.m_triads) {
        const int32_t corners[3] = {triad.a, triad.b, triad.c};
        const b2Vec2 shape[3] = {triad.ra, triad.rb, triad.rc};
        b2Vec2 at[3];
        for (int k = 0; k < 3; ++k) at[k] = p.m_position[size_t(corners[k])];
        const b2Vec2 middle = (1.0f / 3.0f) * (at[0] + at[1] + at[2]);
        if (!middle.IsValid()) continue;
        float dot = 0.0f, cross = 0.0f;
        for (int k = 0; k < 3; ++k) {
            dot += b2Dot(shape[k], at[k] - middle);
            cross += b2Cross(shape[k], at[k] - middle);
        }
        const float length = std::sqrt(dot * dot + cross * cross);
        if (!(length > 0.0f) || !std::isfinite(length)) continue;
        b2Rot turn;
        turn.c = dot / length;
        turn.s = cross / length;
        const float k = Unit(kElasticStiffness * triad.strength);
        for (int c = 0; c < 3; ++c)
            if (Moves(p.m_flags[size_t(corners[c])]))
                p.m_position[size_t(corners[c])] += k * (middle + b2Mul(turn, shape[c]) - at[c]);
    }
}

// Where, as a share of the line from base along edge, the path from `from` along `path` meets
// it; not a number for parallel lines.
float Crossing(b2Vec2 from, b2Vec2 path, b2Vec2 base, b2Vec2 edge)
{
    const float across = b2Cross(edge, path);
    return across != 0.0f ? b2Cross(from - base, path) / across : NAN;
}

bool Within(float share)
{
    return share >= 0.0f && share <= 1.0f;
}

// A particle whose step took it from one side of the barrier pair's line to the other, through
// the pair's segment (as it was at the start or is now), stops on its own side of it.
void Block(PhysicsParticles& p, const Scratch& work, const PhysicsParticlePair& pair, int32_t c)
{
    if (c == pair.a || c == pair.b || !Moves(p.m_flags[size_t(c)])) return;
    const PhysicsParticleGroup* group = p.m_group[size_t(pair.a)];
    if (group != nullptr && p.m_group[size_t(c)] == group) return;
    const b2Vec2 sa = work.start[size_t(pair.a)], sb = work.start[size_t(pair.b)];
    const b2Vec2 pa = p.m_position[size_t(pair.a)], pb = p.m_position[size_t(pair.b)];
    const b2Vec2 from = work.start[size_t(c)];
    b2Vec2& at = p.m_position[size_t(c)];
    const b2Vec2 before = sb - sa, now = pb - pa;
    const float sideBefore = b2Cross(before, from - sa), sideNow = b2Cross(now, at - pa);
    if (!((sideBefore > 0.0f && sideNow < 0.0f) || (sideBefore < 0.0f && sideNow > 0.0f))) return;
    const b2Vec2 path = at - from;
    const float shareNow = Crossing(from, path, pa, now), shareBefore = Crossing(from, path, sa, before);
    if (!Within(shareNow) && !Within(shareBefore)) return;
    const float length = now.Length();
    if (!(length > 0.0f)) return;
    const float share = std::clamp(std::isfinite(shareNow) ? shareNow : shareBefore, 0.0f, 1.0f);
    const b2Vec2 normal = (1.0f / length) * b2Vec2(-now.y, now.x);
    at = pa + share * now + ((sideBefore > 0.0f ? 1.0f : -1.0f) * kBarrierGap * p.m_radius) * normal;
}

void BodyEffects(PhysicsParticles& p, const Scratch& work)
{
    if ((work.flags & (kViscous | kPowder)) == 0) return;
    const float mass = p.ParticleMass();
    for (const PhysicsParticleBodyContact& contact : work.bodyContacts) {
        const uint32_t flags = p.m_flags[size_t(contact.particle)];
        if ((flags & (kViscous | kPowder)) == 0 || !Moves(flags)) continue;
        b2Body* body = contact.fixture->GetBody();
        const b2Vec2 at = p.m_position[size_t(contact.particle)];
        b2Vec2& v = p.m_velocity[size_t(contact.particle)];
        const b2Vec2 relative = body->GetLinearVelocityFromWorldPoint(at) - v;
        b2Vec2 change(0.0f, 0.0f);
        if ((flags & kViscous) != 0) change += Unit(kViscousStrength * contact.weight) * relative;
        if ((flags & kPowder) != 0)
            change += kPowderFriction * (relative - b2Dot(relative, contact.normal) * contact.normal);
        if (!change.IsValid()) continue;
        v += change;
        if (body->GetType() == b2_dynamicBody) body->ApplyLinearImpulse(-mass * change, at, true);
    }
}

// The reports of one kind: ends for the kept contacts that are gone, then begins for the new.
template <class T, class End, class Begin>
void ReportChanges(std::vector<T>& kept, std::vector<T>& now, End end, Begin begin)
{
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());
    std::vector<T> changes;
    std::set_difference(kept.begin(), kept.end(), now.begin(), now.end(), std::back_inserter(changes));
    for (const T& gone : changes) end(gone);
    changes.clear();
    std::set_difference(now.begin(), now.end(), kept.begin(), kept.end(), std::back_inserter(changes));
    for (const T& made : changes) begin(made);
    kept.swap(now);
}

} // namespace

void PhysicsParticleFlagSolver_AfterContacts(PhysicsParticles& p, Scratch& work)
{
    if ((work.flags & kReactive) != 0) {
        work.near.clear();
        for (const Contact& c : work.contacts) work.near.emplace_back(c.a, c.b);
        PhysicsParticleBonds_Make(p, work.near, {PhysicsParticleBondRule::kReactive, 0});
        for (uint32_t& flags : p.m_flags) flags &= ~kReactive;
    }
    if ((work.flags & kTensile) != 0) {
        // How much each particle lies on a surface: its neighbours' directions weighted by
        // nearness, summed (about nothing inside a body of particles).
        const float reach = PhysicsParticles::kReach * 2.0f * p.m_radius;
        work.surface.assign(size_t(p.Count()), b2Vec2(0.0f, 0.0f));
        for (const Contact& c : work.contacts) {
            if (((p.m_flags[size_t(c.a)] | p.m_flags[size_t(c.b)]) & kTensile) == 0) continue;
            const b2Vec2 d = p.m_position[size_t(c.b)] - p.m_position[size_t(c.a)];
            const float length = d.Length();
            if (!(length > 0.0f) || !(length < reach)) continue;
            const b2Vec2 toward = ((1.0f - length / reach) / length) * d;
            work.surface[size_t(c.a)] += toward;
            work.surface[size_t(c.b)] -= toward;
        }
        // Fixed for the step, and read by every pass of the pull.
        work.surfaceWeight.resize(work.surface.size());
        for (size_t i = 0; i < work.surface.size(); ++i) work.surfaceWeight[i] = work.surface[i].Length();
    }
    work.pressured.clear();
    if ((work.flags & kStaticPressure) != 0)
        for (const Contact& c : work.contacts)
            if (((p.m_flags[size_t(c.a)] | p.m_flags[size_t(c.b)]) & kStaticPressure) != 0) work.pressured.push_back(c);
}

void PhysicsParticleFlagSolver_SolveBonds(PhysicsParticles& p)
{
    SolveSprings(p);
    SolveTriads(p);
}

void PhysicsParticleFlagSolver_SolveTension(PhysicsParticles& p, float diameter, float dt, float share, Scratch& work)
{
    const float reach = PhysicsParticles::kReach * diameter;
    const float strength = share * dt * dt * kTensileStrength * diameter;
    for (const Contact& c : work.contacts) {
        const uint32_t fa = p.m_flags[size_t(c.a)], fb = p.m_flags[size_t(c.b)];
        if (((fa | fb) & kTensile) == 0) continue;
        const bool movesA = Moves(fa), movesB = Moves(fb);
        if (!movesA && !movesB) continue;
        b2Vec2& pa = p.m_position[size_t(c.a)];
        b2Vec2& pb = p.m_position[size_t(c.b)];
        const b2Vec2 d = pb - pa;
        const float length = d.Length();
        if (!(length > 0.0f) || !(length < reach)) continue;
        const float pull = strength * (1.0f - length / reach) *
                           (work.surfaceWeight[size_t(c.a)] + work.surfaceWeight[size_t(c.b)]);
        const b2Vec2 move = (pull / length) * d;
        if (!move.IsValid()) continue;
        const float shareA = ShareA(movesA, movesB);
        pa += shareA * move;
        pb -= (1.0f - shareA) * move;
    }
}

void PhysicsParticleFlagSolver_SolvePressure(PhysicsParticles& p, float diameter, Scratch& work)
{
    if (work.pressured.empty()) return;
    for (int pass = 0; pass < kPressurePasses; ++pass)
        PhysicsParticleSolver_SolvePairs(p, diameter, work.pressured, work);
}

void PhysicsParticleFlagSolver_SolveBarriers(PhysicsParticles& p, float diameter, Scratch& work)
{
    // The barrier pairs, each with the box of its ends at the step's start and now.
    work.barriers.clear();
    work.barrierBoxes.clear();
    b2AABB all;
    all.lowerBound.Set(b2_maxFloat, b2_maxFloat);
    all.upperBound.Set(-b2_maxFloat, -b2_maxFloat);
    for (size_t k = 0; k < p.m_pairs.size(); ++k) {
        const PhysicsParticlePair& pair = p.m_pairs[k];
        if ((pair.flags & kBarrier) == 0) continue;
        const b2Vec2 ends[4] = {work.start[size_t(pair.a)], work.start[size_t(pair.b)], p.m_position[size_t(pair.a)],
                                p.m_position[size_t(pair.b)]};
        b2AABB box{ends[0], ends[0]};
        for (const b2Vec2& e : ends) {
            box.lowerBound = b2Min(box.lowerBound, e);
            box.upperBound = b2Max(box.upperBound, e);
        }
        if (!box.lowerBound.IsValid() || !box.upperBound.IsValid()) continue;
        work.barriers.push_back(int32_t(k));
        work.barrierBoxes.push_back(box);
        all.Combine(box);
    }
    if (work.barriers.empty()) return;
    // A grid over them, of cells a diameter wide (wider when that would make too many), each
    // cell listing the barriers whose boxes reach into it.
    const int32_t n = p.Count();
    const int64_t mostCells = 4 * int64_t(std::max<size_t>(work.barriers.size(), size_t(n))) + 1024;
    double cell = diameter;
    double columns = 0, rows = 0;
    for (;;) {
        columns = std::floor((double(all.upperBound.x) - double(all.lowerBound.x)) / cell) + 1;
        rows = std::floor((double(all.upperBound.y) - double(all.lowerBound.y)) / cell) + 1;
        if (columns * rows <= double(mostCells)) break;
        cell *= 2;
    }
    const int64_t width = int64_t(columns), height = int64_t(rows);
    const auto column = [&](float x) {
        const double at = std::floor((double(x) - double(all.lowerBound.x)) / cell);
        return int64_t(std::clamp(at, 0.0, double(width - 1)));
    };
    const auto row = [&](float y) {
        const double at = std::floor((double(y) - double(all.lowerBound.y)) / cell);
        return int64_t(std::clamp(at, 0.0, double(height - 1)));
    };
    work.cellStarts.assign(size_t(width * height + 1), 0);
    for (const b2AABB& box : work.barrierBoxes)
        for (int64_t y = row(box.lowerBound.y); y <= row(box.upperBound.y); ++y)
            for (int64_t x = column(box.lowerBound.x); x <= column(box.upperBound.x); ++x)
                ++work.cellStarts[size_t(y * width + x + 1)];
    for (size_t c = 1; c < work.cellStarts.size(); ++c) work.cellStarts[c] += work.cellStarts[c - 1];
    work.cellBarriers.resize(size_t(work.cellStarts.back()));
    work.cellFill.assign(work.cellStarts.size(), 0);
    for (size_t b = 0; b < work.barrierBoxes.size(); ++b) {
        const b2AABB& box = work.barrierBoxes[b];
        for (int64_t y = row(box.lowerBound.y); y <= row(box.upperBound.y); ++y)
            for (int64_t x = column(box.lowerBound.x); x <= column(box.upperBound.x); ++x) {
                const size_t c = size_t(y * width + x);
                work.cellBarriers[size_t(work.cellStarts[c] + work.cellFill[c]++)] = int32_t(b);
            }
    }
    // Each moving particle meets the barriers listed in the cells its step's path covers, each
    // once (every barrier, when the path covers more cells than there are barriers).
    work.tested.assign(work.barriers.size(), -1);
    const int64_t barriers = int64_t(work.barriers.size());
    for (int32_t c = 0; c < n; ++c) {
        if (!Moves(p.m_flags[size_t(c)])) continue;
        const b2Vec2 from = work.start[size_t(c)], at = p.m_position[size_t(c)];
        const b2Vec2 low = b2Min(from, at), high = b2Max(from, at);
        if (!low.IsValid() || !high.IsValid() || high.x < all.lowerBound.x || low.x > all.upperBound.x ||
            high.y < all.lowerBound.y || low.y > all.upperBound.y)
            continue;
        const auto meet = [&](int32_t b) {
            const b2AABB& box = work.barrierBoxes[size_t(b)];
            if (work.tested[size_t(b)] == c || high.x < box.lowerBound.x || low.x > box.upperBound.x ||
                high.y < box.lowerBound.y || low.y > box.upperBound.y)
                return;
            work.tested[size_t(b)] = c;
            Block(p, work, p.m_pairs[size_t(work.barriers[size_t(b)])], c);
        };
        const int64_t x0 = column(low.x), x1 = column(high.x), y0 = row(low.y), y1 = row(high.y);
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > barriers) {
            for (int32_t b = 0; b < int32_t(barriers); ++b) meet(b);
            continue;
        }
        for (int64_t y = y0; y <= y1; ++y)
            for (int64_t x = x0; x <= x1; ++x) {
                const size_t cellIndex = size_t(y * width + x);
                for (int32_t k = work.cellStarts[cellIndex]; k < work.cellStarts[cellIndex + 1]; ++k)
                    meet(work.cellBarriers[size_t(k)]);
            }
    }
}

void PhysicsParticleFlagSolver_ApplyEffects(PhysicsParticles& p, float diameter, float dt, Scratch& work)
{
    if ((work.flags & kNeighbourEffects) != 0) {
        const float reach = PhysicsParticles::kReach * diameter;
        for (const Contact& c : work.contacts) {
            const uint32_t fa = p.m_flags[size_t(c.a)], fb = p.m_flags[size_t(c.b)];
            const uint32_t flags = fa | fb;
            if ((flags & kNeighbourEffects) == 0) continue;
            const b2Vec2 d = p.m_position[size_t(c.b)] - p.m_position[size_t(c.a)];
            const float length = d.Length();
            if (!(length > 0.0f) || !(length < reach)) continue;
            if ((fa & fb & kColourMixing) != 0) MixColours(p.m_colour[size_t(c.a)], p.m_colour[size_t(c.b)]);
            const bool movesA = Moves(fa), movesB = Moves(fb);
            if (!movesA && !movesB) continue;
            const float shareA = ShareA(movesA, movesB);
            const b2Vec2 u = (1.0f / length) * d;
            const float weight = 1.0f - length / reach;
            b2Vec2& va = p.m_velocity[size_t(c.a)];
            b2Vec2& vb = p.m_velocity[size_t(c.b)];
            b2Vec2 change(0.0f, 0.0f); // what a gains and b loses
            if ((flags & kViscous) != 0) change += Unit(kViscousStrength * weight) * (vb - va);
            if ((flags & kPowder) != 0 && length < kPowderTouch * diameter) {
                const b2Vec2 relative = vb - va;
                change += kPowderFriction * (relative - b2Dot(relative, u) * u);
            }
            // Repulsion drives apart what overlapped before the pushes undid it.
            if ((flags & kRepulsive) != 0 && c.found < diameter && p.m_group[size_t(c.a)] != p.m_group[size_t(c.b)])
                change -= (dt * kRepulsiveStrength * diameter * (1.0f - c.found / diameter)) * u;
            if (!change.IsValid()) continue;
            va += shareA * change;
            vb -= (1.0f - shareA) * change;
        }
    }
    BodyEffects(p, work);
}

void PhysicsParticleFlagSolver_Report(PhysicsParticles& p, float diameter, Scratch& work)
{
    IPhysicsParticleListener* listener = p.m_listener;
    if (listener == nullptr) {
        p.m_touching.clear();
        p.m_fixtureTouching.clear();
        return;
    }
    if ((work.flags & kParticleContactListener) != 0 || !p.m_touching.empty()) {
        const float reach = PhysicsParticles::kReach * diameter;
        work.touching.clear();
        for (const Contact& c : work.contacts) {
            if (((p.m_flags[size_t(c.a)] | p.m_flags[size_t(c.b)]) & kParticleContactListener) == 0) continue;
            if (!((p.m_position[size_t(c.b)] - p.m_position[size_t(c.a)]).LengthSquared() < reach * reach)) continue;
            work.touching.push_back((uint64_t(std::min(c.a, c.b)) << 32) | uint64_t(std::max(c.a, c.b)));
        }
        ReportChanges(
            p.m_touching, work.touching,
            [&](uint64_t key) { listener->EndParticleContact(int32_t(key >> 32), int32_t(key & 0xFFFFFFFFu)); },
            [&](uint64_t key) { listener->BeginParticleContact(int32_t(key >> 32), int32_t(key & 0xFFFFFFFFu)); });
    }
    if ((work.flags & kFixtureContactListener) != 0 || !p.m_fixtureTouching.empty()) {
        work.fixtureTouching.clear();
        for (const PhysicsParticleBodyContact& contact : work.bodyContacts)
            if ((p.m_flags[size_t(contact.particle)] & kFixtureContactListener) != 0)
                work.fixtureTouching.push_back({contact.particle, contact.fixture});
        ReportChanges(
            p.m_fixtureTouching, work.fixtureTouching,
            [&](const PhysicsParticleFixtureTouch& t) { listener->EndFixtureContact(t.particle, t.fixture); },
            [&](const PhysicsParticleFixtureTouch& t) { listener->BeginFixtureContact(t.particle, t.fixture); });
    }
}
