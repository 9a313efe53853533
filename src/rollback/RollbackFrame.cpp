/*
 * Drives a rollback game through the engine's frame. Rollback_FrameHook is the entry: it swaps in
 * the simulation's random state, lets the session idle, feeds it the local input and calls
 * Rollback_AdvanceFrame, then draws and collects garbage. Rollback_AdvanceFrame takes the
 * synchronized input, steps the world once, counts the frame and carries out a room change, after
 * which the player objects are made anew and the start event is raised. Most state lives in
 * Rollback_Globals(); ending a game just sets a flag there, which the next hook call turns into a
 * reset.
 */
#include "rollback/RollbackFrame.h"

#include <vector>

#include "core/Console.h"
#include "core/Error.h"
#include "core/Random.h"
#include "core/VariableNames.h"
#include "layer/Layer.h"
#include "lib/MathBuiltins.h"
#include "platform/Clock.h"
#include "rollback/RollbackGlobals.h"
#include "rollback/RollbackInput.h"
#include "rollback/RollbackSession.h"
#include "rollback/RollbackStateReader.h"
#include "rollback/RollbackStateWriter.h"
#include "runner/world/Event.h"
#include "runner/world/EventDispatch.h"
#include "runner/world/GameStep.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceCommands.h"
#include "runner/world/InstanceIterator.h"
#include "runner/world/Object.h"
#include "runner/world/RollbackFrame.h"
#include "runner/world/Room.h"
#include "runner/world/RoomRequest.h"
#include "runner/world/SpatialIndex.h"

namespace {

// The host's callbacks. They are called here without a check, so they must be filled in through
// RollbackFrame_Services before the frame hook first runs with a session.
RollbackFrameServices s_services;
// A clock time in microseconds until which the game is held; 0 means no wait.
int64_t s_waitUntil = 0;

constexpr const char* kBeforeStartReason = "Managed object can't be changed before the game has started";
constexpr const char* kDrawReason = "Managed object can't be changed during the draw event";

// The generator swapped between the simulation's state and the presentation's.
class RandomSwap {
public:
    // From the presentation to the simulation.
    void EnterSimulation()
    {
        // The presentation's state must be saved before the simulation's replaces it. Enter and
        // Leave have to alternate: a second Enter would overwrite the saved presentation state
        // with the simulation's.
        Random_SaveState(m_presentation);
        Random_RestoreState(Rollback_Globals().simRandomState);
        Math_SetSeedReadOnly(true);
    }
    void LeaveSimulation()
    {
        Math_SetSeedReadOnly(false);
        // Storing the advanced state lets the next Enter go on with the same random sequence.
        Random_SaveState(Rollback_Globals().simRandomState);
        Random_RestoreState(m_presentation);
    }

private:
    RandomState m_presentation{};
};

void ResetGame()
{
    g_DebugConsole->Output("Resetting the game state\n");
    Rollback_ResetGlobals();
    Run_SetFrameHook(nullptr);
    Run_SetRollbackActive(false);
    RollbackInput_Clear();
    s_waitUntil = 0;
    // The game made the seed read-only for its simulation; without a game it is the script's again.
    Math_SetSeedReadOnly(false);
}

std::vector<CInstance*> LiveManagedInstances()
{
    // The instances are gathered before a caller acts on them, so destroying or changing one does
    // not disturb a running iterator.
    std::vector<CInstance*> live;
    InstanceIterator it;
    for (it.Init(-3, nullptr, nullptr, false); it.Get(); it.Next()) {
        CInstance* instance = Instance_Of(it.Get());
        if (instance != nullptr && (instance->m_instanceFlags & INSTANCE_MANAGED) != 0 &&
            (instance->m_instanceFlags & INSTANCE_GONE) == 0)
            live.push_back(instance);
    }
    return live;
}

// The one player variable whose value differs between machines.
constexpr const char* kPlayerLocal = "player_local";

void SetPlayerVariables(CInstance* instance, int32_t player)
{
    const RollbackGlobals& g = Rollback_Globals();
    const auto found = g.players.find(player);
    if (found == g.players.end()) {
        // A missing record is an error only in a game of several players outside a sync test.
        // Otherwise the name is made up from the number, so player 1 becomes "local player 1".
        if (g.playerCount > 1 && g.sessionType != kRollbackSyncTest) {
            PTError("Failed to get user info for player_id %d.", player);
        } else {
            instance->AddString("player_name", ("local player " + std::to_string(player)).c_str(), 0);
        }
    } else {
        instance->AddString("player_name", found->second.name.c_str(), 0);
    }
    instance->AddReal("player_id", player, 0);
    instance->AddBool(kPlayerLocal, player == g.localPlayer, 0);
    // A player without a record has none of the rest: empty texts and no sprite.
    const RollbackPlayerInfo none;
    const RollbackPlayerInfo& record = found != g.players.end() ? found->second : none;
    instance->AddString("player_avatar_url", record.avatarUrl.c_str(), 0);
    instance->AddReal("player_avatar_sprite", record.avatarSprite, 0);
    instance->AddString("player_type", record.guest ? "Guest" : "User", 0);
    instance->AddString("player_user_id", record.userId.c_str(), 0);
    // Starts as undefined, so a player without stored preferences still gets the variable
    // player_prefs.
    RValue prefs;
    RValue_MakeUndefined(&prefs);
    const auto blob = g.playerPrefs.find(player);
    if (blob != g.playerPrefs.end()) RollbackPrefs_Deserialize(blob->second, &prefs);
    instance->AddValue("player_prefs", &prefs, 0);
    RValue_Free(&prefs);
}

bool Disconnected(uint32_t flags, int32_t player)
{
    // The range is checked first because shifting a 32-bit value by 32 or more, or by a negative
    // count, is undefined. With flags 5 (binary 101), players 0 and 2 are disconnected.
    return player >= 0 && player < 32 && (flags >> player & 1u) != 0;
}

// Every peer is handed the same disconnect flags for a frame, so a leaver's object goes at the
// same frame everywhere, and a rollback to a frame before it replays the removal. A destruction
// of a managed instance in the simulation waits for its frame to be confirmed, as the game's own.
void RemoveLeavers(uint32_t flags)
{
    if (flags == 0) return;
    const RollbackGlobals& g = Rollback_Globals();
    for (CInstance* instance : LiveManagedInstances())
        for (const auto& [player, id] : g.playerObjects)
            if (id == instance->m_id && Disconnected(flags, player)) {
                Instance_Destroy(instance, instance, -1, true);
                // Leaving the loop at once matters: the destruction may change playerObjects, and
                // the instance needs no second match.
                break;
            }
}

} // namespace

RollbackFrameServices& RollbackFrame_Services()
{
    return s_services;
}

// Ties the guard to a scope, so it is lowered on every way out of the block.
ManagedObjectGuardScope::ManagedObjectGuardScope(const char* reason)
{
    ManagedObjectGuard_Raise(reason);
}

ManagedObjectGuardScope::~ManagedObjectGuardScope()
{
    ManagedObjectGuard_Lower();
}

void RollbackFrame_SetWaitUntil(int64_t microseconds)
{
    s_waitUntil = microseconds;
}

int64_t RollbackFrame_WaitUntil()
{
    return s_waitUntil;
}

// Goes further than ResetGame: besides ending the game it puts all settings, the API host and the
// collision flag back to their defaults.
void Rollback_FreeRun()
{
    Rollback_ResetGlobals();
    Rollback_Globals() = RollbackGlobals{};
    Rollback_ApiHost() = "localhost";
    RollbackInput_Clear();
    RollbackFrame_Reset();
    s_waitUntil = 0;
    Math_SetSeedReadOnly(false);
    Collision_SetRollbackGameRuns(false);
}

void Rollback_SetPlayerStatus(int32_t player, const char* status)
{
    const auto found = Rollback_Globals().players.find(player);
    if (found != Rollback_Globals().players.end()) found->second.status = status;
}

void Rollback_RaiseStartEvent(bool firstStart)
{
    RollbackGlobals& g = Rollback_Globals();
    PTObjectBase* param = Rollback_NewStruct();
    param->AddReal("num_players", g.playerCount, 0);
    param->AddReal("player_id", g.localPlayer, 0);
    param->AddBool("first_start", firstStart, 0);
    g.eventId = 0;
    // The id and the parameter are set before the event is performed, so its handlers can read
    // them.
    g.SetEventParam(param);
    PerformEventAll(EVENT_OTHER, kRollbackStartEvent);
}

void Rollback_FrameHook(RollbackFrameBlock* block)
{
    RollbackGlobals& g = Rollback_Globals();
    // The reset waits for a new hook call because a game can end deep inside a step or a session
    // call, where deleting the session would pull it from under its callers.
    if (g.ended) {
        ResetGame();
        return;
    }
    RollbackSession* session = Rollback_Session();
    if (session == nullptr) return;

    RandomSwap random;
    random.EnterSimulation();
    s_services.begin(block);
    session->Idle();
    bool waiting = false;
    if (s_waitUntil != 0) {
        // With a deadline of 5000000, a clock at 4999999 still waits; at 5000000 the deadline is
        // cleared and the frame runs. While waiting, the session still idles and garbage is
        // collected, but input, step and draw are skipped.
        waiting = Clock_Microseconds() < s_waitUntil;
        if (!waiting) s_waitUntil = 0;
    }
    // The game may have ended during Idle, hence the second look at g.ended before stepping.
    const bool live = !waiting && s_services.input(block);
    if (live && !g.ended) {
        if (!g.running) {
            // Until the game runs, the world takes plain steps that touch no frame counter, and
            // managed objects are locked.
            ManagedObjectGuardScope guard(kBeforeStartReason);
            DoStep();
        } else if (g.localPlayer != -1) {
            InputBuffer& local = RollbackInput_Sample();
            // Zero means the session took the input. Otherwise the simulation stands still for
            // this frame, though drawing goes on.
            if (session->AddLocalInput(g.localPlayer, InputBuffer_Data(local), InputBuffer_Size(local)) == 0)
                Rollback_AdvanceFrame();
        } else {
            Rollback_AdvanceFrame();
        }
    }
    // Drawing happens a different number of times on each machine, so its random calls must not
    // advance the simulation's generator.
    random.LeaveSimulation();
    if (live) {
        ManagedObjectGuardScope guard(kDrawReason);
        s_services.draw(block);
    }
    random.EnterSimulation();
    s_services.collectGarbage(block);
    random.LeaveSimulation();
}

bool Rollback_AdvanceFrame()
{
    RollbackGlobals& g = Rollback_Globals();
    RollbackSession* session = Rollback_Session();
    if (session == nullptr) return false;
    InputBuffer& synced = RollbackInput_GetSyncedBuffer();
    uint32_t disconnected = 0;
    if (session->SyncInput(InputBuffer_Data(synced), InputBuffer_Size(synced), &disconnected) != 0) return false;
    // Kept in the globals because Rollback_CreatePlayerObjects needs it during a room change to
    // leave out players who have gone.
    g.disconnectedPlayers = disconnected;
    RollbackInput_AdvanceFrame();
    RemoveLeavers(disconnected);
    DoStep();
    if (g.ended) return false;
    const int32_t room = g_PendingRoomRequest;
    if (room != ROOM_REQUEST_NONE) {
        // A room change needs the session's consent for this frame. On failure the request is
        // dropped and false is returned before the frame is counted, so currentFrame stays as it
        // was.
        if (session->SyncOnFrame(1) != 0) {
            g_DebugConsole->Output("Failed sync_on_frame: %ld, skip changing rooms to %d and rerun the frame.\n",
                                   long(g.currentFrame), room);
            g_PendingRoomRequest = ROOM_REQUEST_NONE;
            return false;
        }
        g_DebugConsole->Output("Success sync_on_frame: %ld, change room to %d.\n", long(g.currentFrame), room);
    }
    // The counters move before the room change, so if frame 41 asked for the room, the new player
    // objects and the start event already see frame 42.
    g.currentFrame += 1;
    Run_SetRollbackFrame(g.currentFrame);
    Run_SetRollbackCounter(session->GetConfirmedFrame());
    if (g_PendingRoomRequest != ROOM_REQUEST_NONE) {
        if (s_services.applyPendingRoomRequest()) return false;
        // The order matters: references held by persistent instances are checked before new
        // objects appear, and the players exist before the start event looks for them.
        Rollback_CheckPersistentReferences();
        Rollback_CreatePlayerObjects();
        Rollback_RaiseStartEvent(false);
    }
    // The event may have ended the game, which the reset deletes the session of next frame only.
    if (Rollback_Session() != nullptr) Rollback_Session()->AdvanceFrame();
    return true;
}

void Rollback_CreatePlayerObjects()
{
    RollbackGlobals& g = Rollback_Globals();
    // The players are copied first: a Create event may change the map (a player's destruction).
    // A player that has left gets none.
    std::vector<int32_t> players;
    for (const auto& [player, id] : g.playerObjects)
        if (!Disconnected(g.disconnectedPlayers, player)) players.push_back(player);
    g_DebugConsole->Output("Creating %d player objects in room.\n", int(players.size()));
    if (g.playerObject == -1) {
        g_DebugConsole->Output("If player objects are created manually, make sure they are managed or multiplayer may "
                               "not work correctly.\n");
        return;
    }
    if (!Object_Exists(g.playerObject)) {
        g_DebugConsole->Output("Could not find the provided player object: %d.\n", g.playerObject);
        return;
    }
    // Without a room the layer stays null and ends in the same error as a layer that is not found.
    CLayer* layer = Run_Room != nullptr
                        ? Room_FindLayerByName(Run_Room, g.playerLayer.empty() ? "Instances" : g.playerLayer.c_str())
                        : nullptr;
    if (layer == nullptr) {
        PTError("Could not get the layer to create players. You should pass layer name to the "
                "rollback_define_player function or create Instances layer.");
        return;
    }
    for (int32_t player : players) {
        CInstance* instance = Run_Room->CreateInstanceOnLayer(0.0f, 0.0f, layer, layer->depth, g.playerObject);
        if (instance == nullptr) continue;
        if ((instance->m_instanceFlags & INSTANCE_MANAGED) == 0)
            PTError("Player objects must be managed when running multiplayer games.");
        // The id and the player variables are set before the events, so that PreCreate and Create
        // code can already read player_id and the rest.
        g.playerObjects[player] = instance->m_id;
        SetPlayerVariables(instance, player);
        Instance_PerformEvent(instance, instance, EVENT_PRECREATE, 0);
        Instance_PerformEvent(instance, instance, EVENT_CREATE, 0);
        instance->m_instanceFlags |= INSTANCE_CREATE_DONE;
    }
}

// Lists the variables whose values differ between machines, as pairs of instance id and variable
// id. Players without an object, marked -1, are left out, and with no players the variable name is
// not even registered.
std::vector<RollbackLocalMember> Rollback_LocalMembers()
{
    std::vector<RollbackLocalMember> members;
    const RollbackGlobals& g = Rollback_Globals();
    if (g.playerObjects.empty()) return members;
    const int32_t id = Code_Variable_FindOrAdd(kPlayerLocal);
    for (const auto& [player, instance] : g.playerObjects)
        if (instance != -1) members.push_back({instance, id});
    return members;
}

void Rollback_RestoreLocalMembers()
{
    const RollbackGlobals& g = Rollback_Globals();
    if (g.playerObjects.empty()) return;
    // The room's own walk: an id may still name a destroyed instance beside the one made again.
    for (CInstance* instance : LiveManagedInstances())
        for (const auto& [player, id] : g.playerObjects)
            if (id == instance->m_id) instance->AddBool(kPlayerLocal, player == g.localPlayer, 0);
}

void Rollback_CheckPersistentReferences()
{
    const std::vector<CInstance*> known = LiveManagedInstances();
    RollbackRefCheck check(known);
    // Only persistent instances are examined, as they are carried into the next room, but the
    // check is given all live managed instances as the known ones.
    for (CInstance* instance : known)
        if ((instance->m_instanceFlags & INSTANCE_PERSISTENT) != 0) check.CheckInstance(instance);
}
