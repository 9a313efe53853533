#pragma once
// SinglePlayerBackend: one player, no peers and no saved states; the local input passes
// straight through, and every frame played counts as confirmed.

#include "net/rollback/GameInput.h"
#include "net/rollback/LocalBackend.h"

namespace rollback {

class SinglePlayerBackend final : public LocalBackend {
public:
    SinglePlayerBackend(SessionListener* listener, bool manualStart, bool playerPrefs)
        : LocalBackend(listener, manualStart, playerPrefs)
    {}

    int32_t AddPlayer(const RollbackPlayer& player, int32_t* handle) override;
    // The bytes of every call in one frame are ORed together; at most 30 are taken.
    int32_t AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t size) override;
    int32_t SyncInput(uint8_t* values, int32_t size, uint32_t* disconnectFlags) override;
    int32_t AdvanceFrame() override;
    int32_t SyncOnFrame(uint8_t /*startGeneration*/) override { return kErrorOk; }
    int32_t GetConfirmedFrame() override { return m_currentFrame; }

private:
    int32_t m_currentFrame = -1;
    uint8_t m_input[GameInput::kCapacity] = {};
};

} // namespace rollback
