#pragma once
// ParticleService: the operations of the particle systems and types that the ready-made effects
// use. Particles come with their own subsystem; until then ParticleServiceStandIn.cpp answers
// them by recording each call (systems and types get ids, nothing is drawn).
//
// Colours are runner colours (0xBBGGRR); angles in degrees; alphas 0..1.

#include <cstdint>
#include <string>
#include <vector>

// Systems: layer -1 is no layer; byRoomLayer false for systems not made by a room's layer.
int32_t ParticleSystem_Create(int32_t layer, bool byRoomLayer);
bool ParticleSystem_Exists(int32_t system);
void ParticleSystem_SetDepth(int32_t system, float depth);
void ParticleSystem_ClearParticles(int32_t system);
void ParticleSystem_CreateParticlesColour(int32_t system, float x, float y, int32_t type, uint32_t colour,
                                          int32_t number);

int32_t ParticleType_Create();
void ParticleType_Shape(int32_t type, int32_t shape);
void ParticleType_Size(int32_t type, float minimum, float maximum, float increase, float wiggle);
void ParticleType_Scale(int32_t type, float x, float y);
void ParticleType_Orientation(int32_t type, float minimum, float maximum, float increase, float wiggle, bool relative);
void ParticleType_Speed(int32_t type, float minimum, float maximum, float increase, float wiggle);
void ParticleType_Direction(int32_t type, float minimum, float maximum, float increase, float wiggle);
void ParticleType_Gravity(int32_t type, float amount, float direction);
void ParticleType_Alpha2(int32_t type, float start, float end);
void ParticleType_Alpha3(int32_t type, float start, float middle, float end);
void ParticleType_Life(int32_t type, int32_t minimum, int32_t maximum);

// The stand-in's record of every call since the last clear, one text per call ("speed 3 1 2 0
// 0"); numbers are written shortest-round-trip with %g.
const std::vector<std::string>& ParticleStandIn_Calls();
void ParticleStandIn_ClearCalls();
// Forgets the systems and types too (the end of a run).
void ParticleStandIn_Reset();
