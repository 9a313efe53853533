// asset_get_index of a name that only the last table of the search holds (an animation curve),
// asked again, asked after a table grew (its new entry read), and asked afresh in a new run (the
// name index built again); every table's names each asked once; a name no table holds; with
// 1,000 assets in each table that can be filled without a compiler or a renderer
// (objects, sprites, tile sets, paths, timelines, rooms, curves); and tag_get_assets over 10,000
// tagged assets, every one carrying the asked tag. Goals: below 2 µs and below 1 ms. And
// sprite_get_width and sprite_get_number through the function table, as the game asks them for
// each instance: below 30 ns a call.

#include <benchmark/benchmark.h>

#include "BenchBuiltin.h"

#include <string>
#include <vector>

#include "DataFileWriter.h"
#include "GeneralInfoWriter.h"
#include "Pack.h"
#include "asset/AssetKind.h"
#include "asset/AssetLookup.h"
#include "asset/TagManager.h"
#include "core/Console.h"
#include "core/FunctionTable.h"
#include "core/MemoryManager.h"
#include "core/RValue.h"
#include "runner/data/GameData.h"
#include "runner/shell/GameLoad.h"
#include "runner/shell/RuntimeReset.h"
#include "runner/shell/Wiring.h"
#include "runner/world/PathTable.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteTable.h"

namespace {

constexpr int kPerTable = 1000;
constexpr int kTagged = 10000;

std::string Name(const char* prefix, int i)
{
    return prefix + std::to_string(i);
}

std::vector<uint8_t> Image()
{
    PackGame game;
    game.general.name = "bench_assets";
    game.general.majorVersion = 2;
    for (int i = 0; i < kPerTable; ++i) {
        game.objects.emplace_back().name = Name("obj_", i);
        game.rooms.emplace_back().name = Name("rm_", i);
        game.tilesets.emplace_back().name = Name("bg_", i);
        game.timelines.emplace_back().name = Name("tl_", i);
        game.animCurves.emplace_back().name = Name("crv_", i);
        PackPath& path = game.paths.emplace_back();
        path.name = Name("pth_", i);
        path.points = {{0, 0, 100}, {10, 0, 100}};
    }
    return Pack_Build(game, {});
}

class Game {
public:
    // The memory manager's pools on, as the runner's start-up turns them on: without them every
    // listed name is a heap block of its own.
    Game()
    {
        MemoryManager::Init();
        m_image = Image();
        Wiring_Install();
        GameData_SetImage(m_image.data(), m_image.size());
        const DataImage& image = GameData_Image();
        m_loaded = ReadChunkHeaders(image.base, image.size) && LoadGameData();
        for (int i = 0; i < kPerTable; ++i) Sprite_Add(new CSprite(), Name("spr_", i).c_str());
        Code_Function_Find("asset_get_index", &m_assetGetIndex);
        Code_Function_Find("tag_get_assets", &m_tagGetAssets);
    }
    bool Loaded() const { return m_loaded && m_assetGetIndex >= 0 && m_tagGetAssets >= 0; }

    int32_t m_assetGetIndex = -1;
    int32_t m_tagGetAssets = -1;

private:
    std::vector<uint8_t> m_image;
    bool m_loaded = false;
};

Game& TheGame()
{
    static DummyConsole quiet;
    static ConsoleRedirect errors(g_ErrorConsole, &quiet);
    static ConsoleRedirect debug(g_DebugConsole, &quiet);
    static Game game;
    return game;
}

void Call(int32_t id, RValue* argument, RValue* result)
{
    RValue* args[] = {argument};
    CallBuiltinByIndex(nullptr, nullptr, result, 1, id, args);
}

// asset_get_index of one name, each round after prepare(); the first answer is checked before
// the rounds.
template <class Prepare>
void AskFor(benchmark::State& state, const std::string& asked, int32_t expected, Prepare prepare)
{
    Game& game = TheGame();
    if (!game.Loaded()) return state.SkipWithError("the game did not load");
    RValue name;
    RValue_MakeString(&name, asked.c_str());
    RValue result;
    RValue_MakeUndefined(&result);
    Call(game.m_assetGetIndex, &name, &result);
    if (result.AsReal() != expected) state.SkipWithError("a wrong answer");
    for (auto _ : state) {
        prepare(state);
        Call(game.m_assetGetIndex, &name, &result);
        benchmark::DoNotOptimize(result);
    }
    RValue_Free(&name);
}

// The last curve's name, which only the last table of the search holds.
template <class Prepare>
void AskForTheLastCurve(benchmark::State& state, Prepare prepare)
{
    AskFor(state, Name("crv_", kPerTable - 1), kPerTable - 1, prepare);
}

void BM_AssetGetIndexLastTable(benchmark::State& state)
{
    AskForTheLastCurve(state, [](benchmark::State&) {});
}
BENCHMARK(BM_AssetGetIndexLastTable)->Unit(benchmark::kMicrosecond);

// The same name when a table has just grown: the new entry is read, the answer kept.
void BM_AssetGetIndexAfterATableGrew(benchmark::State& state)
{
    AskForTheLastCurve(state, [](benchmark::State& timed) {
        timed.PauseTiming();
        Path_Add();
        timed.ResumeTiming();
    });
}
// A thousand rounds: the path table grows from 1,000 to 2,000 slots on the way.
BENCHMARK(BM_AssetGetIndexAfterATableGrew)->Unit(benchmark::kMicrosecond)->Iterations(1000);

// The same name with the earlier answers forgotten at the start of a run: the name index is
// built again before the answer.
void BM_AssetGetIndexFirstAsk(benchmark::State& state)
{
    AskForTheLastCurve(state, [](benchmark::State& timed) {
        timed.PauseTiming();
        Asset_ForgetSearches();
        timed.ResumeTiming();
    });
}
BENCHMARK(BM_AssetGetIndexFirstAsk)->Unit(benchmark::kMicrosecond);

// Names never asked before in the run, each round the next of every table's names in turn (the
// curves' last), so no answer is remembered; the index is built before the rounds.
void BM_AssetGetIndexNewName(benchmark::State& state)
{
    Game& game = TheGame();
    if (!game.Loaded()) return state.SkipWithError("the game did not load");
    std::vector<RValue> names;
    for (const char* prefix : {"obj_", "spr_", "bg_", "pth_", "tl_", "rm_", "crv_"})
        for (int i = 0; i < kPerTable; ++i) RValue_MakeString(&names.emplace_back(), Name(prefix, i).c_str());
    RValue result;
    RValue_MakeUndefined(&result);
    Asset_ForgetSearches();
    RValue unknown;
    RValue_MakeString(&unknown, "no_such_asset");
    Call(game.m_assetGetIndex, &unknown, &result);
    size_t next = 0;
    for (auto _ : state) {
        Call(game.m_assetGetIndex, &names[next++], &result);
        benchmark::DoNotOptimize(result);
    }
    if (result.AsReal() != kPerTable - 1) state.SkipWithError("the last curve was not found");
    RValue_Free(&unknown);
    for (RValue& name : names) RValue_Free(&name);
}
// Each of the 7,000 names once.
BENCHMARK(BM_AssetGetIndexNewName)->Unit(benchmark::kMicrosecond)->Iterations(7 * kPerTable);

// A name no table holds, asked again and again: misses are not remembered.
void BM_AssetGetIndexMiss(benchmark::State& state)
{
    AskFor(state, "no_such_asset", -1, [](benchmark::State&) {});
}
BENCHMARK(BM_AssetGetIndexMiss)->Unit(benchmark::kMicrosecond);

void Tag(TagManager& tags, int32_t index, int32_t kind)
{
    std::vector<const char*> texts{"bench", index % 2 == 0 ? "even" : "odd"};
    tags.AddTags(index, kind, texts.data(), int32_t(texts.size()));
}

void BM_TagGetAssets(benchmark::State& state)
{
    Game& game = TheGame();
    if (!game.Loaded()) return state.SkipWithError("the game did not load");
    TagManager& tags = TagManager_Get();
    // 10,000 tagged assets: the 1,000 of each filled table, and 3,000 object indices past the
    // last object, which name nothing: looked up and left out.
    const int32_t kinds[] = {ASSET_OBJECT,   ASSET_SPRITE,  ASSET_ROOM,     ASSET_PATH,
                             ASSET_TIMELINE, ASSET_TILESET, ASSET_ANIMCURVE};
    int tagged = 0;
    for (int32_t kind : kinds)
        for (int i = 0; i < kPerTable; ++i, ++tagged) Tag(tags, i, kind);
    for (int i = kPerTable; tagged < kTagged; ++i, ++tagged) Tag(tags, i + 1, ASSET_OBJECT);
    RValue tag;
    RValue_MakeString(&tag, "bench");
    RValue result;
    RValue_MakeUndefined(&result);
    for (auto _ : state) {
        Call(game.m_tagGetAssets, &tag, &result);
        benchmark::DoNotOptimize(result.AsArray());
        RValue_Free(&result);
        RValue_MakeUndefined(&result);
    }
    RValue_Free(&tag);
}
BENCHMARK(BM_TagGetAssets)->Unit(benchmark::kMillisecond);

// One getter call a round, the sprite a different one of the thousand each round (sprites made at
// run time are one pixel wide with no frames); the first answer is checked before the rounds.
void BM_SpriteGetter(benchmark::State& state, const char* name, double firstAnswer)
{
    if (!TheGame().Loaded()) return state.SkipWithError("the game did not load");
    const BenchBuiltin getter(name);
    RValue id;
    RValue result;
    RValue_MakeReal(&id, 0);
    RValue_MakeUndefined(&result);
    getter(&result, &id);
    if (result.AsReal() != firstAnswer) state.SkipWithError("the getter gave another answer");
    int32_t sprite = 0;
    for (auto _ : state) {
        id.val = sprite;
        getter(&result, &id);
        benchmark::DoNotOptimize(result.val);
        sprite = sprite + 1 < kPerTable ? sprite + 1 : 0;
    }
}
BENCHMARK_CAPTURE(BM_SpriteGetter, width, "sprite_get_width", 1.0);
BENCHMARK_CAPTURE(BM_SpriteGetter, number, "sprite_get_number", 0.0);

} // namespace
