// The tick fixture (fixtures/tick) packed against this program's code manifest and run by the
// runner's own start-up and frame functions for 120 frames on the fake clock (16,667 us a frame),
// headless, with the input tests' window of SDL's offscreen driver: after each frame the test sends
// that frame's input (TickSchedule.h) as window messages, and SDL's pointer warped within the
// window; what the game and the library log from the first frame on equals expected.log
// (tick_game_offscreen.sh plays the same game in the runner program, the game sending its input
// itself).

#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <string>

#include "InputLibGameTestSupport.h"
#include "InputLibTestSupport.h"
#include "InputTestSupport.h"
#include "TickGameSupport.h"
#include "fixtures/tick/TickSchedule.h"
#include "input/InputUpdate.h"
#include "runner/shell/GameWindow.h"
#include "runner/shell/MainLoop.h"
#include "runner/shell/Startup.h"
#include "runner/world/FrameClock.h"

namespace {

namespace fs = std::filesystem;
using namespace inputlib_tick;

class TickGame : public InputLibGameTest {
protected:
    TickGame() : InputLibGameTest("inputlib_tick") {}
    void TearDown() override
    {
        // SDL keeps the pointer for the tests that follow, and the library reads it as the desktop
        // cursor: one left where the game's input warped it is a move their first tick hotswaps on.
        m_input.Warp(0, 0);
        ProcessMessages();
        IO_End();
        InputLibGameTest::TearDown();
    }

    UnsetInputEnvironment m_environment;
    // Headless: the pointer is warped within the input tests' window, the buttons pressed at its corner.
    TickInputSender m_input{TickFirstWindow, false};
};

TEST_F(TickGame, AHundredAndTwentyFramesLogTheGoldenLines)
{
    const fs::path fixture = fs::path(INPUTLIB_FIXTURES) / "tick";
    const fs::path folder = m_scratch.Root() / "game";
    g_Switches.gamePath = PackFixtureGame(fixture, TWL_CODE_MANIFEST_PATH, folder).string();
    // The extension's library lies beside the data file, as the packer copies it; the game calls
    // it only when it sends its input itself.
    fs::copy_file(INPUTLIB_TICK_LIBRARY, folder / "libtwltickinput.so");
    UseOffscreenWindow(); // the pointer SDL reports, which the test warps
    g_Switches.headless = true;
    ASSERT_EQ(Startup_LoadGame(), 0) << Errors();
    IO_Init();
    Run_Start();
    EXPECT_EQ(PlayFrames(kTickFrames, [&](int step) { m_input.SendAfter(step, kTickInput); }), kTickFrames);
    EXPECT_NE(g_RunState, 1) << "the game ends itself at its last step";
    EXPECT_EQ(TickGameLines(Debug(), "tick: "), ReadWholeFile(fixture / "expected.log"));
    EXPECT_EQ(Errors().find("ERROR"), std::string::npos) << Errors();
}

} // namespace
