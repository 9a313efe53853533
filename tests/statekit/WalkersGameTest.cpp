// The walkers game (fixtures/walkers) packed against this program's code manifest and run by the
// runner's own start-up and frame functions for 240 frames, headless, the clock moving 16,667
// microseconds a frame: its log of state changes, with the time measured in each state left,
// equals the golden file (walkers_offscreen.sh plays the same game in the runner program, on the
// real clock). And the runner program's code manifest lists the whole library.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "LoaderTestSupport.h"
#include "Pack.h"
#include "ScratchSaveArea.h"
#include "ScriptLibraryTestSupport.h"
#include "StateKitTestSupport.h"
#include "runner/shell/MainLoop.h"
#include "runner/shell/RuntimeReset.h"
#include "runner/shell/Startup.h"
#include "runner/world/FrameClock.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 240;
constexpr int64_t kFrameMicroseconds = 16'667;

class WalkersGame : public LoaderTest {
protected:
    void TearDown() override
    {
        Runtime_Reset(); // before the clock goes: the collector's thread reads it
        LoaderTest::TearDown();
    }

    ScratchSaveArea m_scratch{"statekit_walkers"};
    ManualClock m_clock{1'000'000};
    ScopedClockSource m_clockSource{m_clock};
};

TEST_F(WalkersGame, TwoHundredFortyFramesLogTheGoldenChanges)
{
    const fs::path fixture = fs::path(STATEKIT_FIXTURES) / "walkers";
    g_Switches.gamePath = PackFixtureGame(fixture, TWL_CODE_MANIFEST_PATH, m_scratch.Root() / "game").string();
    g_Switches.headless = true;
    ASSERT_EQ(Startup_LoadGame(), 0) << Errors();
    Run_Start();
    EXPECT_EQ(RunGameFrames(kFrames, [&] { m_clock.Advance(kFrameMicroseconds); }), kFrames);
    EXPECT_NE(g_RunState, 1) << "the first walker ends the game at its 240th step";

    std::string log;
    int versionLines = 0;
    std::istringstream debug(Debug());
    for (std::string line; std::getline(debug, line);) {
        if (line.rfind("frame ", 0) == 0) log += line + "\n";
        if (line.rfind("[StateKit] Using StateKit v3.1.4", 0) == 0) ++versionLines;
    }
    EXPECT_EQ(log, ReadWholeFile(fixture / "expected.log"));
    EXPECT_EQ(versionLines, 1);
    EXPECT_EQ(Errors().find("ERROR"), std::string::npos) << Errors();
}

// Every entry of the library (in this program's manifest, which links it too) stands in the
// runner's manifest, with its kind and constructor mark.
TEST(RunnerManifest, ListsEveryStateKitEntry)
{
    const auto isLibrary = [](const std::string& name) {
        return name.rfind("twl_Script_StateKit", 0) == 0 || name == "twl_GlobalScript_StateKit" ||
               name == "twl_GlobalScript___statekit_config";
    };
    const std::set<std::string> expected = ManifestEntries(TWL_CODE_MANIFEST_PATH, isLibrary);
    EXPECT_EQ(expected.size(), 59u) << "the constructor, 53 methods, the event method, two helpers, two global scripts";
    EXPECT_EQ(ManifestEntries(RUNNER_CODE_MANIFEST, isLibrary), expected);
}

} // namespace
