// The sync-test back end over the counter game: every frame is run again from the state before
// it and a game step that is not deterministic is caught on the frame it happens.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CounterGame.h"
#include "StderrConsole.h"
#include "net/rollback/RollbackRandom.h"
#include "net/rollback/SyncTestBackend.h"

using namespace rollback;

namespace {

class SyncTestFixture : public testing::Test {
protected:
    // Creates the back end and then points the game's hook at GameFrame, so a re-run takes the
    // same path as a live frame. A failed ASSERT here leaves just this helper, not the test that
    // called it.
    void Start(int32_t players, int32_t inputSize = 1)
    {
        m_players = players;
        m_inputSize = inputSize;
        backend = SyncTestBackend::Create(&game, "counter", players, inputSize, false, false);
        ASSERT_NE(backend, nullptr);
        backend->DoPoll();
        game.frameHook = [this] { GameFrame(); };
    }

    // The game's frame as the game side runs it: all inputs, one step, the advance.
    void GameFrame()
    {
        std::vector<uint8_t> values(size_t(m_players * m_inputSize));
        uint32_t flags = 0;
        backend->SyncInput(values.data(), int32_t(values.size()), &flags);
        // The nested re-run writes this after the live frame did, so once Frame returns it holds
        // the values of the replay.
        lastValues = values;
        game.Step(values.data(), int32_t(values.size()));
        backend->AdvanceFrame();
    }

    // Sends one byte for player 0 even when the session's inputs are longer; the bytes not given
    // read as zero.
    void Frame(uint8_t local = 0)
    {
        backend->DoPoll();
        ASSERT_EQ(backend->AddLocalInput(0, &local, 1), kErrorOk);
        GameFrame();
    }

    CounterGame game;
    std::unique_ptr<SyncTestBackend> backend;
    std::vector<uint8_t> lastValues;

private:
    int32_t m_players = 1;
    int32_t m_inputSize = 1;
};

TEST(RollbackSyncTestBackend, TheInputSizeAndPlayerCountAreCheckedAtCreation)
{
    CounterGame game;
    // Sizes of 0 and 31 bytes are refused while 30 passes, and 0 or 33 players are refused.
    const struct {
        int32_t players;
        int32_t inputSize;
        bool made;
    } cases[] = {{2, 0, false}, {2, 31, false}, {2, 30, true}, {0, 2, false}, {1, 1, true}, {33, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.players) + " players of " + std::to_string(c.inputSize));
        EXPECT_EQ(SyncTestBackend::Create(&game, "g", c.players, c.inputSize, false, false) != nullptr, c.made);
    }
}

TEST_F(SyncTestFixture, AHandleOutsideThePlayersIsOutOfRange)
{
    Start(2);
    const uint8_t byte = 1;
    // Handles count from zero, so with two players 2 is the first one out of range.
    for (int32_t handle : {-1, 2, 1000}) {
        SCOPED_TRACE(handle);
        EXPECT_EQ(backend->AddLocalInput(handle, &byte, 1), kErrorPlayerOutOfRange);
    }
    EXPECT_EQ(backend->AddLocalInput(1, &byte, 1), kErrorOk);
}

TEST_F(SyncTestFixture, OnlyPlayersAfterTheFirstGetRandomInput)
{
    Start(3, 2);
    backend->SetRandomInput(1);
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        RollbackRandom_Seed(uint32_t(1234 + f));
        std::vector<uint8_t> drawn;
        // Two players of two bytes each take four draws. Seeding again with the same number makes
        // the back end draw the same four, so the expected values are known beforehand.
        for (int i = 0; i < 4; ++i) drawn.push_back(uint8_t(RollbackRandom_Next()));
        RollbackRandom_Seed(uint32_t(1234 + f));
        const uint8_t local[2] = {uint8_t(0x40 + f), 0x01};
        backend->DoPoll();
        ASSERT_EQ(backend->AddLocalInput(0, local, 2), kErrorOk);
        GameFrame();
        const std::vector<uint8_t> want = {local[0], local[1], drawn[0], drawn[1], drawn[2], drawn[3]};
        // A replay that drew fresh numbers would show different bytes here.
        EXPECT_EQ(lastValues, want) << "the re-run frame replays the same inputs";
    }
    backend->SetRandomInput(0);
    Frame(0x07);
    // With random input off, the other players send zeros.
    EXPECT_EQ(lastValues, (std::vector<uint8_t>{0x07, 0, 0, 0, 0, 0}));
}

TEST_F(SyncTestFixture, EveryFrameRunsAgainFromThePreviousState)
{
    Start(2);
    // The confirmed frame is 0 before any frame has run and 5 after six frames, when the frame
    // count is 6.
    EXPECT_EQ(backend->GetConfirmedFrame(), 0);
    testing::internal::CaptureStderr();
    for (int f = 0; f < 6; ++f) Frame(uint8_t(f * 3));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Running frame n again starts from the state saved before it, so the six frames load states 0
    // to 5, with one re-run for each.
    EXPECT_EQ(game.loadedFrames, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(game.advances, 6);
    EXPECT_EQ(game.state.frame, 6);
    EXPECT_EQ(backend->LastVerifiedFrame(), 6);
    EXPECT_EQ(backend->GetConfirmedFrame(), 5);
    EXPECT_TRUE(game.logged.empty());
}

TEST_F(SyncTestFixture, AStepThatReadsOutsideTheStateIsCaughtOnThatFrame)
{
    Start(2);
    for (int f = 0; f < 4; ++f) Frame(1);
    // From here the step's result depends on something that loading a state does not restore, so a
    // live frame and its re-run end differently.
    game.readsOutside = true;
    testing::internal::CaptureStderr();
    Frame(1);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(game.logged, (std::vector<std::string>{"state-original.log", "state-rollback.log"}));
    EXPECT_EQ(game.compares, 1);
    // Position 0 means the message comes first. Four clean frames ran before, so the fifth ends at
    // frame 5, the number reported.
    EXPECT_EQ(errors.find("Checksum for frame 5 does not match saved ("), 0u) << errors;
    EXPECT_EQ(errors.back(), '\n');
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1);
    game.readsOutside = false;
    // The mismatch does not carry over: the next frame starts from its own saved state, and the
    // comparison count stays at 1.
    Frame(1);
    EXPECT_EQ(game.compares, 1) << "the run goes on, and the next frame is checked afresh";
}

TEST_F(SyncTestFixture, AReRunThatDoesNotAdvanceIsReported)
{
    Start(1);
    Frame(1);
    Frame(1);
    testing::internal::CaptureStderr();
    backend->DoPoll();
    const uint8_t byte = 1;
    ASSERT_EQ(backend->AddLocalInput(0, &byte, 1), kErrorOk);
    // The live frame advances; the listener's re-run of it does not.
    game.frameHook = [this] {
        std::vector<uint8_t> values(1);
        uint32_t flags = 0;
        backend->SyncInput(values.data(), 1, &flags);
        game.Step(values.data(), 1);
    };
    // The live frame goes from 2 to 3. The re-run loads frame 2 and stays there because the
    // replaced hook never calls AdvanceFrame, hence 2 against 3 in the message.
    GameFrame();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("Frame number 2 does not match saved frame number 3\n"), std::string::npos) << errors;
}

TEST_F(SyncTestFixture, TheTwoFramesAfterASynchronisationAreNotChecked)
{
    Start(2);
    for (int f = 0; f < 3; ++f) Frame(1);
    EXPECT_EQ(backend->SyncOnFrame(1), kErrorOk); // at frame count 3
    // The step now gives different results on a re-run, so the absence of comparisons in the next
    // two frames proves they were not checked.
    game.readsOutside = true;
    Frame(1);
    Frame(1);
    EXPECT_EQ(game.compares, 0);
    // Still the three loads from before the synchronisation: the two frames were not run again at
    // all.
    EXPECT_EQ(game.loadedFrames.size(), 3u);
    testing::internal::CaptureStderr();
    Frame(1);
    // The mismatch text is expected here; reading it back ends the capture and keeps it out of the
    // test output.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(game.compares, 1) << "the third is checked again";
}

TEST_F(SyncTestFixture, TheTestSettingMakesAMismatchEndTheRunWith71)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Start(2);
    Frame(1);
    backend->SetMismatchFatal(true);
    game.readsOutside = true;
    // Frame runs in the child process, so the parent's back end does not advance. One frame was
    // run before, so the mismatch is reported for frame 2.
    EXPECT_EXIT(Frame(1), testing::ExitedWithCode(SyncTestBackend::kMismatchExitCode),
                "Checksum for frame 2 does not match saved");
}

} // namespace
