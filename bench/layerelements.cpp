// Tilemap cells through the built-in table, as compiled code calls them: tilemap_set, tilemap_get
// and tilemap_get_at_pixel on a 256 x 256 map of 16 x 16 tiles, beside ds_grid_set and ds_grid_get
// on a grid of the same size. Each iteration touches one cell, walking the map row by row.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchBuiltin.h"
#include "BenchSaveArea.h"
#include "BenchTileset.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "runner/builtins/Builtins.h"
#include "runner/shell/RuntimeReset.h"
#include "runner/shell/Wiring.h"
#include "runner/world/Room.h"
#include "sprite/Background.h"

namespace {

constexpr int32_t kSide = 256;
constexpr int32_t kMask = kSide - 1;

RValue Real(double d)
{
    RValue v;
    RValue_MakeReal(&v, d);
    return v;
}

using Builtin = BenchBuiltin;

// The runner's wiring and built-ins, a current room with one layer, tile set 0 (16 x 16 tiles,
// 8 of them), a 256 x 256 tilemap on the layer and a 256 x 256 grid.
struct World {
    World()
    {
        Wiring_Install();
        RegisterAllFunctions();
        room.m_width = kSide * 16;
        room.m_height = kSide * 16;
        Run_Room = &room;
        PackTileset set;
        set.name = "ts_bench";
        set.tiles = BackgroundTilesRecord{16, 16, 0, 0, 8, 1, 8, 0};
        set.tileIds = {0, 1, 2, 3, 4, 5, 6, 7};
        Bench_LoadTilesets({set}, &image);
        RValue result = Real(0), depth = Real(0), name, zero = Real(0), side = Real(kSide);
        RValue_MakeString(&name, "bench");
        Builtin("layer_create")(&result, &depth, &name);
        RValue layer = result;
        Builtin("layer_tilemap_create")(&result, &layer, &zero, &zero, &zero, &side, &side);
        tilemap = result;
        Builtin("ds_grid_create")(&result, &side, &side);
        grid = result;
        RValue_Free(&name);
        ready = Background_Get(0) != nullptr && tilemap.AsReal() >= 0;
    }
    ~World()
    {
        Run_Room = nullptr;
        Runtime_Reset();
    }

    // Made before the built-ins' registration, which looks for the gamepads' mapping file in it.
    BenchSaveArea saveArea;
    CRoom room;
    std::vector<uint8_t> image;
    RValue tilemap = Real(-1);
    RValue grid = Real(-1);
    bool ready = false;
};

World& TheWorld()
{
    static World world;
    return world;
}

// One cell a call: x and y walk the map; value is the word or number written.
template <class Call>
void Cells(benchmark::State& state, Call call)
{
    World& world = TheWorld();
    if (!world.ready) {
        state.SkipWithError("no tilemap");
        return;
    }
    int32_t i = 0;
    RValue result = Real(0);
    for (auto _ : state) {
        RValue x = Real(i & kMask), y = Real((i >> 8) & kMask), value = Real(1 + (i & 7) % 7);
        call(world, &result, &x, &y, &value);
        benchmark::DoNotOptimize(result);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_TilemapSet(benchmark::State& state)
{
    const Builtin set("tilemap_set");
    Cells(state, [&](World& w, RValue* r, RValue* x, RValue* y, RValue* v) { set(r, &w.tilemap, v, x, y); });
}
BENCHMARK(BM_TilemapSet);

void BM_DsGridSet(benchmark::State& state)
{
    const Builtin set("ds_grid_set");
    Cells(state, [&](World& w, RValue* r, RValue* x, RValue* y, RValue* v) { set(r, &w.grid, x, y, v); });
}
BENCHMARK(BM_DsGridSet);

void BM_TilemapGet(benchmark::State& state)
{
    const Builtin get("tilemap_get");
    Cells(state, [&](World& w, RValue* r, RValue* x, RValue* y, RValue*) { get(r, &w.tilemap, x, y); });
}
BENCHMARK(BM_TilemapGet);

// Room pixels in the middle of the cell.
void BM_TilemapGetAtPixel(benchmark::State& state)
{
    const Builtin get("tilemap_get_at_pixel");
    Cells(state, [&](World& w, RValue* r, RValue* x, RValue* y, RValue*) {
        RValue px = Real(x->AsReal() * 16 + 8), py = Real(y->AsReal() * 16 + 8);
        get(r, &w.tilemap, &px, &py);
    });
}
BENCHMARK(BM_TilemapGetAtPixel);

void BM_DsGridGet(benchmark::State& state)
{
    const Builtin get("ds_grid_get");
    Cells(state, [&](World& w, RValue* r, RValue* x, RValue* y, RValue*) { get(r, &w.grid, x, y); });
}
BENCHMARK(BM_DsGridGet);

} // namespace
