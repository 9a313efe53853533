// Built-ins called as compiled code calls them, through the function table by index with the
// arguments passed by pointer: ds_map_find_value and ds_map_add on a default map (256 buckets)
// at 1e3, 1e5 and 1e6 string keys ("key<i>"), ds_list_find_value, and buffer_write of a u8 (one
// call a byte) beside the buffer's own Write.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchBuiltin.h"
#include "BenchRuntime.h"
#include "core/FunctionTable.h"
#include "core/GC.h"
#include "core/IBuffer.h"
#include "core/Members.h"
#include "core/MemoryManager.h"
#include "core/ObjectBase.h"
#include "core/ObjectContainer.h"
#include "core/ObjectTable.h"
#include "core/RValue.h"
#include "lib/Buffer.h"
#include "lib/BufferBuiltins.h"
#include "lib/DsTable.h"
#include "platform/Clock.h"

namespace {

// Times built-in calls over script values, with a direct buffer write as the yardstick for the
// last pair. Each benchmark calls RuntimeUp before it makes a Builtin, since the functions are
// registered there. Keys and FilledMap cache their data by size for the whole process, so the map
// benchmarks share one set of strings. The counts given to SetItemsProcessed are single calls,
// which lets rows of different sizes be compared per item.
constexpr int64_t kProbes = 10000;

void RuntimeUp()
{
    // The static's initialiser runs once however many benchmarks call this, so nothing is
    // registered twice.
    static const bool up = [] {
        Bench_RuntimeUp(BenchCollector::Thread);
        RegisterDsFunctions();
        RegisterBufferFunctions();
        return true;
    }();
    (void)up;
}

using Builtin = BenchBuiltin;

RValue Real(double d)
{
    RValue v;
    RValue_MakeReal(&v, d);
    return v;
}

// The returned reference stays valid when another size is asked for later, because std::map does
// not move its elements on insertion. The strings are never freed, so callers only borrow them.
const std::vector<RValue>& Keys(int64_t n)
{
    static std::map<int64_t, std::vector<RValue>> keys;
    std::vector<RValue>& made = keys[n];
    if (made.empty()) {
        made.resize(size_t(n));
        for (int64_t i = 0; i < n; ++i) RValue_MakeString(&made[size_t(i)], ("key" + std::to_string(i)).c_str());
    }
    return made;
}

// The library may call a benchmark function several times while it settles the iteration count;
// the cache keeps a million-key map from being refilled each time. Callers must not add to the map
// or destroy it, as later calls get the same one.
RValue FilledMap(int64_t n)
{
    static std::map<int64_t, RValue> maps;
    auto found = maps.find(n);
    if (found != maps.end()) return found->second;
    const Builtin create("ds_map_create");
    const Builtin add("ds_map_add");
    RValue map = Real(-1);
    create(&map);
    RValue one = Real(1);
    RValue result = Real(0);
    // The call takes its arguments by non-const pointer, hence the cast on the shared keys.
    for (const RValue& key : Keys(n)) add(&result, &map, const_cast<RValue*>(&key), &one);
    maps[n] = map;
    return map;
}

void MapFind(benchmark::State& state)
{
    RuntimeUp();
    const int64_t n = state.range(0);
    const std::vector<RValue>& keys = Keys(n);
    RValue map = FilledMap(n);
    const Builtin find("ds_map_find_value");
    // Spreads the lookups over the whole key range while capping them: 1,000 keys give step 1 and
    // 1,000 lookups a round, 100,000 give step 10 and 1,000,000 give step 100, both 10,000
    // lookups.
    const int64_t step = n > kProbes ? n / kProbes : 1;
    int64_t probes = 0;
    RValue found;
    RValue_MakeUndefined(&found);
    for (auto _ : state) {
        for (int64_t i = 0; i < n; i += step, ++probes) {
            find(&found, &map, const_cast<RValue*>(&keys[size_t(i)]));
            benchmark::DoNotOptimize(found.val);
        }
    }
    RValue_Free(&found);
    state.SetItemsProcessed(probes);
}
BENCHMARK(MapFind)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void MapAdd(benchmark::State& state)
{
    RuntimeUp();
    const int64_t n = state.range(0);
    const std::vector<RValue>& keys = Keys(n);
    const Builtin create("ds_map_create");
    const Builtin add("ds_map_add");
    const Builtin destroy("ds_map_destroy");
    RValue one = Real(1);
    RValue result = Real(0);
    for (auto _ : state) {
        // A fresh map each round: in a kept one, every key would already be present from the
        // second round on. Its creation is timed along with the adds.
        RValue map = Real(-1);
        create(&map);
        for (const RValue& key : keys) add(&result, &map, const_cast<RValue*>(&key), &one);
        // Tearing down the filled map is left out of the time.
        state.PauseTiming();
        destroy(&result, &map);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(MapAdd)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
// One round is already a million adds, so the count is fixed instead of being left to the library.
BENCHMARK(MapAdd)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMicrosecond);

void ListFindValue(benchmark::State& state)
{
    RuntimeUp();
    const int64_t n = state.range(0);
    const Builtin create("ds_list_create");
    const Builtin add("ds_list_add");
    const Builtin find("ds_list_find_value");
    RValue list = Real(-1);
    RValue result = Real(0);
    create(&list);
    for (int64_t i = 0; i < n; ++i) {
        RValue v = Real(double(i));
        add(&result, &list, &v);
    }
    RValue index = Real(0);
    for (auto _ : state) {
        for (int64_t i = 0; i < n; ++i) {
            // Only the number changes; the value stays the real that Real(0) made it.
            index.val = double(i);
            find(&result, &list, &index);
            benchmark::DoNotOptimize(result.val);
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(ListFindValue)->Arg(1000)->Arg(1000000);

constexpr int32_t kBufferBytes = 1 << 16;

void BufferWriteU8Builtin(benchmark::State& state)
{
    RuntimeUp();
    const Builtin create("buffer_create");
    const Builtin write("buffer_write");
    const Builtin seek("buffer_seek");
    RValue size = Real(kBufferBytes);
    RValue kind = Real(BUFFER_FIXED);
    RValue alignment = Real(1);
    RValue buffer = Real(-1);
    create(&buffer, &size, &kind, &alignment);
    RValue type = Real(BUFFER_U8);
    RValue value = Real(7);
    RValue start = Real(0);
    RValue offset = Real(0);
    RValue result = Real(0);
    for (auto _ : state) {
        // Back to the start each round: 65,536 one-byte writes at alignment 1 fill the fixed-size
        // buffer exactly, so the next round needs the position at 0 again. One seek against that
        // many writes hardly shows in the time.
        seek(&result, &buffer, &start, &offset);
        for (int32_t i = 0; i < kBufferBytes; ++i) write(&result, &buffer, &type, &value);
        benchmark::DoNotOptimize(result.val);
    }
    state.SetItemsProcessed(state.iterations() * kBufferBytes);
}
BENCHMARK(BufferWriteU8Builtin);

void BufferWriteU8Direct(benchmark::State& state)
{
    RuntimeUp();
    // Same size, kind and alignment as the buffer in BufferWriteU8Builtin, so the difference
    // between the two rows is the cost of going through the built-in.
    auto buffer = std::make_unique<Buffer_Standard>(kBufferBytes, BUFFER_FIXED, 1);
    RValue value = Real(7);
    for (auto _ : state) {
        buffer->Seek(0, 0);
        for (int32_t i = 0; i < kBufferBytes; ++i) buffer->Write(BUFFER_U8, &value);
        benchmark::DoNotOptimize(buffer->m_data);
    }
    state.SetItemsProcessed(state.iterations() * kBufferBytes);
}
BENCHMARK(BufferWriteU8Direct);

} // namespace
