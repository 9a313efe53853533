// The game step: every stage of one step over 5,000 instances of one object that has Begin
// Step, Step and End Step events, each a compiled event that moves its instance, as a frame runs
// it; the instances also take part in the animation and motion stages.

#include <benchmark/benchmark.h>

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

} // namespace
