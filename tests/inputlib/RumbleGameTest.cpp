// The rumble fixture (fixtures/rumble) packed against this program's code manifest, with the
// virtual pads' and the window events' libraries beside the data file, and run by the runner's own
// start-up and frame functions on the fake clock, headless but with the input tests' window of
// SDL's offscreen driver, on the fixture's configuration of the library: the motor speeds the pad
// receives from the game's vibration events, and the library's traces from the frame the pad is
// ready, equal expected.log (rumble_game_offscreen.sh plays the same game in its runner program).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "InputLibGameTestSupport.h"
#include "InputLibTestSupport.h"
#include "InputTestSupport.h"
#include "fixtures/rumble/RumbleConfig.h"
#include "gfx/GraphicsDevice.h"
#include "input/InputUpdate.h"
#include "runner/shell/GameWindow.h"
#include "runner/shell/MainLoop.h"
#include "runner/shell/Startup.h"
#include "runner/world/FrameClock.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMostFrames = 800;

class RumbleGame : public InputLibGameTest {
protected:
    RumbleGame() : InputLibGameTest("inputlib_rumble") {}
    void TearDown() override
    {
        IO_End();
        // The game ends after losing the focus; a later game in this process would find its window
        // inactive and its gamepads unread.
        g_GraphicsDevice.windowActive = true;
        inputlib::InputConfig_Replace(nullptr);
        InputLibGameTest::TearDown();
    }

    UnsetInputEnvironment m_environment;
};

TEST_F(RumbleGame, TheMotorsFollowTheEventsAndStopWithTheFocus)
{
    const fs::path fixture = fs::path(INPUTLIB_FIXTURES) / "rumble";
    const fs::path folder = m_scratch.Root() / "game";
    const fs::path dataFile = PackFixtureGame(fixture, TWL_CODE_MANIFEST_PATH, folder);
    // The extensions' libraries lie beside the data file, as the packer copies them.
    fs::copy_file(INPUTLIB_PADS_LIBRARY, folder / "libtwlvirtualpads.so");
    fs::copy_file(INPUTLIB_TICK_LIBRARY, folder / "libtwltickinput.so");
    inputlib::InputConfig_Replace(&inputlib_rumble::RumbleConfig());
    UseOffscreenWindow();
    // An earlier test's focus lost leaves the window inactive, which reads no pad.
    g_GraphicsDevice.windowActive = true;
    g_Switches.gamePath = dataFile.string();
    g_Switches.headless = true;
    ASSERT_EQ(Startup_LoadGame(), 0) << Errors();
    IO_Init();
    Run_Start();
    PlayFrames(kMostFrames);
    EXPECT_NE(g_RunState, 1) << "the game ends itself";
    EXPECT_EQ(GameLinesOnceReady(Debug(), "rumble: ", "rumble: the pad is ready"),
              ReadWholeFile(fixture / "expected.log"));
    EXPECT_EQ(Errors().find("ERROR"), std::string::npos) << Errors();
}

} // namespace
