#pragma once
// The interface through which the back ends and the synchroniser call the game, and the record
// of a session event they report to it.

#include <cstdint>

namespace rollback {

enum RollbackEventCode : int32_t {
    RollbackEvent_ConnectedToPeer = 1000,
    RollbackEvent_SynchronizingWithPeer = 1001,
    RollbackEvent_SynchronizedWithPeer = 1002,
    RollbackEvent_Running = 1003,
    RollbackEvent_DisconnectedFromPeer = 1004,
    RollbackEvent_TimeSync = 1005,
    RollbackEvent_ConnectionInterrupted = 1006,
    RollbackEvent_ConnectionResumed = 1007,
    RollbackEvent_GameFull = 1008,
    RollbackEvent_PlayerAssigned = 1009,
    RollbackEvent_ClientVersionUnsupported = 1010,
    RollbackEvent_ProtocolVersionUnsupported = 1011,
    RollbackEvent_GameEnded = 1012,
    RollbackEvent_ChatMessage = 1013,
    RollbackEvent_PlayerPrefs = 1014,
    RollbackEvent_LatencyTooHigh = 1015,
};

// The player an event names for spectator n: spectators are no players of the game.
constexpr int32_t kSpectatorHandleBase = 1000;
// Addressed to every player.
constexpr uint32_t kChatToEveryone = 0xFFFFFFFFu;
constexpr int kChatTextBytes = 128;
constexpr int kMessageTextBytes = 256;
constexpr uint32_t kMaxPlayerPrefsBytes = 800;

// The code, then the fields of that code only (the union member named after it).
struct RollbackEvent {
    RollbackEventCode code;
    union {
        struct {
            int32_t player;
        } connected, synchronized, disconnected, resumed;
        struct {
            int32_t player;
            int32_t count;
            int32_t total;
        } synchronizing;
        struct {
            int32_t framesAhead;
        } timesync;
        struct {
            int32_t player;
            int32_t disconnectTimeout; // milliseconds
        } interrupted;
        struct {
            int32_t player;
            int32_t playerCount;
        } assigned;
        struct {
            uint8_t unused;
            char text[kMessageTextBytes];
        } protocolVersion;
        struct {
            char text[kMessageTextBytes];
        } gameEnded;
        struct {
            // Why this side refused the relay's answer; empty when the relay refused this client.
            char text[kMessageTextBytes];
        } rejected;
        struct {
            int32_t source;
            uint32_t destination; // kChatToEveryone: everyone
            char text[kChatTextBytes];
        } chat;
        struct {
            int32_t player;
            uint32_t length; // at most kMaxPlayerPrefsBytes
            uint8_t data[kMaxPlayerPrefsBytes];
        } prefs;
    } u;
};

// Implemented by the game side; borrowed by the core for the life of a session, never freed.
// Every call runs on the main thread inside a call the game side made into the back end.
class SessionListener {
public:
    virtual ~SessionListener() = default;
    // A new block of the state (and of its instance id list) that FreeBuffer releases later.
    virtual bool SaveGameState(uint8_t** buffer, int32_t* length, void** idList, int32_t* idListLength) = 0;
    virtual bool LoadGameState(const uint8_t* buffer, int32_t length, const void* idList, int32_t idListLength) = 0;
    virtual bool LogGameState(const char* fileName, const uint8_t* buffer, int32_t length) = 0;
    virtual bool CompareStates(const uint8_t* first, int32_t firstLength, const uint8_t* second,
                               int32_t secondLength) = 0;
    virtual void FreeBuffer(void* block) = 0;
    // Runs one frame of the game, which comes back into the back end's frame advance.
    virtual bool AdvanceFrame() = 0;
    virtual bool OnEvent(const RollbackEvent& event) = 0;
    virtual bool OnAllPlayersReady() = 0;
};

} // namespace rollback
