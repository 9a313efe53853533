// The seeds of the chunk targets that read a game's records (scripts, objects, rooms, timelines,
// animation curves, audio groups): whole games packed by the packer's library, each target
// reading the chunks of its own tags from them. Rooms with layers of every type are among the
// whole-file target's seeds, which the chunk targets take too (fuzz/README.md). Code indices name no compiled entry here: the
// readers keep them, nothing runs them.

#include <string>
#include <vector>

#include "FuzzChunkWorld.h"
#include "FuzzSupport.h"
#include "GameDescription.h"
#include "Pack.h"
#include "script/CodeManifest.h"

namespace {

// Scripts, a constructor and a global script for SCPT and GLOB; the rest of the indices are
// the objects', rooms' and timelines' code.
const std::vector<CodeManifestEntry> kManifest = {
    {0, CODE_KIND_SCRIPT, "twl_Script_fuzz_a", false},
    {1, CODE_KIND_SCRIPT, "twl_Script_fuzz_b", true},
    {2, CODE_KIND_GLOBAL_SCRIPT, "twl_GlobalScript_fuzz_g", false},
    {3, CODE_KIND_OBJECT_EVENT, "twl_Object_obj_parent_Create_0", false},
};

PackGame Plain()
{
    PackGame game;
    game.general.name = "fuzz_chunks";
    game.general.roomOrder = {1, 0};
    game.options.audioGroups = true;
    game.features = {"feature_a", "feature_b"};
    game.functions = {"game_end", "show_debug_message", "twl_Script_fuzz_a"};
    game.variables = {"gold", "lives"};
    PackObject parent;
    parent.name = "obj_parent";
    parent.events = {{0, 0, 3}, {3, 0, 4}, {7, 3, 5}};
    PackObject child;
    child.name = "obj_child";
    child.parent = 0;
    child.persistent = true;
    child.events = {{4, 0, 6}, {5, 65, 7}};
    PackObject grandchild;
    grandchild.name = "obj_grandchild";
    grandchild.parent = 1;
    PackObject absent;
    absent.present = false;
    game.objects = {parent, child, grandchild, absent};
    PackRoom first;
    first.name = "rm_first";
    first.creationCode = 8;
    first.viewsEnabled = true;
    first.instances = {{10, 20, 0, 100001}, {30, 40, 1, 100002}, {50, 60, 2, 100003}};
    first.views.resize(2);
    first.backgrounds.resize(1);
    first.tiles.resize(2);
    PackRoom second;
    second.name = "rm_second";
    second.persistent = true;
    second.instances = {{5, 5, 1, 100004}};
    game.rooms = {first, second};
    game.timelines = {
        {true, "tl_walk", {{0, 9}, {5, std::nullopt}, {12, 10}}}, {false, "", {}}, {true, "tl_empty", {}}};
    game.animCurves = {{"walk",
                        {{"speed", 1, 8, {{0, 0, 0, 0, 0, 0}, {0.5f, 2, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}}},
                         {"bob", 2, 4, {{0, 1, 0, 0, 0.25f, 2}, {1, 3, -0.25f, -1, 0, 0}}},
                         {"flat", 0, 16, {}}}},
                       {"", {}}};
    game.audioGroupNames = {"audiogroup_default", "music", "voices"};
    PackSound click;
    click.name = "snd_click";
    click.file = "click.ogg";
    click.bytes = {'O', 'g', 'g', 'S', 0};
    PackSound theme = click;
    theme.name = "snd_theme";
    theme.group = 1;
    game.sounds = {click, theme};
    return game;
}

} // namespace

void FuzzChunks_WriteSeeds(const std::string& folder)
{
    const PackGame plain = Plain();
    Fuzz_WriteFile(folder + "/plain.dat", Pack_Build(plain, kManifest));

    // Older format versions lay the general information, the code references and the objects out
    // differently; a legacy game keeps its depth-sorted lists.
    for (const uint8_t format : {uint8_t(8), uint8_t(13)}) {
        PackGame older = plain;
        older.general.formatVersion = format;
        Fuzz_WriteFile(folder + "/format" + std::to_string(format) + ".dat", Pack_Build(older, kManifest));
    }
    PackGame legacy = plain;
    legacy.general.majorVersion = 1;
    Fuzz_WriteFile(folder + "/legacy.dat", Pack_Build(legacy, kManifest));
}
