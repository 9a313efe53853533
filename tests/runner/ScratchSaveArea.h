#pragma once
// The scratch folder of a test that starts a game from files: made under /tmp, with the run's
// save area at <root>/data (XDG_DATA_HOME points there while the helper lives, the session
// forgetting its save directory on the way in and out), and removed with everything in it when
// the helper goes. And the tests' reads of whole files, the packing of a fixture game folder
// against a program's code manifest into a data file, and the frames of the game it started.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "GameDescription.h"
#include "Pack.h"
#include "runner/data/Session.h"
#include "runner/shell/MainLoop.h"
#include "runner/world/FrameClock.h"

class ScratchSaveArea {
public:
    // The folder is /tmp/<prefix>_XXXXXX.
    explicit ScratchSaveArea(const char* prefix)
    {
        std::string pattern = std::string("/tmp/") + prefix + "_XXXXXX";
        m_root = mkdtemp(pattern.data());
        const char* data = std::getenv("XDG_DATA_HOME");
        m_oldDataHome = data != nullptr ? data : "";
        m_hadDataHome = data != nullptr;
        setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
        Session_ForgetSaveDirectory();
    }
    ~ScratchSaveArea()
    {
        Session_ForgetSaveDirectory();
        if (m_hadDataHome)
            setenv("XDG_DATA_HOME", m_oldDataHome.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        std::filesystem::remove_all(m_root);
    }
    ScratchSaveArea(const ScratchSaveArea&) = delete;
    ScratchSaveArea& operator=(const ScratchSaveArea&) = delete;

    const std::filesystem::path& Root() const { return m_root; }
    // The save area of the game of that name.
    std::filesystem::path SaveArea(const char* game) const { return m_root / "data" / game; }

private:
    std::filesystem::path m_root;
    std::string m_oldDataHome;
    bool m_hadDataHome = false;
};

// The file's bytes, or missing when it cannot be read.
inline std::string ReadWholeFile(const std::filesystem::path& path, const std::string& missing = "(missing)")
{
    std::ifstream in(path, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : missing;
}

// The fixture folder's game.json packed against the code manifest into <folder>/game.dat, whose
// path it returns; edit, when given, changes the description first. A failure is the test's.
inline std::filesystem::path PackFixtureGame(const std::filesystem::path& fixture, const char* manifestPath,
                                             const std::filesystem::path& folder,
                                             const std::function<void(PackGame&)>& edit = {})
{
    std::string error;
    PackGame game;
    std::vector<CodeManifestEntry> manifest;
    EXPECT_TRUE(GameDescription_Load((fixture / "game.json").string(), &game, &error)) << error;
    EXPECT_TRUE(Pack_LoadManifest(manifestPath, &manifest, &error)) << error;
    EXPECT_TRUE(GameDescription_ResolveCode(&game, manifest, &error)) << error;
    if (edit) edit(game);
    const std::vector<uint8_t> image = Pack_Build(game, manifest);
    std::filesystem::create_directories(folder);
    const std::filesystem::path dataFile = folder / "game.dat";
    std::ofstream(dataFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    // The distance-field fonts' descriptions lie beside the data file, as the packer writes them.
    EXPECT_TRUE(Pack_WriteMsdfDescriptions(game, folder.string(), &error)) << error;
    return dataFile;
}

// The started game's frames as the main loop runs them, up to frames or until the game ends,
// advance (the test's clock) called before each; unpaced, since the fake clock moves a frame at a
// time and nothing waits. The number of frames run.
inline int RunGameFrames(int frames, const std::function<void()>& advance)
{
    g_FrameClock.pacingOn = false;
    int run = 0;
    for (; run < frames && g_RunState == 1; ++run) {
        advance();
        RunFrame();
    }
    return run;
}
