#pragma once
// The pool of 16-byte value nodes that object members live in, and the recycle list ahead of it.
//
// Invariant: a node on the recycle list is owned by nobody and holds no reference; it is handed
// out again before the pool's own free list is touched. Main thread only: the collector thread
// collects the nodes of dead objects in DeferredFreeLists instead of recycling them.

#include <cstdint>
#include <vector>

#include "core/RValue.h"

// Sets up the pool; the first object construction calls it, later calls do nothing.
void ValueNodePool_Init();
// A node from the recycle list, else the pool; contents are not set.
RValue* ValueNodePool_Alloc();
// Puts a released node on the recycle list.
void ValueNodePool_Recycle(RValue* node);
// (free nodes in the pool + nodes on the recycle list) x 16, for the memory statistics.
int64_t ValueNodePool_FreeBytes();
uint32_t ValueNodePool_RecycleCount();

// What the collector thread leaves for the main thread when it frees dead objects.
struct DeferredRelease {
    RValue* node;
    uint32_t flags; // 1: the node goes to the recycle list once its value is released
};
struct DeferredFreeLists {
    std::vector<DeferredRelease> releases; // strings and arrays: released on the main thread only
    std::vector<RValue*> nodes;            // already released, awaiting recycling
    std::vector<RValue> values;            // strings and arrays moved out of map slots: released only
};

// Main thread: releases the deferred values and recycles every node; the lists end empty.
void DeferredFreeLists_Process(DeferredFreeLists* lists);
