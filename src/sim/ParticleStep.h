#pragma once
// ParticleStep: making particles and the step that ages, spawns, moves and recolours them. A
// system holds at most kParticleLimit particles: creation past it adds nothing and says so once
// per system and step, which also ends a life pass whose deaths keep spawning more of themselves.
// Main thread only.

#include <cstdint>

struct Particle;

constexpr int32_t kParticleLimit = 1000000;

// Fills a fresh particle of the type at (x, y); false (nothing drawn) when the type is missing.
bool Particle_Init(float x, float y, int32_t type, Particle& particle);
void ParticleSystem_CreateParticles(int32_t system, float x, float y, int32_t type, int32_t number);
// The same, each new particle then given the colour.
void ParticleSystem_CreateParticlesColour(int32_t system, float x, float y, int32_t type, uint32_t colour,
                                          int32_t number);
void ParticleSystem_ClearParticles(int32_t system);
int32_t ParticleSystem_ParticleCount(int32_t system);
// One step: life, motion, look, then the emitters' streams.
void ParticleSystem_Update(int32_t system);
// Every system with automatic update, in index order.
void ParticleSystem_UpdateAll();
