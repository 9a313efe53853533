// Input: one frame's input work with 1,000 instances of 10 objects that each define the no-key
// keyboard, key-press and key-release events and mouse enter and leave: the per-frame update,
// then the keyboard and mouse stages of the step (every instance tested under the cursor once).
// And the gesture step with ten fingers down and moving: ten drags queuing their events with
// maps, and the 45 pairs' pinch and rotation tests over full 63-sample histories.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "input/Gesture.h"
#include "input/GestureEvents.h"
#include "input/GestureInternal.h"
#include "input/InputEvents.h"
#include "input/InputState.h"
#include "input/InputUpdate.h"
#include "platform/FakeClock.h"
#include "runner/data/Code.h"
#include "runner/data/GeneralInfo.h"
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

void AddCountingEvent(CObject& object, int32_t type, int32_t subtype, uint32_t index)
{
    auto code = std::make_unique<CCode>(-1, 0);
    code->Bind(&s_entry);
    object.AddOwnEvent(type, subtype, std::make_unique<CEvent>(std::move(code), index));
}

// The room the step runs in, the window as large as the room.
void EnterRoom(CRoom& room)
{
    Run_Room = &room;
    g_WindowDisplay.windowWidth = room.m_width;
    g_WindowDisplay.windowHeight = room.m_height;
}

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
        for (const auto& [type, subtype] : kEvents) AddCountingEvent(*object, type, subtype, uint32_t(index));
        Object_Insert(std::move(object));
    }
    BuildObjectEventLists();
    CRoom room;
    EnterRoom(room);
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

// The fingers move together, so no pair pinches or turns, and the rotation window is longer than
// the histories, so each pair's test walks them whole every step.
void BM_GestureStepWithTenFingersMoving(benchmark::State& state)
{
    Wiring_Install();
    g_GeneralInfo.majorVersion = 2;
    auto object = std::make_unique<CObject>(0);
    AddCountingEvent(*object, EVENT_GESTURE, 64, 0);
    Object_Add();
    Object_Insert(std::move(object));
    BuildObjectEventLists();
    CRoom room;
    EnterRoom(room);
    FakeClock clock(0, 0);
    ScopedClockSource scope(clock);
    Gesture_Settings().rotateTime = 10'000'000;
    int step = 0;
    auto frame = [&] {
        clock.Advance(16'000);
        for (int device = 0; device < kInputDevices; ++device) {
            g_IOFrame.buttonHeld[device][0] = 1;
            g_IOFrame.deviceX[device] = 20 + 40 * device + 12 * (step % 16);
            g_IOFrame.deviceY[device] = 100 + 12 * (step % 16);
        }
        ++step;
        Gesture_Step();
    };
    for (int warm = 0; warm < 64; ++warm) frame();
    size_t events = 0;
    for (auto _ : state) {
        frame();
        events += GestureEventList_Events().size();
    }
    state.counters["events_per_step"] = double(events) / double(state.iterations());
    Runtime_Reset();
}
BENCHMARK(BM_GestureStepWithTenFingersMoving)->Unit(benchmark::kMicrosecond);

} // namespace
