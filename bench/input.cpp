// Input: one frame's input work with 1,000 instances of 10 objects that each define the no-key
// keyboard, key-press and key-release events and mouse enter and leave: the per-frame update,
// then the keyboard and mouse stages of the step (every instance tested under the cursor once).

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "input/InputEvents.h"
#include "input/InputUpdate.h"
#include "runner/data/Code.h"
#include "runner/shell/RuntimeReset.h"
#include "runner/shell/WindowServices.h"
#include "runner/shell/Wiring.h"
#include "runner/world/Event.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceIdIndex.h"
#include "runner/world/Object.h"
#include "runner/world/Room.h"
#include "script/CodeTable.h"
#include "sprite/SpriteQuery.h"

namespace {

constexpr int32_t kObjects = 10;
constexpr int32_t kInstancesPerObject = 100;

int64_t s_events = 0;

void Count(PTObjectBase*, PTObjectBase*)
{
    ++s_events;
}

CompiledCodeEntry s_entry{"twl_Object_bench_Input_0", CodeFunction_Of(&Count), nullptr};

// Sprite 0: one 32 x 32 frame, so the cursor is over some instances and not over others.
bool Square(int32_t sprite, SpriteFacts* out)
{
    if (sprite != 0) return false;
    out->frameCount = 1;
    out->width = 32;
    out->height = 32;
    return true;
}

void BM_InputFrameWithAThousandInstances(benchmark::State& state)
{
    Wiring_Install();
    SpriteQuery_Set(Square);
    constexpr std::pair<int32_t, int32_t> kEvents[] = {
        {EVENT_KEYBOARD, 0}, {EVENT_KEYPRESS, 0}, {EVENT_KEYRELEASE, 0}, {EVENT_MOUSE, 10}, {EVENT_MOUSE, 11}};
    while (Object_Count() < kObjects) Object_Add(); // the indices, replaced below
    for (int32_t index = 0; index < kObjects; ++index) {
        auto object = std::make_unique<CObject>(index);
        for (const auto& [type, subtype] : kEvents) {
            auto code = std::make_unique<CCode>(-1, 0);
            code->Bind(&s_entry);
            object->AddOwnEvent(type, subtype, std::make_unique<CEvent>(std::move(code), uint32_t(index)));
        }
        Object_Insert(std::move(object));
    }
    BuildObjectEventLists();
    CRoom room;
    Run_Room = &room;
    g_WindowDisplay.windowWidth = room.m_width;
    g_WindowDisplay.windowHeight = room.m_height;
    std::vector<CInstance*> instances;
    for (int32_t i = 0; i < kObjects * kInstancesPerObject; ++i) {
        const float x = float((i * 37) % room.m_width);
        const float y = float((i * 53) % room.m_height);
        auto* instance = new CInstance(x, y, 100000 + i, i % kObjects, true);
        instance->SetSpriteIndex(0);
        room.AddInstance(instance);
        instances.push_back(instance);
    }
    IO_Init();
    s_events = 0;
    for (auto _ : state) {
        IO_UpdateFrame();
        DispatchKeyboardEvents();
        DispatchMouseEvents();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjects * kInstancesPerObject);
    // Every frame: the three no-key events on each instance, and enter or leave on some.
    state.counters["events_per_frame"] = double(s_events) / double(state.iterations());
    // The benchmark's own instances: out of the id index (which the reset empties) before they go.
    for (CInstance* instance : instances) {
        InstanceHash_Remove(instance);
        delete instance;
    }
    SpriteQuery_Set(nullptr);
    Runtime_Reset();
}
BENCHMARK(BM_InputFrameWithAThousandInstances)->Unit(benchmark::kMicrosecond);

} // namespace
