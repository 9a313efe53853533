#pragma once
// RollbackSession: the one object through which the game side talks to the current rollback back
// end. It makes the back end that suits the game, forwards each request to it, and answers for a
// missing one: kErrorNoBackend (1), or -1 for the confirmed frame.
//
// A networked game (more than one player outside a sync test) needs a back end this runner does
// not carry; the session provider hook may supply one (a test host does), otherwise the facade
// stays without a back end.

#include <cstdint>
#include <memory>
#include <utility>

#include "net/rollback/Backend.h"
#include "net/rollback/NetworkInfo.h"
#include "net/rollback/SessionListener.h"

// The environment setting that makes a sync test's first mismatch end the run (exit code 71).
constexpr const char* kSyncTestFatalSetting = "rollback_synctest_fatal";

// The game name handed to the back ends.
constexpr const char* kRollbackGameName = "tarnwick";

struct RollbackSessionHooks {
    // A networked back end for the arguments of StartSession, or null.
    std::unique_ptr<rollback::Backend> (*networked)(rollback::SessionListener* listener, const char* gameName,
                                                    int32_t playerCount, int32_t inputSize, uint16_t localPort,
                                                    uint64_t gameValue, bool manualStart,
                                                    bool playerPrefs) = nullptr;
};
RollbackSessionHooks& RollbackSession_Hooks();

class RollbackSession {
public:
    RollbackSession() = default;
    RollbackSession(const RollbackSession&) = delete;
    RollbackSession& operator=(const RollbackSession&) = delete;

    // One player: the single-player back end, whatever the networked arguments; otherwise the
    // provider's back end. Always 0.
    int32_t StartSession(rollback::SessionListener* listener, const char* gameName, int32_t playerCount,
                         int32_t inputSize, uint16_t localPort, uint64_t gameValue, uint8_t manualStart,
                         uint8_t playerPrefs);
    int32_t StartSyncTest(rollback::SessionListener* listener, const char* gameName, int32_t playerCount,
                          int32_t inputSize, uint8_t manualStart, uint8_t playerPrefs);

    int32_t AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t size);
    int32_t AddPlayer(const rollback::RollbackPlayer& player, int32_t* handle);
    int32_t AdvanceFrame();
    int32_t GetConfirmedFrame();
    // The back end's poll, then its network information refreshed into the facade's record.
    int32_t Idle();
    int32_t SetExtraNetworkLatency(int32_t milliseconds);
    int32_t SetFrameDelay(int32_t frames);
    int32_t SetLocalPlayerPrefs(const uint8_t* bytes, uint32_t size);
    int32_t SetPlayerPrefs(const uint8_t* bytes, uint32_t size, uint32_t player);
    int32_t StartGame();
    int32_t SyncOnFrame(uint8_t startGeneration);
    int32_t SyncInput(uint8_t* values, int32_t size, uint32_t* disconnectFlags);
    int32_t SetRandomInput(uint8_t on);
    // To one player, or to every player with 0xFFFFFFFF.
    int32_t SendChat(const char* text, uint32_t destination);
    // True the first time only: a game tells its author once that its session carries no chat.
    bool FirstChatRefusal() { return !std::exchange(m_chatRefused, true); }

    rollback::Backend* Backend() const { return m_backend.get(); }
    // The figures the back end refreshes after each poll, with the size and instance count of the
    // last saved state (state_bytes, saved_instances), which the listener's save writes.
    rollback::RollbackNetworkInfo& NetworkInfo() { return m_networkInfo; }

private:
    // The new back end is in place before the old one goes.
    void Replace(std::unique_ptr<rollback::Backend> backend);

    std::unique_ptr<rollback::Backend> m_backend;
    rollback::RollbackNetworkInfo m_networkInfo;
    bool m_chatRefused = false;
};
