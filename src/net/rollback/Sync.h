#pragma once
// Sync: the synchroniser every back end owns. It numbers the frames, saves each frame's state
// through the listener in a ring of ten, refuses local input past the prediction barrier, hands
// the game every player's input for a frame (confirmed or predicted) and, when a prediction
// proves wrong, loads the first wrong frame and runs the game forward again to the present.
//
// The ring holds ten frames, so a rollback reaches at most nine back; the barrier keeps
// predictions within that. Inputs from peers are vetted before they reach a queue (see
// AddRemoteInput): what a peer sends is refused and counted, never asserted on.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/rollback/GameInput.h"
#include "net/rollback/InputQueue.h"
#include "net/rollback/SessionListener.h"

namespace rollback {

// One per player queue, owned and written by the networked back end; the same 8 bytes travel
// in peer messages.
struct ConnectStatus {
    uint32_t bits = 0; // bit 0 disconnected, bits 1 to 31 the player's generation
    int32_t last_frame = -1;

    bool Disconnected() const { return (bits & 1u) != 0; }
    void SetDisconnected(bool on) { bits = on ? (bits | 1u) : (bits & ~1u); }
    // Signed 31 bits: all ones read -1.
    int32_t Generation() const { return int32_t(bits) >> 1; }
    void SetGeneration(int32_t generation) { bits = (uint32_t(generation) << 1) | (bits & 1u); }
};

struct SyncConfig {
    SessionListener* callbacks = nullptr;
    int32_t num_prediction_frames = 0;
    int32_t num_players = 0;
    int32_t input_size = 0; // bytes per player, 1 to 30 when there are players
};

struct SavedFrame {
    uint8_t* state = nullptr;
    int32_t state_size = 0;
    void* aux_state = nullptr; // the instance id list saved with the state
    int32_t aux_value = 0;     // its length
    int32_t frame = 0;
    uint32_t checksum = 0;
};

// The checksum of a saved state: two running sums over signed 16-bit little-endian words, an
// odd last byte added unsigned.
uint32_t Sync_Checksum(const uint8_t* data, int32_t size);

class Sync {
public:
    static constexpr int kSavedFrames = 10;
    // A local input that the barrier refuses.
    static constexpr int kPredictionThreshold = 4;

    explicit Sync(ConnectStatus* connectStatus);
    ~Sync();
    Sync(const Sync&) = delete;
    Sync& operator=(const Sync&) = delete;

    void Init(const SyncConfig& config);

    // 0, or 4 at the prediction barrier; stored receives what the queue stored.
    int AddLocalInput(int queue, GameInput& input, const std::vector<bool>& playerIsActive,
                      std::vector<GameInput>* stored);
    // False (logged and counted) for an input no correct peer sends; true when stored or
    // dropped as outdated.
    bool AddRemoteInput(int queue, const GameInput& input);
    uint32_t SynchronizeInputs(uint8_t* values, int32_t size);
    uint32_t GetConfirmedInputs(uint8_t* values, int32_t size, int32_t frame);

    void IncrementFrame();
    void CheckSimulation();
    // Loads seekTo, or the first frame a prediction proved wrong when that is earlier, and runs
    // the game forward again to the present frame.
    void AdjustSimulation(int32_t seekTo);
    void LoadFrame(int32_t frame);
    void SaveCurrentFrame();
    const SavedFrame& GetLastSavedFrame() const;
    int32_t GetLastSavedFrameNumber() const { return m_lastSavedFrame; }
    bool GetFrameChecksum(int32_t frame, uint32_t* checksum) const;

    void SetLastConfirmedFrame(int32_t frame) { m_lastConfirmedFrame = frame; }
    int32_t GetLastConfirmedFrame() const { return m_lastConfirmedFrame; }
    int32_t GetMinConfirmedFrame(const std::vector<bool>& playerIsActive);
    bool SyncOnFrame(bool startGeneration, const std::vector<bool>& playerIsActive);

    void SetFrameDelay(int queue, int32_t delay);
    void AdjustFrameDelay(int queue, int32_t delay);
    int32_t GetFrameDelay(int queue) const;

    int32_t GetFrameCount() const { return m_framecount; }
    int32_t GetGeneration() const { return m_generation; }
    bool InRollback() const { return m_rollingback; }
    int32_t GetRerunFrame() const { return m_rerunFrame; }
    int32_t GetResetOnFrame() const { return m_resetOnFrame; }
    // Remote inputs refused since Init.
    int32_t RefusedRemoteInputs() const { return m_refusedRemoteInputs; }
    // Frames run again by rollbacks, and local inputs refused at the barrier, since Init.
    int32_t FramesResimulated() const { return m_framesResimulated; }
    int32_t BarrierRefusals() const { return m_barrierRefusals; }
    const InputQueue& Queue(int queue) const { return m_queues[size_t(queue)]; }

private:
    bool ValidQueue(int queue) const { return queue >= 0 && size_t(queue) < m_queues.size(); }
    void FreeSaved(SavedFrame& saved);

    SessionListener* m_callbacks = nullptr;
    SavedFrame m_savedFrames[kSavedFrames];
    int32_t m_lastSavedFrame = -1;
    SyncConfig m_config;
    bool m_rollingback = false;
    int32_t m_lastConfirmedFrame = -1;
    int32_t m_generation = 0;
    int32_t m_resetOnFrame = -1;
    int32_t m_rerunFrame = -1;
    int32_t m_framecount = 0;
    int32_t m_maxPredictionFrames = 0;
    int32_t m_refusedRemoteInputs = 0;
    int32_t m_framesResimulated = 0;
    int32_t m_barrierRefusals = 0;
    std::vector<InputQueue> m_queues;
    ConnectStatus* m_localConnectStatus;
};

} // namespace rollback
