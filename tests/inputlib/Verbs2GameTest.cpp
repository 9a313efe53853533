// The second verbs fixture (fixtures/verbs2) packed against this program's code manifest and run by
// the runner's own start-up and frame functions on the fake clock (16,667 us a frame), headless,
// on the fixture's configuration of the library: after each frame the test sends that frame's keys
// (Verbs2Schedule.h) as window messages; the game's lines equal expected.log
// (verbs2_game_offscreen.sh plays the same game in its runner program, the game sending its keys
// itself).

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "InputLibGameTestSupport.h"
#include "InputLibTestSupport.h"
#include "InputTestSupport.h"
#include "SdlWindowEvents.h"
#include "fixtures/verbs2/Verbs2Schedule.h"
#include "input/InputUpdate.h"
#include "runner/shell/GameWindow.h"
#include "runner/shell/MainLoop.h"
#include "runner/shell/Startup.h"
#include "runner/world/FrameClock.h"

namespace {

namespace fs = std::filesystem;
using namespace inputlib_verbs2;

class Verbs2Game : public InputLibGameTest {
protected:
    Verbs2Game() : InputLibGameTest("inputlib_verbs2") {}
    void TearDown() override
    {
        ProcessMessages();
        IO_End();
        inputlib::InputConfig_Replace(nullptr);
        InputLibGameTest::TearDown();
    }

    UnsetInputEnvironment m_environment;
};

std::string GameLines(const std::string& text)
{
    std::string lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("verbs2: ", 0) == 0) lines += line + "\n";
    return lines;
}

TEST_F(Verbs2Game, RepeatsOpposingPressesAChordAndAnIconFrameByFrame)
{
    const fs::path fixture = fs::path(INPUTLIB_FIXTURES) / "verbs2";
    g_Switches.gamePath = PackFixtureGame(fixture, TWL_CODE_MANIFEST_PATH, m_scratch.Root() / "game").string();
    inputlib::InputConfig_Replace(&Verbs2Config());
    UseOffscreenWindow();
    g_Switches.headless = true;
    ASSERT_EQ(Startup_LoadGame(), 0) << Errors();
    IO_Init();
    Run_Start();
    PlayFrames(kVerbs2LastStep + 10, [](int step) {
        for (const Verbs2KeyRow& row : kVerbs2Keys)
            if (row.afterStep == step) Send(row.down ? KeyDown(row.key) : KeyUp(row.key));
    });
    EXPECT_NE(g_RunState, 1) << "the game ends itself";
    const std::string lines = GameLines(Debug());
    EXPECT_EQ(lines, ReadWholeFile(fixture / "expected.log"));
    EXPECT_EQ(Errors().find("ERROR"), std::string::npos) << Errors();
}

} // namespace
