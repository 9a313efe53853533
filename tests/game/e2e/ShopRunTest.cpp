// A recorded run through the shop: the input script beside this test (shop_run.input), turned
// into record frames by the test tree's converter, played by the runner with -playback from the
// game room. The player clicks empty ground first (the input library's hot-swap hands player 0 the
// keyboard and mouse), buys a scorpion and carries it over a free cell and across a taken one,
// places it, buys a ballista and takes the money back, buys an onager so that the ballista's price
// is out of reach and clicks the red ballista button, waits for a kill and leaves with Escape.
//
// The log is the round's with the shop's lines (purchases, placements, refunds, the buttons' open
// and red states) and equals the golden file (shop_expected.log) and a second run's. Five frames
// match their reference images within 2: the highlight through the highlight shader, a red button
// over its red price, the placing tower lime and red, the counters after the first kill.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "GameEndToEndSupport.h"
#include "InputScript.h"

namespace {

namespace fs = std::filesystem;
using namespace game_e2e;

RunRecord PlayTheShopRun(const InputScript& script, uint64_t lead)
{
    RunRecord record;
    WorldLog world(record, LogKind::Shop);
    record.exitCode = RunBuiltGame(
        {}, [&] { world.BetweenFrames(); }, &script.records, lead);
    return record;
}

TEST(GameEndToEnd, AScriptedRunThroughTheShopIsPlayedBackTheSameWayEveryRun)
{
    ASSERT_TRUE(fs::exists(GAME_DATA_FILE)) << "the build packs game.dat beside the runner: " << GAME_DATA_FILE;
    // The script's frame 0 is the game room's first, wherever the game begins.
    const uint64_t lead = FramesBeforeTheGameRoom();
    InputScript script;
    std::string error;
    ASSERT_TRUE(InputScript_ConvertFile((fs::path(GAME_E2E_DIR) / "shop_run.input").string(), lead, &script, &error))
        << error;

    const RunRecord first = PlayTheShopRun(script, lead);
    EXPECT_EQ(first.windowX, script.windowX) << "the window's desktop origin moved: mend the script's window line";
    EXPECT_EQ(first.windowY, script.windowY) << "the window's desktop origin moved: mend the script's window line";
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_FALSE(first.stoppedByHarness) << "the game did not end with Escape: " << first.log;
    // Escape, on the script's last frame, ends the game at the end of that frame: the last read is
    // the one before it.
    EXPECT_EQ(first.lastFrame + 1, script.frames - lead) << "the run did not last to the script's Escape";
    EXPECT_TRUE(first.steadyFrames) << "a frame was not 16,667 microseconds long";
    CompareWithGolden(first.log, "shop_expected.log");
    ComparePictures(first,
                    {"shop_highlight", "shop_placing_lime", "shop_placing_red", "shop_red_button", "shop_counters"});

    const RunRecord second = PlayTheShopRun(script, lead);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(second.log == first.log) << "the second run took another course";
}

} // namespace
