/*
 * Builds a small game in memory, packs it to a data image and takes that image through load,
 * preparation and run start. The packed records refer to compiled code by index, and both the
 * manifest and those indices come from this program's own code table, so they agree. The
 * description given at the first start is kept for the life of the process, and a restart packs
 * and loads it again after the reset.
 */
#include "FuzzRunner.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "Pack.h"
#include "core/ErrorReport.h"
#include "runner/data/Code.h"
#include "runner/data/CommandLine.h"
#include "runner/data/GameData.h"
#include "runner/shell/GameLoad.h"
#include "runner/shell/RuntimeReset.h"
#include "runner/shell/Startup.h"
#include "script/CodeTable.h"
#include "script/Kit.h"

using namespace twl;

namespace {

const Name n_hits("hits");
const Name n_label("label");

} // namespace

// The fuzz game's code: members set at creation and changed each step, so that saved games and
// built-ins meet instances that hold values of several kinds.
TWL_OBJECT_EVENT(fuzz_thing, Create, 0)
{
    frame.Line(1);
    Set(self, n_hits, Real(0));
    Set(self, n_label, String("thing"));
}

TWL_OBJECT_EVENT(fuzz_thing, Step, 0)
{
    frame.Line(1);
    Set(self, n_hits, Get(self, n_hits) + Real(1));
}

TWL_OBJECT_EVENT(fuzz_child, Create, 0)
{
    frame.Line(1);
    Set(self, n_label, String("child"));
}

TWL_SCRIPT(fuzz_moment)
{
    return Undefined();
}

namespace {

// Entry i of the table becomes code index i, the same number CodeIndex returns for that entry's
// name.
std::vector<CodeManifestEntry> OwnManifest()
{
    const CompiledCodeTable& table = CompiledCode_Table();
    std::vector<CodeManifestEntry> manifest;
    for (int32_t i = 0; i < table.count; ++i)
        manifest.push_back({i, table.info[i].kind, table.entries[i].name, table.info[i].constructor});
    return manifest;
}

// A failed lookup is negative and would become a huge unsigned index in the packed records, so it
// aborts here.
uint32_t CodeIndex(const char* name)
{
    const int32_t index = CompiledCode_Find(name);
    if (index < 0) std::abort();
    return uint32_t(index);
}

// The game the process started with, started again by a restart.
PackGame& StartedGame()
{
    static PackGame game;
    return game;
}

void StartGame()
{
    g_Switches = RunnerSwitches{};
    g_Switches.headless = true;
    ErrorReport_SetHeadless(true);
    Runner_EarlyInit();
    Code_FillLink();
    const std::vector<uint8_t> image = FuzzRunner_Pack(StartedGame());
    GameData_SetImage(image.data(), image.size());
    const DataImage& loaded = GameData_Image();
    // The order matters and the first failure stops the chain: chunk headers, then the data, then
    // the preparation.
    if (!ReadChunkHeaders(loaded.base, loaded.size) || !LoadGameData() || !PrepareGame()) std::abort();
    ErrorReport_SetVariableTablesExist(true); // raises reach the targets as exceptions
    Run_Start();
}

} // namespace

PackGame FuzzRunner_Game()
{
    PackGame game;
    game.general.name = "fuzz_game";
    game.general.displayName = "Fuzz Game";
    game.general.roomOrder = {0, 1};

    PackObject thing;
    thing.name = "fuzz_thing";
    // Each event is type, subtype and code index: {0, 0} is Create, {3, 0} is Step.
    thing.events = {{0, 0, CodeIndex("twl_Object_fuzz_thing_Create_0")},
                    {3, 0, CodeIndex("twl_Object_fuzz_thing_Step_0")}};
    PackObject child;
    child.name = "fuzz_child";
    // Parent and instance records name objects by position in game.objects, so 0 is fuzz_thing.
    child.parent = 0;
    child.persistent = true;
    child.events = {{0, 0, CodeIndex("twl_Object_fuzz_child_Create_0")}};
    game.objects = {thing, child};

    PackRoom first;
    first.name = "rm_fuzz_first";
    first.instances = {{10, 20, 0, 100001}, {30, 40, 1, 100002}};
    PackRoom second;
    second.name = "rm_fuzz_second";
    second.persistent = true;
    second.instances = {{50, 60, 0, 100003}};
    game.rooms = {first, second};

    PackTimeline timeline;
    timeline.name = "tl_fuzz";
    // Moment 0 reuses the Step code; moment 5 has no code.
    timeline.moments = {{0, CodeIndex("twl_Object_fuzz_thing_Step_0")}, {5, std::nullopt}};
    game.timelines = {timeline};
    return game;
}

std::vector<uint8_t> FuzzRunner_Pack(const PackGame& game)
{
    return Pack_Build(game, OwnManifest());
}

void FuzzRunner_Start()
{
    FuzzRunner_Start(FuzzRunner_Game());
}

void FuzzRunner_Start(const PackGame& game)
{
    Fuzz_QuietConsoles();
    // Stored first, because StartGame packs whatever StartedGame holds.
    StartedGame() = game;
    StartGame();
}

void FuzzRunner_Restart()
{
    Runtime_Reset();
    StartGame();
}
