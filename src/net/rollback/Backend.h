#pragma once
// Backend: the interface through which the session facade drives a rollback back end, with the
// core's error codes. Operations a back end does not support answer kErrorUnsupported.

#include <cstdint>

namespace rollback {

enum RollbackErrorCode : int32_t {
    kErrorOk = 0,
    kErrorNoBackend = 1,
    kErrorPlayerOutOfRange = 3,
    kErrorPredictionThreshold = 4,
    kErrorUnsupported = 5,
    kErrorNotSynchronized = 6,
    kErrorInRollback = 7,
    kErrorPlayerDisconnected = 9,
    kErrorTooManySpectators = 10,
    kErrorInvalidRequest = 11,
    kErrorSyncOnFrameFailed = 12,
    kErrorInvalidUserToken = 13,
    kErrorPrefsTooLong = 14,
};

enum RollbackPlayerType : int32_t { kPlayerLocal = 0, kPlayerRemote = 1, kPlayerSpectator = 2 };

struct RollbackPlayer {
    int32_t type = kPlayerLocal;
    int32_t player_num = 0; // counted from 1
    uint32_t address = 0;   // IPv4, network byte order (remote players and spectators)
    uint16_t port = 0;      // host byte order
};

// The 20-byte statistics record; its fields are the networked back end's.
struct RollbackNetworkStats {
    int32_t values[5] = {};
};
static_assert(sizeof(RollbackNetworkStats) == 20);

// The facade's network information, read by the networked back end only.
struct RollbackNetworkInfo;

class Backend {
public:
    virtual ~Backend() = default;
    virtual int32_t DoPoll() { return kErrorOk; }
    virtual int32_t AddPlayer(const RollbackPlayer& player, int32_t* handle) = 0;
    virtual int32_t AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t size) = 0;
    virtual int32_t SyncInput(uint8_t* values, int32_t size, uint32_t* disconnectFlags) = 0;
    virtual int32_t AdvanceFrame() { return kErrorOk; }
    virtual int32_t DisconnectPlayer(int32_t /*handle*/) { return kErrorOk; }
    virtual int32_t GetNetworkStats(RollbackNetworkStats* /*stats*/, int32_t /*handle*/) { return kErrorOk; }
    virtual int32_t SetFrameDelay(int32_t /*frames*/) { return kErrorUnsupported; }
    virtual int32_t SetDisconnectTimeout(uint32_t /*milliseconds*/) { return kErrorUnsupported; }
    virtual int32_t SetDisconnectNotifyStart(uint32_t /*milliseconds*/) { return kErrorUnsupported; }
    virtual int32_t SetChecksumReporting(uint8_t /*on*/) { return kErrorUnsupported; }
    virtual int32_t SetRandomInput(uint8_t /*on*/) { return kErrorUnsupported; }
    virtual int32_t SyncOnFrame(uint8_t /*startGeneration*/) { return kErrorUnsupported; }
    virtual int32_t StartGame() { return kErrorUnsupported; }
    virtual int32_t SendChat(const char* /*text*/, uint32_t /*destination*/) { return kErrorUnsupported; }
    virtual int32_t SetPlayerPrefs(const uint8_t* /*bytes*/, uint32_t /*size*/, uint32_t /*player*/)
    {
        return kErrorUnsupported;
    }
    virtual int32_t SetLocalPlayerPrefs(const uint8_t* /*bytes*/, uint32_t /*size*/) { return kErrorUnsupported; }
    virtual int32_t SetUserToken(const char* /*text*/) { return kErrorUnsupported; }
    virtual int32_t SetExtraNetworkLatency(int32_t /*milliseconds*/) { return kErrorUnsupported; }
    // The last confirmed frame, which the facade publishes.
    virtual int32_t GetConfirmedFrame() { return -1; }
    // The facade's network information record, which the networked back end fills.
    virtual void UpdateNetworkInfo(RollbackNetworkInfo* info)
    {
        UpdateNetworkInfo(static_cast<const RollbackNetworkInfo*>(info));
    }
    // The record for a back end that only reads it; the filling form hands it here.
    virtual void UpdateNetworkInfo(const RollbackNetworkInfo* /*info*/) {}
};

} // namespace rollback
