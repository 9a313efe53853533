#pragma once
// The sequence table: every sequence by its index (the game data's, then those made at run
// time), lookups by index and name, destruction, and the shutdown that frees the tables.
//
// Invariants:
// - A stored sequence's m_index is its slot; it is in the root container while stored.
// - Slots are reused lowest first; the capacity doubles (from 1) when every slot is used, and
//   never shrinks while the game runs.
// Main thread only.

#include <cstdint>
#include <vector>

class CSequence;

// A new empty sequence in the lowest free slot.
CSequence* Sequence_Create();
// Enters a sequence made elsewhere (the loader's) in the lowest free slot.
void Sequence_Register(CSequence* sequence);
// The sequence in slot index (any slot below the capacity); null for an empty slot or outside.
CSequence* Sequence_Get(int32_t index);
// The first sequence in slot order named exactly so (case counts); null when none.
CSequence* Sequence_FindObjectByName(const char* name);
// Its slot, or -1.
int32_t Sequence_FindByName(const char* name);
const char* Sequence_GetName(int32_t index);
bool Sequence_Exists(int32_t index);
// The sequence still stands in a slot of the table.
bool Sequence_IsValidObject(const CSequence* sequence);
int32_t Sequence_Count();
int32_t Sequence_Capacity();
// Frees the sequence's slot (one not in the table is ignored); the collector takes it once
// nothing refers to it.
void Sequence_Destroy(CSequence* sequence);
// The object indices that the sequence's instance tracks create, nested sequences included, each
// once, in the order found. A sequence met again along a nesting is not walked again.
std::vector<int32_t> Sequence_GetObjects(CSequence* sequence);
// Empties the sequence table (before a chunk fills it); the sequences are left to the collector.
void Sequence_FreeAll();
// Game end: the sequence, instance and curve tables emptied (their objects left to the collector), the
// track-id hash emptied.
void Sequence_Shutdown();
