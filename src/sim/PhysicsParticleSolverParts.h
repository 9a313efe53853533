#pragma once
// The pieces of the particle layer's step shared by the step (PhysicsParticleSolver.cpp) and the
// work of the particle flags (PhysicsParticleFlagSolver.cpp): the step's contacts and scratch,
// which particles move, and how a pair shares a move. Nothing outside the two uses this.

#include <cstdint>
#include <utility>
#include <vector>

#include <box2d/box2d.h>

#include "sim/PhysicsParticleGrid.h"
#include "sim/PhysicsParticles.h"

// Two neighbours of a step (within the layer's reach when found).
struct PhysicsParticleContact {
    int32_t a;
    int32_t b;
    float apart; // the pair's normal speed apart before the step's moves (negative: closing)
    float found; // their distance when found (after the step's move, before the pushes)
};

// An overlapping pair's push in a pass: along normal (from a to b), the whole move before it is
// shared out, a's share of it, and whether a solid group pushes another group's particle.
struct PhysicsParticlePush {
    int32_t a;
    int32_t b;
    b2Vec2 normal;
    float move;
    float shareA;
    bool solid;
};

// A particle within reach of a fixture's surface after the step's collisions.
struct PhysicsParticleBodyContact {
    int32_t particle;
    b2Fixture* fixture;
    b2Vec2 normal; // out of the surface
    float weight;  // 1 on the surface, falling to 0 at the reach
};

// Scratch kept between steps (the main thread only steps worlds).
struct PhysicsParticleScratch {
    uint32_t flags = 0; // every particle's flags of the step together
    std::vector<PhysicsParticleProxy> proxies;
    std::vector<PhysicsParticleContact> contacts;
    std::vector<PhysicsParticleContact> pressured; // the contacts with a static-pressure particle
    std::vector<PhysicsParticleBodyContact> bodyContacts;
    std::vector<b2Vec2> start;
    std::vector<b2Fixture*> fixtures;
    std::vector<PhysicsParticlePush> pushes; // room for every contact; the first ones of a pass used
    std::vector<b2Vec2> delta;
    std::vector<int32_t> moves;
    std::vector<b2Vec2> surface;      // each particle's neighbours' directions summed (tensile steps)
    std::vector<float> surfaceWeight; // how much each particle lies on a surface: surface's length
    // Barriers: the barrier pairs (indices into the pairs) with their boxes, a grid of cells
    // listing them (each cell's first entry, the entries), and the particle each was last met by.
    std::vector<int32_t> barriers;
    std::vector<b2AABB> barrierBoxes;
    std::vector<int32_t> cellStarts;
    std::vector<int32_t> cellBarriers;
    std::vector<int32_t> cellFill;
    std::vector<int32_t> tested;
    std::vector<std::pair<int32_t, int32_t>> near;
    std::vector<uint64_t> touching;
    std::vector<PhysicsParticleFixtureTouch> fixtureTouching;
};

namespace PhysicsParticleMotion {

inline bool Moves(uint32_t flags)
{
    return (flags & (PhysicsParticleFlags::kWall | PhysicsParticleFlags::kZombie)) == 0;
}

// The share of a pair's move that a takes: half each, all of it for the one that moves alone.
inline float ShareA(bool movesA, bool movesB)
{
    return movesB ? (movesA ? 0.5f : 0.0f) : 1.0f;
}

} // namespace PhysicsParticleMotion

// Pushes the contacts' neighbours apart (one pass, PhysicsParticleSolver.cpp).
void PhysicsParticleSolver_SolvePairs(PhysicsParticles& p, float diameter,
                                      const std::vector<PhysicsParticleContact>& contacts,
                                      PhysicsParticleScratch& work);

// The flags' work, each step part named for when the step runs it (PhysicsParticleFlagSolver.cpp).
// After the contacts are found: reactive particles bond with their neighbours and lose the flag;
// how much each particle lies on a surface, for the tensile pull; the static-pressure contacts
// are gathered.
void PhysicsParticleFlagSolver_AfterContacts(PhysicsParticles& p, PhysicsParticleScratch& work);
// In each pass before the pushes: tensile neighbours pulled together, by that share of the
// step's pull.
void PhysicsParticleFlagSolver_SolveTension(PhysicsParticles& p, float diameter, float dt, float share,
                                            PhysicsParticleScratch& work);
// In each pass after the pushes: springs toward their distance, triads toward their shape.
void PhysicsParticleFlagSolver_SolveBonds(PhysicsParticles& p);
// After the passes: more passes over the static-pressure contacts.
void PhysicsParticleFlagSolver_SolvePressure(PhysicsParticles& p, float diameter, PhysicsParticleScratch& work);
// After the collisions: nothing crosses a barrier pair's line.
void PhysicsParticleFlagSolver_SolveBarriers(PhysicsParticles& p, float diameter, PhysicsParticleScratch& work);
// After the velocities: viscous, powder, repulsive and colour-mixing neighbours, then
// viscous and powder particles against fixtures.
void PhysicsParticleFlagSolver_ApplyEffects(PhysicsParticles& p, float diameter, float dt,
                                            PhysicsParticleScratch& work);
// Last: the contact reports.
void PhysicsParticleFlagSolver_Report(PhysicsParticles& p, float diameter, PhysicsParticleScratch& work);
