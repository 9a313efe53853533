#pragma once
// The runtime of the benchmarks that run compiled code on the runner, as the runner has it once a
// game is loaded: wired, every built-in registered, the program's compiled-code table standing as
// its scripts.

#include "BenchSaveArea.h"
#include "KitBenchSupport.h"
#include "runner/builtins/Builtins.h"
#include "runner/shell/Wiring.h"

inline void RunnerBench_RuntimeUp()
{
    static const bool up = [] {
        Wiring_Install(); // first: the kit's runtime then stands the program's table as its scripts
        KitBench_RuntimeUp();
        // The registration looks for the gamepads' mapping file in the save area, as the runner's
        // load pass does once it has set it.
        static const BenchSaveArea area;
        RegisterAllFunctions();
        return true;
    }();
    static_cast<void>(up);
}
