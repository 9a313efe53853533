#pragma once
// DebugDumps: the records the debugger's read commands are made of: values, struct members,
// data-structure contents and their paging, the writes into data structures, the table sizes.
//
// Structs and arrays go to the debugger as opaque handles, never as addresses: a handle names the
// object's collector table slot and a serial the link issued with it, and it is resolved only
// while that slot (or, after the collector moved the object, another slot) still holds the same
// live object. A stale or unknown handle resolves to nothing, and the answer takes its null form.

#include <cstdint>

class DebugAnswer;
class PTObjectBase;
struct RValue;

// Kinds of data structures, as the debugger numbers them.
enum DebugDsKind : uint32_t {
    DEBUG_DS_LIST = 0,
    DEBUG_DS_MAP = 1,
    DEBUG_DS_STACK = 2,
    DEBUG_DS_QUEUE = 3,
    DEBUG_DS_PRIORITY = 4,
    DEBUG_DS_GRID = 5,
};

// A data-structure answer carries at most this many entries (a grid of up to kDebugGridCells
// cells whole).
constexpr int32_t kDebugDsPage = 50;
constexpr int32_t kDebugGridCells = 400;

// Instance variables from this id up were not named by the game data answer (0 until the first
// one was sent).
void Debug_SetFirstUnnamedVariable(int32_t id);
int32_t Debug_FirstUnnamedVariable();

uint64_t Debug_HandleOf(PTObjectBase* object);
// The live object of a handle, or null.
PTObjectBase* Debug_ResolveHandle(uint64_t handle);
// Every handle forgotten (tests; a restart of the link).
void Debug_ForgetHandles();

void Debug_WriteValue(DebugAnswer& out, const RValue* value);
// Members of object and its prototypes: {name, value}; the count 0 only for null or flag clear.
void Debug_WriteStructMembers(DebugAnswer& out, PTObjectBase* object, bool flag);

class CInstance;
// The instance record: its built-in variables in the debugger's order, then its own variables.
void Debug_WriteInstanceData(DebugAnswer& out, CInstance* instance);
// {id, value} per set variable; the id -1 and the name for one the game data did not name.
void Debug_WriteInstanceVariables(DebugAnswer& out, CInstance* instance, bool flag);

// Globals {id - 100000, value}, skipping unset values, ids below 100000, and methods, proxies and
// null objects; the count 0 only for flag clear.
void Debug_WriteGlobals(DebugAnswer& out, bool flag);
// {id, object_index} of every instance of the current room, inactive ones too.
void Debug_WriteInstanceList(DebugAnswer& out, bool flag);
// Texture pages in use and surfaces (u32 counts, then ids; surfaces are not listed yet).
void Debug_WriteTextureList(DebugAnswer& out, bool flag);
// u32 38, the 35 render states, draw colour, draw alpha (0..255), 0; or u32 0.
void Debug_WriteRenderStates(DebugAnswer& out, bool flag);
// The running code (its position, self, other, locals, instance record and call stack) or u64 all
// ones, then globals, console text, table sizes, instances, render states, textures and the
// pending error.
void Debug_WriteOverview(DebugAnswer& out, int32_t flags);
void Debug_WriteRunningOverview(DebugAnswer& out, int32_t flags);

// u32 total, u32 n; start is made 0 when negative. Returns n.
int32_t Debug_WriteRangeHeader(DebugAnswer& out, int32_t total, int32_t* start);
// The contents of structure index of kind from start (see the paging rules in the .cpp); nothing
// for a kind above 5.
void Debug_WriteDsContents(DebugAnswer& out, uint32_t kind, int32_t index, int32_t start);
// Sets one entry; false (nothing written) for a missing structure or a position outside it.
bool Debug_SetDsEntry(uint32_t kind, int32_t index, int32_t position, int32_t second, const RValue* value);
// Six u32: the slots of the list, stack, map, queue, priority-queue and grid tables.
void Debug_WriteDsCounts(DebugAnswer& out);
