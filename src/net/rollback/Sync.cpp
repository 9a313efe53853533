/*
 * Keeps the frame count, a ring of saved states and one input queue per player in step, so the
 * game can run ahead on predicted inputs and be corrected later. In a normal frame AddLocalInput
 * and AddRemoteInput fill the queues, SynchronizeInputs reads them for the current frame, and
 * IncrementFrame moves the count and saves the new state. CheckSimulation asks the queues for
 * wrong predictions and passes the earliest frame to AdjustSimulation, which loads it and has the
 * listener play forward again. SyncOnFrame ties in through two marks: one asks CheckSimulation for
 * a re-run, the other cuts a re-run short.
 */
#include "net/rollback/Sync.h"

#include <cstring>

#include "net/rollback/RollbackLog.h"

namespace rollback {

// Both sums start at 0xFFFF, so an empty state gives 0xFFFFFFFF and data is never read, which lets
// null be passed with size 0. For the bytes 01 00 the sums become 0x10000 and 0x1FFFF, fold to 1
// and 0x10000 after the block, and fold again to 1 and 1, giving 0x00010001.
uint32_t Sync_Checksum(const uint8_t* data, int32_t size)
{
    // The sums wrap as 32-bit numbers; the folds shift them arithmetically.
    auto fold = [](uint32_t sum) { return (sum & 0xFFFFu) + uint32_t(int32_t(sum) >> 16); };
    uint32_t sum1 = 0xFFFF, sum2 = 0xFFFF;
    int32_t words = size > 0 ? size / 2 : 0;
    const uint8_t* at = data;
    while (words > 0) {
        const int32_t block = words > 360 ? 360 : words;
        words -= block;
        for (int32_t i = 0; i < block; ++i, at += 2) {
            sum1 += uint32_t(int32_t(int16_t(uint16_t(at[0] | (at[1] << 8)))));
            sum2 += sum1;
        }
        sum1 = fold(sum1);
        sum2 = fold(sum2);
    }
    if (size > 0 && (size & 1) != 0) {
        sum1 += data[size - 1];
        sum2 += sum1;
    }
    return (fold(sum2) << 16) | fold(sum1);
}

Sync::Sync(ConnectStatus* connectStatus) : m_localConnectStatus(connectStatus)
{}

// The saved blocks go back through the listener, so the listener must still exist when this object
// is destroyed.
Sync::~Sync()
{
    for (SavedFrame& saved : m_savedFrames) FreeSaved(saved);
}

void Sync::FreeSaved(SavedFrame& saved)
{
    // The listener is null until Init has run.
    if (m_callbacks != nullptr) {
        if (saved.state != nullptr) m_callbacks->FreeBuffer(saved.state);
        if (saved.aux_state != nullptr) m_callbacks->FreeBuffer(saved.aux_state);
    }
    // The pointers are cleared so that a slot released here is not released again by the next save
    // or the destructor.
    saved.state = nullptr;
    saved.aux_state = nullptr;
}

void Sync::Init(const SyncConfig& config)
{
    m_config = config;
    m_callbacks = config.callbacks;
    m_framecount = 0;
    m_rollingback = false;
    m_maxPredictionFrames = config.num_prediction_frames;
    m_refusedRemoteInputs = 0;
    m_framesResimulated = 0;
    m_barrierRefusals = 0;
    // A negative player count gives no queues, the same as zero. With no queues only the frame
    // count and the saved states are in use.
    m_queues.assign(size_t(config.num_players > 0 ? config.num_players : 0), InputQueue{});
    for (size_t i = 0; i < m_queues.size(); ++i) m_queues[i].Init(int32_t(i), config.input_size);
}

int Sync::AddLocalInput(int queue, GameInput& input, const std::vector<bool>& playerIsActive,
                        std::vector<GameInput>* stored)
{
    ROLLBACK_CHECK(ValidQueue(queue), "queue >= 0 && queue < _config.num_players");
    stored->clear();
    const int32_t behind = m_framecount - GetMinConfirmedFrame(playerIsActive);
    // With a limit of 8 and the lowest confirmed frame at 4, frame 11 is 7 ahead and accepted,
    // while frame 12 is 8 ahead and refused. The first condition matters while nothing is
    // confirmed: the minimum is then -1, so frame 7 counts as 8 ahead, yet it must still be
    // allowed.
    if (m_framecount >= m_maxPredictionFrames && behind >= m_maxPredictionFrames) {
        Log("Rejecting input from emulator: reached prediction barrier.\n");
        ++m_barrierRefusals;
        return kPredictionThreshold;
    }
    // Later frames are saved by IncrementFrame, but nothing comes before frame 0. Without this
    // save a rollback to frame 0 would fail the checks in LoadFrame. A second local player at
    // frame 0 saves it again, and SaveCurrentFrame releases the first block.
    if (m_framecount == 0) SaveCurrentFrame();
    Log("Sending undelayed local frame (%d, %d) to queue %d.\n", m_generation, m_framecount, queue);
    // The caller's input is stamped in place, so whatever generation and frame it carried are
    // overwritten.
    input.generation = m_generation;
    input.frame = m_framecount;
    *stored = m_queues[size_t(queue)].AddInput(input);
    return 0;
}

bool Sync::AddRemoteInput(int queue, const GameInput& input)
{
    // Inputs sent before the peer reached the new generation can still arrive. They are expected,
    // so they are dropped with true and do not count as refusals.
    if (input.generation < m_generation) {
        Log("Dropping received input from old generation frame (%d, %d).\n", input.generation, input.frame);
        return true;
    }
    // The queue number is tested first because it comes with the peer's input and would otherwise
    // index outside the vector.
    const char* refusal = ValidQueue(queue) ? m_queues[size_t(queue)].RefusalOf(input) : "no such queue";
    if (refusal == nullptr) {
        // A frame being predicted that proves wrong is loaded and run again, which the ring of
        // saved frames allows only for its last ten.
        const int32_t incorrect = m_queues[size_t(queue)].FirstIncorrectFrameFor(input);
        // At frame 20 the ring holds frames 11 to 20, so an input that disproves frame 11 is
        // accepted and one that disproves frame 10 is refused. Taking the latter would make
        // AdjustSimulation ask LoadFrame for a state already overwritten.
        if (incorrect != -1 && incorrect < m_framecount - (kSavedFrames - 1))
            refusal = "it proves wrong a prediction older than the frames that can be run again";
    }
    if (refusal != nullptr) {
        Log("Refusing received input (%d, %d, size %d) for queue %d: %s.\n", input.generation, input.frame, input.size,
            queue, refusal);
        ++m_refusedRemoteInputs;
        return false;
    }
    // AddInput takes a reference it may write to, and the caller's input is const.
    GameInput copy = input;
    m_queues[size_t(queue)].AddInput(copy);
    return true;
}

uint32_t Sync::SynchronizeInputs(uint8_t* values, int32_t size)
{
    ROLLBACK_CHECK(size >= m_config.num_players * m_config.input_size,
                   "size >= _config.num_players * _config.input_size");
    // Cleared first, so that players skipped below and bytes past the last player read as zero.
    std::memset(values, 0, size_t(size));
    uint32_t disconnectFlags = 0;
    for (size_t i = 0; i < m_queues.size(); ++i) {
        GameInput input;
        const ConnectStatus* status = m_localConnectStatus != nullptr ? &m_localConnectStatus[i] : nullptr;
        // A disconnected player's inputs stay valid up to last_frame: with last_frame 50, frame 50
        // still reads the queue and frame 51 gets zeros and the flag. With no status array every
        // player counts as connected; otherwise it needs an entry for each queue.
        if (status != nullptr && status->Disconnected() && m_framecount > status->last_frame) {
            // The flags are one 32-bit word, and shifting by 32 or more is undefined.
            if (i < 32) disconnectFlags |= 1u << i;
            continue; // zero bits
        }
        m_queues[i].GetInput(m_generation, m_framecount, &input);
        std::memcpy(values + i * size_t(m_config.input_size), input.bits, size_t(m_config.input_size));
    }
    return disconnectFlags;
}

// Works like SynchronizeInputs but for a frame the caller names, and it takes only what a queue
// holds as confirmed, never a prediction. The disconnect test therefore compares the named frame,
// not the current one.
uint32_t Sync::GetConfirmedInputs(uint8_t* values, int32_t size, int32_t frame)
{
    ROLLBACK_CHECK(size >= m_config.num_players * m_config.input_size,
                   "size >= _config.num_players * _config.input_size");
    std::memset(values, 0, size_t(size));
    uint32_t disconnectFlags = 0;
    for (size_t i = 0; i < m_queues.size(); ++i) {
        const ConnectStatus* status = m_localConnectStatus != nullptr ? &m_localConnectStatus[i] : nullptr;
        if (status != nullptr && status->Disconnected() && frame > status->last_frame) {
            if (i < 32) disconnectFlags |= 1u << i;
            continue;
        }
        GameInput input;
        // A frame the queue no longer holds keeps its zero bytes.
        if (!m_queues[i].GetConfirmedInput(frame, &input)) continue;
        std::memcpy(values + i * size_t(m_config.input_size), input.bits, size_t(m_config.input_size));
    }
    return disconnectFlags;
}

void Sync::IncrementFrame()
{
    // The count moves before the save, so the state stored under frame n is the one from before n
    // is played. Loading n and playing on therefore repeats n itself.
    ++m_framecount;
    SaveCurrentFrame();
}

// Rolls back to the earliest frame that any queue reports as wrong or that SyncOnFrame asked to
// have run again. If the queues report 14 and 12 and the requested frame is 10, the game goes back
// to 10.
void Sync::CheckSimulation()
{
    int32_t firstIncorrect = GameInput::NullFrame;
    for (size_t i = 0; i < m_queues.size(); ++i) {
        const int32_t incorrect = m_queues[i].GetFirstIncorrectFrame();
        Log("considering incorrect frame %d reported by queue %d.\n", incorrect, int(i));
        if (incorrect != GameInput::NullFrame && (firstIncorrect == GameInput::NullFrame || incorrect < firstIncorrect))
            firstIncorrect = incorrect;
    }
    if (firstIncorrect == GameInput::NullFrame && m_rerunFrame == -1) {
        Log("prediction ok.  proceeding.\n");
        return;
    }
    Log("rerunning frame. first_incorrect: %d, _rerun_frame: %d.\n", firstIncorrect, m_rerunFrame);
    int32_t seekTo = firstIncorrect;
    // Here -1 means no frame, so a plain minimum of the two would pick the missing one.
    if (seekTo == -1 || (m_rerunFrame != -1 && m_rerunFrame < seekTo)) seekTo = m_rerunFrame;
    // Cleared before the re-run, because SyncOnFrame records a frame only while this is -1 and may
    // need to do so again during it.
    m_rerunFrame = -1;
    AdjustSimulation(seekTo);
}

void Sync::AdjustSimulation(int32_t seekTo)
{
    // A prediction already proved wrong before the frame asked for (inputs taken in the same poll
    // as a disconnect) must run again too: going back no further would keep the wrong inputs in
    // the frames between.
    for (const InputQueue& queue : m_queues) {
        const int32_t incorrect = queue.GetFirstIncorrectFrame();
        if (incorrect != GameInput::NullFrame && incorrect < seekTo) seekTo = incorrect;
    }
    // Taken before LoadFrame, which sets m_framecount back. From frame 20 to 17 the count is 3:
    // frames 17, 18 and 19 are played again and the game stands at 20 once more.
    const int32_t framecount = m_framecount;
    const int32_t count = framecount - seekTo;
    Log("Reset from: %d, to: %d. Now catching up one frame at the time!\n", framecount, seekTo);
    m_rollingback = true;
    LoadFrame(seekTo);
    ROLLBACK_CHECK(m_framecount == seekTo, "_framecount == seek_to");
    for (InputQueue& queue : m_queues) queue.ResetPrediction(m_framecount);
    // Cleared so that only a SyncOnFrame made during this re-run can end the loop early.
    m_resetOnFrame = -1;
    for (int32_t i = 0; i < count; ++i) {
        ++m_framesResimulated;
        // The listener has to come back into the back end's frame advance, which calls
        // IncrementFrame; this loop does not move the frame count itself.
        m_callbacks->AdvanceFrame();
        if (m_resetOnFrame != -1) {
            // SyncOnFrame marks the frame being played, and that frame's advance then adds one, so
            // a mark at 30 is seen here with the count at 31. The frames after it are not
            // replayed, which is why the check below accepts a count lower than the starting one.
            ROLLBACK_CHECK(m_resetOnFrame == m_framecount - 1, "_reset_on_frame == _framecount - 1");
            break;
        }
    }
    ROLLBACK_CHECK(m_framecount <= framecount, "_framecount <= framecount");
    m_rollingback = false;
    Log("---\n");
}

void Sync::LoadFrame(int32_t frame)
{
    SavedFrame& state = m_savedFrames[uint32_t(frame) % kSavedFrames];
    // Frames ten apart share a slot, so frame 7 is gone once 17 is saved. The stored number tells
    // them apart.
    ROLLBACK_CHECK(state.frame == frame, "state->frame == frame");
    ROLLBACK_CHECK(state.state != nullptr && state.state_size != 0, "state->state && state->state_size");
    Log("=== Loading frame info %d (size: %d  checksum: %08x).\n", state.frame, state.state_size, state.checksum);
    m_callbacks->LoadGameState(state.state, state.state_size, state.aux_state, state.aux_value);
    // Loading also moves the frame count, so the next advance saves over the slot of the following
    // frame.
    m_framecount = state.frame;
    m_lastSavedFrame = state.frame;
}

void Sync::SaveCurrentFrame()
{
    SavedFrame& state = m_savedFrames[uint32_t(m_framecount) % kSavedFrames];
    // Releases the block of the frame ten earlier, or of this same frame when it is saved again
    // during a re-run. The fields are reset before the call so that a listener that writes nothing
    // leaves an empty slot, not stale pointers.
    FreeSaved(state);
    state.state_size = 0;
    state.aux_value = 0;
    state.frame = m_framecount;
    m_callbacks->SaveGameState(&state.state, &state.state_size, &state.aux_state, &state.aux_value);
    state.checksum = state.state != nullptr ? Sync_Checksum(state.state, state.state_size) : Sync_Checksum(nullptr, 0);
    Log("=== Saved frame info %d (size: %d  checksum: %08x).\n", state.frame, state.state_size, state.checksum);
    m_lastSavedFrame = m_framecount;
}

// The reference points into the ring, so its contents change when that slot is saved again. Before
// the first save it is the empty slot 0.
const SavedFrame& Sync::GetLastSavedFrame() const
{
    const int32_t frame = m_lastSavedFrame < 0 ? 0 : m_lastSavedFrame;
    return m_savedFrames[uint32_t(frame) % kSavedFrames];
}

bool Sync::GetFrameChecksum(int32_t frame, uint32_t* checksum) const
{
    if (frame < 0) return false;
    const SavedFrame& state = m_savedFrames[uint32_t(frame) % kSavedFrames];
    // False once the slot has been reused: after frame 20 is saved, asking for frame 10 finds 20
    // there.
    if (state.frame != frame) return false;
    *checksum = state.checksum;
    return true;
}

// Inactive players are passed over, and so are queues that have confirmed nothing: 12, -1 and 9
// give 9. The result is -1 only when no active queue has a confirmed frame.
int32_t Sync::GetMinConfirmedFrame(const std::vector<bool>& playerIsActive)
{
    ROLLBACK_CHECK(playerIsActive.size() == size_t(m_config.num_players),
                   "player_is_active.size() == (size_t)_config.num_players");
    int32_t minimum = -1;
    for (size_t i = 0; i < m_queues.size(); ++i) {
        if (!playerIsActive[i]) continue;
        const int32_t confirmed = m_queues[i].GetLastConfirmedFrame();
        Log("considering last confirmed frame %d reported by queue %d.\n", confirmed, int(i));
        if (confirmed != -1 && (minimum == -1 || confirmed < minimum)) minimum = confirmed;
    }
    return minimum;
}

// Succeeds when no active queue's last confirmed frame lies behind the current one. On success
// without startGeneration nothing changes.
bool Sync::SyncOnFrame(bool startGeneration, const std::vector<bool>& playerIsActive)
{
    const int32_t minimum = GetMinConfirmedFrame(playerIsActive);
    Log("SyncOnFrame _framecount: %d, min_confirmed_frame: %d.\n", m_framecount, minimum);
    if (minimum != -1 && minimum < m_framecount) {
        // Makes CheckSimulation run this frame again even if every prediction turns out right. An
        // earlier request is kept, since going back to it replays this frame too.
        if (m_rerunFrame == -1) m_rerunFrame = m_framecount;
        return false;
    }
    Log("SyncOnFrame sync succeeded!.\n");
    if (!startGeneration) return true;
    m_resetOnFrame = m_lastConfirmedFrame = m_framecount;
    // The new generation is named after the first frame that belongs to it: a synchronisation on
    // frame 30 starts generation 31. From then on AddRemoteInput drops inputs stamped with a lower
    // generation, and the queues are told to discard up to the same point.
    m_generation = m_framecount + 1;
    for (InputQueue& queue : m_queues) {
        queue.DiscardFrames(m_generation, m_generation);
        queue.ResetPrediction(m_framecount);
    }
    return true;
}

void Sync::SetFrameDelay(int queue, int32_t delay)
{
    ROLLBACK_CHECK(ValidQueue(queue), "queue >= 0 && queue < _config.num_players");
    m_queues[size_t(queue)].SetFrameDelay(delay);
}

void Sync::AdjustFrameDelay(int queue, int32_t delay)
{
    ROLLBACK_CHECK(ValidQueue(queue), "queue >= 0 && queue < _config.num_players");
    m_queues[size_t(queue)].AdjustFrameDelay(delay);
}

int32_t Sync::GetFrameDelay(int queue) const
{
    ROLLBACK_CHECK(ValidQueue(queue), "queue >= 0 && queue < _config.num_players");
    return m_queues[size_t(queue)].GetFrameDelay();
}

} // namespace rollback
