// The verbs fixture (fixtures/verbs) packed against this program's code manifest and started
// windowed by the runner's own start-up (SDL's offscreen driver on llvmpipe), then run for 300
// frames on the fake clock: after each frame the test sends that frame's input (VerbsSchedule.h)
// as window messages, the pointer warped within the game window; what the game and the library log
// from the game's first line on equals expected.log, which verbs_game_offscreen.sh's recorded and
// replayed runs of the runner program give too.

#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "InputLibGameTestSupport.h"
#include "InputLibTestSupport.h"
#include "InputTestSupport.h"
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
            Warp(0, 0); // SDL keeps the pointer for the tests that follow
            Runner_Shutdown();
        }
        InputLibGameTest::TearDown();
    }
    void Warp(int x, int y)
    {
        m_x = x;
        m_y = y;
        if (IWindow* window = GameWindow_Get())
            SDL_WarpMouseInWindow(static_cast<SDL_Window*>(window->GetNativeHandle()), x, y);
    }
    void SendRow(const TickInputRow& row)
    {
        switch (row.kind) {
        case TickInput::KeyDown:
            Send(KeyDown(row.a));
            break;
        case TickInput::KeyUp:
            Send(KeyUp(row.a));
            break;
        case TickInput::ButtonDown:
            Send(ButtonDown(row.a, m_x, m_y));
            break;
        case TickInput::ButtonUp:
            Send(ButtonUp(row.a, m_x, m_y));
            break;
        case TickInput::Warp:
            Warp(row.a, row.b);
            break;
        default:
            ADD_FAILURE() << "the fixture sends no such input";
        }
    }

    UnsetInputEnvironment m_environment;
    bool m_started = false;
    int m_x = 0;
    int m_y = 0;
};

// The game's lines and the library's from the game's first line on.
std::string GameLines(const std::string& text)
{
    std::string lines;
    bool started = false;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        started = started || line.rfind("verbs: ", 0) == 0;
        if (started && (line.rfind("verbs: ", 0) == 0 || line.rfind("Input: ", 0) == 0)) lines += line + "\n";
    }
    return lines;
}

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
    g_FrameClock.pacingOn = false;    // the fake clock moves a frame at a time, nothing waits
    g_FramePacing.sleepTiming = true; // for no vertical blank either
    int frames = 0;
    for (; frames < kVerbsFrames && g_RunState == 1; ++frames) {
        m_clock.Advance(kFrameMicroseconds);
        RunFrame();
        for (const TickInputRow& row : kVerbsInput)
            if (row.afterStep == frames + 1) SendRow(row);
        ProcessMessages();
    }
    EXPECT_EQ(frames, kVerbsFrames);
    EXPECT_NE(g_RunState, 1) << "the game ends itself at its last step";
    EXPECT_EQ(GameLines(Debug()), ReadWholeFile(fixture / "expected.log"));
    EXPECT_EQ(Errors().find("ERROR"), std::string::npos) << Errors();
}

} // namespace
