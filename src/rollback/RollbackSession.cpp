/*
 * Holds the one back end of a rollback session and forwards the game's calls to it. A start
 * chooses it: a single player gets the local back end, other counts get whatever the networked
 * hook supplies, and a sync test gets its own. While none is in place, the forwarded calls answer
 * kErrorNoBackend, or -1 for the confirmed frame. Idle does the polling and refreshes the network
 * record, so it has to be called regularly.
 */
#include "rollback/RollbackSession.h"

#include <utility>

#include "net/rollback/RollbackLog.h"
#include "net/rollback/SinglePlayerBackend.h"
#include "net/rollback/SyncTestBackend.h"

using namespace rollback;

// Handed out by reference so that the networked provider can be set; that must happen before a
// StartSession with a player count other than 1.
RollbackSessionHooks& RollbackSession_Hooks()
{
    static RollbackSessionHooks hooks;
    return hooks;
}

// The swap comes first, so while the old back end is being destroyed m_backend already names the
// new one, or null, and never the one going away.
void RollbackSession::Replace(std::unique_ptr<rollback::Backend> backend)
{
    std::swap(m_backend, backend);
    backend.reset();
}

// Answers 0 even if no back end results, as with 2 players and no provider. The previous one is
// dropped all the same, and later calls then report kErrorNoBackend.
int32_t RollbackSession::StartSession(SessionListener* listener, const char* gameName, int32_t playerCount,
                                      int32_t inputSize, uint16_t localPort, uint64_t gameValue, uint8_t manualStart,
                                      uint8_t playerPrefs)
{
    if (playerCount == 1) {
        // The new back end is fully built before Replace lets the old one go, so both exist for a
        // moment.
        Replace(std::make_unique<SinglePlayerBackend>(listener, manualStart != 0, playerPrefs != 0));
    } else {
        const auto provider = RollbackSession_Hooks().networked;
        Replace(provider ? provider(listener, gameName, playerCount, inputSize, localPort, gameValue, manualStart != 0,
                                    playerPrefs != 0)
                         : nullptr);
    }
    return 0;
}

int32_t RollbackSession::StartSyncTest(SessionListener* listener, const char* gameName, int32_t playerCount,
                                       int32_t inputSize, uint8_t manualStart, uint8_t playerPrefs)
{
    std::unique_ptr<SyncTestBackend> backend =
        SyncTestBackend::Create(listener, gameName, playerCount, inputSize, manualStart != 0, playerPrefs != 0);
    // The test setting: a run that must never mismatch ends at the first one, with its exit code.
    if (backend != nullptr && EnvFlag(kSyncTestFatalSetting)) backend->SetMismatchFatal(true);
    Replace(std::move(backend));
    return 0;
}

int32_t RollbackSession::SendChat(const char* text, uint32_t destination)
{
    return m_backend ? m_backend->SendChat(text, destination) : kErrorNoBackend;
}

int32_t RollbackSession::AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t size)
{
    return m_backend ? m_backend->AddLocalInput(handle, bytes, size) : kErrorNoBackend;
}

int32_t RollbackSession::AddPlayer(const RollbackPlayer& player, int32_t* handle)
{
    return m_backend ? m_backend->AddPlayer(player, handle) : kErrorNoBackend;
}

int32_t RollbackSession::AdvanceFrame()
{
    return m_backend ? m_backend->AdvanceFrame() : kErrorNoBackend;
}

// Frames count from 0, so -1 cannot be mistaken for a confirmed frame.
int32_t RollbackSession::GetConfirmedFrame()
{
    return m_backend ? m_backend->GetConfirmedFrame() : -1;
}

// Polls first and copies the figures afterwards, so they include what this poll brought in. The
// answer returned is that of the poll.
int32_t RollbackSession::Idle()
{
    if (!m_backend) return kErrorNoBackend;
    const int32_t answer = m_backend->DoPoll();
    // The local back ends have no network figures and leave the record as it is.
    m_backend->UpdateNetworkInfo(&m_networkInfo);
    return answer;
}

int32_t RollbackSession::SetExtraNetworkLatency(int32_t milliseconds)
{
    return m_backend ? m_backend->SetExtraNetworkLatency(milliseconds) : kErrorNoBackend;
}

int32_t RollbackSession::SetFrameDelay(int32_t frames)
{
    return m_backend ? m_backend->SetFrameDelay(frames) : kErrorNoBackend;
}

int32_t RollbackSession::SetLocalPlayerPrefs(const uint8_t* bytes, uint32_t size)
{
    return m_backend ? m_backend->SetLocalPlayerPrefs(bytes, size) : kErrorNoBackend;
}

int32_t RollbackSession::SetPlayerPrefs(const uint8_t* bytes, uint32_t size, uint32_t player)
{
    return m_backend ? m_backend->SetPlayerPrefs(bytes, size, player) : kErrorNoBackend;
}

int32_t RollbackSession::StartGame()
{
    return m_backend ? m_backend->StartGame() : kErrorNoBackend;
}

int32_t RollbackSession::SyncOnFrame(uint8_t startGeneration)
{
    return m_backend ? m_backend->SyncOnFrame(startGeneration) : kErrorNoBackend;
}

int32_t RollbackSession::SyncInput(uint8_t* values, int32_t size, uint32_t* disconnectFlags)
{
    return m_backend ? m_backend->SyncInput(values, size, disconnectFlags) : kErrorNoBackend;
}

int32_t RollbackSession::SetRandomInput(uint8_t on)
{
    return m_backend ? m_backend->SetRandomInput(on) : kErrorNoBackend;
}
