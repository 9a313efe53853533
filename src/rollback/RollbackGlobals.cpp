/*
 * Holds the state of the one rollback game in function-local statics, with the operations that
 * fill, describe and end it. The session facade is kept apart from the plain record, so a reset
 * copies the record and drops the session as two steps. Player records reach scripts as new
 * structs, and preferences travel as bytes through the state writer and reader. Ending a game only
 * sets flags; the clearing is left to Rollback_ResetGlobals.
 */
#include "rollback/RollbackGlobals.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/Error.h"
#include "core/ObjectBase.h"
#include "core/ObjectContainer.h"
#include "core/ObjectTable.h"
#include "lib/Buffer.h"
#include "lib/FileServices.h"
#include "rollback/RollbackSession.h"
#include "rollback/RollbackStateReader.h"
#include "rollback/RollbackStateWriter.h"
#include "sprite/SpriteRuntime.h"

namespace {

std::unique_ptr<RollbackSession>& SessionHolder()
{
    static std::unique_ptr<RollbackSession> session;
    return session;
}

} // namespace

void RollbackGlobals::SetEventParam(PTObjectBase* object)
{
    // Setting the held object again changes nothing, so it is not taken out of the container and
    // added back. Null only releases the one held.
    if (object == m_eventParam) return;
    if (m_eventParam != nullptr) ObjectContainer_Remove(m_eventParam);
    m_eventParam = object;
    if (object != nullptr) ObjectContainer_Add(object);
}

RollbackGlobals& Rollback_Globals()
{
    static RollbackGlobals globals;
    return globals;
}

const uint8_t* Rollback_ManagedRuleFlag()
{
    return &Rollback_Globals().created;
}

RollbackSession* Rollback_Session()
{
    return SessionHolder().get();
}

void Rollback_SetSession(std::unique_ptr<RollbackSession> session)
{
    SessionHolder() = std::move(session);
}

std::string& Rollback_ApiHost()
{
    static std::string host = "localhost";
    return host;
}

void Rollback_ResetGlobals()
{
    RollbackGlobals& g = Rollback_Globals();
    RollbackGlobals fresh;
    fresh.playerObject = g.playerObject;
    fresh.playerLayer = g.playerLayer;
    fresh.frameDelay = g.frameDelay;
    fresh.extraLatency = g.extraLatency;
    fresh.displayEvents = g.displayEvents;
    fresh.randomInput = g.randomInput;
    fresh.manualStart = g.manualStart;
    // Has to come before the assignment: fresh holds a null event struct, so copying it first
    // would lose the pointer and leave the old struct in the container.
    g.SetEventParam(nullptr);
    // Assigned in place, so the address given out by Rollback_ManagedRuleFlag stays good and reads
    // 0 from here on. A field not copied into fresh above goes back to its default.
    g = fresh;
    Rollback_SetSession(nullptr);
}

void RollbackPlayers_Add(int32_t player, uint8_t guest)
{
    RollbackPlayerInfo& info = Rollback_Globals().players[player];
    info.name = "player " + std::to_string(player);
    info.avatarUrl.clear();
    info.status = "JOINED";
    info.guest = guest;
    info.userId.clear();
    info.avatarSprite = Sprite_CreateEmpty();
    Sprite_SetPlaceholder(info.avatarSprite);
}

PTObjectBase* Rollback_NewStruct()
{
    PTObjectBase* object = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    PTObjectBase_MakePlainObject(object);
    return object;
}

PTObjectBase* Rollback_GetPlayerInfo(int32_t player)
{
    const RollbackGlobals& g = Rollback_Globals();
    PTObjectBase* info = Rollback_NewStruct();
    if (player < 0 || player >= g.playerCount) {
        PTError("Info player_id %d is out of range.", player);
        return info;
    }
    const auto found = g.players.find(player);
    if (found == g.players.end()) {
        // Games without remote players may have no record, so player 0 gets just the name "local
        // player 0" and none of the other members.
        if (g.playerCount == 1 || g.sessionType == kRollbackSyncTest)
            info->AddString("player_name", ("local player " + std::to_string(player)).c_str(), 0);
        else
            PTError("Failed to get user info for player_id %d.", player);
        return info;
    }
    const RollbackPlayerInfo& record = found->second;
    info->AddString("player_name", record.name.c_str(), 0);
    info->AddString("player_avatar_url", record.avatarUrl.c_str(), 0);
    info->AddReal("player_avatar_sprite", record.avatarSprite, 0);
    info->AddString("player_type", record.guest ? "Guest" : "User", 0);
    info->AddString("player_user_id", record.userId.c_str(), 0);
    return info;
}

bool RollbackPrefs_Serialize(RollbackPrefsBlob* blob, const RValue& value, uint32_t* encodedBytes)
{
    // The buffer grows, so the whole encoding is made and measured even when it is too long for
    // the blob; the caller can then report the length.
    Buffer_Standard buffer(64, BUFFER_GROW, 1);
    RollbackStateWriter writer({});
    writer.WriteValue(buffer, nullptr, value, 0);
    const uint32_t length = uint32_t(buffer.m_cursor);
    if (encodedBytes != nullptr) *encodedBytes = length;
    if (length > sizeof blob->data) return false;
    std::memcpy(blob->data, buffer.m_data, length);
    blob->length = length;
    blob->valid = 1;
    return true;
}

void RollbackPrefs_Deserialize(const RollbackPrefsBlob& blob, RValue* value)
{
    // The length is held to the array's size before the bytes are copied, and the copy outlives
    // the buffer that reads from it.
    const uint32_t length = std::min<uint32_t>(blob.length, sizeof blob.data);
    std::vector<uint8_t> copy(blob.data, blob.data + length);
    Buffer_Standard buffer(copy.data(), int32_t(length), BUFFER_FIXED, 1, false);
    buffer.m_usedSize = int32_t(length);
    RollbackStateReader reader;
    reader.ReadValue(buffer, nullptr, nullptr, value);
}

// Only the beginning is compared: for the name "-port", both "-port=5=6" (giving "5=6") and
// "-ports=7" (giving "7") match. A match without '=' is passed over and the search goes on.
std::string Rollback_GetCommandLineValue(const char* name)
{
    const size_t nameLength = std::strlen(name);
    const int32_t count = ParameterCount();
    for (int32_t i = 1; i < count; ++i) {
        std::string argument;
        if (!ParameterString(i, &argument)) continue;
        const size_t equals = argument.find('=');
        if (argument.compare(0, nameLength, name) == 0 && equals != std::string::npos)
            return argument.substr(equals + 1);
    }
    return "";
}

// Leaves created set and the session alive, so the rule for managed instances stays on until the
// reset.
void Rollback_EndGame()
{
    Rollback_Globals().ended = 1;
    Rollback_Globals().running = 0;
}
