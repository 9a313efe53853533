// Start-up and shutdown of a crowded room: a packed game whose first room holds 100,000 or
// 1,000,000 instances of one object, loaded, prepared and started up to the point where the main
// loop would begin, then freed as the runner frees a run. Both must grow linearly with the
// instance count: the million is asked to start within a few seconds, and at most twelve times
// the hundred thousand.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "Pack.h"
#include "core/Console.h"
#include "core/ErrorReport.h"
#include "runner/data/Code.h"
#include "runner/data/CommandLine.h"
#include "runner/data/GameData.h"
#include "runner/shell/GameLoad.h"
#include "runner/shell/RuntimeReset.h"
#include "runner/shell/Startup.h"
#include "runner/world/InstanceIdIndex.h"

namespace {

constexpr int32_t kFirstId = 100001;

std::vector<uint8_t> CrowdedGame(int32_t instances)
{
    PackGame game;
    game.general.name = "bench_roomstart";
    game.general.roomOrder = {0};
    game.general.lastInstanceId = kFirstId + instances;
    PackObject thing;
    thing.name = "obj_thing";
    game.objects = {thing};
    PackRoom room;
    room.name = "rm_crowd";
    room.width = 4096;
    room.height = 4096;
    room.instances.reserve(size_t(instances));
    for (int32_t i = 0; i < instances; ++i) room.instances.push_back({(i % 1000) * 4, (i / 1000) * 4, 0, kFirstId + i});
    game.rooms = {room};
    return Pack_Build(game, {});
}

// Loaded, prepared and started headless, up to where the main loop would begin.
void StartRoom(const std::vector<uint8_t>& image)
{
    g_Switches = RunnerSwitches{};
    g_Switches.headless = true;
    ErrorReport_SetHeadless(true);
    Runner_EarlyInit();
    Code_FillLink();
    GameData_SetImage(image.data(), image.size());
    const DataImage& loaded = GameData_Image();
    if (!ReadChunkHeaders(loaded.base, loaded.size) || !LoadGameData() || !PrepareGame()) std::abort();
    Run_Start();
}

// A benchmark's room of state.range(0) instances, packed once, with the consoles quiet.
struct Crowd {
    explicit Crowd(const benchmark::State& state) : instances(int32_t(state.range(0))), image(CrowdedGame(instances)) {}
    DummyConsole quiet;
    ConsoleRedirect errors{g_ErrorConsole, &quiet};
    ConsoleRedirect debug{g_DebugConsole, &quiet};
    int32_t instances;
    std::vector<uint8_t> image;
};

void BM_RoomStart(benchmark::State& state)
{
    const Crowd crowd(state);
    for (auto _ : state) {
        StartRoom(crowd.image);
        if (InstanceHash_Count() != crowd.instances) std::abort();
        state.PauseTiming();
        Runtime_Reset();
        state.ResumeTiming();
    }
    state.counters["instances"] = double(crowd.instances);
}
BENCHMARK(BM_RoomStart)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The run's end: every instance deleted through the id index and the rooms freed.
void BM_RoomShutdown(benchmark::State& state)
{
    const Crowd crowd(state);
    for (auto _ : state) {
        state.PauseTiming();
        StartRoom(crowd.image);
        state.ResumeTiming();
        Runtime_Reset();
    }
    state.counters["instances"] = double(crowd.instances);
}
BENCHMARK(BM_RoomShutdown)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
