/*
 * Plays each frame live, then loads the last verified state and has the listener play the frame
 * again, comparing the two results. The live AdvanceFrame starts the second run, during which the
 * game calls SyncInput and AdvanceFrame once more; m_rollingBack tells those inner calls from the
 * live ones. SyncInput must come before AdvanceFrame in a frame, because it records the inputs
 * that the second run repeats. Only the frame count and saved states of Sync take part, while the
 * inputs are held here.
 */
#include "net/rollback/SyncTestBackend.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "net/rollback/RollbackRandom.h"
#include "platform/Debugger.h"

namespace rollback {

std::unique_ptr<SyncTestBackend> SyncTestBackend::Create(SessionListener* listener, const char* /*gameName*/,
                                                         int32_t playerCount, int32_t inputSize, bool manualStart,
                                                         bool playerPrefs)
{
    // The limits are tested before construction because the loops over players and bytes rely on
    // them: a larger input size would run past the bits of a GameInput.
    if (inputSize < 1 || inputSize > GameInput::kCapacity) return nullptr;
    if (playerCount < 1 || playerCount > kMaxPlayers) return nullptr;
    // The constructor is private, so std::make_unique could not reach it.
    return std::unique_ptr<SyncTestBackend>(
        new SyncTestBackend(listener, playerCount, inputSize, manualStart, playerPrefs));
}

SyncTestBackend::SyncTestBackend(SessionListener* listener, int32_t playerCount, int32_t inputSize, bool manualStart,
                                 bool playerPrefs)
    : LocalBackend(listener, manualStart, playerPrefs), m_playerCount(playerCount), m_inputSize(inputSize)
{
    SyncConfig config;
    config.callbacks = listener;
    config.num_prediction_frames = 8;
    m_sync.Init(config); // no queues: only the frame count and the saved states are used
    GameInput empty;
    empty.Init(nullptr, inputSize);
    m_currentInputs.assign(size_t(playerCount), empty);
    // All three lists get one entry per player here and are later only assigned from one another,
    // so a valid handle indexes each of them.
    m_lastInputs = m_savedInputs = m_currentInputs;
}

int32_t SyncTestBackend::AddPlayer(const RollbackPlayer& player, int32_t* handle)
{
    if (player.player_num < 1 || player.player_num > m_playerCount) return kErrorPlayerOutOfRange;
    *handle = player.player_num - 1;
    return kErrorOk;
}

int32_t SyncTestBackend::AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t size)
{
    if (!m_running) return kErrorNotSynchronized;
    if (handle < 0 || handle >= m_playerCount) return kErrorPlayerOutOfRange;
    GameInput& input = m_currentInputs[size_t(handle)];
    // The cap is the capacity of a GameInput, not the session's input size. Bytes beyond the input
    // size are kept but never handed out by SyncInput.
    const int32_t count = size < 0 ? 0 : (size > GameInput::kCapacity ? GameInput::kCapacity : size);
    for (int32_t i = 0; i < count; ++i) input.bits[i] |= bytes[i];
    return kErrorOk;
}

int32_t SyncTestBackend::SyncInput(uint8_t* values, int32_t size, uint32_t* disconnectFlags)
{
    if (!m_rollingBack) {
        // Frame 0 has no advance before it to save its state, and the first check loads exactly
        // that frame.
        if (m_sync.GetFrameCount() == 0) m_sync.SaveCurrentFrame();
        if (m_randomInput && m_playerCount >= 2) {
            // Starts at 1 so that player 0 keeps the real local input. Numbers are drawn in the
            // live run only; the second run takes the saved ones, so it does not move the
            // generator on.
            for (int32_t p = 1; p < m_playerCount; ++p)
                for (int32_t i = 0; i < m_inputSize; ++i)
                    m_currentInputs[size_t(p)].bits[i] = uint8_t(RollbackRandom_Next());
        }
        m_lastInputs = m_currentInputs;
    } else {
        m_lastInputs = m_savedInputs;
    }
    for (int32_t p = 0; p < m_playerCount; ++p) {
        const int32_t at = p * m_inputSize;
        // A player is written whole or not at all: with two players of 4 bytes and a size of 7,
        // only player 0 is written and the remaining bytes are left as they were.
        if (at + m_inputSize > size) break; // the caller's buffer ends here
        std::memcpy(values + at, m_lastInputs[size_t(p)].bits, size_t(m_inputSize));
    }
    *disconnectFlags = 0;
    return kErrorOk;
}

int32_t SyncTestBackend::AdvanceFrame()
{
    const int32_t before = m_sync.GetFrameCount();
    m_sync.IncrementFrame();
    for (GameInput& input : m_currentInputs) std::memset(input.bits, 0, sizeof input.bits);
    // Without this return the second run would start a check of its own, and so on without end.
    if (m_rollingBack) return kErrorOk; // the re-run frame's own advance

    const int32_t frame = m_sync.GetFrameCount();
    m_savedFrameNumber = frame;
    m_savedInputs = m_lastInputs;
    const SavedFrame& saved = m_sync.GetLastSavedFrame();
    // Copied because the second run saves the same frame number into the same slot, which releases
    // the live run's block.
    m_savedState.assign(saved.state, saved.state + (saved.state != nullptr ? saved.state_size : 0));
    m_savedChecksum = saved.checksum;

    // The frame of a synchronisation and the one after it are not checked.
    if (m_syncOnFrameMark != -1 && (before == m_syncOnFrameMark || before == m_syncOnFrameMark + 1)) {
        // Counting the skipped frame as verified moves the next starting point past it. With the
        // mark at 30, the advances to 31 and 32 are skipped, and the next check loads 32.
        m_lastVerifiedFrame = frame;
        return kErrorOk;
    }
    if (frame <= m_lastVerifiedFrame) return kErrorOk;

    // Usually the frame before: at frame 5 this loads 4, and the second run brings the count back
    // to 5. The flag must be set before the listener is called, as the inner SyncInput and
    // AdvanceFrame depend on it.
    m_sync.LoadFrame(m_lastVerifiedFrame);
    m_rollingBack = true;
    m_listener->AdvanceFrame();

    // Catches a second run in which the game did not advance the back end exactly once.
    if (m_sync.GetFrameCount() != m_savedFrameNumber) {
        std::cerr << "Frame number " << m_sync.GetFrameCount() << " does not match saved frame number "
                  << m_savedFrameNumber << std::endl;
        StopForDeveloper();
    }
    const SavedFrame& rerun = m_sync.GetLastSavedFrame();
    if (rerun.checksum != m_savedChecksum) {
        // Both states are logged before stopping, since StopForDeveloper may end the process.
        m_listener->LogGameState("state-original.log", m_savedState.data(), int32_t(m_savedState.size()));
        m_listener->LogGameState("state-rollback.log", rerun.state, rerun.state_size);
        m_listener->CompareStates(m_savedState.data(), int32_t(m_savedState.size()), rerun.state, rerun.state_size);
        std::cerr << "Checksum for frame " << frame << " does not match saved (" << rerun.checksum
                  << " != " << m_savedChecksum << ")" << std::endl;
        StopForDeveloper();
    }
    // Reached after a mismatch too when the run goes on. The next check then starts from the
    // second run's state, so one difference is not reported again on each later frame.
    m_lastVerifiedFrame = frame;
    m_rollingBack = false;
    return kErrorOk;
}

int32_t SyncTestBackend::SetRandomInput(uint8_t on)
{
    m_randomInput = on != 0;
    return kErrorOk;
}

int32_t SyncTestBackend::SyncOnFrame(uint8_t /*startGeneration*/)
{
    // AdvanceFrame compares this mark with the frame it has just finished to decide whether to
    // skip the check.
    m_syncOnFrameMark = m_sync.GetFrameCount();
    return kErrorOk;
}

int32_t SyncTestBackend::SetPlayerPrefs(const uint8_t* bytes, uint32_t size, uint32_t player)
{
    return PostPlayerPrefs(bytes, size, int32_t(player));
}

int32_t SyncTestBackend::GetConfirmedFrame()
{
    // In the live run the current frame is not finished, so the one before it is given; in the
    // second run the frame's inputs are already fixed. Frame 5 gives 4 live and 5 when repeated,
    // and frame 0 gives 0 in both.
    const int32_t frame = m_rollingBack ? m_sync.GetFrameCount() : m_sync.GetFrameCount() - 1;
    return frame < 0 ? 0 : frame;
}

void SyncTestBackend::StopForDeveloper()
{
    // Without a debugger the trap would end the process instead of stopping in it.
    if (Debugger_IsAttached()) {
        std::raise(SIGTRAP);
        return;
    }
    if (m_mismatchFatal) {
        // _Exit does not flush the C streams, so logs still in their buffers would be lost without
        // this.
        std::fflush(nullptr);
        std::_Exit(kMismatchExitCode);
    }
}

} // namespace rollback
