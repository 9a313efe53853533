// The verbs fixture (fixtures/verbs) packed against this program's code manifest and started
// windowed by the runner's own start-up (SDL's offscreen driver on llvmpipe), then run for 300
// frames on the fake clock: after each frame the test sends that frame's input (VerbsSchedule.h)
// as window messages, the pointer warped within the game window; what the game and the library log
// from the game's first line on equals expected.log, which verbs_game_offscreen.sh's recorded and
// replayed runs of the runner program give too.

#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <string>

#include "InputLibGameTestSupport.h"
#include "InputLibTestSupport.h"
#include "InputTestSupport.h"
#include "TickGameSupport.h"
#include "fixtures/verbs/VerbsSchedule.h"
#include "gfx/Frame.h"
#include "platform/Window.h"
#include "runner/shell/GameWindow.h"
#include "runner/shell/MainLoop.h"
#include "runner/shell/Startup.h"
#include "runner/world/FrameClock.h"

namespace {

namespace fs = std::filesystem;
using namespace inputlib_verbs;

class VerbsGame : public InputLibGameTest {
protected:
    VerbsGame() : InputLibGameTest("inputlib_verbs") {}
    void TearDown() override
    {
        if (m_started) {
            m_input.Warp(0, 0); // SDL keeps the pointer for the tests that follow
            Runner_Shutdown();
        }
        InputLibGameTest::TearDown();
    }

    UnsetInputEnvironment m_environment;
    TickInputSender m_input{TickGameWindow, true};
    bool m_started = false;
};

TEST_F(VerbsGame, ThreeHundredFramesLogTheGoldenLines)
{
    const fs::path fixture = fs::path(INPUTLIB_FIXTURES) / "verbs";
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
    EXPECT_EQ(PlayFrames(kVerbsFrames, [&](int step) { m_input.SendAfter(step, kVerbsInput); }), kVerbsFrames);
    EXPECT_NE(g_RunState, 1) << "the game ends itself at its last step";
    EXPECT_EQ(TickGameLines(Debug(), "verbs: "), ReadWholeFile(fixture / "expected.log"));
    EXPECT_EQ(Errors().find("ERROR"), std::string::npos) << Errors();
}

} // namespace
