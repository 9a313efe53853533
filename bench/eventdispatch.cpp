// Event dispatch: a Step event sent to 10,000 instances of one object, each running a compiled
// Step that reads and writes a member through the kit, as the step's event stage does it.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "runner/data/Code.h"
#include "runner/shell/RuntimeReset.h"
#include "runner/shell/Wiring.h"
#include "runner/world/Event.h"
#include "runner/world/EventDispatch.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceIdIndex.h"
#include "runner/world/Object.h"
#include "runner/world/Room.h"
#include "script/CodeTable.h"
#include "script/Kit.h"

using namespace twl;

namespace {

constexpr int32_t kInstanceCount = 10000;

TWL_NAME(hits);

void StepWork(PTObjectBase* self, PTObjectBase*)
{
    Set(self, n_hits, Get(self, n_hits) + Real(1));
    auto* instance = static_cast<CInstance*>(self);
    instance->SetPosition(instance->m_x + 1.0f, instance->m_y);
}

CompiledCodeEntry s_stepEntry{"twl_Object_bench_Step_0", CodeFunction_Of(&StepWork), nullptr};

void BM_StepToTenThousandInstances(benchmark::State& state)
{
    Wiring_Install();
    auto object = std::make_unique<CObject>(0);
    auto code = std::make_unique<CCode>(-1, 0);
    code->Bind(&s_stepEntry);
    object->AddOwnEvent(EVENT_STEP, 0, std::make_unique<CEvent>(std::move(code), 0));
    Object_Insert(std::move(object));
    Object_Add();
    CRoom room;
    Run_Room = &room;
    std::vector<CInstance*> instances;
    for (int32_t i = 0; i < kInstanceCount; ++i) {
        auto* instance = new CInstance(0.0f, 0.0f, 100000 + i, 0, true);
        Set(instance, n_hits, Real(0));
        room.AddInstance(instance);
        instances.push_back(instance);
    }
    for (auto _ : state) PerformEventAll(EVENT_STEP, 0);
    state.SetItemsProcessed(int64_t(state.iterations()) * kInstanceCount);
    // The benchmark's own instances: out of the id index (which the reset empties) before they go.
    for (CInstance* instance : instances) {
        InstanceHash_Remove(instance);
        delete instance;
    }
    Runtime_Reset();
}
BENCHMARK(BM_StepToTenThousandInstances)->Unit(benchmark::kMicrosecond);

} // namespace
