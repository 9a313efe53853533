// The whole game from recorded input: the input script beside this test (whole_run.input), turned
// into record frames by the test tree's converter and played by the runner with -playback from its
// first frame, the rooms changed by the game alone. The title fades in and a key starts the game;
// a click on empty ground hands player 0 the mouse and draws the weapon back until it is armed,
// and letting go fires it; towers are bought and placed and one is refunded; the bottom lane is
// left open, and the catapault put in the way of its first enemy holds it into level 3, falls, and
// the enemy gets through; the loss screen shows the score, a key puts the game back to its start
// and the game room begins again with a new weapon, which fires again; Escape ends the game.
//
// The log (rooms, the screens' fades, the master gain's steps, the weapon's states and shots,
// spawns, kills, purchases, gold, score, levels, sounds, the reset, the exit) equals the golden file
// (whole_expected.log) and a second run's; the input library warns of nothing on the way; the same
// run without audio logs the golden file's lines but its sound and gain lines. Six frames match their reference images within 2: the title after its
// fade-in, the first game-room frame, the weapon drawn back, the loss fade at half, the loss
// screen with the score, the restarted room.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "GameEndToEndSupport.h"
#include "InputScript.h"
#include "ScratchSaveArea.h"

namespace {

namespace fs = std::filesystem;
using namespace game_e2e;

RunRecord PlayTheWholeGame(const InputScript& script, const std::vector<std::string>& more)
{
    RunRecord record;
    WorldLog world(record, LogKind::Whole);
    {
        const DebugCapture console;
        record.exitCode = RunBuiltGame(
            more, [&] { world.BetweenFrames(); }, &script.records);
        record.console = console.Text();
    }
    record.log += std::to_string(record.lastFrame) + " exit " + std::to_string(record.exitCode) + "\n";
    return record;
}

// The log's lines that hold a word (" sound ", say), and the log without them.
int CountLines(const std::string& log, const std::string& word)
{
    std::istringstream lines(log);
    int count = 0;
    for (std::string line; std::getline(lines, line);) count += line.find(word) != std::string::npos;
    return count;
}

// The frame of the log's first line that holds a word, or -1.
long FirstFrameOf(const std::string& log, const std::string& word)
{
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.find(word) != std::string::npos) return std::stol(line);
    return -1;
}

std::string WithoutLines(const std::string& log, const std::vector<std::string>& words)
{
    std::istringstream lines(log);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        bool drop = false;
        for (const std::string& word : words) drop = drop || line.find(word) != std::string::npos;
        if (!drop) kept += line + "\n";
    }
    return kept;
}

::testing::AssertionResult ReadTheWholeRun(InputScript* script)
{
    if (!fs::exists(GAME_DATA_FILE))
        return ::testing::AssertionFailure() << "the build packs game.dat beside the runner: " << GAME_DATA_FILE;
    std::string error;
    if (!InputScript_ConvertFile((fs::path(GAME_E2E_DIR) / "whole_run.input").string(), 0, script, &error))
        return ::testing::AssertionFailure() << error;
    return ::testing::AssertionSuccess();
}

TEST(GameEndToEnd, TheWholeGameIsPlayedFromRecordedInputTheSameWayEveryRun)
{
    InputScript script;
    ASSERT_TRUE(ReadTheWholeRun(&script));

    const RunRecord first = PlayTheWholeGame(script, {});
    EXPECT_EQ(first.firstRoom, int32_t(game::kRoomTitle)) << "the game begins on its title";
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_FALSE(first.stoppedByHarness) << "the game did not end with Escape: " << first.log;
    EXPECT_TRUE(first.reachedLoss);
    // Escape, on the script's last frame, ends the game at the end of that frame.
    EXPECT_EQ(first.lastFrame + 1, script.frames) << "the run did not last to the script's Escape";
    EXPECT_TRUE(first.steadyFrames) << "a frame was not 16,667 microseconds long";
    CompareWithGolden(first.log, "whole_expected.log");
    // What the run is to show, whatever the golden file holds.
    EXPECT_EQ(CountLines(first.log, " arrow "), 2) << "each visit's weapon fires once";
    EXPECT_EQ(CountLines(first.log, " level 3"), 1);
    EXPECT_GE(CountLines(first.log, " fall "), 1) << "no tower fell";
    EXPECT_LT(FirstFrameOf(first.log, " level 3"), FirstFrameOf(first.log, " loss")) << "lost before level 3";
    EXPECT_EQ(CountLines(first.log, " refund "), 1);
    EXPECT_EQ(CountLines(first.log, " reset gold 200 score 0 loss false "), 1);
    EXPECT_EQ(CountLines(first.log, " room 1"), 2);
    EXPECT_EQ(InputWarnings(first.console), "") << "the input library warned while the game was played";
    ComparePictures(first, {"whole_title", "whole_first_frame", "whole_weapon_drawn", "whole_fade_half",
                            "whole_loss_screen", "whole_restarted"});

    const RunRecord second = PlayTheWholeGame(script, {});
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(second.log == first.log) << "the second run took another course";
}

// A test of its own so that it plays beside the runs with audio: the whole game is long.
TEST(GameEndToEnd, TheWholeGameWithoutAudioLogsTheSameButItsSoundsAndGains)
{
    InputScript script;
    ASSERT_TRUE(ReadTheWholeRun(&script));
    // Without audio the gain has no value: the screens change rooms all the same.
    const RunRecord silent = PlayTheWholeGame(script, {"-noaudio"});
    EXPECT_EQ(silent.exitCode, 0);
    EXPECT_EQ(CountLines(silent.log, " gain "), 0);
    const std::string golden = ReadWholeFile(fs::path(GAME_E2E_DIR) / "whole_expected.log", "(no golden log)");
    EXPECT_EQ(silent.log, WithoutLines(golden, {" sound ", " gain "}));
}

} // namespace
