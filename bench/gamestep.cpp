// The game step: every stage of one step over 5,000 instances of one object that has Begin
// Step, Step and End Step events, each a compiled event that moves its instance, as a frame runs
// it; the instances also take part in the animation and motion stages.
//
// Then the step over 1,000 and 10,000 instances whose one event is a compiled Step that counts
// and walks (hits += 1; x += 1; wrapped at 640), beside its floor: as many heap objects with a
// virtual Step doing the same, in plain C++. Run those rows on their own, interleaved and
// repeated (--benchmark_filter='Walkers|Floor' --benchmark_repetitions=N
// --benchmark_enable_random_interleaving=true): the five-thousand row's reset takes the built-in
// variables with it. ns_per_instance is the rows' figure; min and max come with the repetitions'
// aggregates.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "runner/data/Code.h"
#include "runner/shell/RuntimeReset.h"
#include "runner/shell/Wiring.h"
#include "runner/world/Event.h"
#include "runner/world/GameStep.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceIdIndex.h"
#include "runner/world/Object.h"
#include "runner/world/Room.h"
#include "script/CodeTable.h"
#include "script/Kit.h"
#include "RunnerBenchSupport.h"

TWL_NAME(hits);
TWL_NAME(x);

// The walker's Step: hits += 1; x += 1; if (x >= 640) x -= 640;
TWL_OBJECT_EVENT(bench_walker, Step, 0)
{
    using namespace twl;
    Set(self, n_hits, Get(self, n_hits) + Real(1));
    Set(self, n_x, Get(self, n_x) + Real(1));
    if (Get(self, n_x) >= Real(640)) Set(self, n_x, Get(self, n_x) - Real(640));
}

namespace {

constexpr int32_t kInstanceCount = 5000;
int64_t s_events = 0;

void Nudge(PTObjectBase* self, PTObjectBase*)
{
    ++s_events;
    auto* instance = static_cast<CInstance*>(self);
    instance->SetPosition(instance->m_x + 1.0f, instance->m_y);
}

CompiledCodeEntry s_entries[] = {
    {"twl_Object_bench_BeginStep_0", CodeFunction_Of(&Nudge), nullptr},
    {"twl_Object_bench_Step_0", CodeFunction_Of(&Nudge), nullptr},
    {"twl_Object_bench_EndStep_0", CodeFunction_Of(&Nudge), nullptr},
};

void AddStepEvent(CObject& object, int32_t subtype, CompiledCodeEntry& entry)
{
    auto code = std::make_unique<CCode>(-1, 0);
    code->Bind(&entry);
    object.AddOwnEvent(EVENT_STEP, subtype, std::make_unique<CEvent>(std::move(code), 0));
}

void BM_GameStepFiveThousandInstances(benchmark::State& state)
{
    Wiring_Install();
    Object_Add(); // the slot that the object below takes
    auto object = std::make_unique<CObject>(0);
    AddStepEvent(*object, 1, s_entries[0]);
    AddStepEvent(*object, 0, s_entries[1]);
    AddStepEvent(*object, 2, s_entries[2]);
    Object_Insert(std::move(object));
    BuildObjectEventLists();
    CRoom room;
    Run_Room = &room;
    std::vector<CInstance*> instances;
    for (int32_t i = 0; i < kInstanceCount; ++i) {
        auto* instance = new CInstance(float(i % 640), float(i / 640), 100000 + i, 0, true);
        instance->SetHspeed(0.5f);
        room.AddInstance(instance);
        instances.push_back(instance);
    }
    s_events = 0;
    for (auto _ : state) DoStep();
    state.SetItemsProcessed(int64_t(state.iterations()) * kInstanceCount);
    // Checks that the step stages really reached every instance.
    state.counters["events_per_step"] = double(s_events) / double(state.iterations());
    // The benchmark's own instances: out of the id index (which the reset empties) before they go.
    for (CInstance* instance : instances) {
        InstanceHash_Remove(instance);
        delete instance;
    }
    Runtime_Reset();
}
BENCHMARK(BM_GameStepFiveThousandInstances)->Unit(benchmark::kMicrosecond);

double MinOf(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

double MaxOf(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

void PerInstance(benchmark::State& state, int64_t count)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    state.counters["ns_per_instance"] = benchmark::Counter(double(state.iterations()) * double(count) * 1e-9,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_GameStepWalkers(benchmark::State& state)
{
    const int32_t count = int32_t(state.range(0));
    RunnerBench_RuntimeUp();
    Object_Add(); // the slot that the object below takes
    auto object = std::make_unique<CObject>(0);
    AddStepEvent(*object, 0, CompiledCode_Table().entries[CompiledCode_Find("twl_Object_bench_walker_Step_0")]);
    Object_Insert(std::move(object));
    BuildObjectEventLists();
    CRoom room;
    Run_Room = &room;
    std::vector<CInstance*> instances;
    for (int32_t i = 0; i < count; ++i) {
        auto* instance = new CInstance(float(i % 640), 0.0f, 100000 + i, 0, true);
        twl::Set(instance, n_hits, twl::Real(0));
        room.AddInstance(instance);
        instances.push_back(instance);
    }
    for (auto _ : state) DoStep();
    PerInstance(state, count);
    // Checks that every instance ran its Step each step.
    state.counters["hits_per_step"] = twl::Get(instances.front(), n_hits).ToReal() / double(state.iterations());
    // Not the whole reset, which would take the built-in variables with it: the next row wants them.
    for (CInstance* instance : instances) room.DeleteInstance(instance, true);
    Run_Room = nullptr;
    Object_FreeAll();
    GCCollect();
}

// The floor's objects: a counter and a position, stepped through a virtual call.
struct Thing {
    virtual ~Thing() = default;
    virtual void Step() = 0;
};

struct Walker final : Thing {
    double hits = 0;
    double x = 0, y = 0;
    bool moved = false;
    void Step() override
    {
        hits += 1;
        x += 1;
        if (x >= 640) x -= 640;
        moved = true;
    }
};

void BM_GameStepFloor(benchmark::State& state)
{
    const int64_t count = state.range(0);
    std::vector<std::unique_ptr<Thing>> things;
    for (int64_t i = 0; i < count; ++i) things.push_back(std::make_unique<Walker>());
    for (auto _ : state) {
        for (auto& thing : things) thing->Step();
        benchmark::ClobberMemory();
    }
    PerInstance(state, count);
}

BENCHMARK(BM_GameStepWalkers)->Arg(1000)->Arg(10000)->ComputeStatistics("min", MinOf)->ComputeStatistics("max", MaxOf);
BENCHMARK(BM_GameStepFloor)->Arg(1000)->Arg(10000)->ComputeStatistics("min", MinOf)->ComputeStatistics("max", MaxOf);

} // namespace
