#pragma once
// The runtime under a benchmark, laid out as the runner lays it out: the global object and the
// root container born in the oldest generation (no collection takes them), then the collector.
// Benchmarks that make collectable objects need these roots, or a collection frees what they
// still hold.

#include "core/GC.h"
#include "core/Members.h"
#include "core/MemoryManager.h"
#include "core/ObjectContainer.h"
#include "core/ObjectTable.h"
#include "platform/Clock.h"

enum class BenchCollector { Inline, Thread };

// The clock, the roots and the collector, for a benchmark whose set-up (a device, the wiring)
// already made the memory manager and the member hooks.
inline void Bench_CollectorUp(BenchCollector collector)
{
    Clock_Init();
    GC_RequestThreadMode(collector == BenchCollector::Thread);
    GC_SetAllocGeneration(GC_GENERATIONS - 1);
    GlobalObject = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    ObjectContainer_CreateRoot();
    GC_SetAllocGeneration(0);
    GC_Init();
}

// The memory manager's pools and the member hooks, then the collector and its roots.
inline void Bench_RuntimeUp(BenchCollector collector)
{
    MemoryManager::Init();
    Members_InstallHooks();
    Bench_CollectorUp(collector);
}
