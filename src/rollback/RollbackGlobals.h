#pragma once
// RollbackGlobals: the one process-wide record that the rollback built-ins, the frame hook and the
// session listener share (one rollback game at a time), with the player records and preferences
// and the small operations on them. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/Random.h"
#include "core/RValue.h"
#include "net/rollback/SessionListener.h"

class RollbackSession;

enum RollbackSessionType : int32_t {
    kRollbackSinglePlayer = 0,
    kRollbackSyncTest = 1,
    kRollbackMultiplayer = 2,
    kRollbackNoSession = 3,
};

struct RollbackPlayerInfo {
    std::string name;
    std::string avatarUrl;
    int32_t avatarSprite = -1;
    std::string status;
    uint8_t guest = 0;
    std::string userId;
};

// One value in the state's value encoding, at most kMaxPlayerPrefsBytes.
struct RollbackPrefsBlob {
    uint32_t length = 0;
    uint8_t valid = 0;
    uint8_t data[rollback::kMaxPlayerPrefsBytes] = {};
};

struct RollbackGlobals {
    uint8_t created = 0;
    uint8_t ended = 0;
    uint8_t connected = 0;
    uint8_t running = 0;
    int32_t playerCount = 0;
    // player -> instance id, -1 until made. A leaver keeps its entry: a rollback to a frame before
    // it left must find its object again to remove it again.
    std::map<int32_t, int32_t> playerObjects;
    // The disconnect flags (bit = player) of the frame being simulated, as the back end agreed them.
    uint32_t disconnectedPlayers = 0;
    std::map<int32_t, RollbackPlayerInfo> players;
    int32_t localPlayer = -1;
    int32_t frameDelay = -1;
    int32_t extraLatency = 0;
    int32_t randomSeed = 0;
    int32_t playerObject = -1;
    std::string playerLayer;
    int32_t sessionType = kRollbackNoSession;
    uint8_t displayEvents = 1;
    uint8_t randomInput = 1;
    uint8_t manualStart = 0;
    uint8_t usePrefs = 0;
    RollbackPrefsBlob localPrefs;
    std::map<int32_t, RollbackPrefsBlob> playerPrefs;
    int64_t currentFrame = 0;
    int64_t eventId = 0;
    RandomState simRandomState{};

    // The struct of the event being dispatched; a collector root while held.
    PTObjectBase* EventParam() const { return m_eventParam; }
    void SetEventParam(PTObjectBase* object);

private:
    PTObjectBase* m_eventParam = nullptr;
};

RollbackGlobals& Rollback_Globals();
// The rule for managed instances is on while a rollback game exists: while this byte (the
// globals' created) is not 0. Every member write reads it in place; it lives as long as the program.
const uint8_t* Rollback_ManagedRuleFlag();
// The facade of the current game, or null.
RollbackSession* Rollback_Session();
void Rollback_SetSession(std::unique_ptr<RollbackSession> session);
// The host name of the online games service's API.
std::string& Rollback_ApiHost();

// The no-game state again, keeping the settings that outlive a game (the player object and
// layer, frame delay, extra latency, display, random input and manual start); the facade goes.
void Rollback_ResetGlobals();

void RollbackPlayers_Add(int32_t player, uint8_t guest);
// A new plain struct of the player's information; raises for a player out of range.
PTObjectBase* Rollback_GetPlayerInfo(int32_t player);
// False (the blob unchanged) when the encoding is longer than the blob holds; *encodedBytes gets
// the length it needed.
bool RollbackPrefs_Serialize(RollbackPrefsBlob* blob, const RValue& value, uint32_t* encodedBytes = nullptr);
void RollbackPrefs_Deserialize(const RollbackPrefsBlob& blob, RValue* value);
PTObjectBase* Rollback_NewStruct();
// The text after the first '=' of the first argument (from the second) that begins with name
// and holds a '='; empty without one.
std::string Rollback_GetCommandLineValue(const char* name);
void Rollback_EndGame();
