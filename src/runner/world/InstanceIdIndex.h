#pragma once
// The instance id index: every live instance under its id, in one process-wide chained table, so
// an id becomes an instance in constant time.
//
// Invariants: an entry is appended behind the tail of its bucket (id & mask), so within a bucket
// entries keep the order they were entered in, and a lookup finds the first entry of its id; an
// instance is entered at most once; a negative id is never looked up. The table starts with 512
// buckets and doubles whenever the entries outnumber twice the buckets, so a chain stays a few
// entries long whatever the room holds (ids are consecutive from 100000 and spread evenly): a
// room of a million instances starts and ends in linear time. Growing moves each bucket's entries
// in their order into the two buckets they split into, so that order holds across growth.

#include <cstdint>

class CInstance;

CInstance* FindInstanceById(int32_t id);
// Appends the instance behind its bucket's tail (the room code enters instances).
void InstanceHash_Add(CInstance* instance);
// Unlinks the first entry under the instance's id that holds it.
void InstanceHash_Remove(CInstance* instance);
int32_t InstanceHash_Count();
// The buckets in use now: 512 at start, doubling with the count.
uint32_t InstanceHash_BucketCount();
// Shutdown: deletes every instance in the table and empties it; the table is back to 512 buckets.
void InstanceHash_Free();
