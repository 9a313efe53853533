#pragma once
// SyncTestBackend: one machine plays every player and runs every frame twice, once live and once
// again from the state saved a frame earlier with the same inputs, comparing the checksums of
// the two runs, so that game code that is not deterministic shows up on the frame it happens.
//
// A mismatch writes two lines to standard error, has the listener log both states and compare
// them, and stops for the developer: a trap when a debugger is attached; otherwise the run goes
// on, or ends with kMismatchExitCode where the test setting asks for it.

#include <memory>
#include <vector>

#include "net/rollback/GameInput.h"
#include "net/rollback/LocalBackend.h"
#include "net/rollback/Sync.h"

namespace rollback {

class SyncTestBackend final : public LocalBackend {
public:
    static constexpr int kMismatchExitCode = 71;
    static constexpr int32_t kMaxPlayers = 32;

    // Null when the input size is not 1 to 30 bytes or the player count not 1 to kMaxPlayers.
    static std::unique_ptr<SyncTestBackend> Create(SessionListener* listener, const char* gameName, int32_t playerCount,
                                                   int32_t inputSize, bool manualStart, bool playerPrefs);

    int32_t AddPlayer(const RollbackPlayer& player, int32_t* handle) override;
    int32_t AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t size) override;
    // Writes player count x input size bytes, player p's from p x input size, within size.
    int32_t SyncInput(uint8_t* values, int32_t size, uint32_t* disconnectFlags) override;
    int32_t AdvanceFrame() override;
    int32_t SetRandomInput(uint8_t on) override;
    int32_t SyncOnFrame(uint8_t startGeneration) override;
    int32_t SetPlayerPrefs(const uint8_t* bytes, uint32_t size, uint32_t player) override;
    int32_t GetConfirmedFrame() override;

    // The test setting: a mismatch ends the process instead of letting the run go on.
    void SetMismatchFatal(bool on) { m_mismatchFatal = on; }
    const Sync& GetSync() const { return m_sync; }
    int32_t LastVerifiedFrame() const { return m_lastVerifiedFrame; }

private:
    SyncTestBackend(SessionListener* listener, int32_t playerCount, int32_t inputSize, bool manualStart,
                    bool playerPrefs);
    void StopForDeveloper();

    Sync m_sync{nullptr};
    int32_t m_playerCount;
    int32_t m_inputSize;
    int32_t m_lastVerifiedFrame = 0;
    int32_t m_syncOnFrameMark = -1;
    bool m_rollingBack = false;
    bool m_randomInput = true;
    bool m_mismatchFatal = false;
    std::vector<GameInput> m_currentInputs;
    std::vector<GameInput> m_lastInputs;
    std::vector<GameInput> m_savedInputs;
    int32_t m_savedFrameNumber = 0;
    uint32_t m_savedChecksum = 0;
    std::vector<uint8_t> m_savedState;
};

} // namespace rollback
