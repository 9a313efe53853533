#pragma once
// ParticleType: the templates particles are made from, in one table whose index is the type's
// id: a new type takes the lowest empty slot, and the table grows by one slot only when none is
// empty. Every operation ignores an id out of range or an empty slot; nothing checks the values
// given. Main thread only.
//
// Colours are packed 0x00BBGGRR; angles and directions in degrees; alphas 0..1.

#include <algorithm>
#include <cstdint>

#include "draw/Colour.h"

// The fields in their order; the comments give what ParticleType_Clear sets. A new type starts
// zeroed, so the colour values 4 to 6 and the additive flag start 0; a clear keeps them.
struct ParticleType {
    int32_t sprite = 0;  // -1: the built-in shape; so is any index that is no existing sprite
    uint8_t animate = 0; // 1
    uint8_t stretch = 0; // 0
    uint8_t random = 0;  // 0
    int32_t shape = 0;   // 0; 0 pixel .. 13 snow
    float sizeMin = 0, sizeMax = 0, sizeIncrement = 0, sizeWiggle = 0; // 1, 1, 0, 0
    float xScale = 0, yScale = 0;                                      // 1, 1
    int32_t lifeMin = 0, lifeMax = 0;                                  // 100, 100
    int32_t deathType = 0, deathNumber = 0;                            // 0, 0
    int32_t stepType = 0, stepNumber = 0;                              // 0, 0
    float speedMin = 0, speedMax = 0, speedIncrement = 0, speedWiggle = 0;
    float directionMin = 0, directionMax = 0, directionIncrement = 0, directionWiggle = 0;
    float gravityAmount = 0, gravityDirection = 0; // 0, 270
    float angleMin = 0, angleMax = 0, angleIncrement = 0, angleWiggle = 0;
    uint8_t relative = 0;
    // 0 one colour, 1 two, 2 three, 3 RGB ranges, 4 HSV ranges, 5 mix.
    int32_t colourMode = 0;
    // Mode 0: c1; 1: c1, c2; 2: c1, c2, c3; 3: red, green, blue min/max; 4: hue, saturation,
    // value min/max; 5: c1, c2. Clear sets the first three white.
    uint32_t colour[6] = {};
    float alpha1 = 0, alpha2 = 0, alpha3 = 0; // 1, 1, 1
    uint8_t additive = 0;
};

int32_t ParticleType_Create();
void ParticleType_Destroy(int32_t type);
// Every type freed and the table emptied (start-up, shutdown).
void ParticleType_DestroyAll();
bool ParticleType_Exists(int32_t type);
// The live record, null for an id out of range or an empty slot.
ParticleType* ParticleType_Get(int32_t type);
void ParticleType_Clear(int32_t type);

// The sprite becomes -1.
void ParticleType_SetShape(int32_t type, int32_t shape);
void ParticleType_SetSprite(int32_t type, int32_t sprite, uint8_t animate, uint8_t stretch, uint8_t random);
void ParticleType_SetSize(int32_t type, float minimum, float maximum, float increment, float wiggle);
void ParticleType_SetScale(int32_t type, float x, float y);
void ParticleType_SetLife(int32_t type, int32_t minimum, int32_t maximum);
void ParticleType_SetStep(int32_t type, int32_t number, int32_t spawned);
void ParticleType_SetDeath(int32_t type, int32_t number, int32_t spawned);
void ParticleType_SetSpeed(int32_t type, float minimum, float maximum, float increment, float wiggle);
void ParticleType_SetDirection(int32_t type, float minimum, float maximum, float increment, float wiggle);
void ParticleType_SetOrientation(int32_t type, float minimum, float maximum, float increment, float wiggle,
                                 uint8_t relative);
void ParticleType_SetGravity(int32_t type, float amount, float direction);
void ParticleType_SetColour1(int32_t type, uint32_t c1);
void ParticleType_SetColour2(int32_t type, uint32_t c1, uint32_t c2);
void ParticleType_SetColour3(int32_t type, uint32_t c1, uint32_t c2, uint32_t c3);
void ParticleType_SetColourRGB(int32_t type, int32_t redMin, int32_t redMax, int32_t greenMin, int32_t greenMax,
                               int32_t blueMin, int32_t blueMax);
void ParticleType_SetColourHSV(int32_t type, int32_t hueMin, int32_t hueMax, int32_t saturationMin,
                               int32_t saturationMax, int32_t valueMin, int32_t valueMax);
void ParticleType_SetColourMix(int32_t type, uint32_t c1, uint32_t c2);
void ParticleType_SetAlpha1(int32_t type, float alpha);
// The middle alpha is the mean of the two.
void ParticleType_SetAlpha2(int32_t type, float start, float end);
void ParticleType_SetAlpha3(int32_t type, float start, float middle, float end);
void ParticleType_SetBlend(int32_t type, uint8_t additive);

// The number of live types; lastLive the highest live id (-1 for none), slots the table's size.
int32_t ParticleType_CountInUse(int32_t& lastLive, int32_t& slots);

// Whether a live type names itself as its step type with a step number (its particles raise an
// error every step).
bool ParticleType_AnySpawnsItself();

// A value between minimum and maximum from the random generator, drawn in double precision;
// minimum itself, with no draw, when the range is empty or reversed.
float ParticleType_RandomInRange(float minimum, float maximum);
// A new particle's lifetime: a value between the type's life minimum and maximum, truncated.
int32_t ParticleType_DrawLifetime(const ParticleType& type);
// A new particle's colour by the type's mode; modes 3 to 5 draw random values.
uint32_t ParticleType_CreationColour(const ParticleType& type);

// The two below are inline: the step recolours every particle with them.

// A particle's colour: at age 0 (or with a lifetime below 1) the creation colour, which may draw
// random values; afterwards the colour over its life for modes 1 and 2, and current otherwise.
inline uint32_t Particle_ComputeColour(const ParticleType& type, int32_t age, int32_t lifetime, uint32_t current)
{
    if (age == 0 || lifetime < 1) return ParticleType_CreationColour(type);
    const float f = float(age) / float(lifetime);
    switch (type.colourMode) {
    case 1:
        return MergeColour(type.colour[0], type.colour[1], std::min(1.0f, f));
    case 2: {
        const float t = std::min(2.0f, 2.0f * f);
        if (t < 1) return MergeColour(type.colour[0], type.colour[1], t);
        return MergeColour(type.colour[1], type.colour[2], t - 1);
    }
    default:
        return current;
    }
}

// A particle's alpha at its age: alpha 1 to 2 over the first half of the life, 2 to 3 over the
// second.
inline float Particle_ComputeAlpha(const ParticleType& type, int32_t age, int32_t lifetime)
{
    const float u = lifetime < 1 ? 1.0f : 2.0f * float(age) / float(lifetime);
    if (u < 1) return (1 - u) * type.alpha1 + u * type.alpha2;
    return (u - 1) * type.alpha3 + (2 - u) * type.alpha2;
}
