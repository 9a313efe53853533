// The collector under the frame workload of the core anchors (../shared/bench-anchors/core,
// gc_pauses.cpp): chains of 100 structs under the global object, and each frame 1,000 garbage
// structs of one member and 100 stores of a new struct into chain heads, then the frame's step.
// The collector runs in thread mode, as the runner starts it.
//
// CreateAndCollect: structs of one member made and dropped, 1,000 a frame with the frame's step,
// then the complete collection that takes the rest; the time per struct.
// FrameStep/<live>: the frame's step alone at 10,000, 100,000 and 1,000,000 live objects, as
// counters (step_p50_us, step_p99_us, step_max_us); the mean is the benchmark's time. frame_max_us
// adds the frame's allocations, table_capacity is the object table's size at the end, and
// table_per_live what the table holds at the end (live and not yet collected) per live object.
// FullCollection: one complete collection of the 1,000,000-object heap, the longest pause.
// StepFloor/<paced>: what this machine adds to a step that keeps its budget exactly: reads all over
// 64 MB until 100 us have passed, measured as FrameStep measures the step, back to back or paced
// at 60 frames a second; its step_max_us is the least a step's maximum can show here (preemption,
// page faults, the host's other guests).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "BenchRuntime.h"
#include "core/GC.h"
#include "core/GCThread.h"
#include "core/Members.h"
#include "core/MemoryManager.h"
#include "core/ObjectBase.h"
#include "core/ObjectContainer.h"
#include "core/ObjectTable.h"
#include "core/RValue.h"
#include "platform/Clock.h"

namespace {

constexpr int kChain = 100;
constexpr int kGarbagePerFrame = 1000;
constexpr int kStoresPerFrame = 100;
constexpr int kFrames = 1200;

std::vector<PTObjectBase*> s_heads;

void RuntimeUp()
{
    static const bool up = [] {
        GCThread_SetFrameRateSource([] { return 60.0; });
        Bench_RuntimeUp(BenchCollector::Thread);
        return true;
    }();
    (void)up;
}

// A plain struct of one member, as a struct literal makes it.
PTObjectBase* OneMemberStruct(double v)
{
    RValue made;
    RValue_MakeUndefined(&made);
    JS_CreateObject(&made);
    PTObjectBase* object = made.AsObject();
    object->AddReal("v", v, MEMBER_ATTRIBUTES_DEFAULT);
    return object;
}

// Chains until the heap holds live objects.
void GrowHeap(int live)
{
    while (int(s_heads.size()) * kChain < live) {
        PTObjectBase* last = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        GlobalObject->AddObject(("chain" + std::to_string(s_heads.size())).c_str(), last, MEMBER_ATTRIBUTES_DEFAULT);
        s_heads.push_back(last);
        for (int i = 1; i < kChain; ++i) {
            PTObjectBase* next = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
            last->AddObject("next", next, MEMBER_ATTRIBUTES_DEFAULT);
            last->AddReal("value", i, MEMBER_ATTRIBUTES_DEFAULT);
            last = next;
        }
        last->AddReal("value", kChain, MEMBER_ATTRIBUTES_DEFAULT);
    }
    // Old from here on, as loaded data and long-lived state are.
    GCCollectStep(4);
    GC_ProcessDecrefLists();
}

void Mutate(int64_t frame, int garbage, int stores)
{
    for (int i = 0; i < garbage; ++i) OneMemberStruct(double(i));
    for (int i = 0; i < stores && !s_heads.empty(); ++i) {
        PTObjectBase* head = s_heads[size_t((frame * 131 + int64_t(i) * 7919) % int64_t(s_heads.size()))];
        head->AddObject("value", OneMemberStruct(double(i)), MEMBER_ATTRIBUTES_DEFAULT);
    }
}

double NowUs()
{
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Quantile(std::vector<double> samples, double q)
{
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, size_t(q * double(samples.size() - 1) + 0.5))];
}

void CreateAndCollect(benchmark::State& state)
{
    RuntimeUp();
    constexpr int kObjects = 100'000;
    int64_t frame = 0;
    for (auto _ : state) {
        for (int made = 0; made < kObjects; made += kGarbagePerFrame) {
            Mutate(frame++, kGarbagePerFrame, 0);
            GCCollectStep(-1);
        }
        GCCollectStep(4);
        GC_ProcessDecrefLists();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(CreateAndCollect)->Unit(benchmark::kMillisecond);

void FrameStep(benchmark::State& state)
{
    RuntimeUp();
    GrowHeap(int(state.range(0)));
    std::vector<double> steps;
    double frameMax = 0;
    int64_t frame = 0;
    for (auto _ : state) {
        const double frameStart = NowUs();
        Mutate(frame++, kGarbagePerFrame, kStoresPerFrame);
        const double start = NowUs();
        GCCollectStep(-1);
        const double end = NowUs();
        steps.push_back(end - start);
        frameMax = std::max(frameMax, end - frameStart);
        state.SetIterationTime((end - start) / 1e6);
    }
    // The frame with its allocations: where the object table grows.
    state.counters["frame_max_us"] = frameMax;
    state.counters["table_capacity"] = double(ObjectTable_Capacity());
    state.counters["step_p50_us"] = Quantile(steps, 0.5);
    state.counters["step_p99_us"] = Quantile(steps, 0.99);
    state.counters["step_max_us"] = Quantile(steps, 1.0);
    state.counters["live_end"] = double(ObjectTable_LiveCount());
    state.counters["table_per_live"] = double(ObjectTable_LiveCount()) / double(state.range(0));
}
// Ascending: the heap of one size grows into the next.
BENCHMARK(FrameStep)
    ->ArgName("live")
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Iterations(kFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void FullCollection(benchmark::State& state)
{
    RuntimeUp();
    GrowHeap(1'000'000);
    for (auto _ : state) {
        const double start = NowUs();
        GCCollectStep(4);
        state.SetIterationTime((NowUs() - start) / 1e6);
    }
    state.counters["live"] = double(ObjectTable_LiveCount());
}
BENCHMARK(FullCollection)->UseManualTime()->Unit(benchmark::kMillisecond);

void StepFloor(benchmark::State& state)
{
    constexpr double kBudgetUs = 100;
    constexpr double kFrameUs = 1e6 / 60;
    std::vector<uint8_t> heap(size_t(64) << 20, 1);
    std::vector<double> steps;
    uint32_t position = 1;
    uint64_t sum = 0;
    double nextFrame = NowUs();
    for (auto _ : state) {
        const double start = NowUs();
        while (NowUs() - start < kBudgetUs) {
            for (int i = 0; i < 64; ++i) {
                position = position * 1664525u + 1013904223u;
                sum += heap[position % heap.size()];
            }
        }
        const double end = NowUs();
        steps.push_back(end - start);
        state.SetIterationTime((end - start) / 1e6);
        if (state.range(0)) {
            nextFrame += kFrameUs;
            const double wait = nextFrame - NowUs();
            if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double, std::micro>(wait));
        }
    }
    benchmark::DoNotOptimize(sum);
    state.counters["step_p50_us"] = Quantile(steps, 0.5);
    state.counters["step_p99_us"] = Quantile(steps, 0.99);
    state.counters["step_max_us"] = Quantile(steps, 1.0);
}
BENCHMARK(StepFloor)->ArgName("paced")->Arg(0)->Arg(1)->Iterations(kFrames)->UseManualTime()->Unit(
    benchmark::kMicrosecond);

} // namespace
