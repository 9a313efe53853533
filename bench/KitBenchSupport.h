#pragma once
// The runtime of the kit's benchmarks, set up as the runner sets itself up: the memory
// manager's pools on, the member hooks, a global object and root container, the collector in
// thread mode, the program's compiled-code table standing as its scripts.

#include "BenchRuntime.h"
#include "core/GC.h"
#include "core/Members.h"
#include "core/MemoryManager.h"
#include "core/ObjectContainer.h"
#include "core/ObjectTable.h"
#include "platform/Clock.h"
#include "script/CodeTable.h"

inline void KitBench_RuntimeUp()
{
    static const bool up = [] {
        Bench_RuntimeUp(BenchCollector::Thread);
        CompiledCode_UseStandaloneScripts();
        return true;
    }();
    static_cast<void>(up);
}
