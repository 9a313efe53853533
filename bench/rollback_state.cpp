// The saved rollback state of managed instances (200 and 1,000, the rows' argument), each with 12
// variables (ten reals, a struct
// of two members and an 8-element array), beside its floors: the same fields of 200 plain C++
// records written into a std::vector in the same layout, and read back from those bytes. Saving
// should stay within 3 times its floor, restoring the room within 4 times the plain reader. Run
// the four rows together, repeated and interleaved (--benchmark_repetitions=N
// --benchmark_enable_random_interleaving=true), and compare medians.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BenchRuntime.h"
#include "RollbackBenchSupport.h"
#include "core/Array.h"
#include "core/GC.h"
#include "core/MemoryManager.h"
#include "core/ObjectBase.h"
#include "core/ObjectTable.h"
#include "core/VariableNames.h"
#include "lib/Buffer.h"
#include "rollback/RollbackStateReader.h"
#include "rollback/RollbackStateWriter.h"
#include "runner/shell/Wiring.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceIdIndex.h"
#include "runner/world/Object.h"
#include "runner/world/Room.h"

namespace {

constexpr int32_t kReals = kRollbackBenchReals;
constexpr int32_t kListLength = kRollbackBenchListLength;

// The room of the rows that use the runner, of the row's size; a row of another size makes its own.
struct SavedRoom {
    CRoom room;
    std::vector<CInstance*> instances;
    std::vector<uint8_t> state, ids;
};

SavedRoom& Room(const benchmark::State& state)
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
    // Left to the process's end on purpose: the instance id index and the object table are
    // statics of their own, torn down at exit before a static room here would be, and a room
    // destroyed after them removes its instances from an index that is gone (a double free at
    // exit). A row of another size still tears the last room down, while the runtime stands.
    static auto& saved = *new std::unique_ptr<SavedRoom>;
    const auto instances = int32_t(state.range(0));
    if (saved && int32_t(saved->instances.size()) == instances) return *saved;
    saved.reset();
    saved = [instances] {
        auto s = std::make_unique<SavedRoom>();
        Run_Room = &s->room;
        const RollbackBenchMembers names = RollbackBenchMembers::Named();
        for (int32_t i = 0; i < instances; ++i) {
            auto* instance = new CInstance(float(i % 640), float(i / 640), 100000 + i, 0, true);
            instance->SetFlag(INSTANCE_MANAGED, true);
            s->room.AddInstance(instance);
            s->instances.push_back(instance);
            RollbackBench_FillMembers(instance, i, names);
        }
        RollbackState_SaveGame(1, nullptr, 0, &s->state, &s->ids);
        return s;
    }();
    return *saved;
}

void Sizes(benchmark::internal::Benchmark* row)
{
    row->ArgName("instances")->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);
}

void BM_SaveState(benchmark::State& state)
{
    SavedRoom& room = Room(state);
    std::vector<uint8_t> bytes, ids;
    for (auto _ : state) {
        RollbackState_SaveGame(1, nullptr, 0, &bytes, &ids);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = double(bytes.size());
    state.counters["same_as_first"] = bytes == room.state ? 1 : 0;
}
BENCHMARK(BM_SaveState)->Apply(Sizes);

void BM_RestoreState(benchmark::State& state)
{
    SavedRoom& room = Room(state);
    std::vector<uint8_t> copy = room.state;
    for (auto _ : state) {
        Buffer_Standard buffer(copy.data(), int32_t(copy.size()), BUFFER_FIXED, 1, false);
        buffer.m_usedSize = int32_t(copy.size());
        buffer.Seek(0, 8);
        RollbackState_Restore(buffer, room.ids.data(), room.ids.size());
        // The structs each restore replaced are collected outside the timing, as the frame's
        // collector step would: left, every restore made its structs on a heap grown by the last.
        state.PauseTiming();
        GCCollect();
        state.ResumeTiming();
    }
    state.counters["instances"] = double(room.instances.size());
}
BENCHMARK(BM_RestoreState)->Apply(Sizes);

// The floor: the same fields in plain C++ records, written and read in the same layout.
struct PlainInstance {
    uint32_t flags = 0;
    int32_t object = 0, sprite = -1;
    float image[9] = {};
    uint32_t blend = 0xFFFFFF;
    int32_t mask = -1;
    float motion[19] = {};
    int32_t persistent = 0;
    int32_t alarm[12] = {};
    int32_t hasPath = 0, layer = 0;
    int16_t mouseOver = 0;
    float lastFrame = 0;
    double reals[kReals] = {};
    double hp = 100, mp = 50;
    std::vector<double> list = std::vector<double>(kListLength);
};

struct PlainWriter {
    std::vector<uint8_t>* out;
    template <class T>
    void Put(T value)
    {
        const size_t at = out->size();
        out->resize(at + sizeof value);
        std::memcpy(out->data() + at, &value, sizeof value);
    }
    void Real(int32_t id, double value)
    {
        Put(id);
        Put(uint32_t(0));
        Put(value);
    }
};

void WritePlain(const std::vector<PlainInstance>& records, std::vector<uint8_t>* out)
{
    out->clear();
    PlainWriter w{out};
    w.Put(uint64_t(1));
    w.Put(int32_t(records.size()));
    int32_t refId = 0;
    for (const PlainInstance& r : records) {
        w.Put(r.flags);
        w.Put(r.object);
        w.Put(r.sprite);
        for (float f : r.image) w.Put(f);
        w.Put(r.blend);
        w.Put(r.mask);
        for (float f : r.motion) w.Put(f);
        w.Put(r.persistent);
        for (int32_t a : r.alarm) w.Put(a);
        w.Put(r.hasPath);
        w.Put(r.layer);
        w.Put(r.mouseOver);
        w.Put(r.lastFrame);
        w.Put(int32_t(kReals + 2));
        for (int32_t v = 0; v < kReals; ++v) w.Real(v, r.reals[v]);
        w.Put(int32_t(kReals));
        w.Put(uint32_t(6)); // a struct: is-null, kind, new reference, two members
        w.Put(int32_t(0));
        w.Put(int32_t(1));
        w.Put(uint8_t(0));
        w.Put(refId++);
        w.Put(int32_t(2));
        w.Real(kReals + 2, r.hp);
        w.Real(kReals + 3, r.mp);
        w.Put(int32_t(kReals + 1));
        w.Put(uint32_t(2)); // an array: new reference, length, elements
        w.Put(uint8_t(0));
        w.Put(refId++);
        w.Put(int32_t(r.list.size()));
        for (double e : r.list) {
            w.Put(uint32_t(0));
            w.Put(e);
        }
    }
}

struct PlainReader {
    const uint8_t* at;
    const uint8_t* end;
    template <class T>
    T Get()
    {
        T value{};
        if (end - at < ptrdiff_t(sizeof value)) return value;
        std::memcpy(&value, at, sizeof value);
        at += sizeof value;
        return value;
    }
    double Real()
    {
        Get<int32_t>();
        Get<uint32_t>();
        return Get<double>();
    }
};

void ReadPlain(const std::vector<uint8_t>& bytes, std::vector<PlainInstance>* records)
{
    PlainReader r{bytes.data(), bytes.data() + bytes.size()};
    r.Get<uint64_t>();
    const int32_t count = r.Get<int32_t>();
    records->resize(size_t(count));
    for (PlainInstance& p : *records) {
        p.flags = r.Get<uint32_t>();
        p.object = r.Get<int32_t>();
        p.sprite = r.Get<int32_t>();
        for (float& f : p.image) f = r.Get<float>();
        p.blend = r.Get<uint32_t>();
        p.mask = r.Get<int32_t>();
        for (float& f : p.motion) f = r.Get<float>();
        p.persistent = r.Get<int32_t>();
        for (int32_t& a : p.alarm) a = r.Get<int32_t>();
        p.hasPath = r.Get<int32_t>();
        p.layer = r.Get<int32_t>();
        p.mouseOver = r.Get<int16_t>();
        p.lastFrame = r.Get<float>();
        r.Get<int32_t>();
        for (double& v : p.reals) v = r.Real();
        r.Get<int32_t>();
        r.Get<uint32_t>();
        r.Get<int32_t>();
        r.Get<int32_t>();
        r.Get<uint8_t>();
        r.Get<int32_t>();
        r.Get<int32_t>();
        p.hp = r.Real();
        p.mp = r.Real();
        r.Get<int32_t>();
        r.Get<uint32_t>();
        r.Get<uint8_t>();
        r.Get<int32_t>();
        p.list.resize(size_t(std::max(0, std::min(r.Get<int32_t>(), 1024))));
        for (double& e : p.list) {
            r.Get<uint32_t>();
            e = r.Get<double>();
        }
    }
}

std::vector<PlainInstance> PlainRecords(int32_t instances)
{
    std::vector<PlainInstance> records(static_cast<size_t>(instances));
    for (int32_t i = 0; i < instances; ++i)
        for (int32_t v = 0; v < kReals; ++v) records[size_t(i)].reals[v] = i * 0.5 + v;
    return records;
}

void BM_SaveFloor(benchmark::State& state)
{
    const std::vector<PlainInstance> records = PlainRecords(int32_t(state.range(0)));
    std::vector<uint8_t> bytes;
    for (auto _ : state) {
        WritePlain(records, &bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_SaveFloor)->Apply(Sizes);

void BM_RestoreFloor(benchmark::State& state)
{
    std::vector<PlainInstance> records = PlainRecords(int32_t(state.range(0)));
    std::vector<uint8_t> bytes;
    WritePlain(records, &bytes);
    for (auto _ : state) {
        ReadPlain(bytes, &records);
        benchmark::DoNotOptimize(records.data());
    }
}
BENCHMARK(BM_RestoreFloor)->Apply(Sizes);

} // namespace
