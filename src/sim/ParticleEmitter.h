#pragma once
// ParticleEmitter: a system's emitters (an emitter's index is its slot; a destroyed one keeps its
// record until the slot is reused) and the bursts and streams they pour particles out with.
// Operations other than create and destroy-all ignore a missing system, an index outside the
// slots and (but for the stream setter) an emitter not in use. Main thread only.

#include <cstdint>

int32_t ParticleEmitter_Create(int32_t system);
void ParticleEmitter_Destroy(int32_t system, int32_t emitter);
void ParticleEmitter_DestroyAll(int32_t system);
bool ParticleEmitter_Exists(int32_t system, int32_t emitter);
void ParticleEmitter_Clear(int32_t system, int32_t emitter);
void ParticleEmitter_SetRegion(int32_t system, int32_t emitter, float xMin, float xMax, float yMin, float yMax,
                               int32_t shape, int32_t distribution);
void ParticleEmitter_SetStream(int32_t system, int32_t emitter, int32_t type, int32_t number);
// number particles at random points of the region; a negative number one particle with chance 1
// in -number.
void ParticleEmitter_Burst(int32_t system, int32_t emitter, int32_t type, int32_t number);
// The emitters in use in every system.
int32_t ParticleEmitter_CountInUse();
// A value between minimum and maximum: 0 linear, 1 gaussian (clustered in the middle), 2 inverse
// gaussian (clustered at both ends).
float Emitter_RandomInRange(float minimum, float maximum, int32_t distribution);
