#pragma once
// ParticleRecords: a particle and an emitter, the records a particle system holds. A system's
// particles are separately allocated records; the live ones come first, so a slot's record is
// only replaced when a new particle takes the slot.

#include <cstdint>

struct Particle {
    uint8_t alive = 0;
    int32_t type = 0;
    int32_t age = 0;
    int32_t lifetime = 0;
    float x = 0, y = 0;                 // added to the system's offset when drawn
    float previousX = 0, previousY = 0; // before the last motion step
    float speed = 0;                    // pixels per step
    float direction = 0;                // degrees
    float angle = 0;                    // drawing angle, degrees
    uint32_t colour = 0;                // 0x00BBGGRR
    float alpha = 0;
    float size = 0;
    int32_t frameOffset = 0; // first sprite frame
    int32_t wigglePhase = 0; // where each wiggle starts
};

struct ParticleEmitter {
    uint8_t inUse = 0;
    // Particles per step; 0 no stream; below 0 one particle with chance 1 in -number.
    int32_t streamNumber = 0;
    float xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    int32_t distribution = 0; // 0 linear, 1 gaussian, 2 inverse gaussian
    int32_t shape = 0;        // 0 rectangle, 1 ellipse, 2 diamond, 3 line
    int32_t streamType = 0;
};
