// The join fixture (fixtures/join) packed against this program's code manifest, with the virtual
// pads' library beside the data file, and run by the runner's own start-up and frame functions on
// the fake clock, headless but with the input tests' window of SDL's offscreen driver, on the
// fixture's configuration of the library: two pads join and the first leaves, and in a run of its
// own the first joiner aborts. The game's lines and the library's traces from the frame both pads
// are ready equal expected.log and expected_abort.log (join_game_offscreen.sh plays the same game
// twice in its runner program).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "InputLibGameTestSupport.h"
#include "InputLibTestSupport.h"
#include "InputTestSupport.h"
#include "ScopedEnv.h"
#include "fixtures/join/JoinConfig.h"
#include "input/InputUpdate.h"
#include "runner/shell/GameWindow.h"
#include "runner/shell/MainLoop.h"
#include "runner/shell/Startup.h"
#include "runner/world/FrameClock.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMostFrames = 700;

class JoinGame : public InputLibGameTest {
protected:
    JoinGame() : InputLibGameTest("inputlib_join") {}
    void TearDown() override
    {
        IO_End();
        inputlib::InputConfig_Replace(nullptr);
        InputLibGameTest::TearDown();
    }

    void Play(const char* abort, const char* expected);

    UnsetInputEnvironment m_environment;
};

// Plays the game to its end, with TWL_JOIN_FIXTURE_ABORT set to abort (unset when null), and
// compares its lines with the fixture's file expected.
void JoinGame::Play(const char* abort, const char* expected)
{
    ScopedEnv abortVariable("TWL_JOIN_FIXTURE_ABORT", abort);
    const fs::path fixture = fs::path(INPUTLIB_FIXTURES) / "join";
    const fs::path folder = m_scratch.Root() / "game";
    const fs::path dataFile = PackFixtureGame(fixture, TWL_CODE_MANIFEST_PATH, folder);
    // The extension's library lies beside the data file, as the packer copies it.
    fs::copy_file(INPUTLIB_PADS_LIBRARY, folder / "libtwlvirtualpads.so");
    inputlib::InputConfig_Replace(&inputlib_join::JoinConfig());
    UseOffscreenWindow();
    g_Switches.gamePath = dataFile.string();
    g_Switches.headless = true;
    ASSERT_EQ(Startup_LoadGame(), 0) << Errors();
    IO_Init();
    Run_Start();
    PlayFrames(kMostFrames);
    EXPECT_NE(g_RunState, 1) << "the game ends itself";
    EXPECT_EQ(GameLinesOnceReady(Debug(), "join: ", "join: both pads are ready"), ReadWholeFile(fixture / expected));
    EXPECT_EQ(Errors().find("ERROR"), std::string::npos) << Errors();
}

TEST_F(JoinGame, TwoPadsJoinAndTheFirstLeaves)
{
    Play(nullptr, "expected.log");
}

TEST_F(JoinGame, TheFirstJoinerAborts)
{
    Play("1", "expected_abort.log");
}

} // namespace
