#pragma once
// InputQueue: one player's inputs frame by frame, with the player's frame delay, predictions for
// frames not yet received and the first frame whose prediction proved wrong.
//
// Frame f lives in slot f mod 128; a slot is valid for f only while its frame field is f. The
// ring has fixed storage: nothing grows per frame but the list AddInput returns. The synchroniser
// is the only caller; inputs that come from a peer are first vetted by RefusalOf, so that nothing
// a peer sends can trip the queue's consistency checks.

#include <cstdint>
#include <vector>

#include "net/rollback/GameInput.h"

namespace rollback {

class InputQueue {
public:
    static constexpr int kLength = 128;

    void Init(int32_t id, int32_t inputSize);

    // Stores input (whose frame becomes the frame it is stored under) after any padding frames;
    // answers everything stored, the input last, or nothing when the input was dropped because
    // the delay shrank.
    std::vector<GameInput> AddInput(GameInput& input);
    // True for a confirmed input, false for a prediction.
    bool GetInput(int32_t generation, int32_t requestedFrame, GameInput* out);
    bool GetConfirmedInput(int32_t requestedFrame, GameInput* out) const;
    int32_t GetFirstIncorrectFrame() const { return m_firstIncorrectFrame; }
    int32_t GetLastConfirmedFrame() const;
    void ResetPrediction(int32_t frame);
    void DiscardFrames(int32_t startFrame, int32_t currentGeneration);
    void SetFrameDelay(int32_t delay);
    void AdjustFrameDelay(int32_t delay);
    int32_t GetFrameDelay() const { return m_frameDelay; }

    // Why AddInput could not take this input from a peer without breaking a consistency check,
    // or null when it can (it may still be dropped, which is no fault).
    const char* RefusalOf(const GameInput& input) const;
    // The frame AddInput would mark as the first wrong prediction when given input, or -1; for
    // an input RefusalOf accepts.
    int32_t FirstIncorrectFrameFor(const GameInput& input) const;

    int32_t Id() const { return m_id; }
    int32_t LastUserAddedFrame() const { return m_lastUserAddedFrame; }
    int32_t LastAddedFrameGeneration() const { return m_lastAddedFrameGeneration; }
    const GameInput& Prediction() const { return m_prediction; }

private:
    struct Prepared {
        int32_t target;
        std::vector<GameInput> padding;
    };
    Prepared PrepareQueueForFrame(int32_t generation, int32_t frame);
    void AddDelayedInputToQueue(const GameInput& input, int32_t frameNumber);
    // Whether a generation's next input must follow the last one stored.
    bool SameRun(int32_t generation) const { return generation == m_lastAddedFrameGeneration; }
    static int SlotOf(int32_t frame) { return int(uint32_t(frame) % kLength); }
    static int PreviousSlotOf(int32_t frame) { return int((uint32_t(frame) + kLength - 1) % kLength); }

    int32_t m_id = 0;
    int32_t m_lastUserAddedFrame = -1;
    int32_t m_lastAddedFrame = -1;
    int32_t m_lastAddedFrameGeneration = -1;
    int32_t m_firstIncorrectFrame = GameInput::NullFrame;
    int32_t m_lastFrameRequested = -1;
    int32_t m_frameDelay = 0;
    GameInput m_inputs[kLength];
    GameInput m_prediction;
};

} // namespace rollback
