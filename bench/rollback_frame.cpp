// The rollback frame's cost on a room of managed instances (200 and 1,000, the rows' argument; each
// moving, with ten reals, a struct of two members and an 8-element array), through the runner's
// session listener: a
// rollback of 8 frames (one load, then 8 game steps each followed by its save) beside the same 9
// steps without saving or loading (at most 2 times), and one displayed sync-test frame (two
// steps, two saves, one load) beside the same two steps alone (at most 2.5 times). Run the rows
// together, repeated (--benchmark_repetitions=N), and compare medians. The collector is set up as
// the data file's load sets it up (the global object, the root container that holds the room's
// instances, the generation records): without it a collection finds the room unreachable and
// frees its instances.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "BenchRuntime.h"
#include "RollbackBenchSupport.h"
#include "core/Array.h"
#include "core/GC.h"
#include "core/MemoryManager.h"
#include "core/ObjectContainer.h"
#include "platform/Clock.h"
#include "core/ObjectBase.h"
#include "core/ObjectTable.h"
#include "core/VariableNames.h"
#include "rollback/RollbackListener.h"
#include "runner/shell/Wiring.h"
#include "runner/world/GameStep.h"
#include "runner/world/Instance.h"
#include "runner/world/Object.h"
#include "runner/world/Room.h"

namespace {

constexpr int kRolledBackFrames = 8;

struct SavedState {
    uint8_t* state = nullptr;
    int32_t length = 0;
    void* ids = nullptr;
    int32_t idLength = 0;
};

// The room of the row's size and its state saved once; a row of another size makes its own.
struct BenchRoom {
    CRoom room;
    SavedState saved;
    int32_t instances = 0;
};

BenchRoom& Room(const benchmark::State& state)
{
    static const bool up = [] {
        // The pools on, as the runner's start turns them on before the wiring.
        MemoryManager::Init();
        Wiring_Install();
        Bench_CollectorUp(BenchCollector::Inline);
        Object_Add();
        Object_Insert(std::make_unique<CObject>(0));
        return true;
    }();
    static_cast<void>(up);
    // Left to the process's end on purpose: the instance id index and the collector are statics
    // of their own, torn down at exit before a static room here would be, and a room destroyed
    // after them removes its instances from an index that is gone (a double free at exit). A row
    // of another size still tears the last room down, while the runtime stands.
    static auto& made = *new std::unique_ptr<BenchRoom>;
    const auto instances = int32_t(state.range(0));
    if (made && made->instances == instances) return *made;
    if (made) {
        Rollback_Listener()->FreeBuffer(made->saved.state);
        Rollback_Listener()->FreeBuffer(made->saved.ids);
        made.reset();
        GCCollect();
    }
    made = [instances] {
        auto r = std::make_unique<BenchRoom>();
        r->instances = instances;
        Run_Room = &r->room;
        const RollbackBenchMembers names = RollbackBenchMembers::Named();
        for (int32_t i = 0; i < instances; ++i) {
            auto* instance = new CInstance(float(i % 64) * 10.0f, float(i / 64) * 10.0f, 100000 + i, 0, true);
            instance->SetFlag(INSTANCE_MANAGED, true);
            r->room.AddInstance(instance);
            // Every instance moves and falls, so each step has work for every one of them.
            instance->SetHspeed(float(i % 5) - 2.0f);
            instance->SetVspeed(float(i % 3) - 1.0f);
            instance->m_gravity = 0.1f;
            instance->m_friction = 0.05f;
            RollbackBench_FillMembers(instance, i, names);
        }
        Rollback_Listener()->SaveGameState(&r->saved.state, &r->saved.length, &r->saved.ids, &r->saved.idLength);
        return r;
    }();
    return *made;
}

void Sizes(benchmark::internal::Benchmark* row)
{
    row->ArgName("instances")->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);
}

void Save()
{
    SavedState s;
    Rollback_Listener()->SaveGameState(&s.state, &s.length, &s.ids, &s.idLength);
    benchmark::DoNotOptimize(s.state);
    Rollback_Listener()->FreeBuffer(s.state);
    Rollback_Listener()->FreeBuffer(s.ids);
}

void Load(const SavedState& s)
{
    Rollback_Listener()->LoadGameState(s.state, s.length, s.ids, s.idLength);
}

// The garbage each load leaves (the objects it made for the variables it replaced) is collected
// between iterations, outside the timing, as the frame's collector step would.
void Collect(benchmark::State& state)
{
    state.PauseTiming();
    GCCollect();
    state.ResumeTiming();
}

void BM_RollbackOfEightFrames(benchmark::State& state)
{
    BenchRoom& room = Room(state);
    for (auto _ : state) {
        Load(room.saved);
        for (int i = 0; i < kRolledBackFrames; ++i) {
            DoStep();
            Save();
        }
        Collect(state);
    }
    state.counters["bytes"] = room.saved.length;
}
BENCHMARK(BM_RollbackOfEightFrames)->Apply(Sizes);

void BM_NineSteps(benchmark::State& state)
{
    BenchRoom& room = Room(state);
    for (auto _ : state) {
        // The same start as the rollback row: the restore is outside the timing here.
        state.PauseTiming();
        Load(room.saved);
        state.ResumeTiming();
        for (int i = 0; i < kRolledBackFrames + 1; ++i) DoStep();
        Collect(state);
    }
}
BENCHMARK(BM_NineSteps)->Apply(Sizes);

// The sync test's displayed frame: the live step and its save, the load of the frame before, the
// step again and its save.
void BM_SyncTestFrame(benchmark::State& state)
{
    BenchRoom& room = Room(state);
    for (auto _ : state) {
        DoStep();
        Save();
        Load(room.saved);
        DoStep();
        Save();
        Collect(state);
    }
}
BENCHMARK(BM_SyncTestFrame)->Apply(Sizes);

void BM_TwoSteps(benchmark::State& state)
{
    BenchRoom& room = Room(state);
    for (auto _ : state) {
        state.PauseTiming();
        Load(room.saved);
        state.ResumeTiming();
        DoStep();
        DoStep();
        Collect(state);
    }
}
BENCHMARK(BM_TwoSteps)->Apply(Sizes);

} // namespace
