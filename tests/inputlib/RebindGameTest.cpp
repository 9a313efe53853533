// The rebind fixture (fixtures/rebind) packed against this program's code manifest and run by the
// runner's own start-up and frame functions on the fake clock (16,667 us a frame), headless, with
// the input tests' window of SDL's offscreen driver: after each frame the test sends that frame's
// keys (RebindSchedule.h) as window messages; what the game and the library log from the first
// scan on equals expected.log (rebind_game_offscreen.sh plays the same game in the runner program,
// the game pressing its keys itself).

#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "InputLibGameTestSupport.h"
#include "InputLibTestSupport.h"
#include "InputTestSupport.h"
#include "SdlWindowEvents.h"
#include "fixtures/rebind/RebindSchedule.h"
#include "input/InputUpdate.h"
#include "runner/shell/GameWindow.h"
#include "runner/shell/MainLoop.h"
#include "runner/shell/Startup.h"
#include "runner/world/FrameClock.h"

namespace {

namespace fs = std::filesystem;
using namespace inputlib_rebind;

class RebindGame : public InputLibGameTest {
protected:
    RebindGame() : InputLibGameTest("inputlib_rebind") {}
    void TearDown() override
    {
        ProcessMessages();
        IO_End();
        InputLibGameTest::TearDown();
    }

    UnsetInputEnvironment m_environment;
};

// The game's lines and the library's from the first scan's start on.
std::string GameLines(const std::string& text)
{
    std::string lines;
    bool started = false;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        started = started || line == "Input: Binding scan started for player 0";
        if (started && (line.rfind("rebind: ", 0) == 0 || line.rfind("Input: ", 0) == 0)) lines += line + "\n";
    }
    return lines;
}

TEST_F(RebindGame, TheScanFindsQAndQPressesCancelFromThenOn)
{
    const fs::path fixture = fs::path(INPUTLIB_FIXTURES) / "rebind";
    g_Switches.gamePath = PackFixtureGame(fixture, TWL_CODE_MANIFEST_PATH, m_scratch.Root() / "game").string();
    UseOffscreenWindow();
    g_Switches.headless = true;
    ASSERT_EQ(Startup_LoadGame(), 0) << Errors();
    IO_Init();
    Run_Start();
    const int frames = PlayFrames(kRebindLastStep, [](int step) {
        for (const RebindKeyRow& row : kRebindKeys)
            if (row.afterStep == step) Send(row.down ? KeyDown(row.key) : KeyUp(row.key));
    });
    EXPECT_LT(frames, kRebindLastStep) << "the game ends itself a step after the second scan fails";
    EXPECT_NE(g_RunState, 1);
    EXPECT_EQ(GameLines(Debug()), ReadWholeFile(fixture / "expected.log"));
    EXPECT_EQ(Errors().find("ERROR"), std::string::npos) << Errors();
}

} // namespace
