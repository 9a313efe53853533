#pragma once
// ParticleSystem: the system table and record, each system's layer element in the current room,
// the depth-change queue, and what systems do at room end and room start. Indices are slots (the
// lowest empty one is reused, the table grows by one otherwise); every operation ignores an
// index out of range or an empty slot. Main thread only.
//
// A system's layer element is -1 whenever it has none in the current room: between a room's end
// and the next start, and for a system made while no room is current. Room start gives every
// such system an element, so none keeps naming an element of a room it is not in.

#include <cstdint>
#include <memory>
#include <vector>

#include "sim/ParticleRecords.h"

struct ParticleSystem {
    // The particle records, as many as the capacity; the first `count` are the live ones.
    std::vector<Particle> particles;
    int32_t count = 0;
    std::vector<std::unique_ptr<ParticleEmitter>> emitters;
    uint8_t oldToNew = 1; // draw order: 1 oldest first
    float depth = 0;
    float x = 0, y = 0; // added to every particle when drawn
    uint8_t automaticUpdate = 1;
    uint8_t automaticDraw = 1;
    int32_t layerElement = -1;
    uint8_t destroyAtRoomEnd = 0;
    // The full system's debug line is written once a step.
    bool limitReported = false;
};

// layer -1 puts the system at depth 0; a layer id that the layer built-ins' room lacks, or whose
// element cannot be added, gives -1 and makes nothing.
int32_t ParticleSystem_Create(int32_t layer, uint8_t persistent);
void ParticleSystem_Destroy(int32_t system);
void ParticleSystem_DestroyAll();
bool ParticleSystem_Exists(int32_t system);
// The live record, null for an index out of range or an empty slot.
ParticleSystem* ParticleSystem_Get(int32_t system);
// Particles and emitters freed, the settings back to their defaults; with moveToDepth0 the
// system also leaves a layer whose depth is not 0 for depth 0 of the current room.
void ParticleSystem_Clear(int32_t system, uint8_t moveToDepth0);
void ParticleSystem_SetDrawOrder(int32_t system, uint8_t oldToNew);
void ParticleSystem_SetAutomaticUpdate(int32_t system, uint8_t on);
void ParticleSystem_SetAutomaticDraw(int32_t system, uint8_t on);
void ParticleSystem_SetPosition(int32_t system, float x, float y);
// Stores the depth and queues the system (once) for the next instance-list update.
void ParticleSystem_SetDepth(int32_t system, float depth);
void ParticleSystem_SetLayer(int32_t system, int32_t layer);
// The id of the layer holding the system's element in the current room, -1 for none.
int32_t ParticleSystem_GetLayer(int32_t system);
// Puts the system's element on a layer of its (whole) depth in the current room.
void ParticleSystem_MoveToDepth(int32_t system);
// The instance-list update: every queued system moved to its depth in order, the queue emptied.
void ParticleSystem_MoveQueuedToDepth();
// The queued indices, oldest first.
const std::vector<int32_t>& ParticleSystem_DepthQueue();
// Room end: systems leave their elements, noting the named layer each was on; those made to end
// with the room are destroyed.
void ParticleSystem_DetachFromRoom();
// Room start: every system without an element gets one, on the layer of its noted name (made at
// the system's depth when the room lacks it) or at its depth.
void ParticleSystem_AttachToRoom();
int32_t ParticleSystem_CountInUse(int32_t& lastLive, int32_t& slots);

// Early start-up: every type and system freed.
void Particle_ClearAll();
// Game end: every particle, emitter, type and system freed, and the shape textures.
void Particle_Shutdown();
