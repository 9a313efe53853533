#pragma once
// The packed game of the benchmarks that run the game's compiled code: game/ packed against the
// program's own code manifest, an empty room of the benchmark's first in the room order (or one of
// the game's own moved before it), in a scratch folder that holds the run's save area too; and the
// run ended as the runner ends it.

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "BenchDevice.h"
#include "Pack.h"
#include "game/GameInternal.h"
#include "gfx/GraphicsDevice.h"
#include "runner/data/CommandLine.h"
#include "runner/data/Session.h"
#include "runner/shell/MainLoop.h"
#include "runner/shell/RuntimeReset.h"
#include "runner/shell/Startup.h"
#include "runner/shell/Wiring.h"
#include "runner/world/RoomChange.h"
#include "sprite/Background.h"
#include "sprite/SpriteTable.h"

class BenchGameFolder {
public:
    // /tmp/<prefix>_XXXXXX, the save area below it.
    explicit BenchGameFolder(const char* prefix)
    {
        std::string pattern = std::string("/tmp/") + prefix + "_XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) return;
        m_root = pattern;
        setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
        Session_ForgetSaveDirectory();
    }
    ~BenchGameFolder()
    {
        Session_ForgetSaveDirectory();
        if (!m_root.empty()) std::filesystem::remove_all(m_root);
    }
    BenchGameFolder(const BenchGameFolder&) = delete;
    BenchGameFolder& operator=(const BenchGameFolder&) = delete;

    const std::filesystem::path& Root() const { return m_root; }

    // The game's native library copied beside game.dat as libnative_cursor.so, where the runner
    // opens the game's extension; false, with the reason on standard error.
    bool AddNativeCursorLibrary(const char* program, const char* library) const
    {
        std::error_code failure;
        std::filesystem::copy_file(library, m_root / "libnative_cursor.so", failure);
        if (failure) std::fprintf(stderr, "%s: %s: %s\n", program, library, failure.message().c_str());
        return !failure;
    }

    // game/ with the room "rm_bench" first and edit applied, packed into game.dat here, which the
    // switches then name, and the process readied for the load as the runner readies it once it
    // has read its command line (Runner_EarlyInit: the camera and view built-ins, which the input
    // library binds, take the first function ids there); false, with the reason on standard error.
    bool Pack(const char* program, const std::function<bool(PackGame&)>& edit = {}) const
    {
        PackGame game;
        std::vector<CodeManifestEntry> manifest;
        std::string error;
        if (m_root.empty() ||
            !GameDescription_Load((std::filesystem::path(GAME_SOURCE_DIR) / "game.json").string(), &game, &error) ||
            !Pack_LoadManifest(TWL_CODE_MANIFEST_PATH, &manifest, &error) ||
            !GameDescription_ResolveCode(&game, manifest, &error)) {
            std::fprintf(stderr, "%s: %s\n", program, error.c_str());
            return false;
        }
        PackRoom room;
        room.name = "rm_bench";
        room.width = int32_t(game::kPlayfieldWidth);
        room.height = int32_t(game::kPlayfieldHeight);
        room.speed = 60;
        game.rooms.push_back(room);
        game.general.roomOrder.insert(game.general.roomOrder.begin(), uint32_t(game.rooms.size() - 1));
        if (edit && !edit(game)) return false;
        const std::vector<uint8_t> image = Pack_Build(game, manifest);
        const std::filesystem::path file = m_root / "game.dat";
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
        g_Switches = RunnerSwitches{};
        g_Switches.gamePath = file.string();
        return Runner_EarlyInit();
    }

private:
    std::filesystem::path m_root;
};

// The runner's wiring and the null device at the game's playfield size, with the textures that
// sprites and backgrounds draw from, as the runner has them before it loads a game; false when the
// device did not start.
inline bool BenchGame_StartNullDevice()
{
    Wiring_Install();
    if (!Bench_StartNullDevice(int(game::kPlayfieldWidth), int(game::kPlayfieldHeight))) return false;
    Background_InitTextures();
    Sprite_InitTextures();
    return true;
}

// The room named moved to the front of the room order, so that the run starts in it; false, with the
// reason on standard error, when the game has no such room.
inline bool BenchGame_StartIn(PackGame& game, const char* room)
{
    for (size_t i = 0; i < game.rooms.size(); ++i) {
        if (game.rooms[i].name != room) continue;
        std::vector<uint32_t>& order = game.general.roomOrder;
        std::erase(order, uint32_t(i));
        order.insert(order.begin(), uint32_t(i));
        return true;
    }
    std::fprintf(stderr, "the game has no room %s\n", room);
    return false;
}

// As the runner shuts down: the game ended, the run's state, the device (when one was started),
// then what the collector holds.
inline void BenchGame_End(bool device)
{
    if (g_RunState == 1) Game_End();
    if (device) {
        Runtime_FreeRun();
        GR_Shutdown();
    }
    Runtime_Reset();
}
