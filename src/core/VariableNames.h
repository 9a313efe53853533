#pragma once
// Variable ids of named variables (100000 and up), the name-to-id map, the name lists, and the
// per-code tables of local-variable names read from the data file.
//
// Invariants:
// - A named id is 100000 + a slot of the instance-variable name list, entered in the name map
//   under that list's copy of the name. Built-in variables keep their table positions (below
//   500), so no named id ever equals a built-in id.
// - A global variable's id is 100000 + its global slot, and its global-name list entry sits at
//   that slot: the global object's member of that id is the global. A global name never comes
//   back as a bare slot number, which would read as a built-in id.
// - Names are never removed before shutdown; every list owns its texts.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "core/RValue.h"

constexpr int32_t VARIABLE_ID_FIRST_NAMED = 100000;

class PTObjectBase;

// Empties the global-name and instance-name lists (reserving those capacities) and makes a
// fresh name map. Lookups before the first call work on an empty registry.
void Code_Variable_Init(int32_t globalCount, int32_t instanceCount);

// The id of a name, or -1 (the object is not used).
int32_t Code_Variable_Find(PTObjectBase* object, const char* name);
int32_t Code_Variable_FindInstance(const char* name);
// The id of a name: the map's, else a built-in position, else a new id at the first free slot.
int32_t Code_Variable_FindOrAdd(const char* name);
// The id for a global link's name: an earlier global of that name, else the map's id, else a
// built-in position, else a new id. Ids of globals are always 100000 + slot.
int32_t Code_Variable_FindOrAddGlobal(const char* name);
// Enters the name of a global bound to id into the global-name list at slot id - 100000; ids
// below 100000 (built-ins) have no slot and are ignored.
void Code_Variable_AddGlobalName(const char* name, int32_t id);
int32_t Code_Variable_GlobalCount();
// How many names the name map holds: a name that Code_Variable_Find did not know is still unknown
// while this and the generation stay as they were.
uint32_t Code_Variable_NameCount();
// The global-name list entry, or null.
const char* Code_Variable_GlobalName(int32_t slot);
// Enters a name with a fixed id into the name map.
void Code_Variable_AddFixed(const char* name, int32_t id);
// What Code_Variable_FindHeld answers for a name no variable has: kept nowhere, since the name
// may be given to a variable later.
constexpr int32_t VARIABLE_HELD_NOBODY = -2;
// The named id (100000 and up) of the variable whose name a string value holds, as
// FindBuiltinVariable and then Code_Variable_Find would answer; -1 for a built-in variable's name
// or a value holding no text, VARIABLE_HELD_NOBODY for a name nobody uses. A named id is kept in
// the string's holder (RefString::m_memberLink) under the registry's generation, so by-name
// access on a hot path hashes no text after the first time. Main thread only.
inline int32_t Code_Variable_FindHeld(const RValue* name);
// The named id that a string value's holder keeps under this generation, without looking it up;
// -1 when it keeps none (or the value holds no text).
inline int32_t Code_Variable_KeptId(const RValue* name);
// Keeps id in the holder of a string value whose text a lookup has just given that id, as
// Code_Variable_FindHeld would answer it: only a named id is kept (a by-name write that made
// the name keeps it, so the reads that follow by the same string hash no text either).
void Code_Variable_Keep(const RValue* name, int32_t id);
// Ids kept in holders before this are not trusted after it: for a registry or a built-in
// variable table made anew. Code_Variable_Init and Code_Variable_Reset begin a generation too.
void Code_Variable_NewGeneration();

// A built-in position, else the id of the name in the link-name list (appended when absent).
int32_t Code_Variable_FindBuiltIn(const char* name);
// A name for messages: built-in names, list names, map names, else "<unknown variable>" (the
// target is not used).
const char* Code_Variable_GetName(PTObjectBase* target, int32_t id);
// Whether a member name is internal (starts with "@@"): the runtime's own members, which the
// by-name setters refuse.
inline bool Variable_IsInternalName(const char* name)
{
    return name[0] == '@' && name[1] == '@';
}
// A built-in position first; else, for kinds 0, 1, 2 and 4, the map's id; otherwise -1.
int32_t Code_Variable_FindForDebugger(const char* name, int32_t kind);
// Data files of the older variable layout name ids through the link-name list.
void Code_Variable_SetOldLayout(bool old);
// Does nothing: the names live for the run.
void Code_Variable_Free();
// Frees every list, the map and the locals tables; for shutdown and tests.
void Code_Variable_Reset();

// The local-variable names of one code entry.
struct CodeLocals {
    char* name;
    int32_t count;
    char** names;
};

// Reads the code-locals table at offset..offset+length of the data file image; name offsets are
// absolute within the image. A table or name that lies outside the image raises "Code locals
// table is corrupt" and leaves the earlier tables as they were.
bool Code_Variable_ReadLocalsTable(const uint8_t* image, size_t imageSize, size_t offset, size_t length);
int32_t Code_Variable_LocalsCount();
const CodeLocals* Code_Variable_Locals(int32_t index);

// ---- inline bodies ----

// The registry's generation; 0 is never current, so a holder whose link is 0 was never asked.
inline uint32_t g_VariableGeneration = 1;
int32_t Code_Variable_FindHeldSlow(const RefString* holder);

// The holder of a string value that has text, else null.
inline const RefString* Code_Variable_NameHolder(const RValue* name)
{
    if (name->Kind() != VALUE_STRING) return nullptr;
    const RefString* holder = name->AsRefString();
    return holder && holder->m_text && holder->Length() > 0 ? holder : nullptr;
}

inline int32_t Code_Variable_KeptIdOf(const RefString* holder)
{
    const uint64_t link = std::atomic_ref<uint64_t>(holder->m_memberLink).load(std::memory_order_relaxed);
    return uint32_t(link >> 32) == g_VariableGeneration ? int32_t(uint32_t(link)) : -1;
}

inline int32_t Code_Variable_KeptId(const RValue* name)
{
    const RefString* holder = Code_Variable_NameHolder(name);
    return holder ? Code_Variable_KeptIdOf(holder) : -1;
}

inline int32_t Code_Variable_FindHeld(const RValue* name)
{
    const RefString* holder = Code_Variable_NameHolder(name);
    if (!holder) return -1;
    if (const int32_t kept = Code_Variable_KeptIdOf(holder); kept >= 0) return kept;
    return Code_Variable_FindHeldSlow(holder);
}
