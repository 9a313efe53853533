// Fuzz target: the data file's container walk and chunk readers, through the loader's two passes,
// the preparation and the start of the game (its first room's events), as the runner runs them
// on a file it has read; every input's run is then cleared with the one reset. The compiled code
// is the fuzz game's (FuzzRunner.cpp) and this file's, so that scripts, events and links are
// bound as well. Errors are suppressed, as the raise sites must leave a sane state when a raise
// returns.
//
// Seeds: "-write_seeds=<folder>" packs games with objects (a parent chain, events of several
// types), rooms (instances, creation code, a persistent room, layers of every type), timelines,
// animation curves, shaders, older format versions and one game per kind of asset (sprites, tile
// sets, fonts, sounds, paths, tags and languages) into the folder, with the packer's library (the
// fuzz build runs it; fuzz/README.md). Run it with fuzz/datafile.dict, the chunk tags.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "../tests/audio/WaveBuilder.h"
#include "GameDescription.h"

#include "FuzzRunner.h"
#include "FuzzImages.h"
#include "FuzzSupport.h"
#include "Pack.h"
#include "ShaderWriter.h"
#include "core/Error.h"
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

namespace fs = std::filesystem;

const Name n_gold("gold");

} // namespace

TWL_SCRIPT(a)
{
    return GetGlobal(n_gold);
}

TWL_OBJECT_EVENT(o, Step, 0)
{
    frame.Line(1);
    SetGlobal(n_gold, Real(1));
}

TWL_GLOBAL_SCRIPT(g)
{
    frame.Line(1);
    SetGlobal(n_gold, Real(0));
    return Undefined();
}

namespace {

uint32_t Index(const char* name)
{
    return uint32_t(CompiledCode_Find(name));
}

// One packed game per kind of asset, so that inputs reach the deep chunks from the start: the
// fuzz game with sprites (and their pages), tile sets, fonts, sounds of two groups, paths, tags
// and a language table, each read from a game.json and its files by the packer as the pack command
// reads them.
void WriteAssetSeeds(const std::string& folder, const PackGame& game)
{
    const fs::path scratch = Fuzz_ScratchFolder("fuzz_datafile_seeds");
    const auto put = [&](const char* name, const std::string& bytes) {
        std::ofstream(scratch / name, std::ios::binary) << bytes;
    };
    put("a.png", Fuzz_Png(6, 5));
    put("strip.png", Fuzz_Png(12, 4));
    put("tiles.png", Fuzz_Png(8, 8));
    const std::vector<uint8_t> wave = WaveBuilder().Riff().Format(1, 1, 22050, 16).Chunk("data", 8).Bytes();
    put("click.wav", std::string(wave.begin(), wave.end()));
    put("theme.ogg", std::string("OggS\0\2", 6));
    const std::pair<const char*, const char*> kinds[] = {
        {"sprites", R"("sprites": [{"name": "spr_a", "frames": ["a.png"], "collision": "precise"},
                                   {"name": "spr_strip", "strip": {"file": "strip.png", "frames": 3}, "origin": [2, 2]}],
                       "embeddedImages": [{"name": "fallbacktexture", "file": "a.png"}])"},
        {"tilesets", R"("tilesets": [{"name": "ts", "image": "tiles.png", "tileWidth": 4, "tileHeight": 4}])"},
        {"fonts", R"("fonts": [{"name": "fnt_small", "family": "DejaVu Sans", "size": 8, "ranges": [[32, 90]]}])"},
        {"sounds", R"("audioGroupNames": ["audiogroup_default", "music"],
                      "sounds": [{"name": "snd_click", "file": "click.wav"},
                                 {"name": "snd_theme", "file": "theme.ogg", "group": 1}])"},
        {"paths", R"("paths": [{"name": "pth_walk", "kind": "straight", "closed": false,
                                "points": [[0, 0, 100], [100, 0, 50], [100, 100, 100]]},
                               null, {"name": "pth_curve", "kind": "smooth", "points": [[0, 0, 100], [64, 0, 100]]}])"},
        {"tags", R"("paths": [{"name": "pth_walk", "points": [[0, 0, 100], [9, 9, 100]]}],
                    "tags": {"pth_walk": ["walkable", "blue"]},
                    "languages": {"entries": ["hello"], "languages": [{"name": "English", "region": "en",
                                                                       "texts": ["Hello"]}]})"},
    };
    for (const auto& [name, keys] : kinds) {
        put("game.json", std::string(R"({"name": "fuzz_assets", "majorVersion": 2, )") + keys + "}");
        PackGame read;
        std::string error;
        if (!GameDescription_Load((scratch / "game.json").string(), &read, &error)) {
            std::fprintf(stderr, "the %s seed does not pack: %s\n", name, error.c_str());
            std::exit(1);
        }
        PackGame seed = game;
        seed.textures = read.textures;
        seed.sprites = read.sprites;
        seed.tilesets = read.tilesets;
        seed.fonts = read.fonts;
        seed.sounds = read.sounds;
        seed.audioGroupNames = read.audioGroupNames;
        seed.paths = read.paths;
        seed.tags = read.tags;
        seed.languages = read.languages;
        Fuzz_WriteFile(folder + "/assets_" + name + ".dat", FuzzRunner_Pack(seed));
    }
}

void WriteSeeds(const std::string& folder)
{
    PackGame game = FuzzRunner_Game();
    Fuzz_WriteFile(folder + "/objects_rooms_timelines.dat", FuzzRunner_Pack(game));

    // A deeper parent chain, collision and other events, a room with creation code and views.
    PackGame family = game;
    PackObject grandchild;
    grandchild.name = "fuzz_grandchild";
    grandchild.parent = 1;
    grandchild.events = {{4, 0, Index("twl_Object_o_Step_0")}, {7, 4, Index("twl_Object_o_Step_0")}};
    family.objects.push_back(grandchild);
    family.rooms[0].creationCode = int32_t(Index("twl_Object_o_Step_0"));
    family.rooms[0].viewsEnabled = true;
    family.rooms[0].instances.push_back({70, 80, 2, 100004});
    family.timelines.push_back({true, "tl_second", {{3, Index("twl_Object_o_Step_0")}, {9, std::nullopt}}});
    Fuzz_WriteFile(folder + "/family.dat", FuzzRunner_Pack(family));

    // Animation curves of the three channel types, one channel without points.
    PackGame curves = game;
    curves.animCurves = {{"walk",
                          {{"speed", 1, 8, {{0, 0, 0, 0, 0, 0}, {0.5f, 2, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}}},
                           {"bob", 2, 4, {{0, 1, 0, 0, 0.25f, 2}, {1, 3, -0.25f, -1, 0, 0}}},
                           {"flat", 0, 16, {}}}},
                         {"", {}}};
    Fuzz_WriteFile(folder + "/curves.dat", FuzzRunner_Pack(curves));

    // Shaders: one the packer compiled, an absent entry (no slot), and one whose pixel stage failed
    // (its glslang message in pair 4).
    PackGame shaded = game;
    shaded.shaders.resize(3);
    const char* vertex = "#version 330 core\nin vec2 in_Position;\nin vec4 in_Colour;\nout vec4 v_colour;\n"
                         "uniform mat4 tw_Matrices[5];\nvoid main()\n{\n    gl_Position = vec4(in_Position, 0.0, "
                         "1.0) * tw_Matrices[4];\n    v_colour = in_Colour;\n}\n";
    const char* fragment = "#version 330 core\nin vec4 v_colour;\nout vec4 o_colour;\nuniform sampler2D "
                           "tw_BaseTexture;\nuniform vec4 u_tint;\nvoid main()\n{\n    o_colour = v_colour * "
                           "u_tint * texture(tw_BaseTexture, vec2(0.5));\n}\n";
    shaded.shaders[0].name = "sh_plain";
    Pack_CompileShaderTexts(vertex, fragment, &shaded.shaders[0]);
    shaded.shaders[1].present = false;
    shaded.shaders[2].name = "sh_failing";
    Pack_CompileShaderTexts(vertex, "#version 330 core\nvoid main() { nothing; }\n", &shaded.shaders[2]);
    Fuzz_WriteFile(folder + "/shaders.dat", FuzzRunner_Pack(shaded));

    // Rooms with layers of every type: a background, instances by id, assets (a sprite and a
    // tile), a tilemap of 3 x 2 cells with flipped and turned tiles, an empty one and an effect
    // with parameters of each kind.
    PackGame layered = game;
    layered.general.majorVersion = 2;
    auto layer = [](const char* name, int32_t type, int32_t depth) {
        PackLayer made;
        made.hasName = true;
        made.name = name;
        made.type = type;
        made.depth = depth;
        return made;
    };
    PackLayer background = layer("back", PACK_LAYER_BACKGROUND, 100);
    background.htiled = true;
    background.imageSpeed = 0.5f;
    PackLayer instances = layer("Instances", PACK_LAYER_INSTANCES, 0);
    instances.instances = {100001};
    PackLayer assets = layer("assets", PACK_LAYER_ASSETS, 10);
    PackLayerSprite sprite;
    sprite.name = "decor";
    assets.sprites = {sprite};
    PackLayerTile tile;
    tile.width = tile.height = 8;
    assets.tiles = {tile};
    PackLayer map = layer("map", PACK_LAYER_TILEMAP, 50);
    map.width = 3;
    map.height = 2;
    map.cells = {1, 2, 0x30000005, 0x40000005, 0, 7};
    PackLayer effect = layer("fx", PACK_LAYER_EFFECT, -10);
    effect.hasEffect = true;
    effect.effectType = "_filter_tint";
    effect.params = {{0, "g_Amount", "0.5"}, {1, "g_Colour", "#FF8000FF"}, {2, "g_Name", "text"}};
    layered.rooms[0].layers = {background, instances, assets, map, layer("empty", PACK_LAYER_NONE, 5), effect};
    layered.rooms[1].layers = {layer("Instances", PACK_LAYER_INSTANCES, 0)};
    Fuzz_WriteFile(folder + "/layers.dat", FuzzRunner_Pack(layered));

    WriteAssetSeeds(folder, game);

    // Older format versions lay the general information and the objects out differently.
    for (const uint8_t format : {uint8_t(8), uint8_t(13)}) {
        PackGame older = game;
        older.general.formatVersion = format;
        Fuzz_WriteFile(folder + "/format" + std::to_string(format) + ".dat", FuzzRunner_Pack(older));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Fuzz_WriteSeedsIfAsked(*argc, *argv, WriteSeeds);
    Fuzz_QuietConsoles();
    g_Switches = RunnerSwitches{};
    g_Switches.headless = true;
    Runner_EarlyInit(); // the process's services and the wiring, as the runner's entry makes them
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    ErrorSuppressionScope suppressed;
    g_Switches = RunnerSwitches{};
    g_Switches.headless = true;
    Runner_EarlyInit();
    Code_FillLink();
    GameData_SetImage(input, size);
    const DataImage& image = GameData_Image();
    if (ReadChunkHeaders(image.base, image.size) && LoadGameData() && PrepareGame()) Run_Start();
    Runtime_Reset(); // every input starts from a clean runtime, so that a finding replays alone
    return 0;
}
