#pragma once
// The instance id index: every live instance under its id, in one process-wide chained table of
// 512 buckets, so an id becomes an instance in constant time.
//
// Invariants: ids are consecutive from 100000, so they spread evenly and the table never grows;
// an instance is entered at most once; a negative id is never looked up.

#include <cstdint>

class CInstance;

CInstance* FindInstanceById(int32_t id);
// Appends the instance behind its bucket's tail (the room code enters instances).
void InstanceHash_Add(CInstance* instance);
// Unlinks the first entry under the instance's id that holds it.
void InstanceHash_Remove(CInstance* instance);
int32_t InstanceHash_Count();
// Shutdown: deletes every instance in the table and empties it.
void InstanceHash_Free();
