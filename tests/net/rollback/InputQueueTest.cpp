// One player's queue: the frame delay with its padding and dropped frames, predictions and the
// first wrong one (which later wrong ones leave first), the delay's bounds, and the vetting of
// inputs that come from a peer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/rollback/InputQueue.h"
#include "net/rollback/RollbackLog.h"

using namespace rollback;

namespace {

// Drives a single InputQueue by hand: inputs go in through AddInput, which returns the records it
// stored, and come out through GetConfirmedInput or GetInput. GetInput answers false when it has
// to predict, and that starts the state the later tests watch: the next inputs are held against
// the prediction until one differs or the prediction is used up. The delay shifts an input's frame
// on its way in, so the tests tell the frame given from the frame stored. The order of calls
// matters throughout, since frames must arrive without gaps within a generation.
GameInput Input(int32_t generation, int32_t frame, uint8_t byte, int32_t size = 1)
{
    GameInput input;
    input.Init(nullptr, size);
    input.bits[0] = byte;
    input.generation = generation;
    input.frame = frame;
    return input;
}

// The parts of a stored record the tests compare; only the first input byte is looked at, the one
// Input sets.
struct Stored {
    int32_t generation;
    int32_t frame;
    uint8_t byte;
};

void ExpectStored(const std::vector<GameInput>& list, const std::vector<Stored>& expected)
{
    // ASSERT leaves just this helper, which is enough to keep the loop from indexing past the
    // shorter list.
    ASSERT_EQ(list.size(), expected.size());
    for (size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i].generation, expected[i].generation);
        EXPECT_EQ(list[i].frame, expected[i].frame);
        EXPECT_EQ(list[i].bits[0], expected[i].byte);
    }
}

// Takes the input by value because AddInput changes the record it is given; the caller's copy
// keeps its undelayed frame, and temporaries can be passed.
std::vector<GameInput> Add(InputQueue& queue, GameInput input)
{
    return queue.AddInput(input);
}

TEST(RollbackInputQueue, WithoutDelayEachInputIsStoredUnderItsOwnFrame)
{
    InputQueue queue;
    queue.Init(0, 1);
    for (int32_t f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        ExpectStored(Add(queue, Input(0, f, uint8_t(10 + f))), {{0, f, uint8_t(10 + f)}});
        GameInput out;
        EXPECT_TRUE(queue.GetConfirmedInput(f, &out));
        EXPECT_EQ(out.bits[0], 10 + f);
    }
    EXPECT_EQ(queue.GetLastConfirmedFrame(), 2);
}

TEST(RollbackInputQueue, ADelayFromTheStartPadsTheNewGenerationWithEmptyInput)
{
    InputQueue queue;
    queue.Init(0, 1);
    queue.SetFrameDelay(2);
    GameInput input = Input(0, 0, 0x33);
    ExpectStored(queue.AddInput(input), {{0, 0, 0}, {0, 1, 0}, {0, 2, 0x33}});
    // AddInput writes the delayed frame back into the caller's record: 0 + 2.
    EXPECT_EQ(input.frame, 2);
}

TEST(RollbackInputQueue, ARaisedDelayRepeatsThePreviousInputAndALoweredOneDropsFrames)
{
    InputQueue raised;
    raised.Init(0, 1);
    raised.SetFrameDelay(2);
    Add(raised, Input(0, 0, 1));
    Add(raised, Input(0, 1, 2));
    raised.SetFrameDelay(4);
    // With delay 2, inputs 0 and 1 went to frames 2 and 3. With delay 4, input 2 goes to frame 6,
    // so frames 4 and 5 are filled with the previous byte, 2, to leave no gap.
    ExpectStored(Add(raised, Input(0, 2, 3)), {{0, 4, 2}, {0, 5, 2}, {0, 6, 3}});

    InputQueue lowered;
    lowered.Init(0, 1);
    lowered.SetFrameDelay(4);
    Add(lowered, Input(0, 0, 1));
    Add(lowered, Input(0, 1, 2)); // stored as frame 5
    lowered.SetFrameDelay(2);
    Log_Restart([](const char* name) -> char* { return std::string(name) == "rollback_log" ? strdup("1") : nullptr; });
    testing::internal::CaptureStdout();
    // Frame 5 is already stored, so 6 is next. Inputs 2 and 3 now map to frames 4 and 5 and are
    // dropped; input 4 maps to 6 and is the first to be stored again.
    EXPECT_TRUE(Add(lowered, Input(0, 2, 3)).empty());
    EXPECT_TRUE(Add(lowered, Input(0, 3, 4)).empty());
    std::fflush(stdout);
    const std::string log = testing::internal::GetCapturedStdout();
    Log_Restart();
    EXPECT_NE(log.find("Dropping input frame 4 (expected next frame to be 6).\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Dropping input frame 5 (expected next frame to be 6).\n"), std::string::npos) << log;
    ExpectStored(Add(lowered, Input(0, 4, 5)), {{0, 6, 5}});
}

TEST(RollbackInputQueue, APredictionHoldsTheLastInputAndMarksTheFirstFrameThatDiffers)
{
    InputQueue queue;
    queue.Init(0, 1);
    for (int32_t f = 0; f <= 8; ++f) Add(queue, Input(0, f, uint8_t(f)));
    GameInput out;
    // Frames 0 to 8 are stored, so frame 10 is a guess: the bits of frame 8 under the number asked
    // for.
    EXPECT_FALSE(queue.GetInput(0, 10, &out));
    EXPECT_EQ(out.bits[0], 8);
    EXPECT_EQ(out.frame, 10);
    EXPECT_EQ(queue.GetFirstIncorrectFrame(), GameInput::NullFrame);
    // Frame 9 was not asked for itself, yet the prediction covers it, being the first frame
    // missing; 0x40 against the predicted 8 marks it.
    Add(queue, Input(0, 9, 0x40));
    EXPECT_EQ(queue.GetFirstIncorrectFrame(), 9);
    // The mark lasts until this call; afterwards frame 9 reads as the real input.
    queue.ResetPrediction(9);
    EXPECT_EQ(queue.GetFirstIncorrectFrame(), GameInput::NullFrame);
    EXPECT_TRUE(queue.GetInput(0, 9, &out));
    EXPECT_EQ(out.bits[0], 0x40);
}

// One prediction over several frames, and the inputs that come for them: the first that differs
// stays the first wrong frame whatever comes after it, wrong or right, until the prediction is
// reset; an input equal to the prediction marks nothing.
TEST(RollbackInputQueue, TheFirstWrongFrameOfAPredictionStaysTheFirst)
{
    const struct {
        const char* name;
        std::vector<uint8_t> inputs; // for frames 9 on; the prediction holds 8
        int32_t firstIncorrect;
    } cases[] = {
        {"two wrong frames", {0x40, 0x41}, 9},
        {"a wrong frame, then the prediction, then a wrong one", {0x40, 8, 0x41}, 9},
        {"the prediction, then two wrong frames", {8, 0x40, 0x41}, 10},
        {"the prediction, then a wrong frame, then the prediction", {8, 0x40, 8}, 10},
        {"three frames as predicted", {8, 8, 8}, GameInput::NullFrame},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InputQueue queue;
        queue.Init(0, 1);
        for (int32_t f = 0; f <= 8; ++f) Add(queue, Input(0, f, uint8_t(f)));
        GameInput out;
        // Asks for the frames before their inputs come, so that one prediction spans them all.
        for (int32_t f = 9; f < 9 + int32_t(c.inputs.size()); ++f) EXPECT_FALSE(queue.GetInput(0, f, &out));
        for (size_t i = 0; i < c.inputs.size(); ++i) {
            const int32_t frame = 9 + int32_t(i);
            // What the queue would mark, asked before each input comes, agrees with what it marks.
            const int32_t before = queue.GetFirstIncorrectFrame();
            // Must be asked before Add, which changes the state the answer depends on. A negative
            // answer means the input would mark nothing.
            const int32_t foreseen = queue.FirstIncorrectFrameFor(Input(0, frame, c.inputs[i]));
            Add(queue, Input(0, frame, c.inputs[i]));
            // An earlier mark wins over the new input. For {8, 0x40, 0x41}, frame 9 marks nothing,
            // frame 10 sets the mark, and frame 11 leaves it at 10.
            EXPECT_EQ(queue.GetFirstIncorrectFrame(), before != GameInput::NullFrame ? before
                                                      : foreseen >= 0                ? foreseen
                                                                                     : GameInput::NullFrame)
                << "frame " << frame;
        }
        EXPECT_EQ(queue.GetFirstIncorrectFrame(), c.firstIncorrect);
        if (c.firstIncorrect == GameInput::NullFrame) continue;
        queue.ResetPrediction(c.firstIncorrect);
        EXPECT_EQ(queue.GetFirstIncorrectFrame(), GameInput::NullFrame);
        EXPECT_TRUE(queue.GetInput(0, c.firstIncorrect, &out));
        EXPECT_EQ(out.bits[0], c.inputs[size_t(c.firstIncorrect - 9)]);
    }
}

TEST(RollbackInputQueue, APredictionThatProvesRightEndsWithoutAMark)
{
    InputQueue queue;
    queue.Init(0, 1);
    Add(queue, Input(0, 0, 7));
    GameInput out;
    EXPECT_FALSE(queue.GetInput(0, 1, &out));
    Add(queue, Input(0, 1, 7));
    EXPECT_EQ(queue.GetFirstIncorrectFrame(), GameInput::NullFrame);
    // The input for the last frame asked for has come and matched, so no prediction is left and
    // the next read is of a confirmed input.
    EXPECT_EQ(queue.Prediction().frame, GameInput::NullFrame);
    EXPECT_TRUE(queue.GetInput(0, 1, &out));
}

// Setting turns -3 into 5, 0 into 1 and 25 into 20. Adjusting ignores a difference of 2, takes one
// of 3 and moves by at most 5, so 4 towards 20 stops at 9 and 9 towards 1 stops at 4.
TEST(RollbackInputQueue, DelaysAreBoundedAndAdjustedOnlyInLargerSteps)
{
    const struct {
        const char* name;
        int32_t start;
        int32_t delay;
        bool adjust;
        int32_t result;
    } cases[] = {
        {"set -3", 0, -3, false, 5},      {"set 0", 4, 0, false, 1},        {"set 25", 0, 25, false, 20},
        {"set 7", 0, 7, false, 7},        {"adjust 4 to 6", 4, 6, true, 4}, {"adjust 4 to 20", 4, 20, true, 9},
        {"adjust 9 to 1", 9, 1, true, 4}, {"adjust 4 to 7", 4, 7, true, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InputQueue queue;
        queue.Init(0, 1);
        // Passes through the same bounds, so a start of 0 becomes a delay of 1.
        queue.SetFrameDelay(c.start);
        if (c.adjust)
            queue.AdjustFrameDelay(c.delay);
        else
            queue.SetFrameDelay(c.delay);
        EXPECT_EQ(queue.GetFrameDelay(), c.result);
    }
}

TEST(RollbackInputQueue, DiscardingFramesPrefillsTheNewGenerationsDelay)
{
    InputQueue queue;
    queue.Init(0, 1);
    queue.SetFrameDelay(2);
    for (int32_t f = 0; f < 6; ++f) Add(queue, Input(0, f, 1)); // frames 0 to 7 stored
    // Frames 6 and 7 held inputs of generation 0. They are replaced by empty ones of generation 6,
    // as many as the delay of 2, while frame 5 stays readable.
    queue.DiscardFrames(6, 6);
    GameInput out;
    ASSERT_TRUE(queue.GetConfirmedInput(6, &out));
    EXPECT_EQ(out.generation, 6);
    EXPECT_EQ(out.bits[0], 0);
    ASSERT_TRUE(queue.GetConfirmedInput(7, &out));
    EXPECT_EQ(out.generation, 6);
    EXPECT_TRUE(queue.GetConfirmedInput(5, &out));
    // Until the new generation's first input comes, its delay window reads as empty input.
    EXPECT_FALSE(queue.GetConfirmedInput(8, &out));
    // The padding is returned with the first input although it was already in place, so the caller
    // still gets the generation's frames without a gap.
    ExpectStored(Add(queue, Input(6, 6, 9)), {{6, 6, 0}, {6, 7, 0}, {6, 8, 9}});
}

// Inputs a peer may send: what the queue can take (perhaps dropping it) and what would break
// one of its checks.
TEST(RollbackInputQueue, PeerInputIsVettedBeforeItReachesTheChecks)
{
    // Leaves frames 0 to 4 stored without delay, with inputs of two bytes, so frame 5 is next.
    InputQueue queue;
    queue.Init(1, 2);
    for (int32_t f = 0; f < 5; ++f) Add(queue, Input(0, f, 1, 2));
    const struct {
        const char* name;
        GameInput input;
        bool accepted;
    } cases[] = {
        {"the next frame", Input(0, 5, 1, 2), true},
        {"an old frame (dropped)", Input(0, 2, 1, 2), true},
        {"a new generation later on", Input(9, 40, 1, 2), true},
        {"a frame skipped", Input(0, 7, 1, 2), false},
        {"a negative frame", Input(0, -3, 1, 2), false},
        {"another size", Input(0, 5, 1, 3), false},
        {"a size past the record",
         [] {
             GameInput g = Input(0, 5, 1, 2);
             // Set after Init, which would end the process on a size of 500.
             g.size = 500;
             return g;
         }(),
         false},
        {"a frame far out", Input(3, 0x7FFFFFF0, 1, 2), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // RefusalOf gives null for an input the queue can take, even one it would then drop.
        EXPECT_EQ(queue.RefusalOf(c.input) == nullptr, c.accepted);
    }

    // After a synchronisation the new generation is predicted from its first frame on.
    InputQueue fresh;
    fresh.Init(1, 1);
    Add(fresh, Input(0, 0, 1));
    GameInput out;
    EXPECT_FALSE(fresh.GetInput(1, 1, &out));
    EXPECT_EQ(fresh.RefusalOf(Input(1, 1, 1)), nullptr);
    // A new generation may start later only while nothing is predicted; here frame 1 is being
    // predicted, so frame 3 would leave a gap.
    EXPECT_NE(fresh.RefusalOf(Input(1, 3, 1)), nullptr) << "past the frame being predicted";
}

} // namespace
