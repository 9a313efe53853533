/*
 * Connects the rollback_ script functions and variables to the session and to the shared state
 * behind Rollback_Globals. The define and use calls store choices there before a game exists;
 * creating a game reads them, picks one of three session types, makes the session and installs the
 * frame hook. Later calls reach the session through Rollback_Session, which may be null, so it is
 * tested before use. The two tables near the end tie script names to the functions, and the two
 * register functions hand those tables over.
 */
#include "rollback/RollbackBuiltins.h"

#include <string>

#include "core/ArgumentGetters.h"
#include "core/BuiltinVariables.h"
#include "core/Convert.h"
#include "core/Console.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/ObjectBase.h"
#include "core/RValue.h"
#include "lib/MathBuiltins.h"
#include "net/rollback/Backend.h"
#include "net/rollback/RollbackRandom.h"
#include "rollback/RollbackFrame.h"
#include "rollback/RollbackGlobals.h"
#include "rollback/RollbackInput.h"
#include "rollback/RollbackListener.h"
#include "rollback/RollbackSession.h"
#include "runner/data/GeneralInfo.h"
#include "runner/world/Instance.h"
#include "runner/world/RollbackFrame.h"
#include "runner/world/SpatialIndex.h"

using namespace rollback;

namespace {

// Bounds both the player count of a new game (1 to 4) and the player index of a mock input (0 to
// 3).
constexpr int32_t kMaxPlayers = 4;

const RValue* Argument(int argc, RValue* args, int i)
{
    return Function_ArgumentOrUnset(argc, args, i);
}

// An argument that was passed but holds the unset value counts as left out, so both cases take the
// caller's default.
bool Given(int argc, RValue* args, int i)
{
    return i < argc && Argument(argc, args, i)->Kind() != VALUE_UNSET;
}

// Raises "<name> must be called before ..." once a game was created or joined.
bool RefusedAfterCreation(const char* name)
{
    // EnterGame sets this flag, so joining closes the early calls just as creating does.
    if (!Rollback_Globals().created) return false;
    PTError("%s must be called before rollback_create_game and rollback_join_game.", name);
    return true;
}

bool IsStruct(const RValue* value)
{
    // The order matters: the pointer is tested before m_kind is read through it, and the value's
    // kind is tested before the pointer is used at all.
    return value->Kind() == VALUE_OBJECT && value->pObj != nullptr && value->pObj->m_kind == OBJECT_KIND_STRUCT;
}

// The encoding of a value as preferences; raises (the old preferences kept) when it does not fit.
bool EncodePrefs(const char* caller, const RValue* value, RollbackPrefsBlob* blob)
{
    // Encoding goes into a local because blob may be the live g.localPrefs; it is overwritten only
    // once the whole value has fitted.
    RollbackPrefsBlob encoded;
    uint32_t bytes = 0;
    if (!RollbackPrefs_Serialize(&encoded, *value, &bytes)) {
        PTError("%s: the preferences take %u bytes encoded, more than the limit of %u bytes.", caller, bytes,
                kMaxPlayerPrefsBytes);
        return false;
    }
    *blob = encoded;
    return true;
}

// The player an input or info call asks about: the argument, else the caller's "player_id".
bool PlayerOf(PTObjectBase* self, int argc, RValue* args, const char* caller, int32_t* player)
{
    // An explicit argument wins, and self is not looked at then, so such a call works without an
    // instance.
    if (Given(argc, args, 0)) {
        *player = PTGetInt32(args, 0);
        return true;
    }
    const RValue* member = self != nullptr ? self->FindValueByName("player_id") : nullptr;
    // A player_id that exists but is unset or undefined is treated like a missing one, instead of
    // being converted to some number.
    if (member == nullptr || member->Kind() == VALUE_UNSET || member->Kind() == VALUE_UNDEFINED) {
        PTError("Could not find player_id on this instance, you need to pass it in to %s().", caller);
        return false;
    }
    *player = RValue_ToInt32(member);
    return true;
}

// What creating and joining share: managed instances leave collision queries and the seed is the
// simulation's.
void EnterGame()
{
    // rollback_leave_game makes the opposite two collision calls, so a change to this pair needs
    // the same change there.
    Collision_SetRollbackGameRuns(true);
    Collision_ExcludeManaged();
    Rollback_Globals().created = 1;
    Math_SetSeedReadOnly(true);
}

void F_RollbackUseManualStart(RValue*, PTObjectBase*, PTObjectBase*, int, RValue*)
{
    if (RefusedAfterCreation("rollback_use_manual_start")) return;
    Rollback_Globals().manualStart = 1;
}

void F_RollbackChat(RValue*, PTObjectBase*, PTObjectBase*, int argc, RValue* args)
{
    const RollbackGlobals& g = Rollback_Globals();
    // Only multiplayer has a connection to wait for; sync test and single-player games pass this
    // check at once.
    if (g.sessionType == kRollbackMultiplayer && !g.connected) {
        PTError("Could not call rollback_chat before fully connected to the game. Try waiting for the "
                "rollback_game_info event.");
        return;
    }
    const char* text = PTGetString(args, 0);
    // Without a second argument the message goes to everyone.
    const uint32_t destination = Given(argc, args, 1) ? uint32_t(PTGetInt32(args, 1)) : rollback::kChatToEveryone;
    RollbackSession* session = Rollback_Session();
    // With no session the message is dropped without an error. Below, FirstChatRefusal is asked
    // only after an unsupported result, so messages that are sent do not reach it.
    if (session == nullptr) return;
    // Peers connected directly have no way to carry chat: the game goes on, and its author learns
    // once why nothing arrives.
    if (session->SendChat(text != nullptr ? text : "", destination) == kErrorUnsupported && session->FirstChatRefusal())
        g_DebugConsole->Output("rollback_chat: chat needs a relay server and this game's session has none, so no "
                               "chat is sent.\n");
}

void F_RollbackUsePlayerPrefs(RValue*, PTObjectBase*, PTObjectBase*, int argc, RValue* args)
{
    if (RefusedAfterCreation("rollback_use_player_prefs")) return;
    RollbackGlobals& g = Rollback_Globals();
    // The argument is optional: without one, preferences are switched on and localPrefs stays as
    // it is.
    if (Given(argc, args, 0) && !EncodePrefs("rollback_use_player_prefs", Argument(argc, args, 0), &g.localPrefs))
        return;
    // Reached only when the encoding fitted. The set and get calls refuse to work until this is 1,
    // and creating a game passes it to the session.
    g.usePrefs = 1;
}

void F_RollbackSetPlayerPrefs(RValue*, PTObjectBase*, PTObjectBase*, int argc, RValue* args)
{
    RollbackGlobals& g = Rollback_Globals();
    if (!g.usePrefs) {
        PTError("rollback_use_player_prefs must be called before rollback_set_player_prefs.");
        return;
    }
    if (g.running) {
        PTError("rollback_set_player_prefs has to be called before rollback_start_game.");
        return;
    }
    RollbackPrefsBlob blob;
    if (!EncodePrefs("rollback_set_player_prefs", Argument(argc, args, 0), &blob)) return;
    RollbackSession* session = Rollback_Session();
    // With no session to take them, or before a multiplayer game is connected, the preferences
    // wait in localPrefs. Creating a sync test or single-player game hands them to the session
    // from there.
    if (session == nullptr || (g.sessionType == kRollbackMultiplayer && !g.connected)) {
        g.localPrefs = blob;
        return;
    }
    // From here on the session receives the preferences directly and localPrefs is not updated by
    // this call.
    if (session->SetLocalPlayerPrefs(blob.data, blob.length) != kErrorOk)
        PTError("rollback_set_player_prefs failed to set the preferences.");
}

void F_RollbackGetPlayerPrefs(RValue* result, PTObjectBase*, PTObjectBase*, int argc, RValue* args)
{
    const RollbackGlobals& g = Rollback_Globals();
    if (!g.usePrefs) {
        PTError("rollback_use_player_prefs must be called before rollback_get_player_prefs.");
        return;
    }
    // The default is the local player, which in multiplayer is -1 until the server has assigned a
    // number.
    const int32_t player = Given(argc, args, 0) ? PTGetInt32(args, 0) : g.localPlayer;
    // Before the connection is up, the local player's own preferences are answered from
    // localPrefs, where the set call parks them, rather than from the per-player map.
    if (g.sessionType == kRollbackMultiplayer && !g.connected && player == g.localPlayer && g.localPrefs.valid) {
        RollbackPrefs_Deserialize(g.localPrefs, result);
        return;
    }
    const auto found = g.playerPrefs.find(player);
    // An unknown player or an invalid entry raises no error; the result is simply not written.
    if (found != g.playerPrefs.end() && found->second.valid) RollbackPrefs_Deserialize(found->second, result);
}

void F_RollbackDefinePlayer(RValue*, PTObjectBase*, PTObjectBase*, int argc, RValue* args)
{
    RollbackGlobals& g = Rollback_Globals();
    const int32_t object = PTGetInt32(args, 0);
    // Repeating the definition with the same object is allowed after creation, and may still
    // change the layer. With object 5 defined, a second call with 5 passes while one with 6 raises
    // the error.
    if (g.created && object != g.playerObject) {
        PTError("rollback_define_player must be called before rollback_create_game and rollback_join_game.");
        return;
    }
    // Registered with one argument: the layer is read only when the call passes it.
    if (argc > 1 && args[1].Kind() == VALUE_STRING) g.playerLayer = PTGetString(args, 1);
    g.playerObject = object;
}

void F_RollbackDefineInput(RValue*, PTObjectBase*, PTObjectBase*, int argc, RValue* args)
{
    if (RefusedAfterCreation("rollback_define_input")) return;
    const RValue* definition = Argument(argc, args, 0);
    // Anything other than a struct is ignored without an error.
    if (IsStruct(definition)) RollbackInput_Define(definition->pObj);
}

void F_RollbackDefineMockInput(RValue*, PTObjectBase*, PTObjectBase*, int argc, RValue* args)
{
    if (RefusedAfterCreation("rollback_define_mock_input")) return;
    const RValue* definition = Argument(argc, args, 1);
    // Tested before the player index, so a definition that is not a struct returns quietly even
    // when the index is out of range.
    if (!IsStruct(definition)) return;
    const int32_t player = PTGetInt32(args, 0);
    // Players count from 0 here: 3 is the last one accepted and 4 raises the error.
    if (player < 0 || player >= kMaxPlayers) {
        PTError("Mock input player_id %d is out of range.", player);
        return;
    }
    RollbackInput_DefineMock(player, definition->pObj);
}

void F_RollbackDefineInputFrameDelay(RValue*, PTObjectBase*, PTObjectBase*, int, RValue* args)
{
    const int32_t frames = PTGetInt32(args, 0);
    // Stored and also passed to a session that already exists, so unlike the input definitions
    // this call is not refused after creation. The extra latency below works the same way.
    Rollback_Globals().frameDelay = frames;
    if (RollbackSession* session = Rollback_Session()) session->SetFrameDelay(frames);
}

void F_RollbackDefineExtraNetworkLatency(RValue*, PTObjectBase*, PTObjectBase*, int, RValue* args)
{
    const int32_t milliseconds = PTGetInt32(args, 0);
    Rollback_Globals().extraLatency = milliseconds;
    if (RollbackSession* session = Rollback_Session()) session->SetExtraNetworkLatency(milliseconds);
}

void AddPlayer(RollbackSession& session, int32_t player)
{
    RollbackPlayer record;
    // Player 0 is the one on this machine. Session records count from 1, so player 0 becomes local
    // number 1 and player 2 becomes remote number 3.
    record.type = player == 0 ? kPlayerLocal : kPlayerRemote;
    record.player_num = player + 1;
    int32_t handle = -1;
    session.AddPlayer(record, &handle);
}

void F_RollbackCreateGame(RValue*, PTObjectBase* self, PTObjectBase*, int argc, RValue* args)
{
    RollbackGlobals& g = Rollback_Globals();
    EnterGame();
    const CInstance* caller = Instance_Of(self);
    // This only warns; creation goes on. A self that yields no instance gives no warning.
    if (caller != nullptr && (caller->m_instanceFlags & INSTANCE_MANAGED) == 0)
        g_DebugConsole->Output("Warning: Function rollback_create_game is called from an unmanaged instance.\n");
    const std::string host = Rollback_GetCommandLineValue("api_env");
    // A host named on the command line replaces the stored one; without it the stored host stays.
    if (!host.empty()) Rollback_ApiHost() = host;
    const int32_t count = PTGetInt32(args, 0);
    g.playerCount = count;
    if (count < 1 || count > kMaxPlayers) {
        PTError("rollback_create_game, number of players set to %d but must be in the range 1 to 4.", count);
        return;
    }
    // Registered with one argument: a call without the second is a sync test.
    const bool syncTest = argc < 2 || args[1].Kind() == VALUE_UNSET || PTGetBool(args, 1);
    // A call with (2) is a sync test of two players, (1, false) is single player, and (3, false)
    // is multiplayer. A true second argument gives a sync test whatever the count.
    g.sessionType = syncTest ? kRollbackSyncTest : (count == 1 ? kRollbackSinglePlayer : kRollbackMultiplayer);
    RollbackInput_DefineDefault();
    // This is the size for one player, so 4 players of 16 bytes ask for 64 bytes a frame, and that
    // product is what the limit is compared with.
    const int32_t inputSize = RollbackInput_GetSize();
    // One frame carries every player's input together.
    if (inputSize * count > kRollbackMaxInputBytes) {
        PTError("rollback_create_game: %d players of %d input bytes need %d bytes a frame, more than the %d a frame "
                "carries.",
                count, inputSize, inputSize * count, kRollbackMaxInputBytes);
        return;
    }
    // Checked before the session is made, so a refusal here leaves no new session behind.
    if (g.sessionType == kRollbackMultiplayer && !RollbackSession_Hooks().networked) {
        PTError("Multiplayer rollback is only supported in the vandrix target.");
        return;
    }
    // The back ends' invented inputs replay with the session's seed.
    RollbackRandom_Seed(uint32_t(g.randomSeed));
    auto session = std::make_unique<RollbackSession>();
    // The move on the next line empties the unique_ptr, so the rest of the function reaches the
    // session through this reference. The object itself stays at the same address.
    RollbackSession& facade = *session;
    Rollback_SetSession(std::move(session));
    // Right for sync test and single player; the multiplayer branch below replaces it with -1.
    g.localPlayer = 0;
    if (g.sessionType == kRollbackSyncTest) {
        g_DebugConsole->Output("Starting in local synctest mode, all events will fire twice.\n");
        facade.StartSyncTest(Rollback_Listener(), kRollbackGameName, count, inputSize, g.manualStart, g.usePrefs);
        // Applies a choice that rollback_use_random_input may have stored before any session
        // existed.
        facade.SetRandomInput(g.randomInput);
        Run_SetFrameHook(Rollback_FrameHook);
        Run_SetRollbackActive(true);
        // One machine plays everyone in a sync test, so each player is added both to the game and
        // to the session, and each gets the same local preferences. A failure to set them raises
        // an error but does not stop the loop.
        for (int32_t player = 0; player < count; ++player) {
            RollbackPlayers_Add(player, player != 0);
            AddPlayer(facade, player);
            if (g.localPrefs.valid && facade.SetPlayerPrefs(g.localPrefs.data, g.localPrefs.length,
                                                            uint32_t(player)) != kErrorOk)
                PTError("rollback_create_game failed to set the default player preferences.");
        }
        return;
    }
    if (g.sessionType == kRollbackSinglePlayer) {
        g_DebugConsole->Output("Starting in single player mode.\n");
    }
    // One player is the single-player back end; more only come from the session provider.
    facade.StartSession(Rollback_Listener(), kRollbackGameName, count, inputSize, 0, g_GeneralInfo.buildValue,
                        g.manualStart, g.usePrefs);
    Run_SetFrameHook(Rollback_FrameHook);
    // Multiplayer stops here without adding players or handing over preferences, because it is not
    // yet known which player this machine is.
    if (g.sessionType == kRollbackMultiplayer) {
        Run_SetRollbackActive(true);
        g.localPlayer = -1; // the server assigns it (event 1009)
        return;
    }
    // Single player has just player 0, and unlike the other two types it does not call
    // Run_SetRollbackActive.
    RollbackPlayers_Add(0, 0);
    AddPlayer(facade, 0);
    if (g.localPrefs.valid && facade.SetLocalPlayerPrefs(g.localPrefs.data, g.localPrefs.length) != kErrorOk)
        PTError("rollback_create_game failed to set the default player preferences.");
}

// No session is made here: the call prints a warning and answers false whatever its arguments,
// which are not read.
void F_RollbackJoinGame(RValue* result, PTObjectBase*, PTObjectBase*, int, RValue*)
{
    EnterGame();
    g_DebugConsole->Output("Warning: You can only join multiplayer games in the vandrix target.\n");
    RValue_MakeBool(result, false);
}

void F_RollbackStartGame(RValue*, PTObjectBase*, PTObjectBase*, int, RValue*)
{
    RollbackSession* session = Rollback_Session();
    // Starting without a session, or a second time while the game runs, does nothing and raises no
    // error.
    if (session != nullptr && !Rollback_Globals().running) session->StartGame();
}

void F_RollbackLeaveGame(RValue*, PTObjectBase*, PTObjectBase*, int, RValue*)
{
    // Takes back the collision settings of EnterGame before the game itself is ended.
    Collision_SetRollbackGameRuns(false);
    Collision_IncludeManaged();
    Rollback_EndGame();
}

void F_RollbackGetInput(RValue* result, PTObjectBase* self, PTObjectBase*, int argc, RValue* args)
{
    const RollbackGlobals& g = Rollback_Globals();
    if (!g.running) {
        PTError("Do not read player input before the game has started. Call to rollback_get_input().");
        return;
    }
    int32_t player = 0;
    if (!PlayerOf(self, argc, args, "rollback_get_input", &player)) return;
    // The second argument tells the input code whether this is a sync test.
    RValue_MakeObject(result, RollbackInput_GetPlayerInput(player, g.sessionType == kRollbackSyncTest));
}

void F_RollbackGetInfo(RValue* result, PTObjectBase* self, PTObjectBase*, int argc, RValue* args)
{
    if (!Rollback_Globals().running) {
        PTError("Do not read player info before the game has started. Call to rollback_get_info().");
        return;
    }
    int32_t player = 0;
    // On failure PlayerOf has already raised the error, so returning is enough and the result
    // stays unwritten.
    if (!PlayerOf(self, argc, args, "rollback_get_info", &player)) return;
    RValue_MakeObject(result, Rollback_GetPlayerInfo(player));
}

void F_RollbackUseRandomInput(RValue*, PTObjectBase*, PTObjectBase*, int, RValue* args)
{
    const bool on = PTGetBool(args, 0);
    Rollback_Globals().randomInput = on;
    // A session that already exists is switched at once. Otherwise the stored value waits for
    // rollback_create_game, which passes it on only for a sync test.
    if (RollbackSession* session = Rollback_Session()) session->SetRandomInput(on);
}

void F_RollbackDisplayEvents(RValue*, PTObjectBase*, PTObjectBase*, int argc, RValue* args)
{
    // Calling it with no argument turns the display on.
    Rollback_Globals().displayEvents = Given(argc, args, 0) ? PTGetBool(args, 0) : true;
}

void F_RollbackSyncOnFrame(RValue* result, PTObjectBase*, PTObjectBase*, int, RValue*)
{
    RollbackSession* session = Rollback_Session();
    // Without a session the answer is false, the same as when the session reports a failure.
    RValue_MakeBool(result, session != nullptr && session->SyncOnFrame(0) == kErrorOk);
}

// The first number is the registered argument count. A call may differ from it, which is why the
// handlers that read optional arguments test argc or go through Given and Argument;
// rollback_create_game, for one, is registered with 1 and reads a second.
const BuiltinFunctionRow kRollbackFunctions[] = {
    {"rollback_use_manual_start", F_RollbackUseManualStart, 0, 0},
    {"rollback_chat", F_RollbackChat, 2, 0},
    {"rollback_use_player_prefs", F_RollbackUsePlayerPrefs, 1, 0},
    {"rollback_set_player_prefs", F_RollbackSetPlayerPrefs, 1, 0},
    {"rollback_get_player_prefs", F_RollbackGetPlayerPrefs, 1, 0},
    {"rollback_define_player", F_RollbackDefinePlayer, 1, 0},
    {"rollback_define_input", F_RollbackDefineInput, 1, 0},
    {"rollback_define_mock_input", F_RollbackDefineMockInput, 1, 0},
    {"rollback_define_input_frame_delay", F_RollbackDefineInputFrameDelay, 1, 0},
    {"rollback_define_extra_network_latency", F_RollbackDefineExtraNetworkLatency, 1, 0},
    {"rollback_create_game", F_RollbackCreateGame, 1, 0},
    {"rollback_join_game", F_RollbackJoinGame, 1, 0},
    {"rollback_start_game", F_RollbackStartGame, 1, 0},
    {"rollback_leave_game", F_RollbackLeaveGame, 1, 0},
    {"rollback_get_input", F_RollbackGetInput, 1, 0},
    {"rollback_get_info", F_RollbackGetInfo, 1, 0},
    {"rollback_use_random_input", F_RollbackUseRandomInput, 1, 0},
    {"rollback_display_events", F_RollbackDisplayEvents, 1, 0},
    {"rollback_sync_on_frame", F_RollbackSyncOnFrame, 1, 0},
};

bool GV_RollbackCurrentFrame(PTObjectBase*, int32_t, RValue* result)
{
    RValue_MakeInt64(result, Rollback_Globals().currentFrame);
    return true;
}

bool GV_RollbackConfirmedFrame(PTObjectBase*, int32_t, RValue* result)
{
    RollbackSession* session = Rollback_Session();
    // With no session the answer is -1, which cannot be mistaken for frame 0.
    RValue_MakeInt64(result, session != nullptr ? int64_t(session->GetConfirmedFrame()) : -1);
    return true;
}

bool GV_RollbackEventId(PTObjectBase*, int32_t, RValue* result)
{
    RValue_MakeInt64(result, Rollback_Globals().eventId);
    return true;
}

bool GV_RollbackEventParam(PTObjectBase*, int32_t, RValue* result)
{
    // Before the first event there is no struct: undefined rather than an object value of nothing.
    PTObjectBase* param = Rollback_Globals().EventParam();
    if (param != nullptr)
        RValue_MakeObject(result, param);
    else
        RValue_MakeUndefined(result);
    return true;
}

bool GV_RollbackGameRunning(PTObjectBase*, int32_t, RValue* result)
{
    RValue_MakeBool(result, Rollback_Globals().running != 0);
    return true;
}

bool GV_RollbackApiServer(PTObjectBase*, int32_t, RValue* result)
{
    const std::string fromCommandLine = Rollback_GetCommandLineValue("api_env");
    const std::string host = fromCommandLine.empty() ? Rollback_ApiHost() : fromCommandLine;
    RValue_MakeString(result, ("https://" + host).c_str());
    return true;
}

const BuiltinVariableRow kRollbackVariables[] = {
    {"rollback_current_frame", GV_RollbackCurrentFrame, nullptr, 0},
    {"rollback_confirmed_frame", GV_RollbackConfirmedFrame, nullptr, 0},
    {"rollback_event_id", GV_RollbackEventId, nullptr, 0},
    {"rollback_event_param", GV_RollbackEventParam, nullptr, 0},
    {"rollback_game_running", GV_RollbackGameRunning, nullptr, 0},
    {"rollback_api_server", GV_RollbackApiServer, nullptr, 0},
};

} // namespace

void RegisterRollbackFunctions()
{
    // The table is a constant with static storage, so its rows stay valid for the whole run of the
    // program. A new script function needs only a row there.
    Function_AddTable(kRollbackFunctions);
}

void RegisterRollbackVariables()
{
    BuiltinVariable_AddTable(kRollbackVariables);
}
