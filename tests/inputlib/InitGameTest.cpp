// The start-up fixture (fixtures/init) packed against this program's code manifest and run by the
// runner's own start-up and frame functions for three frames on the fake clock (16,667 us a
// frame), headless: what it logs equals expected.log, and the library's traces from the start-up
// on equal console.log (init_game_offscreen.sh plays the same game in the runner program, for 30
// frames, against the same expected.log).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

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

// The lines, each run of them that differ only from their profile or verb on sorted: the library
// walks its profiles and verbs in the order of their names' ids, and which names a program links
// (this test program links the other tests' too) decides those ids. The runner program's run keeps
// the order whole.
std::string WithVerbRunsSorted(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    const auto head = [](const std::string& line) {
        return line.substr(0, std::min(line.find("profile \""), line.find("verb \"")));
    };
    std::string sorted;
    for (std::size_t begin = 0; begin < lines.size();) {
        std::size_t end = begin + 1;
        if (lines[begin].find("verb \"") != std::string::npos)
            while (end < lines.size() && head(lines[end]) == head(lines[begin])) ++end;
        std::sort(lines.begin() + static_cast<std::ptrdiff_t>(begin), lines.begin() + static_cast<std::ptrdiff_t>(end));
        for (std::size_t i = begin; i < end; ++i) sorted += lines[i] + "\n";
        begin = end;
    }
    return sorted;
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
    EXPECT_EQ(WithVerbRunsSorted(LinesOf(Debug(), "Input")),
              WithVerbRunsSorted(ReadWholeFile(fixture / "console.log")));
    EXPECT_EQ(Errors().find("ERROR"), std::string::npos) << Errors();
}

} // namespace
