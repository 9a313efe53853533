// The text library's per-frame collector, __typeset_tick, over caches of 100 and 10,000 text
// elements (each drawn every frame, so none leaves), as many live models and twice as many vertex
// buffers of live pages, beside its floor: the same visits' built-in calls made through links in
// a plain loop. The budget grows as the square root of each list, so the 10,000 case should cost
// about 10 times the 100 case. Beside them: typeset_anim_wave with the values it holds (it only
// compares) against an empty compiled call with the same arguments, and a grid cell read and
// written through the kit's direct entries against the same through function links.
//
// The pages' buffer ids are plain numbers: the collector deletes a buffer only once its page has
// gone, and every page here lives.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "RunnerBenchSupport.h"
#include "core/GC.h"
#include "script/Kit.h"
#include "typeset/TypesetInternal.h"

using namespace twl;
using namespace typeset;

namespace {

TWL_NAME(bench_held);
TWL_FUNCTION(weak_ref_create);
TWL_FUNCTION(ds_grid_get);
TWL_FUNCTION(ds_grid_set);

// An element drawn in every frame: its last draw lies far ahead of any frame the run reaches.
constexpr double kAlwaysDrawn = 1e15;

} // namespace

// The empty compiled function the setter is measured against.
TWL_SCRIPT(bench_typeset_empty)
{
    return Undefined();
}

namespace {

// The runtime as the runner has it once a game is loaded, with the library started.
void RuntimeUp()
{
    static const bool up = [] {
        RunnerBench_RuntimeUp();
        Call(twl_Script___typeset_initialize, GlobalObject, GlobalObject);
        SetGlobal(n_bench_held, Array());
        return true;
    }();
    static_cast<void>(up);
}

void Push(const Value& array, const Value& value)
{
    Call(f_array_push, GlobalObject, GlobalObject, array, value);
}

// The registries emptied in place, as typeset_flush_everything leaves them (without its buffer
// deletions: the ids here name no buffers).
void EmptyCaches(const Value& cache)
{
    for (const Name* list :
         {&n___mcache_name_array, &n___ecache_array, &n___ecache_name_array, &n___gc_vbuff_refs, &n___gc_vbuff_ids})
        Call(f_array_resize, GlobalObject, GlobalObject, Get(cache, *list), Real(0));
    for (const Name* dict : {&n___mcache_dict, &n___ecache_dict}) {
        const Value names = Call(f_variable_struct_get_names, GlobalObject, GlobalObject, Get(cache, *dict));
        for (int32_t i = 0; i < Call(f_array_length, GlobalObject, GlobalObject, names).ToInt32(); ++i)
            Call(f_variable_struct_remove, GlobalObject, GlobalObject, Get(cache, *dict), names.At(i));
    }
}

// n elements, n models and 2n buffers of n pages in the caches, all held alive.
void FillCaches(int32_t n)
{
    RuntimeUp();
    const Value cache = Call(twl_Script___typeset_get_cache_state, GlobalObject, GlobalObject);
    EmptyCaches(cache);
    const Value held = Array();
    SetGlobal(n_bench_held, held);
    for (int32_t i = 0; i < n; ++i) {
        const Value name = String(("text " + std::to_string(i) + ":default").c_str());
        const Value element = Struct({{n___cache_name, name}, {n___last_drawn, Real(kAlwaysDrawn)}});
        SetByName(Get(cache, n___ecache_dict), name, Call(f_weak_ref_create, GlobalObject, GlobalObject, element));
        Push(Get(cache, n___ecache_array), element);
        Push(Get(cache, n___ecache_name_array), name);
        const Value modelName = String(("model " + std::to_string(i)).c_str());
        const Value model = Struct({});
        SetByName(Get(cache, n___mcache_dict), modelName, Call(f_weak_ref_create, GlobalObject, GlobalObject, model));
        Push(Get(cache, n___mcache_name_array), modelName);
        Push(held, model);
        const Value page = Struct({});
        Push(held, page);
        for (int b = 0; b < 2; ++b) {
            Push(Get(cache, n___gc_vbuff_refs), Call(f_weak_ref_create, GlobalObject, GlobalObject, page));
            Push(Get(cache, n___gc_vbuff_ids), Real(2 * i + b));
        }
    }
    GCCollect(); // the set-up's objects settled before the timing starts
}

void BM_TypesetTick(benchmark::State& state)
{
    FillCaches(int32_t(state.range(0)));
    for (auto _ : state) Call(twl_Script___typeset_tick, GlobalObject, GlobalObject);
    const Value cache = Call(twl_Script___typeset_get_cache_state, GlobalObject, GlobalObject);
    state.counters["kept"] = Call(f_array_length, GlobalObject, GlobalObject, Get(cache, n___ecache_array)).ToReal();
}
BENCHMARK(BM_TypesetTick)->Arg(100)->Arg(10000);

// The floor: per list, its length, the budget's square root and ceiling; per visit, the built-ins
// the collector's test calls (the element list's test calls none; the name lists' call
// variable_struct_get and weak_ref_alive, the buffer list's weak_ref_alive), walked the same way
// with plain integers.
void BM_TypesetTickFloor(benchmark::State& state)
{
    FillCaches(int32_t(state.range(0)));
    const Value cache = Call(twl_Script___typeset_get_cache_state, GlobalObject, GlobalObject);
    const Value lists[] = {Get(cache, n___ecache_array), Get(cache, n___ecache_name_array),
                           Get(cache, n___mcache_name_array), Get(cache, n___gc_vbuff_refs)};
    const Value dicts[] = {Get(cache, n___ecache_dict), Get(cache, n___mcache_dict)};
    int64_t positions[4] = {0, 0, 0, 0};
    for (auto _ : state) {
        Call(f_os_is_paused, GlobalObject, GlobalObject);
        for (int l = 0; l < 4; ++l) {
            const Value& list = lists[l];
            const Value length = Call(f_array_length, GlobalObject, GlobalObject, list);
            const int64_t n = int64_t(length.ToReal());
            const Value budget = Call(f_ceil, GlobalObject, GlobalObject,
                                      Call(f_sqrt, GlobalObject, GlobalObject, length));
            int64_t& at = positions[l];
            for (int64_t visits = std::max<int64_t>(3, int64_t(budget.ToReal())); visits > 0; --visits) {
                at = at == 0 ? n - 1 : at - 1;
                if (l == 1 || l == 2) {
                    const Value weak = Call(f_variable_struct_get, GlobalObject, GlobalObject, dicts[l - 1],
                                            list.At(int32_t(at)));
                    benchmark::DoNotOptimize(Call(f_weak_ref_alive, GlobalObject, GlobalObject, weak));
                } else if (l == 3) {
                    benchmark::DoNotOptimize(Call(f_weak_ref_alive, GlobalObject, GlobalObject, list.At(int32_t(at))));
                }
            }
        }
    }
}
BENCHMARK(BM_TypesetTickFloor)->Arg(100)->Arg(10000);

void BM_AnimWaveUnchanged(benchmark::State& state)
{
    RuntimeUp();
    const Value size = Real(4), frequency = Real(50), speed = Real(0.2);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Call(twl_Script_typeset_anim_wave, GlobalObject, GlobalObject, size, frequency, speed));
}
BENCHMARK(BM_AnimWaveUnchanged);

void BM_EmptyCompiledCall(benchmark::State& state)
{
    RuntimeUp();
    const Value size = Real(4), frequency = Real(50), speed = Real(0.2);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Call(twl_Script_bench_typeset_empty, GlobalObject, GlobalObject, size, frequency, speed));
}
BENCHMARK(BM_EmptyCompiledCall);

// One read and one write of a cell of a 16 x 16 grid, the cell moving across the grid; the
// coordinates are made before the timing, so both forms pay only for the accesses.
template <bool kDirect>
void GridCellReadAndWrite(benchmark::State& state)
{
    RuntimeUp();
    const Value grid = Call(f_ds_grid_create, GlobalObject, GlobalObject, Real(16), Real(16));
    std::vector<Value> xs, ys;
    for (int i = 0; i < 256; ++i) {
        xs.push_back(Real(i & 15));
        ys.push_back(Real(i >> 4));
    }
    size_t i = 0;
    for (auto _ : state) {
        const Value& x = xs[i];
        const Value& y = ys[i];
        if constexpr (kDirect) {
            const Value cell = DsGridGet_Fast(grid, x, y);
            DsGridSet_Fast(grid, x, y, cell);
        } else {
            const Value cell = Call(f_ds_grid_get, GlobalObject, GlobalObject, grid, x, y);
            Call(f_ds_grid_set, GlobalObject, GlobalObject, grid, x, y, cell);
        }
        i = (i + 1) & 255;
    }
}

void BM_GridCellDirect(benchmark::State& state)
{
    GridCellReadAndWrite<true>(state);
}
BENCHMARK(BM_GridCellDirect);

void BM_GridCellThroughLinks(benchmark::State& state)
{
    GridCellReadAndWrite<false>(state);
}
BENCHMARK(BM_GridCellThroughLinks);

} // namespace
