// The walkers game (fixtures/walkers) packed against this program's code manifest and run by the
// runner's own start-up and frame functions for 240 frames, headless, the clock moving 16,667
// microseconds a frame: its log of state changes, with the time measured in each state left,
// equals the golden file (walkers_offscreen.sh plays the same game in the runner program, on the
// real clock). And the runner program's code manifest lists the whole library.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "LoaderTestSupport.h"
#include "Pack.h"
#include "StateKitTestSupport.h"
#include "runner/data/Session.h"
#include "runner/shell/MainLoop.h"
#include "runner/shell/RuntimeReset.h"
#include "runner/shell/Startup.h"
#include "runner/world/FrameClock.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 240;
constexpr int64_t kFrameMicroseconds = 16'667;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string("(missing " + path.string() + ")");
}

class WalkersGame : public LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        char pattern[] = "/tmp/statekit_walkers_XXXXXX";
        m_root = mkdtemp(pattern);
        const char* data = std::getenv("XDG_DATA_HOME");
        m_oldDataHome = data != nullptr ? data : "";
        m_hadDataHome = data != nullptr;
        setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
        Session_ForgetSaveDirectory();
    }
    void TearDown() override
    {
        Runtime_Reset(); // before the clock goes: the collector's thread reads it
        Session_ForgetSaveDirectory();
        if (m_hadDataHome)
            setenv("XDG_DATA_HOME", m_oldDataHome.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        fs::remove_all(m_root);
        LoaderTest::TearDown();
    }

    fs::path m_root;
    std::string m_oldDataHome;
    bool m_hadDataHome = false;
    ManualClock m_clock{1'000'000};
    ScopedClockSource m_clockSource{m_clock};
};

TEST_F(WalkersGame, TwoHundredFortyFramesLogTheGoldenChanges)
{
    const fs::path fixture = fs::path(STATEKIT_FIXTURES) / "walkers";
    std::string error;
    PackGame game;
    std::vector<CodeManifestEntry> manifest;
    ASSERT_TRUE(GameDescription_Load((fixture / "game.json").string(), &game, &error)) << error;
    ASSERT_TRUE(Pack_LoadManifest(TWL_CODE_MANIFEST_PATH, &manifest, &error)) << error;
    ASSERT_TRUE(GameDescription_ResolveCode(&game, manifest, &error)) << error;
    const std::vector<uint8_t> image = Pack_Build(game, manifest);
    fs::create_directories(m_root / "game");
    const fs::path dataFile = m_root / "game" / "game.dat";
    std::ofstream(dataFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));

    g_Switches.gamePath = dataFile.string();
    g_Switches.headless = true;
    ASSERT_EQ(Startup_LoadGame(), 0) << Errors();
    Run_Start();
    g_FrameClock.pacingOn = false; // the fake clock moves a frame at a time, nothing waits
    int frames = 0;
    for (; frames < kFrames && g_RunState == 1; ++frames) {
        m_clock.Advance(kFrameMicroseconds);
        RunFrame();
    }
    EXPECT_EQ(frames, kFrames);
    EXPECT_NE(g_RunState, 1) << "the first walker ends the game at its 240th step";

    std::string log;
    int versionLines = 0;
    std::istringstream debug(Debug());
    for (std::string line; std::getline(debug, line);) {
        if (line.rfind("frame ", 0) == 0) log += line + "\n";
        if (line.rfind("[StateKit] Using StateKit v3.1.4", 0) == 0) ++versionLines;
    }
    EXPECT_EQ(log, ReadFile(fixture / "expected.log"));
    EXPECT_EQ(versionLines, 1);
    EXPECT_EQ(Errors().find("ERROR"), std::string::npos) << Errors();
}

// Every entry of the library (in this program's manifest, which links it too) stands in the
// runner's manifest, with its kind and constructor mark.
TEST(RunnerManifest, ListsEveryStateKitEntry)
{
    std::vector<CodeManifestEntry> ours;
    std::vector<CodeManifestEntry> runner;
    std::string error;
    ASSERT_TRUE(Pack_LoadManifest(TWL_CODE_MANIFEST_PATH, &ours, &error)) << error;
    ASSERT_TRUE(Pack_LoadManifest(RUNNER_CODE_MANIFEST, &runner, &error)) << error;
    const auto isLibrary = [](const std::string& name) {
        return name.rfind("twl_Script_StateKit", 0) == 0 || name == "twl_GlobalScript_StateKit" ||
               name == "twl_GlobalScript___statekit_config";
    };
    std::set<std::string> expected;
    std::set<std::string> listed;
    for (const CodeManifestEntry& entry : ours)
        if (isLibrary(entry.name))
            expected.insert(entry.name + " " + std::to_string(int(entry.kind)) + " " +
                            std::to_string(entry.constructor));
    for (const CodeManifestEntry& entry : runner)
        if (isLibrary(entry.name))
            listed.insert(entry.name + " " + std::to_string(int(entry.kind)) + " " + std::to_string(entry.constructor));
    EXPECT_EQ(expected.size(), 59u) << "the constructor, 53 methods, the event method, two helpers, two global scripts";
    EXPECT_EQ(listed, expected);
}

} // namespace
