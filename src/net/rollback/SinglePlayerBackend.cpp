/*
 * Gathers the local player's input during a frame, hands it to the game and clears it on the
 * advance, so each frame calls AddLocalInput, then SyncInput, then AdvanceFrame.
 */
#include "net/rollback/SinglePlayerBackend.h"

#include <cstring>

namespace rollback {
namespace {

int32_t BytesWithin(int32_t size)
{
    // A negative size would otherwise turn into a huge size_t in SyncInput's copy.
    return size < 0 ? 0 : (size > GameInput::kCapacity ? GameInput::kCapacity : size);
}

} // namespace

int32_t SinglePlayerBackend::AddPlayer(const RollbackPlayer& player, int32_t* handle)
{
    if (player.player_num != 1) return kErrorPlayerOutOfRange;
    *handle = 0;
    return kErrorOk;
}

int32_t SinglePlayerBackend::AddLocalInput(int32_t /*handle*/, const uint8_t* bytes, int32_t size)
{
    if (!m_running) return kErrorNotSynchronized;
    const int32_t count = BytesWithin(size);
    for (int32_t i = 0; i < count; ++i) m_input[i] |= bytes[i];
    return kErrorOk;
}

int32_t SinglePlayerBackend::SyncInput(uint8_t* values, int32_t size, uint32_t* disconnectFlags)
{
    std::memcpy(values, m_input, size_t(BytesWithin(size)));
    *disconnectFlags = 0;
    return kErrorOk;
}

int32_t SinglePlayerBackend::AdvanceFrame()
{
    ++m_currentFrame;
    // AddLocalInput only sets bits, so without this clearing a button once pressed would stay
    // pressed.
    std::memset(m_input, 0, sizeof m_input);
    return kErrorOk;
}

} // namespace rollback
