// The collector: one per-frame step over a heap of 100,000 live objects, and the pause of a
// complete collection of that heap.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchRuntime.h"
#include "core/GC.h"
#include "core/ObjectBase.h"
#include "core/ObjectContainer.h"
#include "core/ObjectTable.h"
#include "core/RValue.h"
#include "platform/Clock.h"

namespace {

constexpr int kLiveObjects = 100'000;
constexpr int kChainLength = 100;

// The roots as loading leaves them, and kLiveObjects structs in chains under the global object.
// Built once: the collector keeps every object alive, and the benchmarks only traverse it.
void BuildHeap()
{
    static bool built = false;
    if (built) return;
    built = true;
    Bench_CollectorUp(BenchCollector::Inline);
    for (int chain = 0; chain < kLiveObjects / kChainLength; ++chain) {
        PTObjectBase* last = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        GlobalObject->AddObject(("chain" + std::to_string(chain)).c_str(), last, MEMBER_ATTRIBUTES_DEFAULT);
        for (int i = 1; i < kChainLength; ++i) {
            PTObjectBase* next = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
            last->AddObject("next", next, MEMBER_ATTRIBUTES_DEFAULT);
            last->AddReal("value", i, MEMBER_ATTRIBUTES_DEFAULT);
            last = next;
        }
    }
}

// One frame's step at the default budget (100 us): mostly marking, and now and then the step
// that completes a collection (dispose pass, sweep, statistics).
void CollectorStep(benchmark::State& state)
{
    BuildHeap();
    int64_t collections = GC_CollectionCount();
    for (auto _ : state) GCCollectStep(-1);
    collections = GC_CollectionCount() - collections;
    state.counters["live_objects"] = double(ObjectTable_LiveCount());
    state.counters["steps_per_collection"] = collections > 0 ? double(state.iterations()) / double(collections)
                                                             : double(state.iterations());
}
BENCHMARK(CollectorStep)->Unit(benchmark::kMicrosecond);

// A complete collection of every generation in one step, as game end runs it: the longest pause
// the collector makes.
void FullCollectionPause(benchmark::State& state)
{
    BuildHeap();
    for (auto _ : state) {
        const int64_t start = Clock_Microseconds();
        GCCollectStep(4);
        state.SetIterationTime(double(Clock_Microseconds() - start) / 1e6);
    }
    state.counters["live_objects"] = double(ObjectTable_LiveCount());
    state.counters["marked"] = double(GC_GetStats().objectsTouched);
}
BENCHMARK(FullCollectionPause)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
