#pragma once
// Bonds between the particle layer's particles: pairs for particles with the spring or barrier
// flag (either of the two), triads for elastic ones (any of the three). Neighbours closer than
// the layer's reach bond; a pair keeps its distance and a triad each corner's offset from its
// middle as they were when bonded, with the weaker strength of the groups it joins (1 for a
// particle without a group). A triad's three particles are neighbours of each other and not on
// one line. No bond is made twice.

#include <cstdint>
#include <utility>
#include <vector>

class PhysicsParticles;

// Which of the candidate bonds are made: every one (a new group), those that reach across the
// split (a join: one side below it, one from it) or those with a reactive particle.
struct PhysicsParticleBondRule {
    enum Kind { kAll, kAcross, kReactive };
    Kind kind = kAll;
    int32_t split = 0;
};

// Bonds among the particles of [first, end).
void PhysicsParticleBonds_MakeInRange(PhysicsParticles& p, int32_t first, int32_t end, PhysicsParticleBondRule rule);
// Bonds among these neighbour candidates (pairs further apart than the reach are passed over).
void PhysicsParticleBonds_Make(PhysicsParticles& p, const std::vector<std::pair<int32_t, int32_t>>& near,
                               PhysicsParticleBondRule rule);
