// The synchroniser over the counter game: saved frames and their checksums, the prediction
// barrier, rollbacks and re-runs, generations, disconnected players and inputs from peers.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CounterGame.h"
#include "StderrConsole.h"
#include "net/rollback/RollbackLog.h"
#include "net/rollback/Sync.h"

using namespace rollback;

namespace {

// Two players of one byte each: the local player 0 and a peer, player 1, whose inputs the test
// delivers; the game runs the frames as a back end would.
class SyncRun {
public:
    static constexpr int kPlayers = 2;

    // Sync is given the status array itself, so a test that later edits statuses changes what the
    // synchroniser sees. The hook lets the game run a frame again during a rollback; it captures
    // this, so a SyncRun must stay where it was built.
    SyncRun() : sync(statuses)
    {
        SyncConfig config;
        config.callbacks = &game;
        config.num_prediction_frames = 8;
        config.num_players = kPlayers;
        config.input_size = 1;
        sync.Init(config);
        game.frameHook = [this] { Simulate(); };
    }

    // The part of a frame that is re-run: inputs, the step and the advance.
    void Simulate()
    {
        // The order matters: the inputs belong to the current frame number, so they are fetched
        // before IncrementFrame moves it on. onStep runs between the two, so a synchronisation
        // made there still counts as part of the frame being run.
        uint8_t values[kPlayers];
        flags = sync.SynchronizeInputs(values, kPlayers);
        game.Step(values, kPlayers);
        if (onStep) onStep();
        sync.IncrementFrame();
    }

    // Submits player 0's byte for the current frame and returns the synchroniser's code. The list
    // of stored inputs is thrown away; the test that needs it calls AddLocalInput itself.
    int Local(uint8_t local)
    {
        GameInput input;
        input.Init(&local, 1);
        std::vector<GameInput> stored;
        return sync.AddLocalInput(0, input, active, &stored);
    }

    // One live frame: 0 or the barrier's 4, and then nothing runs.
    int Frame(uint8_t local = 0)
    {
        const int code = Local(local);
        if (code != 0) return code;
        Simulate();
        return 0;
    }

    // Expects true, which covers an input that was stored as well as one dropped for its old
    // generation. Tests of refused inputs call AddRemoteInput directly.
    void Remote(int32_t frame, uint8_t byte, int32_t generation = 0)
    {
        GameInput input;
        input.Init(&byte, 1);
        input.generation = generation;
        input.frame = frame;
        EXPECT_TRUE(sync.AddRemoteInput(1, input));
    }

    CounterGame game;
    // Has to be declared before sync, which is constructed from it.
    ConnectStatus statuses[kPlayers];
    Sync sync;
    // A player marked inactive no longer holds back the prediction barrier.
    std::vector<bool> active = std::vector<bool>(kPlayers, true);
    // What the latest SynchronizeInputs returned: one bit for each disconnected player, so 2
    // stands for player 1.
    uint32_t flags = 0;
    std::function<void()> onStep;
};

// Every test gets a new session through the base class, with no frame run and nothing received
// from the peer.
class SyncFixture : public testing::Test, protected SyncRun {};

// Both sums start at 0xFFFF and are folded once at the end. "abc" is the words 0x6261 and 0x0063:
// the low sum reaches 0x162C3 and folds to 0x62C4, the high one 0x3C522 and folds to 0xC525. FF FF
// counts as -1, giving 0xFFFE. For the single byte 1 the high sum 0x1FFFF folds to 0x10000, whose
// carry falls off the 32-bit result.
TEST(RollbackChecksum, TwoSumsOverSignedWordsWithTheOddByteUnsigned)
{
    std::vector<uint8_t> large(100000);
    // Adding the high part of the index keeps the pattern from repeating every 256 bytes.
    for (size_t i = 0; i < large.size(); ++i) large[i] = uint8_t(i * 37 + (i >> 8));
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t checksum;
    } cases[] = {
        {"abc", {'a', 'b', 'c'}, 0xC52562C4u},
        {"FF FF", {0xFF, 0xFF}, 0xFFFEFFFEu},
        {"empty", {}, 0xFFFFFFFFu},
        {"one byte, its fold carried out of the high half", {0x01}, 0x00000001u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Sync_Checksum(c.bytes.data(), int32_t(c.bytes.size())), c.checksum);
    }
    // A change anywhere in a long state shows.
    const uint32_t before = Sync_Checksum(large.data(), int32_t(large.size()));
    // The exclusive-or flips one bit, so the byte is certain to differ from before.
    large[77777] ^= 0x10;
    EXPECT_NE(Sync_Checksum(large.data(), int32_t(large.size())), before);
}

TEST_F(SyncFixture, TheFirstLocalInputSavesFrameZero)
{
    // Init alone saves nothing; the state of frame 0 is first saved by the local input below.
    EXPECT_EQ(sync.GetLastSavedFrameNumber(), -1);
    GameInput input;
    input.Init(nullptr, 1);
    std::vector<GameInput> stored;
    ASSERT_EQ(sync.AddLocalInput(0, input, active, &stored), 0);
    EXPECT_EQ(game.saves, 1);
    EXPECT_EQ(sync.GetLastSavedFrameNumber(), 0);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].frame, 0);
    uint32_t checksum = 0;
    EXPECT_TRUE(sync.GetFrameChecksum(0, &checksum));
    EXPECT_EQ(checksum, Sync_Checksum(sync.GetLastSavedFrame().state, sync.GetLastSavedFrame().state_size));
    // A frame that was never saved has no checksum, and the call says so by returning false.
    EXPECT_FALSE(sync.GetFrameChecksum(-1, &checksum));
}

TEST_F(SyncFixture, TheBarrierRefusesLocalInputEightFramesPastTheConfirmedOnes)
{
    // The peer is confirmed up to frame 3, so the distance to the barrier is the frame count minus
    // 3.
    for (int32_t f = 0; f <= 3; ++f) Remote(f, 0);
    for (int32_t f = 0; f < 10; ++f) ASSERT_EQ(Frame(), 0) << f;
    EXPECT_EQ(sync.GetFrameCount(), 10);
    EXPECT_EQ(Frame(), 0) << "behind 7 at frame 10";
    EXPECT_EQ(sync.GetFrameCount(), 11);
    EXPECT_EQ(Frame(), Sync::kPredictionThreshold) << "behind 8 at frame 11";
    EXPECT_EQ(sync.GetFrameCount(), 11);
    // Confirming frame 4 cuts the distance at frame 11 to 7, which is again below the limit of 8.
    Remote(4, 0);
    EXPECT_EQ(Frame(), 0);
}

TEST_F(SyncFixture, AWrongPredictionRollsBackToTheEarlierOfItAndAPendingReRun)
{
    for (int32_t f = 0; f <= 3; ++f) Remote(f, 0);
    for (int32_t f = 0; f < 5; ++f) ASSERT_EQ(Frame(), 0);
    // Frame 4 ran on a predicted input, so synchronising fails here, but the current frame 5 is
    // remembered as one to run again from.
    EXPECT_FALSE(sync.SyncOnFrame(false, active)) << "the peer is confirmed only up to frame 3";
    EXPECT_EQ(sync.GetRerunFrame(), 5);
    for (int32_t f = 5; f < 9; ++f) ASSERT_EQ(Frame(), 0);
    // Copied before the peer's inputs arrive, to compare the state built on predictions with the
    // corrected one.
    const CounterState live = game.state;
    for (int32_t f = 4; f <= 6; ++f) Remote(f, 0);
    // Frames 4 to 6 matched the predicted 0, so 7 is the first frame that was wrong.
    Remote(7, 0x20);
    EXPECT_EQ(sync.Queue(1).GetFirstIncorrectFrame(), 7);

    const int advances = game.advances;
    sync.CheckSimulation();
    ASSERT_FALSE(game.loadedFrames.empty());
    // The pending frame 5 is earlier than the wrong frame 7, so 5 is loaded and frames 5, 6, 7 and
    // 8 run again: four advances, ending at the same frame count of 9.
    EXPECT_EQ(game.loadedFrames.back(), 5);
    EXPECT_EQ(game.advances - advances, 4);
    EXPECT_EQ(sync.GetFrameCount(), 9);
    EXPECT_EQ(sync.GetRerunFrame(), -1);
    EXPECT_FALSE(sync.InRollback());
    EXPECT_EQ(game.state.frame, live.frame);
    EXPECT_NE(game.state.hash, live.hash) << "frames 7 and 8 ran again with the peer's real input";
    EXPECT_EQ(sync.Queue(1).GetFirstIncorrectFrame(), GameInput::NullFrame);

    // Nothing wrong: nothing runs again.
    sync.CheckSimulation();
    // The count is still measured from before the first rollback, so 4 means that no further frame
    // was run.
    EXPECT_EQ(game.advances - advances, 4);

    // Frame 8 ran again on the prediction of frame 7's real input; with that proved right, the
    // state is the one a game that had every input on time arrives at.
    Remote(8, 0x20);
    sync.CheckSimulation();
    EXPECT_EQ(game.advances - advances, 4);
    // A second, independent session serves as the reference; it receives the peer's inputs for all
    // nine frames before running the first.
    SyncRun onTime;
    for (int32_t f = 0; f < 9; ++f) onTime.Remote(f, f >= 7 ? 0x20 : 0);
    for (int32_t f = 0; f < 9; ++f) ASSERT_EQ(onTime.Frame(), 0);
    onTime.sync.CheckSimulation();
    EXPECT_EQ(onTime.game.loads, 0) << "nothing was predicted wrong, so nothing ran again";
    EXPECT_EQ(game.state.frame, onTime.game.state.frame);
    EXPECT_EQ(game.state.hash, onTime.game.state.hash);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(game.state.counters[i], onTime.game.state.counters[i]) << "counter " << i;
}

TEST_F(SyncFixture, ASynchronisationDuringAReRunStopsItThereAndStartsANewGeneration)
{
    for (int32_t f = 0; f <= 3; ++f) Remote(f, 0);
    for (int32_t f = 0; f < 10; ++f) ASSERT_EQ(Frame(), 0);
    // The prediction for frame 4 was 0, so this makes 4 the first wrong frame and leaves frames 4
    // to 9 to run again.
    Remote(4, 0x01);
    // The peer has to be confirmed past frame 6, or the synchronisation made during the re-run
    // would fail.
    for (int32_t f = 5; f <= 9; ++f) Remote(f, 0x01);
    int rerunFrames = 0;
    onStep = [&] {
        // Live frames call onStep as well; they must not count towards the three.
        if (!sync.InRollback()) return;
        if (++rerunFrames == 3) {
            // The third re-run frame is frame 6. Synchronising there makes 6 the last confirmed
            // frame and starts generation 7, named for the frame after it; the re-run then
            // advances to 7 and stops.
            EXPECT_TRUE(sync.SyncOnFrame(true, active));
        }
    };
    const int advances = game.advances;
    sync.CheckSimulation();
    EXPECT_EQ(game.advances - advances, 3) << "six frames to re-run, stopped after the third";
    EXPECT_EQ(sync.GetFrameCount(), 7);
    EXPECT_EQ(sync.GetGeneration(), 7);
    EXPECT_EQ(sync.GetLastConfirmedFrame(), 6);
    // The hook refers to a local counter and would go on counting in the frame run below.
    onStep = nullptr;

    // Late inputs of the old generation are dropped; the new one runs on.
    Remote(8, 0x01, 0);
    // Dropping a late input is not a refusal: it is normal after a synchronisation and leaves the
    // counter alone.
    EXPECT_EQ(sync.RefusedRemoteInputs(), 0);
    // The first input of the new generation carries 7 as both its frame and its generation.
    Remote(7, 0x02, 7);
    ASSERT_EQ(Frame(0x04), 0);
    EXPECT_EQ(flags, 0u);
    uint8_t values[2];
    sync.GetConfirmedInputs(values, 2, 7);
    EXPECT_EQ(values[0], 0x04);
    EXPECT_EQ(values[1], 0x02);
}

TEST_F(SyncFixture, InputOfAnOlderGenerationIsDroppedWithItsLine)
{
    for (int32_t f = 0; f < 5; ++f) {
        Remote(f, 0);
        ASSERT_EQ(Frame(), 0);
    }
    Remote(5, 0);
    // Synchronising at frame 5 needs that frame's input from both players, so the local one is
    // added without running the frame.
    ASSERT_EQ(Local(0), 0);
    ASSERT_TRUE(sync.SyncOnFrame(true, active));
    EXPECT_EQ(sync.GetGeneration(), 6);
    // The lambda captures nothing, so it converts to the plain function pointer Log_Restart takes.
    // It answers for the main switch alone; with the file setting null, the lines go to standard
    // output.
    Log_Restart([](const char* name) -> char* { return std::string(name) == "rollback_log" ? strdup("1") : nullptr; });
    testing::internal::CaptureStdout();
    GameInput input;
    input.Init(nullptr, 1);
    // Generation 4 is older than the current 6. That alone decides the drop, before the frame
    // number matters.
    input.generation = 4;
    input.frame = 0;
    EXPECT_TRUE(sync.AddRemoteInput(1, input));
    std::fflush(stdout);
    const std::string log = testing::internal::GetCapturedStdout();
    // Switches the log back to its defaults before the checks, so that a failing one does not
    // leave it on for later tests.
    Log_Restart();
    // Searched for and not compared whole, because the line starts with a time prefix.
    EXPECT_NE(log.find("Dropping received input from old generation frame (4, 0).\n"), std::string::npos) << log;
    EXPECT_EQ(sync.Queue(1).LastUserAddedFrame(), 5) << "it never reached the queue";
}

TEST_F(SyncFixture, ADisconnectedPlayerGivesItsRealInputUpToItsLastFrameAndZeroAfter)
{
    for (int32_t f = 0; f <= 20; ++f) Remote(f, 0x11);
    // The status array is shared with the synchroniser, so setting it here is enough to tell it of
    // the disconnect.
    statuses[1].SetDisconnected(true);
    statuses[1].last_frame = 20;
    for (int32_t f = 0; f <= 21; ++f) {
        SCOPED_TRACE(f);
        // The filler shows whether a byte was written: a disconnected player's zero has to be
        // stored, not left out.
        uint8_t values[2] = {0xEE, 0xEE};
        const uint32_t confirmed = sync.GetConfirmedInputs(values, 2, f);
        ASSERT_EQ(Frame(0x01), 0);
        // Frame 20 is the last with real input, so bit 1 of the flags, value 2, first appears at
        // frame 21. The live and the confirmed path must agree on that.
        EXPECT_EQ(flags, f <= 20 ? 0u : 2u);
        EXPECT_EQ(confirmed, f <= 20 ? 0u : 2u);
        EXPECT_EQ(values[1], f <= 20 ? 0x11 : 0x00);
    }
}

TEST_F(SyncFixture, AConfirmedFrameTheQueueNoLongerHoldsReadsAsZero)
{
    // The peer's queue holds frames 0 to 3; the local one has run on past the ring's length.
    for (int32_t f = 0; f <= 3; ++f) Remote(f, 0x77);
    // Otherwise the barrier would stop the local player eight frames past the peer's frame 3.
    active[1] = false;
    for (int32_t f = 0; f < 140; ++f) ASSERT_EQ(Frame(0x05), 0);
    uint8_t values[2] = {0xEE, 0xEE};
    sync.GetConfirmedInputs(values, 2, 139);
    EXPECT_EQ(values[0], 0x05);
    EXPECT_EQ(values[1], 0x00) << "frame 139 of the peer was never received";
    sync.GetConfirmedInputs(values, 2, 2);
    // The ring holds 128 inputs, so frames 2 and 130 share an entry. The entry's own frame number
    // is compared with the one asked for, and a mismatch reads as zero.
    EXPECT_EQ(values[0], 0x00) << "frame 2 was overwritten by frame 130";
    EXPECT_EQ(values[1], 0x77);
}

TEST_F(SyncFixture, InputsNoCorrectPeerSendsAreRefusedAndCountedWithoutACheck)
{
    for (int32_t f = 0; f <= 3; ++f) Remote(f, 0);
    for (int32_t f = 0; f < 4; ++f) ASSERT_EQ(Frame(), 0);
    // The size is set after Init, so it can contradict the one byte the input was made with.
    const auto input = [](int32_t generation, int32_t frame, int32_t size) {
        GameInput g;
        g.Init(nullptr, 1);
        g.generation = generation;
        g.frame = frame;
        g.size = size;
        return g;
    };
    // The cases share one session and depend on their order: frame 4 must be new before it can be
    // a repeat. The last field is the expected return value, which is also true for the harmless
    // repeat. A generation's number is its first frame, so frame 10 cannot belong to generation
    // 30, while frame 60 may open it without the frames between.
    const struct {
        const char* name;
        int queue;
        GameInput input;
        bool stored;
    } cases[] = {
        {"another size", 1, input(0, 4, 2), false},
        {"a size past the record", 1, input(0, 4, 400), false},
        {"a negative frame", 1, input(0, -1, 1), false},
        {"a skip within the generation", 1, input(0, 6, 1), false},
        {"no such queue", 5, input(0, 4, 1), false},
        {"a negative queue", -1, input(0, 4, 1), false},
        {"the next frame", 1, input(0, 4, 1), true},
        {"a repeated frame", 1, input(0, 4, 1), true},
        {"a frame before its generation's first", 1, input(30, 10, 1), false},
        {"a new generation later on", 1, input(30, 60, 1), true},
    };
    int refused = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sync.AddRemoteInput(c.queue, c.input), c.stored);
        if (!c.stored) ++refused;
        // Checked after each case, so a wrong count points to the input that caused it.
        EXPECT_EQ(sync.RefusedRemoteInputs(), refused);
    }
}

TEST_F(SyncFixture, APeerSilentForLongerThanTheRingCannotRollThatFarBack)
{
    // With nothing from the peer, only the local player counts for the barrier.
    for (int32_t f = 0; f < 15; ++f) ASSERT_EQ(Frame(), 0);
    GameInput input;
    input.Init(nullptr, 1);
    input.bits[0] = 0x01; // not the empty input predicted for it
    input.generation = 0;
    input.frame = 0;
    // The input contradicts the prediction, so taking it would demand a rollback to frame 0, whose
    // saved state has been overwritten after 15 frames. It is refused instead, and the check below
    // loads nothing.
    EXPECT_FALSE(sync.AddRemoteInput(1, input)) << "frame 0 can no longer be loaded";
    EXPECT_EQ(sync.RefusedRemoteInputs(), 1);
    sync.CheckSimulation();
    EXPECT_EQ(game.loads, 0);
    // The inputs that were predicted right are taken, late as they are.
    for (int32_t f = 0; f < 15; ++f) Remote(f, 0);
    sync.CheckSimulation();
    EXPECT_EQ(game.loads, 0);
    EXPECT_EQ(sync.RefusedRemoteInputs(), 1);
}

TEST_F(SyncFixture, InputSizeAndPlayerListsMustMatchTheSession)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    StderrConsole console;
    // With the frame count at 11, the state of frame 11 has taken the entry frame 1 used, since
    // the two are ten apart.
    for (int32_t f = 0; f < 11; ++f) {
        Remote(f, 0);
        ASSERT_EQ(Frame(), 0);
    }
    EXPECT_EXIT(
        {
            ConsoleRedirect redirect(g_DebugConsole, &console);
            MessageBox_SetHandler(ReportBox);
            sync.LoadFrame(1); // its entry holds frame 11 now
        },
        testing::ExitedWithCode(kAssertionExitCode), "Assertion: state->frame == frame @ .*Sync.cpp");
    // The list names one player in a session of two, so the size check has to fail before the list
    // is used.
    EXPECT_EXIT(
        {
            ConsoleRedirect redirect(g_DebugConsole, &console);
            MessageBox_SetHandler(ReportBox);
            sync.GetMinConfirmedFrame({true});
        },
        testing::ExitedWithCode(kAssertionExitCode), "player_is_active.size\\(\\) == \\(size_t\\)_config.num_players");
}

} // namespace
