// The cursor fixture (fixtures/cursor) packed against this program's code manifest and started
// windowed by the runner's own start-up (SDL's offscreen driver on llvmpipe, as the runner program
// runs it: the views map the window to the room, the GUI is scaled to the window), then run for
// 180 frames on the fake clock: after each frame the test sends that frame's input
// (CursorSchedule.h) as window messages, the pointer warped within the game window; what the game
// and the library log from the game's first line on equals expected.log, which
// cursor_game_offscreen.sh's recorded and replayed runs of the runner program give too.

#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <string>

#include "InputLibGameTestSupport.h"
#include "InputLibTestSupport.h"
#include "InputTestSupport.h"
#include "TickGameSupport.h"
#include "fixtures/cursor/CursorSchedule.h"
#include "gfx/Frame.h"
#include "gfx/GraphicsDevice.h"
#include "platform/Window.h"
#include "runner/shell/GameWindow.h"
#include "runner/shell/MainLoop.h"
#include "runner/shell/Startup.h"
#include "runner/world/FrameClock.h"

namespace {

namespace fs = std::filesystem;
using namespace inputlib_cursor;

class CursorGame : public InputLibGameTest {
protected:
    CursorGame() : InputLibGameTest("inputlib_cursor") {}
    void TearDown() override
    {
        if (m_started) {
            m_input.Warp(0, 0); // SDL keeps the pointer for the tests that follow
            Runner_Shutdown();
            // The game ends after losing the focus; a later game in this process would find its
            // window inactive and its gamepads unread.
            g_GraphicsDevice.windowActive = true;
        }
        InputLibGameTest::TearDown();
    }

    UnsetInputEnvironment m_environment;
    TickInputSender m_input{TickGameWindow, true};
    bool m_started = false;
};

TEST_F(CursorGame, AHundredAndEightyFramesLogTheGoldenLines)
{
    const fs::path fixture = fs::path(INPUTLIB_FIXTURES) / "cursor";
    const fs::path folder = m_scratch.Root() / "game";
    g_Switches.gamePath = PackFixtureGame(fixture, TWL_CODE_MANIFEST_PATH, folder).string();
    // The extension's library lies beside the data file; the game calls it only when it sends its
    // input itself.
    fs::copy_file(INPUTLIB_TICK_LIBRARY, folder / "libtwltickinput.so");
    UseOffscreenWindow(); // holds the video driver for the whole process
    g_Switches.headless = false;
    ASSERT_TRUE(Runner_EarlyInit());
    m_started = true;
    Runner_Init();
    ASSERT_EQ(g_RunState, 1) << Errors();
    ASSERT_NE(GameWindow_Get(), nullptr);
    g_FramePacing.sleepTiming = true; // the fake clock moves a frame at a time, nothing waits for a vertical blank
    EXPECT_EQ(PlayFrames(kCursorFrames, [&](int step) { m_input.SendAfter(step, kCursorInput); }), kCursorFrames);
    EXPECT_NE(g_RunState, 1) << "the game ends itself at its last step";
    EXPECT_EQ(TickGameLines(Debug(), "cursor: "), ReadWholeFile(fixture / "expected.log"));
    EXPECT_EQ(Errors().find("ERROR"), std::string::npos) << Errors();
}

} // namespace
