// The system fixture (fixtures/system) packed against this program's code manifest and run by the
// runner's own start-up and frame functions for 30 frames, headless, the clock moving 16,667
// microseconds a frame: its log equals the golden file (system_runner.sh plays the same game in
// the runner program). And the runner program's code manifest lists every entry of the library.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "LoaderTestSupport.h"
#include "ScratchSaveArea.h"
#include "ScriptLibraryTestSupport.h"
#include "platform/FakeClock.h"
#include "runner/shell/MainLoop.h"
#include "runner/shell/RuntimeReset.h"
#include "runner/shell/Startup.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 30;
constexpr int64_t kFrameMicroseconds = 16'667;

class SystemGame : public LoaderTest {
protected:
    void TearDown() override
    {
        Runtime_Reset(); // before the clock goes: the collector's thread reads it
        LoaderTest::TearDown();
    }

    ScratchSaveArea m_scratch{"typeset_system"};
    FakeClock m_clock{1'000'000, 0};
    ScopedClockSource m_clockSource{m_clock};
};

TEST_F(SystemGame, ThirtyFramesLogTheGoldenLines)
{
    const fs::path fixture = fs::path(TYPESET_FIXTURES) / "system";
    g_Switches.gamePath = PackFixtureGame(fixture, TWL_CODE_MANIFEST_PATH, m_scratch.Root() / "game").string();
    g_Switches.headless = true;
    ASSERT_EQ(Startup_LoadGame(), 0) << Errors();
    Run_Start();
    EXPECT_EQ(RunGameFrames(kFrames, [&] { m_clock.Advance(kFrameMicroseconds); }), kFrames);
    EXPECT_NE(g_RunState, 1) << "the fixture ends the game at its 30th step";

    std::string log;
    std::istringstream debug(Debug());
    for (std::string line; std::getline(debug, line);)
        if (line.rfind("system: ", 0) == 0 || line.rfind("Typeset", 0) == 0) log += line + "\n";
    EXPECT_EQ(log, ReadWholeFile(fixture / "expected.log"));
    EXPECT_EQ(Errors().find("ERROR"), std::string::npos) << Errors();
}

// Every entry of the library (in this program's manifest, which links it too) stands in the
// runner's manifest, with its kind and constructor mark: the packer writes them to SCPT and GLOB of
// every game packed against the runner.
TEST(RunnerManifest, ListsEveryTypesetEntry)
{
    const auto isLibrary = [](const std::string& name) {
        return name.find("typeset_test") == std::string::npos &&
               (name.rfind("twl_Script___typeset", 0) == 0 || name.rfind("twl_Script_typeset", 0) == 0 ||
                name.rfind("twl_GlobalScript___typeset", 0) == 0 || name.rfind("twl_GlobalScript_typeset", 0) == 0);
    };
    const std::set<std::string> expected = ManifestEntries(TWL_CODE_MANIFEST_PATH, isLibrary);
    EXPECT_EQ(expected.size(), 99u) << "78 scripts, 21 global scripts";
    EXPECT_EQ(ManifestEntries(RUNNER_CODE_MANIFEST, isLibrary), expected);
}

} // namespace
