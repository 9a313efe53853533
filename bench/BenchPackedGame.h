#pragma once
// A benchmark's game packed in memory, written to a temporary data file and loaded by the
// runner's own start-up, headless, as a packed game is; the file goes once it is read.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Pack.h"
#include "runner/data/CommandLine.h"
#include "runner/shell/Startup.h"
#include "runner/shell/Wiring.h"

// The result of Startup_LoadGame (0 once the game is loaded); `stem` names the temporary file.
inline int Bench_LoadPackedGame(const PackGame& game, const std::vector<CodeManifestEntry>& manifest, const char* stem)
{
    const std::vector<uint8_t> image = Pack_Build(game, manifest);
    const std::filesystem::path file = std::filesystem::temp_directory_path() / (std::string(stem) + ".dat");
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    Wiring_Install();
    g_Switches = RunnerSwitches{};
    g_Switches.headless = true;
    g_Switches.gamePath = file.string();
    const int result = Startup_LoadGame();
    std::filesystem::remove(file);
    return result;
}
