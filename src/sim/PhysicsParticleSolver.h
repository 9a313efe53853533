#pragma once
// The particle layer's step, run right after each kit step with the same time step: gravity
// times the gravity scale, then position-based contacts (neighbours closer than one diameter,
// found through a grid of cells one diameter wide, pushed apart), the fixtures of the kit world
// (particles pushed out along the surface normal, the opposite impulse on dynamic bodies), shape
// matching of rigid groups, velocities from the moves, damping of closing neighbours, and last
// the removal of zombies.

#include <box2d/box2d.h>

class PhysicsParticles;

void PhysicsParticleSolver_Step(PhysicsParticles& particles, b2World& world, float dt);
