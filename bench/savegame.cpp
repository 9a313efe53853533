// Saved games: game_save_buffer of a room of 5,000 instances with 10 variables each, and the load
// of that stream applied, as the frame body applies it. Each must stay well under one 60 Hz
// frame of CPU, so that a save or load in play shows no stall.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "Pack.h"
#include "core/Array.h"
#include "core/ErrorReport.h"
#include "core/GC.h"
#include "core/RValue.h"
#include "core/VariableAccess.h"
#include "core/VariableNames.h"
#include "lib/Buffer.h"
#include "runner/builtins/GameSave.h"
#include "runner/data/Code.h"
#include "runner/data/CommandLine.h"
#include "runner/data/GameData.h"
#include "runner/shell/GameLoad.h"
#include "runner/shell/RuntimeReset.h"
#include "runner/shell/Startup.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceIdIndex.h"

namespace {

constexpr int32_t kInstanceCount = 5000;
constexpr int32_t kVariableCount = 10;
constexpr int32_t kFirstId = 100001;

void StartRoom()
{
    g_Switches = RunnerSwitches{};
    g_Switches.headless = true;
    ErrorReport_SetHeadless(true);
    Runner_EarlyInit();
    Code_FillLink();
    PackGame game;
    game.general.name = "bench_savegame";
    game.general.roomOrder = {0};
    PackObject thing;
    thing.name = "obj_thing";
    game.objects = {thing};
    PackRoom room;
    room.name = "rm_crowd";
    for (int32_t i = 0; i < kInstanceCount; ++i)
        room.instances.push_back({(i % 100) * 8, (i / 100) * 8, 0, kFirstId + i});
    game.rooms = {room};
    static std::vector<uint8_t> image;
    image = Pack_Build(game, {});
    GameData_SetImage(image.data(), image.size());
    const DataImage& loaded = GameData_Image();
    if (!ReadChunkHeaders(loaded.base, loaded.size) || !LoadGameData() || !PrepareGame()) std::abort();
    Run_Start();

    int32_t ids[kVariableCount];
    for (int32_t v = 0; v < kVariableCount; ++v) {
        const char name[] = {'v', char('0' + v), '\0'};
        ids[v] = Code_Variable_FindOrAdd(name);
    }
    for (int32_t i = 0; i < kInstanceCount; ++i) {
        CInstance* instance = FindInstanceById(kFirstId + i);
        if (instance == nullptr) std::abort();
        for (int32_t v = 0; v < kVariableCount; ++v) {
            RValue value;
            RValue_MakeReal(&value, double(i * kVariableCount + v));
            Variable_SetValueObject(instance, ids[v], ARRAY_INDEX_NONE, &value);
        }
    }
}

void BM_GameSaveBuffer(benchmark::State& state)
{
    StartRoom();
    Buffer_Standard buffer(131072, BUFFER_GROW, 1);
    for (auto _ : state) {
        buffer.m_cursor = 0;
        if (!GameSave_Write(buffer)) std::abort();
    }
    state.counters["bytes"] = double(buffer.m_cursor);
    Runtime_Reset();
}
BENCHMARK(BM_GameSaveBuffer)->Unit(benchmark::kMillisecond);

void BM_GameLoadApplied(benchmark::State& state)
{
    StartRoom();
    Buffer_Standard buffer(131072, BUFFER_GROW, 1);
    if (!GameSave_Write(buffer)) std::abort();
    for (auto _ : state) {
        buffer.Seek(0, 0);
        if (!GameSave_Read(buffer)) std::abort();
        // A game's frames collect what a load left behind before the next load; without this,
        // every load would find the heap full of the rooms the loads before it replaced.
        state.PauseTiming();
        GC_RequestCollect();
        GCCollectStep(4);
        GC_ProcessDecrefLists();
        state.ResumeTiming();
    }
    state.counters["instances"] = double(kInstanceCount);
    Runtime_Reset();
}
BENCHMARK(BM_GameLoadApplied)->Unit(benchmark::kMillisecond);

} // namespace
