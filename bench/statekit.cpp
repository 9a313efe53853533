// StateKit machines as the game runs them: instances of one object whose Step event calls
// fsm.step(), each machine of three states whose step adds to the instance's counter and changes
// to the next state every 60 steps, dispatched as the step's event stage does it; beside them the
// same work as a plain C++ switch machine (the floor). And what a machine costs to make: new
// StateKit and three add calls.
//
// bench_statekit carries 5,000 filler scripts whose entries stand ahead of the library's
// (bench/CMakeLists.txt); bench_statekit_bare is the same program without them, so the cost of
// making a machine can be compared with and without a long table in front of it.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "RunnerBenchSupport.h"
#include "statekit_walker/StateKitWalker.h"
#include "core/GC.h"
#include "runner/data/Code.h"
#include "runner/world/Event.h"
#include "runner/world/EventDispatch.h"
#include "runner/world/Instance.h"
#include "runner/world/Object.h"
#include "runner/world/Room.h"
#include "script/CodeTable.h"
#include "script/Kit.h"

using namespace twl;
using namespace walker;

namespace {

// Iterations between collections outside the timing, so garbage never piles up unbounded.
constexpr int64_t kCollectEvery = 64;

TWL_NAME(bench_owner);

} // namespace

// fsm.step();
TWL_OBJECT_EVENT(obj_bench_walker, Step, 0)
{
    CallMember(Get(self, n_fsm), n_step, self);
}

namespace {

// One object whose Step runs fsm.step(), and count instances of it in a room, each with a walker.
class Walkers {
public:
    explicit Walkers(int32_t count)
    {
        RunnerBench_RuntimeUp();
        auto object = std::make_unique<CObject>(0);
        auto code = std::make_unique<CCode>(-1, 0);
        code->Bind(&CompiledCode_Table().entries[CompiledCode_Find("twl_Object_obj_bench_walker_Step_0")]);
        object->AddOwnEvent(EVENT_STEP, 0, std::make_unique<CEvent>(std::move(code), 0));
        if (Object_Count() == 0) Object_Add(); // the slot, which the object then takes
        Object_Insert(std::move(object));
        Run_Room = &m_room;
        for (int32_t i = 0; i < count; ++i) {
            auto* instance = new CInstance(0.0f, 0.0f, 100000 + i, 0, true);
            m_room.AddInstance(instance);
            Set(instance, n_steps, Real(0));
            Set(instance, n_fsm, NewWalker(instance));
            m_instances.push_back(instance);
        }
        // The collector settles the new machines before the timing starts, so the steps are not
        // charged for promoting what the set-up made.
        GCCollect();
    }
    // The instances leave the room and the roots; the collector takes them with their machines.
    ~Walkers()
    {
        for (CInstance* instance : m_instances) m_room.DeleteInstance(instance, true);
        Run_Room = nullptr;
        Object_FreeAll();
        GCCollect();
    }

    // How many steps the first walker made: the work really ran.
    double FirstSteps() const { return Get(m_instances.front(), n_steps).ToReal(); }

private:
    CRoom m_room;
    std::vector<CInstance*> m_instances;
};

// The work of a walker as a plain C++ switch: the floor under any machine.
struct SwitchWalker {
    int32_t state = 0;
    int64_t steps = 0;
};

void BM_SwitchMachineStep(benchmark::State& state)
{
    std::vector<SwitchWalker> walkers(size_t(state.range(0)));
    for (auto _ : state) {
        for (SwitchWalker& walker : walkers) {
            switch (walker.state) {
            case 0:
                if (++walker.steps % kChangeEvery == 0) walker.state = 1;
                break;
            case 1:
                if (++walker.steps % kChangeEvery == 0) walker.state = 2;
                break;
            default:
                if (++walker.steps % kChangeEvery == 0) walker.state = 0;
                break;
            }
        }
        benchmark::DoNotOptimize(walkers.data());
        benchmark::ClobberMemory();
    }
    state.counters["per_step"] = benchmark::Counter(
        double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SwitchMachineStep)->Arg(100)->Arg(10000);

void BM_StateKitStep(benchmark::State& state)
{
    Walkers walkers(int32_t(state.range(0)));
    int64_t sinceCollection = 0;
    for (auto _ : state) {
        PerformEventAll(EVENT_STEP, 0);
        if (++sinceCollection == kCollectEvery) {
            state.PauseTiming();
            GCCollect();
            sinceCollection = 0;
            state.ResumeTiming();
        }
    }
    state.counters["per_step"] = benchmark::Counter(
        double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["steps_of_one"] = walkers.FirstSteps();
}
// Every machine changes state at least twice in a run: at 10,000 machines the time alone would
// end it after a handful of frames, before any machine left its first state.
BENCHMARK(BM_StateKitStep)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StateKitStep)->Arg(10000)->Iterations(3 * kChangeEvery)->Unit(benchmark::kMicrosecond);

void BM_NewStateKitAndThreeStates(benchmark::State& state)
{
    RunnerBench_RuntimeUp();
    SetGlobal(n_bench_owner, Struct({}));
    PTObjectBase* owner = GetGlobal(n_bench_owner).Raw()->AsObject();
    int64_t sinceCollection = 0;
    for (auto _ : state) {
        // Collected before the next machine is made, while no Value holds one.
        if (++sinceCollection == kCollectEvery) {
            state.PauseTiming();
            GCCollect();
            sinceCollection = 0;
            state.ResumeTiming();
        }
        const Value machine = NewWalker(owner);
        benchmark::DoNotOptimize(machine.Raw()->RawPayload());
    }
    SetGlobal(n_bench_owner, Undefined());
}
BENCHMARK(BM_NewStateKitAndThreeStates)->Unit(benchmark::kMicrosecond);

} // namespace
