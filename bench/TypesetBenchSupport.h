#pragma once
// The text library's benchmarks on the runner with a game loaded headless: a fixture's game.json
// (its fonts baked by the packer) in a game of its own, no objects and one empty room, started by
// the runner's own start-up from a data file in the system's temporary folder, so the library has
// started and swept the fonts in; the consoles quiet.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GameDescription.h"
#include "Pack.h"
#include "core/Console.h"
#include "runner/data/CommandLine.h"
#include "runner/shell/Startup.h"
#include "runner/shell/Wiring.h"

// The fixture's game up, once per process; false when it did not load.
inline bool TypesetBench_GameUp(const std::string& gameJson)
{
    static DummyConsole quiet;
    static const bool up = [&] {
        static ConsoleRedirect errors(g_ErrorConsole, &quiet);
        static ConsoleRedirect debug(g_DebugConsole, &quiet);
        PackGame game;
        std::string error;
        std::vector<CodeManifestEntry> manifest;
        if (!GameDescription_Load(gameJson, &game, &error) ||
            !Pack_LoadManifest(TWL_CODE_MANIFEST_PATH, &manifest, &error))
            std::abort();
        game.objects.clear();
        game.codeNames.clear();
        game.rooms.assign(1, PackRoom{});
        game.rooms[0].name = "rm_bench";
        game.general.roomOrder = {0};
        const std::vector<uint8_t> image = Pack_Build(game, manifest);
        const std::filesystem::path file = std::filesystem::temp_directory_path() / "bench_typeset_game.dat";
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
        Wiring_Install();
        g_Switches = RunnerSwitches{};
        g_Switches.headless = true;
        g_Switches.gamePath = file.string();
        const bool loaded = Startup_LoadGame() == 0;
        std::filesystem::remove(file);
        return loaded;
    }();
    return up;
}
