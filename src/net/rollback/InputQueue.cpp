/*
 * Keeps one player's inputs in a ring and answers requests for frames not yet stored with a
 * prediction. AddInput shifts each input by the frame delay, pads any gap and compares what it
 * stores with the running prediction. The first mismatch stays marked until ResetPrediction clears
 * it, and GetInput must not be called while the mark stands. RefusalOf and FirstIncorrectFrameFor
 * work out in advance what AddInput would do, without changing the queue, so a change to the
 * padding or prediction rules has to be made there as well.
 */
#include "net/rollback/InputQueue.h"

#include <cstring>

#include "net/rollback/RollbackLog.h"

namespace rollback {
namespace {

// The delay SetFrameDelay settles on: a negative delay is taken for the default, 0 for 1.
int32_t BoundedDelay(int32_t delay)
{
    if (delay < 0) return 5;
    if (delay == 0) return 1;
    return delay > 20 ? 20 : delay;
}

// 2^30 - 1, so adding a delay, which BoundedDelay holds to 20 at most, stays well within int32_t.
constexpr int32_t kLastFrame = 0x3FFFFFFF;

} // namespace

void InputQueue::Init(int32_t id, int32_t inputSize)
{
    m_id = id;
    m_frameDelay = 0;
    m_lastUserAddedFrame = m_lastAddedFrame = m_lastAddedFrameGeneration = -1;
    m_firstIncorrectFrame = GameInput::NullFrame;
    m_lastFrameRequested = -1;
    // Unused slots get the session's size too, because padding is copied from slots and must pass
    // the size check in AddDelayedInputToQueue.
    for (GameInput& slot : m_inputs) slot.Init(nullptr, inputSize);
    m_prediction.Init(nullptr, inputSize);
}

std::vector<GameInput> InputQueue::AddInput(GameInput& input)
{
    Log("adding input frame number (%d, %d) to queue.\n", input.generation, input.frame);
    // A new generation may begin at any frame; within one, frames come one after another.
    ROLLBACK_CHECK(!SameRun(input.generation) || input.frame <= m_lastUserAddedFrame + 1,
                   "input.frame <= _last_user_added_frame + 1");
    // This is the frame before the delay, while m_lastAddedFrame is the one after it: frame 10
    // with delay 3 leaves 10 here and 13 there. It is set even if the input is then dropped, so
    // the next frame still passes the order check.
    m_lastUserAddedFrame = input.frame;
    Prepared prepared = PrepareQueueForFrame(input.generation, input.frame);
    if (prepared.target == -1) return {};
    AddDelayedInputToQueue(input, prepared.target);
    input.frame = prepared.target;
    prepared.padding.push_back(input);
    // A member of a local is not moved by a plain return; without std::move the list would be
    // copied.
    return std::move(prepared.padding);
}

// Fills the gap that a raised delay opens. If frame 10 was stored last and the delay goes from 0
// to 3, input 11 has expected 11 and target 14: frames 11 to 13 repeat frame 10's bytes and 14 is
// left for the caller. If the delay falls from 3 to 1 after frame 13 was stored, input 11 has
// target 12 but expected 14, and is dropped.
InputQueue::Prepared InputQueue::PrepareQueueForFrame(int32_t generation, int32_t frame)
{
    Log("Prepare queue for frame (%d, %d).\n", generation, frame);
    int32_t expected = SameRun(generation) ? m_lastAddedFrame + 1 : frame;
    const int32_t target = frame + m_frameDelay;
    Prepared prepared{target, {}};
    if (expected > target) {
        Log("Dropping input frame %d (expected next frame to be %d).\n", target, expected);
        prepared.target = -1;
        return prepared;
    }
    // Taken once before the loop, because storing the first padding frame makes SameRun true for
    // the new generation.
    const bool isNewGeneration = !SameRun(generation);
    while (expected < target) {
        Log("Adding padding frame (%d, %d), is_new_generation: %d.\n", generation, expected, isNewGeneration ? 1 : 0);
        GameInput padding;
        if (isNewGeneration) {
            // Only the size survives from this copy; bits, generation and frame are all replaced.
            padding = m_inputs[SlotOf(expected)];
            std::memset(padding.bits, 0, sizeof padding.bits);
            padding.generation = generation;
        } else {
            padding = m_inputs[PreviousSlotOf(expected)];
        }
        padding.frame = expected;
        AddDelayedInputToQueue(padding, expected);
        prepared.padding.push_back(padding);
        ++expected;
    }
    // A new generation's first frame has no frame of its own before it.
    ROLLBACK_CHECK(target == 0 || (isNewGeneration && prepared.padding.empty()) ||
                       target == m_inputs[PreviousSlotOf(target)].frame + 1,
                   "frame == 0 || frame == _inputs[last_index].frame + 1");
    return prepared;
}

void InputQueue::AddDelayedInputToQueue(const GameInput& input, int32_t frameNumber)
{
    Log("adding delayed input frame number (%d, %d) to queue.\n", input.generation, frameNumber);
    ROLLBACK_CHECK(input.size == m_prediction.size, "input.size == _prediction.size");
    ROLLBACK_CHECK(input.generation != m_lastAddedFrameGeneration || frameNumber == m_lastAddedFrame + 1,
                   "input.generation != _last_added_frame_generation || frame_number == _last_added_frame + 1");
    const GameInput& previous = m_inputs[PreviousSlotOf(frameNumber)];
    ROLLBACK_CHECK(frameNumber == 0 || previous.generation != input.generation || previous.frame == frameNumber - 1,
                   "frame_number == 0 || _inputs[index_last_frame].generation != input.generation || "
                   "_inputs[index_last_frame].frame == frame_number - 1");
    // Overwrites whatever the slot held: frame 130 goes to slot 2 and replaces frame 2.
    GameInput& slot = m_inputs[SlotOf(frameNumber)];
    slot = input;
    slot.frame = frameNumber;
    m_lastAddedFrame = frameNumber;
    m_lastAddedFrameGeneration = input.generation;

    // The prediction's frame acts as a cursor over the frames still to be compared. If prediction
    // began at 8 and 10 was requested last, storing matching inputs for 8 and 9 moves it to 10,
    // and a matching 10 ends the prediction. Only the first mismatch is marked, so the mark stays
    // on the earliest wrong frame.
    if (m_prediction.generation == input.generation && m_prediction.frame != GameInput::NullFrame) {
        ROLLBACK_CHECK(frameNumber <= m_prediction.frame, "frame_number <= _prediction.frame");
        if (m_firstIncorrectFrame == GameInput::NullFrame && !m_prediction.Equals(input, true)) {
            Log("frame %d does not match prediction.  marking error.\n", frameNumber);
            m_firstIncorrectFrame = frameNumber;
        }
        if (m_prediction.frame == m_lastFrameRequested && m_firstIncorrectFrame == GameInput::NullFrame) {
            Log("prediction is correct!  dumping out of prediction mode.\n");
            m_prediction.frame = GameInput::NullFrame;
        } else if (frameNumber == m_prediction.frame) {
            ++m_prediction.frame;
        }
    }
}

bool InputQueue::GetInput(int32_t generation, int32_t requestedFrame, GameInput* out)
{
    Log("requesting input frame (%d, %d).\n", generation, requestedFrame);
    ROLLBACK_CHECK(m_firstIncorrectFrame == GameInput::NullFrame, "_first_incorrect_frame == GameInput::NullFrame");
    m_lastFrameRequested = requestedFrame;
    // While a prediction runs the ring is not consulted, so successive requests get the same bytes
    // until the prediction ends or is reset.
    if (m_prediction.frame == GameInput::NullFrame) {
        const GameInput& slot = m_inputs[SlotOf(requestedFrame)];
        // Both fields matter: the slot may hold the frame 128 earlier, or the same frame from
        // another generation.
        if (slot.generation == generation && slot.frame == requestedFrame) {
            *out = slot;
            Log("returning confirmed frame number (%d, %d).\n", out->generation, out->frame);
            return true;
        }
        if (generation != m_lastAddedFrameGeneration) {
            Log("basing new prediction frame from nothing, since we have no frames yet for generation: %d.\n",
                generation);
            std::memset(m_prediction.bits, 0, sizeof m_prediction.bits);
            m_prediction.generation = generation;
        } else {
            const int index = SlotOf(m_lastAddedFrame);
            m_prediction = m_inputs[index];
            Log("basing new prediction frame from previously added frame (index: %d, frame: (%d, %d)).\n", index,
                m_prediction.generation, m_prediction.frame);
        }
        // Replaces the frame number that came with the copied slot: with 7 stored last and 8
        // requested, the prediction is 7's bytes under frame 8.
        m_prediction.frame = requestedFrame;
    }
    ROLLBACK_CHECK(m_prediction.frame >= 0, "_prediction.frame >= 0");
    *out = m_prediction;
    // The prediction's own frame can lag behind the request, for instance 8 while 10 is requested.
    out->frame = requestedFrame;
    Log("returning prediction frame number %d (%d, %d).\n", requestedFrame, m_prediction.generation,
        m_prediction.frame);
    return false;
}

// The generation is not compared; out carries whichever one the slot was stored with.
bool InputQueue::GetConfirmedInput(int32_t requestedFrame, GameInput* out) const
{
    ROLLBACK_CHECK(m_firstIncorrectFrame == GameInput::NullFrame || requestedFrame < m_firstIncorrectFrame,
                   "_first_incorrect_frame == GameInput::NullFrame || requested_frame < _first_incorrect_frame");
    // Frame -1 would map to slot 127, and an unused slot also has frame -1, so without this test
    // it would pass for a confirmed input.
    if (requestedFrame < 0) return false;
    const GameInput& slot = m_inputs[SlotOf(requestedFrame)];
    if (slot.frame != requestedFrame) return false;
    *out = slot;
    return true;
}

int32_t InputQueue::GetLastConfirmedFrame() const
{
    Log("returning last confirmed frame %d.\n", m_lastAddedFrame);
    return m_lastAddedFrame;
}

void InputQueue::ResetPrediction(int32_t frame)
{
    ROLLBACK_CHECK(m_firstIncorrectFrame == GameInput::NullFrame || frame <= m_firstIncorrectFrame,
                   "_first_incorrect_frame == GameInput::NullFrame || frame <= _first_incorrect_frame");
    Log("resetting all prediction errors back to frame %d.\n", frame);
    // A prediction that has only reached an earlier frame keeps running: with its frame at 8, a
    // reset to 10 changes nothing, while a reset to 8 ends it.
    if (m_prediction.frame == GameInput::NullFrame || m_prediction.frame >= frame) {
        m_prediction.frame = GameInput::NullFrame;
        m_firstIncorrectFrame = GameInput::NullFrame;
        m_lastFrameRequested = -1;
    }
}

void InputQueue::DiscardFrames(int32_t startFrame, int32_t currentGeneration)
{
    Log("Discard frame in queue %d, start_frame: %d, current_generation: %d.\n", m_id, startFrame, currentGeneration);
    // Visits each slot at most once. With startFrame 100 and delay 3, frames 100 to 102 become
    // empty inputs of the current generation, as the padding for a first input at 100 would be.
    // From 103 on, inputs of other generations are discarded until a slot holds none for its
    // frame.
    for (int32_t f = startFrame; f < startFrame + kLength; ++f) {
        GameInput& slot = m_inputs[SlotOf(f)];
        if (f < startFrame + m_frameDelay) {
            Log("Reset input before frame_delay offset in queue: %d, %d.\n", m_id, f);
            std::memset(slot.bits, 0, sizeof slot.bits);
            slot.generation = currentGeneration;
            slot.frame = f;
        } else if (slot.frame == f && slot.generation != currentGeneration) {
            if (Log_Enabled()) {
                char text[1024];
                slot.Describe(text, sizeof text, true);
                Log("Discarding input in queue: %d, %s.\n", m_id, text);
            }
            std::memset(slot.bits, 0, sizeof slot.bits);
            slot.frame = GameInput::NullFrame;
        } else {
            break;
        }
    }
}

// Stored frames are untouched; the next AddInput absorbs the change by padding or dropping.
void InputQueue::SetFrameDelay(int32_t delay)
{
    if (delay == m_frameDelay) return;
    m_frameDelay = BoundedDelay(delay);
    Log("frame delay set to %d.\n", m_frameDelay);
}

void InputQueue::AdjustFrameDelay(int32_t delay)
{
    if (delay == m_frameDelay) return;
    int32_t limited = delay;
    // One call moves the delay by at most 5, and a change of 2 or less is ignored: from 4, a
    // request for 12 gives 9 and a request for 6 leaves 4.
    if (limited > m_frameDelay + 5) limited = m_frameDelay + 5;
    if (limited < m_frameDelay - 5) limited = m_frameDelay - 5;
    const int32_t step = limited - m_frameDelay;
    if (step >= -2 && step <= 2) return;
    m_frameDelay = BoundedDelay(limited);
    Log("frame delay set to %d.\n", m_frameDelay);
}

const char* InputQueue::RefusalOf(const GameInput& input) const
{
    if (input.size != m_prediction.size) return "its size is not the session's";
    if (input.frame < 0) return "its frame is negative";
    // A generation is numbered by the first frame of its run.
    if (input.frame < input.generation) return "its frame lies before its generation's first";
    // Far past any frame a session reaches; keeps the frame arithmetic below from overflowing.
    if (input.frame > kLastFrame) return "its frame is out of range";
    const bool sameRun = SameRun(input.generation);
    if (sameRun && input.frame > m_lastUserAddedFrame + 1) return "it skips frames of its generation";
    int32_t expected = sameRun ? m_lastAddedFrame + 1 : input.frame;
    const int32_t target = input.frame + m_frameDelay;
    // A repeated frame ends here as well: 10 with delay 3, after 13 was stored, has expected 14
    // and target 13. Nothing would be stored, so the checks below do not apply.
    if (expected > target) return nullptr; // dropped: the delay shrank
    // At most 127 padding frames and the input itself fill the 128 slots; one more would overwrite
    // the first of them.
    if (target - expected >= kLength) return "it needs more padding frames than the queue holds";
    // With no padding, the frame before the target must be the one stored last.
    if (sameRun && expected == target && target != 0 && m_inputs[PreviousSlotOf(target)].frame != target - 1)
        return "the frame before it is not in the queue";
    // Within a generation the stored frames follow one another; a new one's first padding frame
    // may meet a slot of its own generation left by an earlier run.
    if (!sameRun && expected != 0) {
        const GameInput& previous = m_inputs[PreviousSlotOf(expected)];
        if (previous.generation == input.generation && previous.frame != expected - 1)
            return "its generation's earlier frames are not in the queue";
    }
    // Testing the first frame to be stored is enough: when a stored frame reaches the
    // prediction's, that one moves on or the prediction ends, so later padding cannot overtake it.
    if (m_prediction.generation == input.generation && m_prediction.frame != GameInput::NullFrame &&
        expected > m_prediction.frame)
        return "it is past the frame being predicted";
    return nullptr;
}

int32_t InputQueue::FirstIncorrectFrameFor(const GameInput& input) const
{
    // An existing mark is never replaced, and a prediction for another generation is not compared.
    if (m_firstIncorrectFrame != GameInput::NullFrame || m_prediction.frame == GameInput::NullFrame ||
        m_prediction.generation != input.generation)
        return -1;
    const bool sameRun = SameRun(input.generation);
    const int32_t expected = sameRun ? m_lastAddedFrame + 1 : input.frame;
    const int32_t target = input.frame + m_frameDelay;
    if (expected > target) return -1; // dropped
    const size_t bytes = size_t(m_prediction.StoredSize());
    // All padding frames carry the same bytes, so the first one answers for them all. With
    // expected 11 and target 14, differing padding gives 11; otherwise only the input itself can
    // differ, which gives 14.
    if (expected < target) {
        // Padding repeats the input stored before it, or is empty in a new generation.
        GameInput padding = sameRun ? m_inputs[PreviousSlotOf(expected)] : GameInput{};
        if (std::memcmp(padding.bits, m_prediction.bits, bytes) != 0) return expected;
    }
    return std::memcmp(input.bits, m_prediction.bits, bytes) != 0 ? target : -1;
}

} // namespace rollback
