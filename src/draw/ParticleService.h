#pragma once
// ParticleService: the operations of the particle systems and types that the ready-made effects
// use, filled by the wiring from the particle subsystem (which is built on drawing, so drawing
// reaches it only through this table).
//
// Colours are runner colours (0xBBGGRR); angles in degrees; alphas 0..1.

#include <cstdint>

#include "core/Hook.h"

struct ParticleServices {
    // Systems: layer -1 is no layer; persistent 0 for a system that ends with its room.
    Required<int32_t(int32_t layer, uint8_t persistent)> systemCreate;
    Required<bool(int32_t system)> systemExists;
    Required<void(int32_t system, float depth)> systemSetDepth;
    Required<void(int32_t system)> systemClearParticles;
    Required<void(int32_t system, float x, float y, int32_t type, uint32_t colour, int32_t number)>
        createParticlesColour;

    Required<int32_t()> typeCreate;
    Required<void(int32_t type, int32_t shape)> typeShape;
    Required<void(int32_t type, float minimum, float maximum, float increase, float wiggle)> typeSize;
    Required<void(int32_t type, float x, float y)> typeScale;
    Required<void(int32_t type, float minimum, float maximum, float increase, float wiggle, uint8_t relative)>
        typeOrientation;
    Required<void(int32_t type, float minimum, float maximum, float increase, float wiggle)> typeSpeed;
    Required<void(int32_t type, float minimum, float maximum, float increase, float wiggle)> typeDirection;
    Required<void(int32_t type, float amount, float direction)> typeGravity;
    Required<void(int32_t type, float start, float end)> typeAlpha2;
    Required<void(int32_t type, float start, float middle, float end)> typeAlpha3;
    Required<void(int32_t type, int32_t minimum, int32_t maximum)> typeLife;

    TWL_HOOK_FIELDS(systemCreate, systemExists, systemSetDepth, systemClearParticles, createParticlesColour, typeCreate,
                    typeShape, typeSize, typeScale, typeOrientation, typeSpeed, typeDirection, typeGravity, typeAlpha2,
                    typeAlpha3, typeLife)
};
ParticleServices& Particle_Services();
