/*
 * Joins the rollback back end to the running game: game states go out and come back as byte
 * blocks, frames are simulated on request, and session events become script events. A state is
 * read in the order it was written: frame number, instances, last frame's input bits, random
 * record. The callbacks share the rollback globals, the last-frame input buffer and the process's
 * random generator. A player has to be assigned before the running event arrives, because the
 * start refuses a negative local player. Blocks handed out by a save come back through FreeBuffer.
 */
#include "rollback/RollbackListener.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/Console.h"
#include "core/Convert.h"
#include "core/MemoryManager.h"
#include "core/Random.h"
#include "lib/Buffer.h"
#include "platform/Clock.h"
#include "rollback/RollbackDiff.h"
#include "rollback/RollbackFrame.h"
#include "rollback/RollbackGlobals.h"
#include "rollback/RollbackInput.h"
#include "rollback/RollbackSession.h"
#include "rollback/RollbackStateReader.h"
#include "rollback/RollbackStateWriter.h"
#include "runner/world/Event.h"
#include "runner/world/EventDispatch.h"
#include "runner/world/FrameClock.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceCommands.h"
#include "runner/world/InstanceIterator.h"
#include "runner/world/Object.h"
#include "runner/world/RollbackFrame.h"
#include "runner/world/SpatialIndex.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteTable.h"

using namespace rollback;

namespace {

// The save subtracts this size from the state's length and the load reads exactly this many bytes,
// so a change to RandomState also changes the layout of a state.
constexpr int32_t kRandomRecordBytes = int32_t(sizeof(RandomState));
// The longest wait a time sync asks for, in microseconds: an hour, far inside the clock's range
// whatever game speed a script set.
constexpr int64_t kMaxTimeSyncWait = 3'600'000'000;

// Null means that nobody is shown the saved states; the save tests for it each time.
RollbackSavedStateHook s_savedStateHook = nullptr;

// The reader's and writer's complaints: a raise inside the back end's save or load would leave it
// half way through a frame, so they go to the error console and the game goes on.
void ReportErrors(const std::vector<std::string>& errors)
{
    // The text goes through "%s", so a percent sign inside an error is printed and not taken as a
    // format.
    for (const std::string& error : errors) g_ErrorConsole->Output("%s\n", error.c_str());
}

// The vectors of a save die when it returns, while the back end keeps the block, so the bytes move
// into memory of their own. The receiver owns it and gives it back through FreeBuffer.
uint8_t* CopyBlock(const std::vector<uint8_t>& bytes)
{
    // At least one byte is asked for, so an empty vector also yields a block that can be freed;
    // the length reported beside it stays 0.
    auto* block = static_cast<uint8_t*>(MemoryManager_AllocNoClear(bytes.size() > 0 ? bytes.size() : 1));
    if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

// A fixed buffer over a copy of untrusted bytes.
struct StateReadBuffer {
    // A null pointer or a length of 0 or less gives an empty copy, so later reads find no bytes
    // left instead of touching the pointer.
    explicit StateReadBuffer(const uint8_t* bytes, int32_t length)
        : copy(bytes, bytes + (bytes != nullptr && length > 0 ? length : 0)),
          buffer(copy.data(), int32_t(copy.size()), BUFFER_FIXED, 1, false)
    {
        // The bytes did not arrive through buffer writes, so the used size is set by hand to the
        // whole copy.
        buffer.m_usedSize = int32_t(copy.size());
    }
    // Has to be the first read: it takes the 8 bytes at the front and leaves the position at the
    // instances. With fewer than 8 bytes it answers 0 and consumes nothing.
    uint64_t ReadFrame()
    {
        uint64_t frame = 0;
        if (buffer.BytesLeft() >= 8) buffer.ReadBytes(&frame, 8, 1);
        return frame;
    }
    // Must stay declared before buffer: members are initialised in declaration order, and buffer
    // is built over this vector's storage. Resizing it later would leave buffer pointing at freed
    // memory.
    std::vector<uint8_t> copy;
    Buffer_Standard buffer;
};

// The id and the parameter struct are put in the globals before the event is performed, since that
// is where the handlers find them. A nested dispatch from a handler replaces both.
void Dispatch(int64_t code, PTObjectBase* param)
{
    RollbackGlobals& g = Rollback_Globals();
    g.eventId = code;
    g.SetEventParam(param);
    PerformEventAll(EVENT_OTHER, kRollbackSessionEvent);
}

// Takes the session from assigned to running. The frame counters and the seed are set before any
// player object is created, so that creation code runs at frame 0 with the same random sequence on
// every peer that shares the seed.
void GameStart()
{
    RollbackGlobals& g = Rollback_Globals();
    // A session that was refused or ended has no game to start, and one without a local player
    // would make player objects for no one.
    if (g.ended || g.localPlayer < 0) {
        g_DebugConsole->Output("The game does not start: %s.\n",
                               g.ended ? "the session has ended" : "it has no local player");
        return;
    }
    g_DebugConsole->Output("Game is running! You are player %u.\n", unsigned(g.localPlayer));
    // An entry of -1 names a player who has no object yet, so the entries must exist before
    // Rollback_CreatePlayerObjects is called.
    g.playerObjects[g.localPlayer] = -1;
    // In a sync test all players are played on this machine, so each gets an entry: with a
    // playerCount of 3 these are 0, 1 and 2.
    if (g.sessionType == kRollbackSyncTest)
        for (int32_t p = 0; p < g.playerCount; ++p) g.playerObjects[p] = -1;
    g.running = 1;
    RollbackInput_SetPlayerCount(g.playerCount);
    g.currentFrame = 0;
    Run_SetRollbackFrame(0);
    // Seeded again although the assignment did so already: random numbers drawn while waiting for
    // the start would otherwise leave each peer at a different place in the sequence.
    Random_SetSeed(uint32_t(g.randomSeed));
    Rollback_CheckPersistentReferences();
    Rollback_CreatePlayerObjects();
    InstanceIterator it;
    // Managed instances that are not gone restart their animation at image 0. They may have
    // animated for a different time on each machine before the start, and the image index would
    // then differ between peers.
    for (it.Init(-3, nullptr, nullptr, false); it.Get(); it.Next()) {
        CInstance* instance = Instance_Of(it.Get());
        if (instance != nullptr && (instance->m_instanceFlags & INSTANCE_MANAGED) != 0 &&
            (instance->m_instanceFlags & INSTANCE_GONE) == 0)
            instance->m_imageIndex = 0.0f;
    }
    Rollback_RaiseStartEvent(true);
}

// Only told: the simulation removes the leaver's object at the frame the back end's disconnect
// flags name, which is the same on every peer, where this event's own frame is not.
void PlayerDisconnected(int32_t player)
{
    g_DebugConsole->Output("Disconnected from player %u.\n", unsigned(player));
    Rollback_SetPlayerStatus(player, "DISCONNECTED");
}

// The player's number and the count are recorded even without a session. With one, the frame
// delay, latency and preferences held in the globals are passed on now, when the back end knows
// which player is local.
void PlayerAssigned(const RollbackEvent& event)
{
    RollbackGlobals& g = Rollback_Globals();
    g_DebugConsole->Output("Server says you are player %d of total %d players.\n", event.u.assigned.player,
                           event.u.assigned.playerCount);
    Random_SetSeed(uint32_t(g.randomSeed));
    g.localPlayer = event.u.assigned.player;
    g.playerCount = event.u.assigned.playerCount;
    g.connected = 1;
    if (RollbackSession* session = Rollback_Session()) {
        session->SetFrameDelay(g.frameDelay);
        session->SetExtraNetworkLatency(g.extraLatency);
        // Preferences are sent only if they are switched on and a valid blob was stored earlier.
        if (g.usePrefs && g.localPrefs.valid) session->SetLocalPlayerPrefs(g.localPrefs.data, g.localPrefs.length);
    }
}

// Keeps the received bytes in the player's blob and puts the value read from them into the event
// struct, so the blob must be filled before it is deserialized.
void PlayerPrefs(const RollbackEvent& event, PTObjectBase* param)
{
    RollbackGlobals& g = Rollback_Globals();
    const int32_t player = event.u.prefs.player;
    g_DebugConsole->Output("Preferences set for player %d.\n", player);
    RollbackPrefsBlob& blob = g.playerPrefs[player];
    // The length comes from the peer: never more than the blob holds.
    blob.length = std::min<uint32_t>(event.u.prefs.length, kMaxPlayerPrefsBytes);
    blob.valid = 1;
    // Uses the limited length, so an oversized figure in the event cannot write past the blob.
    std::memcpy(blob.data, event.u.prefs.data, blob.length);
    RValue value;
    RValue_MakeUndefined(&value);
    RollbackPrefs_Deserialize(blob, &value);
    param->AddValue("preferences", &value, 0);
    RValue_Free(&value);
    param->AddReal("player_id", player, 0);
}

// A text of the event that may lack its end: at most the field's bytes.
std::string Text(const char* text, size_t size)
{
    // strnlen stops at the first zero byte or at size, and the string built from it ends properly,
    // so its c_str() can go to "%s".
    return std::string(text, strnlen(text, size));
}

} // namespace

namespace Rollback {

// Packs the current frame into a state and an id list, then hands out copies of both. The four out
// parameters are written only on success; on false they are untouched and the hook is not called.
bool TWSessionListener::SaveGameState(uint8_t** buffer, int32_t* length, void** idList, int32_t* idListLength)
{
    RollbackGlobals& g = Rollback_Globals();
    InputBuffer& input = RollbackInput_GetLastFrameBuffer();
    std::vector<uint8_t> state, ids;
    std::vector<std::string> errors;
    if (!RollbackState_SaveGame(g.currentFrame, InputBuffer_Data(input), InputBuffer_Size(input), &state, &ids,
                                &errors, Rollback_LocalMembers()))
        return false;
    ReportErrors(errors);
    if (s_savedStateHook != nullptr) s_savedStateHook(g.currentFrame, state, ids);
    if (RollbackSession* session = Rollback_Session()) {
        // What remains after the frame number, input and random record is the instance data. A
        // 1000-byte state with 4 input bytes counts as 1000 - 8 - 4 minus the random record.
        session->NetworkInfo().state_bytes =
            int32_t(state.size()) - 8 - InputBuffer_Size(input) - kRandomRecordBytes;
        uint32_t count = 0;
        // The id list opens with a 32-bit count of its instances; memcpy reads it without relying
        // on the alignment of the bytes.
        std::memcpy(&count, ids.data(), 4);
        session->NetworkInfo().saved_instances = int32_t(count);
    }
    *buffer = CopyBlock(state);
    *length = int32_t(state.size());
    *idList = CopyBlock(ids);
    *idListLength = int32_t(ids.size());
    return true;
}

// The mirror of SaveGameState, reading the parts in the order they were written. Each read moves
// the position to the next part, so none can be skipped or swapped.
bool TWSessionListener::LoadGameState(const uint8_t* buffer, int32_t length, const void* idList, int32_t idListLength)
{
    RollbackGlobals& g = Rollback_Globals();
    StateReadBuffer state(buffer, length);
    const uint64_t frame = state.ReadFrame();
    // Both frame counters move to the state's frame before the instances are rebuilt, so the two
    // agree during the restore.
    g.currentFrame = int64_t(frame);
    Run_SetRollbackFrame(int64_t(frame));
    std::vector<std::string> errors;
    if (!RollbackState_Restore(state.buffer, static_cast<const uint8_t*>(idList),
                               idList != nullptr && idListLength > 0 ? size_t(idListLength) : 0, &errors))
        return false;
    ReportErrors(errors);
    // Comes after the restore, which has to have put the instances back first.
    Rollback_RestoreLocalMembers();
    InputBuffer& input = RollbackInput_GetLastFrameBuffer();
    // The size comes from the current input definition, not from the state. A state saved under a
    // definition of another size would have its random record read from the wrong place.
    if (state.buffer.BytesLeft() >= InputBuffer_Size(input) && InputBuffer_Size(input) > 0)
        state.buffer.ReadBytes(InputBuffer_Data(input), 1, InputBuffer_Size(input));
    RandomState random{};
    // A state too short to hold the whole record leaves the generator as it is, rather than
    // loading a half-filled one.
    if (state.buffer.BytesLeft() >= kRandomRecordBytes) {
        state.buffer.ReadBytes(&random, 1, kRandomRecordBytes);
        Random_RestoreState(random);
    }
    return true;
}

bool TWSessionListener::LogGameState(const char* /*fileName*/, const uint8_t* buffer, int32_t length)
{
    g_DebugConsole->Output("--------------------------\n");
    Rollback_LogStateSummary(buffer, length);
    g_DebugConsole->Output("\n");
    // Prints 32 bytes to a row: the break follows index 31, then 63, and so on.
    for (int32_t i = 0; i < length; ++i) {
        g_DebugConsole->Output("%02x ", buffer[i]);
        if ((i + 1) % 32 == 0) g_DebugConsole->Output("\n");
    }
    g_DebugConsole->Output("\n--------------------------\n");
    return false;
}

// The answer is true whatever the diff finds, so a caller cannot learn from it whether the states
// are equal.
bool TWSessionListener::CompareStates(const uint8_t* first, int32_t firstLength, const uint8_t* second,
                                      int32_t secondLength)
{
    RollbackSeenSet seen(8);
    seen.max_load_factor(1.0f);
    RollbackState_Diff(seen, first, firstLength, second, secondLength);
    return true;
}

// The counterpart of CopyBlock: blocks from the memory manager must go back to it, not to free or
// delete.
void TWSessionListener::FreeBuffer(void* block)
{
    MemoryManager::Free(block);
}

bool TWSessionListener::AdvanceFrame()
{
    return Rollback_AdvanceFrame();
}

// Most cases fill the parameter struct and fall through to the dispatch at the end. Running and
// time sync return early: the start raises its own event, and a time sync only sets a wait. An
// unknown code is still dispatched, with an empty struct.
bool TWSessionListener::OnEvent(const RollbackEvent& event)
{
    RollbackGlobals& g = Rollback_Globals();
    PTObjectBase* param = Rollback_NewStruct();
    switch (event.code) {
    case RollbackEvent_ConnectedToPeer:
        g_DebugConsole->Output("Connected to player %d.\n", event.u.connected.player);
        // A spectator watches: an object of its own would be in this machine's game alone, and
        // the start would wait for a player record it never has.
        if (event.u.connected.player < rollback::kSpectatorHandleBase) g.playerObjects[event.u.connected.player] = -1;
        param->AddReal("player_id", event.u.connected.player, 0);
        break;
    case RollbackEvent_SynchronizingWithPeer: {
        const auto& s = event.u.synchronizing;
        // Printed for the first step only, where progress is 100 / total: a total of 5 shows 20%,
        // and a total of 0 shows 0 without dividing. The script event is raised at every step.
        if (s.count == 1)
            g_DebugConsole->Output("Synchronizing with player %d, progress: %d%%\n", s.player,
                                   s.total != 0 ? 100 / s.total : 0);
        param->AddReal("player_id", s.player, 0);
        param->AddReal("count", s.count, 0);
        param->AddReal("total", s.total, 0);
        break;
    }
    case RollbackEvent_SynchronizedWithPeer:
        g_DebugConsole->Output("Synchronized with player %d.\n", event.u.synchronized.player);
        param->AddReal("player_id", event.u.synchronized.player, 0);
        break;
    case RollbackEvent_Running:
        GameStart();
        return true;
    case RollbackEvent_DisconnectedFromPeer:
        PlayerDisconnected(event.u.disconnected.player);
        param->AddReal("player_id", event.u.disconnected.player, 0);
        break;
    case RollbackEvent_TimeSync: {
        const double fps = g_GameSpeed.GetFPS();
        // Frames ahead become microseconds: 3 frames at 60 fps give 50,000. A speed of 0 or less
        // counts as 30 fps, which keeps the division valid.
        const double wait = double(event.u.timesync.framesAhead) * 1'000'000.0 / (fps > 0.0 ? fps : 30.0);
        // The double is clamped to the integer range before the cap is applied, as converting one
        // that is too large is undefined. The cap also keeps the sum with the clock from
        // overflowing.
        RollbackFrame_SetWaitUntil(Clock_Microseconds() + std::min(Convert_ClampToInt64(wait), kMaxTimeSyncWait));
        return true;
    }
    case RollbackEvent_ConnectionInterrupted:
        g_DebugConsole->Output("Connection to player %u interrupted, timeout: %d\n",
                               unsigned(event.u.interrupted.player), event.u.interrupted.disconnectTimeout);
        Rollback_SetPlayerStatus(event.u.interrupted.player, "INTERRUPTED");
        param->AddReal("player_id", event.u.interrupted.player, 0);
        param->AddReal("timeout", event.u.interrupted.disconnectTimeout, 0);
        break;
    case RollbackEvent_ConnectionResumed:
        g_DebugConsole->Output("Connection to player %u resumed.\n", unsigned(event.u.resumed.player));
        Rollback_SetPlayerStatus(event.u.resumed.player, "RESUMED");
        param->AddReal("player_id", event.u.resumed.player, 0);
        break;
    case RollbackEvent_GameFull:
        g_DebugConsole->Output("Game is full!\n");
        // The session ends before the dispatch below, so a handler for this event already sees it
        // ended; the other refusals follow the same order.
        Rollback_EndGame();
        break;
    case RollbackEvent_PlayerAssigned:
        // Runs before the dispatch, so a script handling the event already finds its player number
        // and count in the globals.
        PlayerAssigned(event);
        param->AddReal("player_id", event.u.assigned.player, 0);
        param->AddReal("num_players", event.u.assigned.playerCount, 0);
        break;
    case RollbackEvent_ClientVersionUnsupported:
        // One code covers two refusals: a text means the relay's room answer was refused, an empty
        // one that the client version is unsupported.
        if (event.u.rejected.text[0] != '\0')
            g_DebugConsole->Output("The relay's room answer was refused: %s.\n",
                                   Text(event.u.rejected.text, kMessageTextBytes).c_str());
        else
            g_DebugConsole->Output("Client version unsupported\n");
        Rollback_EndGame();
        break;
    case RollbackEvent_ProtocolVersionUnsupported:
        g_DebugConsole->Output("Unsupported protocol version. Error: %s\n",
                               Text(event.u.protocolVersion.text, kMessageTextBytes).c_str());
        Rollback_EndGame();
        break;
    case RollbackEvent_GameEnded:
        g_DebugConsole->Output("The game has ended. Error: %s\n",
                               Text(event.u.gameEnded.text, kMessageTextBytes).c_str());
        Collision_SetRollbackGameRuns(false);
        Collision_IncludeManaged();
        Rollback_EndGame();
        break;
    case RollbackEvent_ChatMessage: {
        const auto& chat = event.u.chat;
        const std::string text = Text(chat.text, kChatTextBytes);
        if (chat.destination == kChatToEveryone)
            g_DebugConsole->Output("Received chat message from player %d to everyone: \"%s\".\n", chat.source,
                                   text.c_str());
        else
            g_DebugConsole->Output("Received chat message from player %d to %d: \"%s\".\n", chat.source,
                                   int32_t(chat.destination), text.c_str());
        param->AddString("message", text.c_str(), 0);
        param->AddReal("from", chat.source, 0);
        param->AddReal("to", int32_t(chat.destination), 0);
        break;
    }
    case RollbackEvent_PlayerPrefs:
        PlayerPrefs(event, param);
        break;
    case RollbackEvent_LatencyTooHigh:
        g_DebugConsole->Output("Latency too high, not allowed to join game.\n");
        Rollback_EndGame();
        break;
    default:
        break;
    }
    Dispatch(event.code, param);
    return true;
}

// Every player listed in playerObjects needs a record and a loaded avatar sprite; one missing
// piece makes the answer false, and the question has to be asked again. An empty list counts as
// ready.
bool TWSessionListener::OnAllPlayersReady()
{
    const RollbackGlobals& g = Rollback_Globals();
    for (const auto& [player, id] : g.playerObjects) {
        const auto found = g.players.find(player);
        if (found == g.players.end()) return false;
        const CSprite* sprite = Sprite_Get(found->second.avatarSprite);
        // A sprite of 1 x 1 pixels still waits for its image.
        if (sprite == nullptr || (sprite->m_width == 1 && sprite->m_height == 1)) return false;
    }
    return true;
}

} // namespace Rollback

// Built on the first call and kept for the rest of the process, so the pointer stays valid for any
// back end that holds it.
Rollback::TWSessionListener* Rollback_Listener()
{
    static Rollback::TWSessionListener listener;
    return &listener;
}

// Walks a state in the same order as LoadGameState but changes nothing in the game: the instances
// are read as detached objects, and input and random record go into locals.
void Rollback_LogStateSummary(const uint8_t* buffer, int32_t length)
{
    StateReadBuffer state(buffer, length);
    const uint64_t frame = state.ReadFrame();
    g_DebugConsole->Output("** state summary **\n");
    g_DebugConsole->Output("current frame: %d\n", int32_t(frame));
    g_DebugConsole->Output("size: %d bytes\n\n", length);
    std::vector<CInstance*> instances;
    std::vector<std::string> errors;
    // If the instances cannot be read, the position of the later parts is unknown, so the summary
    // stops after frame and size.
    if (!RollbackState_ReadDetachedInstances(state.buffer, &instances, &errors)) return;
    g_DebugConsole->Output("number of instances: %d\n", int32_t(instances.size()));
    for (CInstance* instance : instances)
        g_DebugConsole->Output("- %s, x: %4f, y: %4f\n", Object_GetName(instance->m_objectIndex), double(instance->m_x),
                               double(instance->m_y));
    g_DebugConsole->Output("\n");
    // The detached instances belong to this function and are deleted once their lines are printed.
    for (CInstance* instance : instances) delete instance;
    const int32_t inputBytes = InputBuffer_Size(RollbackInput_GetLastFrameBuffer());
    g_DebugConsole->Output("\ninput data:\n");
    // Stops at the current input size or at the end of the state, whichever comes first.
    for (int32_t i = 0; i < inputBytes && state.buffer.BytesLeft() > 0; ++i) {
        uint8_t byte = 0;
        state.buffer.ReadBytes(&byte, 1, 1);
        g_DebugConsole->Output("%02x ", byte);
    }
    g_DebugConsole->Output("\n");
    RandomState random{};
    // When the record is missing or cut short, the zeroed struct is printed.
    if (state.buffer.BytesLeft() >= kRandomRecordBytes) state.buffer.ReadBytes(&random, 1, kRandomRecordBytes);
    g_DebugConsole->Output("random state:\n");
    g_DebugConsole->Output("seed: %d\n", int32_t(random.seed));
    g_DebugConsole->Output("index: %d\n", int32_t(random.index));
    g_DebugConsole->Output("state: ");
    for (uint32_t word : random.state) g_DebugConsole->Output("%04x ", word);
    g_DebugConsole->Output("\n");
}

// One hook at a time: a new one replaces the last, and null switches it off.
void Rollback_SetSavedStateHook(RollbackSavedStateHook hook)
{
    s_savedStateHook = hook;
}
