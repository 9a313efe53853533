// The sync-test fixture (fixtures/synctest_game) packed against this program's code manifest and
// played in process by the runner's own Runner_Main, windowed under SDL's offscreen driver, on a
// clock that steps a whole frame at each pacing wait, with the collector on (a -headless run
// would play no frame and turn it off). Player 0's arrows come from the input script beside the
// fixture (run.input), played back with -playback; the other players' inputs are the back end's
// invented ones; the game asks for a complete collection every 50 frames, while the back end holds
// saved states. For two and for four players, 600 frames: the game's log equals its golden file,
// the debug output names the room change inside frame 300 and no mismatch, and a second run gives
// the same log and the same final state, byte for byte.
//
// ROLLBACK_GAME_UPDATE=1 writes the golden logs instead.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FrameStepClock.h"
#include "InputScript.h"
#include "ScratchSaveArea.h"
#include "core/GC.h"
#include "gfx/Frame.h"
#include "rollback/RollbackGlobals.h"
#include "rollback/RollbackListener.h"
#include "rollback/RollbackSession.h"
#include "runner/shell/Startup.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kLastFrame = 600;
// The game asks for a complete collection every 50 drawn frames.
constexpr int32_t kCollectEvery = 50;

// What one run left: the game's log, the debug output, the last state saved between frames, and
// what the collector did.
struct SyncTestRun {
    int exitCode = -1;
    std::string log;
    std::string debug;
    std::vector<uint8_t> finalState;
    int64_t finalFrame = -1;
    int32_t finalInstances = -1;
    bool collectorOn = true;
    int32_t collections = 0;
    int32_t drawnFrames = 0;
};

std::vector<uint8_t> PlaybackRecords()
{
    InputScript script;
    std::string error;
    EXPECT_TRUE(InputScript_ConvertFile((fs::path(SYNCTEST_FIXTURE) / "run.input").string(), 0, &script, &error))
        << error;
    return script.records;
}

// The game's state as the listener saves it, between two frames of a running game.
void TakeState(SyncTestRun& run)
{
    if (Rollback_Session() == nullptr || !Rollback_Globals().running) return;
    uint8_t* state = nullptr;
    void* ids = nullptr;
    int32_t length = 0, idLength = 0;
    if (!Rollback_Listener()->SaveGameState(&state, &length, &ids, &idLength)) return;
    run.finalState.assign(state, state + length);
    run.finalFrame = Rollback_Globals().currentFrame;
    run.finalInstances = Rollback_Session()->NetworkInfo().saved_instances;
    Rollback_Listener()->FreeBuffer(state);
    Rollback_Listener()->FreeBuffer(ids);
}

SyncTestRun PlaySyncTest(const std::vector<std::string>& more)
{
    SyncTestRun run;
    const ScratchSaveArea scratch("rollback_synctest");
    const fs::path dataFile = PackFixtureGame(SYNCTEST_FIXTURE, TWL_CODE_MANIFEST_PATH, scratch.Root() / "game");
    const std::vector<uint8_t> records = PlaybackRecords();
    const fs::path recordFile = scratch.Root() / "input.rec";
    std::ofstream(recordFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size()));
    const fs::path debugFile = scratch.Root() / "debug.log";

    // The runner's start-up and shutdown reset the collector's records: its count is read during
    // the run.
    FrameStepClock clock([&] {
        ++run.drawnFrames;
        run.collectorOn = run.collectorOn && GC_Enabled();
        run.collections = GC_CollectionCount();
        TakeState(run);
    });
    ScopedClockSource installed(clock);
    // The timer's pacing, one wait a frame, rather than waits for the offscreen display's refresh.
    g_FramePacing.sleepTiming = true;
    g_FramePacing.swapInterval = 0;
    std::vector<std::string> arguments = {
        "runner",       "-game",           dataFile.string(), "-sleepmargin", "0", "-playback", recordFile.string(),
        "-debugoutput", debugFile.string()};
    arguments.insert(arguments.end(), more.begin(), more.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    run.exitCode = Runner_Main(int(argv.size() - 1), argv.data());
    g_FramePacing.sleepTiming = false;
    g_FramePacing.swapInterval = 1;
    run.log = ReadWholeFile(scratch.SaveArea("synctest_game") / "results.txt");
    run.debug = ReadWholeFile(debugFile);
    return run;
}

void CompareWithGolden(const std::string& log, const char* name)
{
    const fs::path golden = fs::path(SYNCTEST_FIXTURE) / name;
    if (std::getenv("ROLLBACK_GAME_UPDATE")) {
        std::ofstream(golden, std::ios::binary) << log;
        ADD_FAILURE() << "wrote the golden log " << golden;
        return;
    }
    EXPECT_EQ(log, ReadWholeFile(golden, "(no golden log)")) << golden;
}

class SyncTestGameRun : public testing::TestWithParam<int> {};

TEST_P(SyncTestGameRun, SixHundredPlayedBackFramesKeepToTheGoldenLogAndRepeatByteForByte)
{
    const int players = GetParam();
    const std::vector<std::string> more = players == 4 ? std::vector<std::string>{"-four"} : std::vector<std::string>{};
    const SyncTestRun first = PlaySyncTest(more);
    ASSERT_EQ(first.exitCode, 0) << first.debug;
    CompareWithGolden(first.log, players == 4 ? "expected_playback_four.txt" : "expected_playback.txt");
    EXPECT_NE(first.debug.find("Starting in local synctest mode, all events will fire twice.\n"), std::string::npos);
    EXPECT_NE(first.debug.find("Success sync_on_frame: 300, change room to 1.\n"), std::string::npos) << first.debug;
    EXPECT_EQ(first.debug.find("does not match"), std::string::npos) << first.debug;
    EXPECT_TRUE(first.collectorOn);
    EXPECT_GE(first.collections, kLastFrame / kCollectEvery) << "the game's collections ran";
    // The last frame ends the game, so the last state read between frames is the one before it.
    EXPECT_EQ(first.drawnFrames, kLastFrame);
    EXPECT_EQ(first.finalFrame, kLastFrame - 1);
    EXPECT_EQ(first.finalInstances, players) << "the players alone are managed";

    const SyncTestRun second = PlaySyncTest(more);
    ASSERT_EQ(second.exitCode, 0) << second.debug;
    EXPECT_EQ(second.log, first.log);
    EXPECT_EQ(second.finalFrame, first.finalFrame);
    ASSERT_FALSE(first.finalState.empty());
    EXPECT_EQ(second.finalState, first.finalState) << "the final states differ";
}

INSTANTIATE_TEST_SUITE_P(Players, SyncTestGameRun, testing::Values(2, 4), [](const testing::TestParamInfo<int>& info) {
    return std::to_string(info.param) + "Players";
});

} // namespace
