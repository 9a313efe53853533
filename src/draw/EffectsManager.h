#pragma once
// EffectsManager: the definitions of filters and effects (from the FEDS chunk, a game global
// "<name>_info", or made from the name), the creation of effect hosts, the pool of temporary
// surfaces the filters draw through, and the room hooks that create, step, tell and free the
// effects of the room layers.
//
// Invariants:
// - A pool entry is in use between acquire and release; a released entry is reused only by an
//   exact size, and freed by the first step whose counter is more than 1 above its stamp (or as
//   soon as its surface has gone).
// - Every layer's effect value is an effect instance or undefined.
// Main thread only.

#include <cstdint>

#include "core/RValue.h"

class CLayer;
class CRoom;
class DataReader;
class EffectInstance;
class FilterInfoMap;
class PTObjectBase;
struct FilterInfo;

// The table of definitions.
FilterInfoMap& Effects_Definitions();
// The definition of a name, made on first use (never null for a name).
FilterInfo* Effects_FindFilterInfo(const char* name);
// FEDS: u32 (unread), count, count offsets of entries {name offset, description offset}. A
// description that does not parse is reported as "JSON parse error" and its definition stays
// empty; false only for a malformed chunk.
bool FEDS_Load(DataReader& chunk);

// An effect instance for the named filter or effect, or null (no shader or constructor).
EffectInstance* Effects_CreateFilterHost(const char* name);
// Adds the dispose member an effect's script struct carries.
void EffectStruct_AddDispose(PTObjectBase* host);

// The pool of temporary surfaces.
int32_t Effects_AcquireTempSurface(int32_t width, int32_t height);
void Effects_ReleaseTempSurface(int32_t surface);
struct TempSurfaceEntry {
    int32_t width = 0;
    int32_t height = 0;
    int32_t surface = -1;
    int32_t releasedAt = -1;
    bool inUse = false;
};
int32_t Effects_PoolCount();
const TempSurfaceEntry* Effects_PoolEntry(int32_t index);
uint32_t Effects_StepCounter();

// Room hooks (a null room is the current one).
void Effects_InitRoomFX();
void Effects_CreateLayerFX(CRoom* room, CLayer* layer);
// Every layer of the room that has not had its effects made yet.
void Effects_CreateRoomFX(CRoom* room);
void Effects_StepLayerFX(CRoom* room);
void Effects_BroadcastToLayerFX(const char* member, CRoom* room, bool onlyVisible);
void Effects_FreeRoomFX();
// The draw pass's call around a layer: "layer_begin" or "layer_end" on its enabled effect.
void Effects_LayerCall(CLayer* layer, const char* member);
// Stores a value as the layer's effect value.
void Layer_SetFX(CLayer* layer, const RValue& value);

// The run's effect state back to its start: definitions, pool, numbers, constructor instance.
void Effects_Reset();
