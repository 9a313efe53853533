#pragma once
// ParticleRecords: a particle and an emitter, the records a particle system holds. A system's
// particles lie in one array of records, the live ones first: the step walks them in order, a
// batch at a time, and removing dead ones copies the live records down over them.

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
    // The cosine and sine of the angle (degrees, its float's bits in trigKey) that the motion step
    // last took them of, so that a particle moving on at the same angle needs no trigonometry.
    // The key starts as a NaN that no float arithmetic gives.
    uint32_t trigKey = kNoTrigKey;
    double trigCos = 0, trigSin = 0;

    static constexpr uint32_t kNoTrigKey = 0x7FBADBADu;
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
