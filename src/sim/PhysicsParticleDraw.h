#pragma once
// Drawing a world's particles with a sprite frame on the current target at the current depth:
// one quad per matching particle (its flags 0 or sharing a bit with the mask, and category 0 or
// its own), in triangle-list batches of at most the batch's vertex limit rounded down to whole
// quads.

#include <cstdint>

class CPhysicsWorld;

// The scale, turn (radians, counter-clockwise on the screen) and one colour of the ext form.
struct PhysicsParticleLook {
    float xscale = 1.0f;
    float yscale = 1.0f;
    float angle = 0.0f;
    int32_t colour = 0xFFFFFF;
    float alpha = 1.0f;
};

// look null: each particle at the frame's size in its own colour.
void PhysicsParticle_Draw(const CPhysicsWorld* world, uint32_t mask, int32_t category, int32_t sprite, int32_t subimage,
                          const PhysicsParticleLook* look);
