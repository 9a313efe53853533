#pragma once
// The path table: a path's index is its slot, with a name per slot, and the paths chunk (PATH,
// laid out in PathFormat.h).
//
// Invariants:
// - Slots are never reused: deleting a path leaves an empty slot and every new path goes after
//   the last slot, so an index keeps naming what it named.
// - A slot revived by Path_Assign after Path_Delete holds a path with the empty name; the name
//   search passes over it.

#include <cstdint>

class CPath;
class DataReader;

// Index of a new empty path named "__newpath<index>".
int32_t Path_Add();
// Index of a copy of a live path named "__newpath<index>"; -1 when the index is not a live path.
int32_t Path_Duplicate(int32_t index);
// False when the source is not a live path or the target is out of range; raises "ERROR: Can
// not assign a path to itself!" (and gives false) when the two are one index. An empty target
// slot gets a new path first.
bool Path_Assign(int32_t target, int32_t source);
bool Path_Delete(int32_t index);
bool Path_Exists(int32_t index);
// Null when out of range or empty.
CPath* Path_Get(int32_t index);
// "<undefined>" when out of range or empty.
const char* Path_GetName(int32_t index);
// The lowest live slot of exactly that name (a revived slot has none), or -1.
int32_t Path_FindByName(const char* name);
int32_t Path_CountInUse();
int32_t Path_SlotCount();
// Frees every path; the table is empty after it.
void Path_FreeAll();

// Reads every record before anything is applied, then replaces the table: slot i holds record
// i (an offset of 0 leaves it empty). False, with the table unchanged, when an offset, a text,
// a count or a record leaves the image.
bool PATH_Load(DataReader& chunk);

// Points path following at this table (the runner's wiring).
void Path_InstallQueries();
