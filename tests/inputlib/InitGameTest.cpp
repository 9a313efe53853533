// The start-up fixture (fixtures/init) packed against this program's code manifest and run by the
// runner's own start-up and frame functions for three frames on the fake clock (16,667 us a
// frame), headless: what it logs equals expected.log, and the library's traces from the start-up
// on equal console.log (init_game_offscreen.sh plays the same game in the runner program, for 30
// frames, against the same expected.log).

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "InputLibGameTestSupport.h"
#include "InputLibTestSupport.h"
#include "runner/shell/MainLoop.h"
#include "runner/shell/Startup.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 3;

class InitGame : public InputLibGameTest {
protected:
    InitGame() : InputLibGameTest("inputlib_init") {}

    UnsetInputEnvironment m_environment;
};

// The lines of the debug console that begin with prefix.
std::string LinesOf(const std::string& text, const char* prefix)
{
    std::string lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) lines += line + "\n";
    return lines;
}

TEST_F(InitGame, ThreeFramesLogTheGoldenLines)
{
    const fs::path fixture = fs::path(INPUTLIB_FIXTURES) / "init";
    g_Switches.gamePath = PackFixtureGame(fixture, TWL_CODE_MANIFEST_PATH, m_scratch.Root() / "game").string();
    g_Switches.headless = true;
    ASSERT_EQ(Startup_LoadGame(), 0) << Errors();
    Run_Start();
    EXPECT_EQ(RunGameFrames(kFrames, [&] { m_clock.Advance(kFrameMicroseconds); }), kFrames);
    EXPECT_EQ(LinesOf(Debug(), "init: "), ReadWholeFile(fixture / "expected.log"));
    EXPECT_EQ(LinesOf(Debug(), "Input"), ReadWholeFile(fixture / "console.log"));
    EXPECT_EQ(Errors().find("ERROR"), std::string::npos) << Errors();
}

} // namespace
