#pragma once
// The particle layer's step, run right after each kit step with the same time step: gravity
// times the gravity scale, then position-based contacts (neighbours closer than one diameter,
// found through a grid of cells one diameter wide, pushed apart), the fixtures of the kit world
// (particles pushed out along the surface normal, the opposite impulse on dynamic bodies), shape
// matching of rigid groups, velocities from the moves, damping of closing neighbours, and last
// the removal of zombies.
//
// The flags (PhysicsParticleFlags), as the kit's particle extension gives them:
// - water (0): the above only. Wall: never moves (velocity 0). Zombie: removed at the end of the
//   step (destruction listener: reported to the listener then).
// - spring: each pair bonded with it (at a group's making or joining, or by a reactive particle)
//   is drawn back toward its distance in every pass, so a stretched body springs back. Elastic:
//   each triad goes toward its shape turned as the particles turned, so a deformed body springs
//   back while free to rotate. Strength: the group's, 1 at most per pass.
// - viscous: neighbours (and fixtures) lose part of their relative speed, more the nearer they
//   are: the particles drag and stick. Powder: no liquid spreading: touching powder particles (and
//   fixtures) lose part of their sliding speed, so powder heaps.
// - tensile: surface tension: neighbours pull together in proportion to how much of a surface
//   they lie on (about nothing inside a body), so loose particles gather into drops.
// - colour mixing: two colour-mixing neighbours each take half their colours' difference a step.
// - barrier: no moving particle of another group crosses the line between a barrier pair in a
//   step (it stops just on its own side).
// - static pressure: its contacts get more passes, so a column of it is squeezed less.
// - reactive: at the next step its particle bonds (pairs and triads, as the bonding flags ask)
//   with its neighbours whatever their group, then loses the flag.
// - repulsive: overlapping particles of different groups are driven apart hard.
// - fixture and particle contact listener: the layer's listener hears each contact of such a
//   particle with a fixture, or with a neighbour, begin and end. Fixture and particle contact
//   filter: the layer's filter decides whether such a contact is solved at all.
// Group flags: solid (other particles are pushed out of it twice as hard), rigid (moves as one
// body, by shape matching), can be empty (kept when its last particle goes), will be destroyed
// (the group goes at the next step, its particles kept without a group).

#include <box2d/box2d.h>

class PhysicsParticles;

void PhysicsParticleSolver_Step(PhysicsParticles& particles, b2World& world, float dt);
