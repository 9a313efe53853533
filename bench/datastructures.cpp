// The data structures' hot paths: the grid cell read and write that compiled scripts call
// directly (one access per iteration, so the time per iteration is the time per access), and map
// inserts and lookups at 10,000 string keys with the default 256 buckets and with 16,384.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/MemoryManager.h"
#include "core/RValue.h"
#include "lib/DsGrid.h"
#include "lib/DsMap.h"
#include "lib/DsTableInternal.h"

namespace {

constexpr int32_t kGridSide = 64;
constexpr int kMapKeys = 10000;

// The runner turns the memory manager's pools on at start-up; map nodes come from them.
const bool s_poolsOn = (MemoryManager::Init(), true);

// Cells in a scattered order that still visits every cell, as glyph lookups do.
int32_t CellOf(int64_t i)
{
    return int32_t((i * 37) & (kGridSide * kGridSide - 1));
}

void BM_GridFastGet(benchmark::State& state)
{
    const int32_t grid = CreateDsGrid(kGridSide, kGridSide);
    RValue value;
    RValue_MakeReal(&value, 1.5);
    for (int32_t c = 0; c < kGridSide * kGridSide; ++c) DsGridSet_Fast(grid, c % kGridSide, c / kGridSide, &value);
    DsGrid_SetErrorChecking(state.range(0) != 0);
    RValue result;
    RValue_MakeUndefined(&result);
    int64_t i = 0;
    for (auto _ : state) {
        const int32_t c = CellOf(i++);
        DsGridGet_Fast(&result, grid, c % kGridSide, c / kGridSide);
        benchmark::DoNotOptimize(result.val);
    }
    state.SetItemsProcessed(state.iterations());
    DsGrid_SetErrorChecking(true);
    DS_FreeAll();
}
BENCHMARK(BM_GridFastGet)->ArgName("checking")->Arg(1)->Arg(0);

void BM_GridFastSet(benchmark::State& state)
{
    const int32_t grid = CreateDsGrid(kGridSide, kGridSide);
    DsGrid_SetErrorChecking(state.range(0) != 0);
    RValue value;
    RValue_MakeReal(&value, 0.0);
    int64_t i = 0;
    for (auto _ : state) {
        const int32_t c = CellOf(i++);
        value.val = double(i);
        DsGridSet_Fast(grid, c % kGridSide, c / kGridSide, &value);
    }
    state.SetItemsProcessed(state.iterations());
    DsGrid_SetErrorChecking(true);
    DS_FreeAll();
}
BENCHMARK(BM_GridFastSet)->ArgName("checking")->Arg(1)->Arg(0);

std::vector<RValue> MakeKeys()
{
    std::vector<RValue> keys(kMapKeys);
    for (int i = 0; i < kMapKeys; ++i) RValue_MakeString(&keys[size_t(i)], ("key" + std::to_string(i)).c_str());
    return keys;
}

void FreeKeys(std::vector<RValue>& keys)
{
    for (RValue& key : keys) RValue_Free(&key);
}

// One iteration fills a new map with all 10,000 keys.
void BM_MapInsert(benchmark::State& state)
{
    std::vector<RValue> keys = MakeKeys();
    RValue value;
    RValue_MakeReal(&value, 1.0);
    for (auto _ : state) {
        CDS_Map* map = Ds_New<CDS_Map>(int32_t(state.range(0)));
        for (const RValue& key : keys) map->Add(&key, &value);
        benchmark::DoNotOptimize(map->Size());
        Ds_Delete(map);
    }
    state.SetItemsProcessed(state.iterations() * kMapKeys);
    FreeKeys(keys);
}
BENCHMARK(BM_MapInsert)->ArgName("buckets")->Arg(256)->Arg(16384)->Unit(benchmark::kMicrosecond);

// One iteration looks every key up once.
void BM_MapLookup(benchmark::State& state)
{
    std::vector<RValue> keys = MakeKeys();
    RValue value;
    RValue_MakeReal(&value, 1.0);
    CDS_Map* map = Ds_New<CDS_Map>(int32_t(state.range(0)));
    for (const RValue& key : keys) map->Add(&key, &value);
    for (auto _ : state)
        for (const RValue& key : keys) benchmark::DoNotOptimize(map->Find(&key));
    state.SetItemsProcessed(state.iterations() * kMapKeys);
    Ds_Delete(map);
    FreeKeys(keys);
}
BENCHMARK(BM_MapLookup)->ArgName("buckets")->Arg(256)->Arg(16384)->Unit(benchmark::kMicrosecond);

} // namespace
