/*
 * Gives scripts the built-ins that change rooms, end or restart the game, and read or edit room
 * definitions. Room changes, game end and restart do not act at once: they leave a value in
 * g_PendingRoomRequest, either a room index or one of the ROOM_REQUEST codes. The script-facing
 * routines unpack their arguments and forward to the Command functions, which other C++ code can
 * call directly. The exit code and the game-end code list sit in one shared state object. A single
 * table holds all rows and is registered in slices, so its row order decides function ids.
 */
#include "runner/builtins/RoomBuiltins.h"

#include <iterator>
#include <string_view>
#include <vector>

#include "core/ArgumentGetters.h"
#include "core/Array.h"
#include "core/Console.h"
#include "core/DebuggerHooks.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/ObjectBase.h"
#include "core/OwnedValue.h"
#include "core/RValue.h"
#include "platform/Clock.h"
#include "runner/builtins/GameSave.h"
#include "runner/data/Code.h"
#include "runner/world/Room.h"
#include "runner/world/RoomList.h"
#include "runner/world/RoomRequest.h"
#include "runner/data/Scheduler.h"
#include "runner/data/Session.h"

namespace {

// RoomBuiltins_Reset replaces the whole object, so a new field with a default value here is reset
// without further work.
struct GameEndState {
    int32_t exitCode = 0;
    // True while the game-end code list runs; a game_end call made by that code then only updates
    // the exit code.
    bool ending = false;
    // Set before the list starts, so the list runs at most once until GameEnd_SetCodeList or a
    // reset clears it.
    bool listRun = false;
    std::vector<int32_t> codeList;
    int32_t pendingTransition = 0;
};

GameEndState& State()
{
    static GameEndState state;
    return state;
}

// A pending restart does not count as exiting, so a later room change can still replace it.
bool Exiting()
{
    return g_PendingRoomRequest == ROOM_REQUEST_QUIT || g_PendingRoomRequest == ROOM_REQUEST_GAME_END;
}

void MakeNone(RValue* result)
{
    RValue_MakeUndefined(result);
}

TWL_BUILTIN(F_RoomGoto)
{
    MakeNone(result);
    Command_RoomGoto(PTGetInt32(args, 0));
}

TWL_BUILTIN(F_RoomGotoNext)
{
    MakeNone(result);
    Command_RoomGotoNext();
}

TWL_BUILTIN(F_RoomGotoPrevious)
{
    MakeNone(result);
    Command_RoomGotoPrevious();
}

// Asks for the current room's own index, so it takes the same path as room_goto, with the same
// refusal while the game is exiting.
TWL_BUILTIN(F_RoomRestart)
{
    MakeNone(result);
    Command_RoomGoto(Run_RoomIndex);
}

// The neighbour in the order of a room that exists and is not at that end of the order.
TWL_BUILTIN(F_RoomNext)
{
    const int32_t room = PTGetInt32(args, 0);
    const bool last = room == Room_GetLastInOrder();
    RValue_MakeReal(result, Room_Exists(room) && !last ? Room_GetNextInOrder(room) : -1);
}

// With the order 4, 7, 2 the room before 7 is 4, while 4 itself, being first, gives -1, as does a
// room that does not exist.
TWL_BUILTIN(F_RoomPrevious)
{
    const int32_t room = PTGetInt32(args, 0);
    const bool first = room == Room_GetFirstInOrder();
    RValue_MakeReal(result, Room_Exists(room) && !first ? Room_GetPreviousInOrder(room) : -1);
}

TWL_BUILTIN(F_GameEnd)
{
    MakeNone(result);
    GameEnd_Builtin(argc, args);
}

TWL_BUILTIN(F_GameRestart)
{
    MakeNone(result);
    Command_GameRestart();
}

TWL_BUILTIN(F_SchedulerResolutionGet)
{
    const uint32_t period = GetSchedulerResolution();
    // 0xFFFFFFFF is -1 in unsigned form; converted straight to double it would reach scripts as
    // 4294967295.
    RValue_MakeReal(result, period == 0xFFFFFFFFu ? -1.0 : double(period));
}

TWL_BUILTIN(F_SchedulerResolutionSet)
{
    const int32_t period = PTGetInt32(args, 0);
    // A negative period is ignored and the old one stays. The test has to precede the cast, which
    // would turn -1 into 4294967295.
    if (period >= 0) SetSchedulerResolution(uint32_t(period));
}

// Blocks the main thread without pumping messages; the clock caps one sleep at three seconds.
TWL_BUILTIN(F_Sleep)
{
    // Widened to 64 bits before multiplying: 3000000 milliseconds are 3000000000 microseconds,
    // more than an int32_t holds.
    Clock_SleepMicroseconds(int64_t(PTGetInt32(args, 0)) * 1000, false);
}

TWL_BUILTIN(F_TransitionStub)
{
    RValue_MakeReal(result, -1);
}

TWL_BUILTIN(F_RoomExists)
{
    RValue_MakeBool(result, Room_Exists(PTGetInt32(args, 0)));
}

TWL_BUILTIN(F_RoomGetName)
{
    RValue_MakeString(result, Room_GetName(PTGetInt32(args, 0)));
}

TWL_BUILTIN(F_RoomAdd)
{
    RValue_MakeReal(result, Room_Add());
}

TWL_BUILTIN(F_RoomDuplicate)
{
    RValue_MakeReal(result, Room_Duplicate(PTGetInt32(args, 0)));
}

TWL_BUILTIN(F_RoomAssign)
{
    MakeNone(result);
    if (!Room_Assign(PTGetInt32(args, 0), PTGetInt32(args, 1))) PTError("Error assigning a room.");
}

// An instance reference: the id sign-extended under the quiet-NaN pattern.
void MakeInstanceRef(RValue* result, int32_t id)
{
    // Id 100001 (0x186A1) becomes 0x7FF80000000186A1. For -1 the sign extension has already set
    // every bit, so the pattern changes nothing and the payload stays -1.
    RValue_MakeInt64(result, int64_t(uint64_t(int64_t(id)) | 0x7FF8000000000000ull));
    // Must follow the call above, which makes a plain integer; only the kind changes here, the
    // payload stays.
    result->kind = VALUE_REF;
}

// A missing room is no error: the script gets a reference holding -1.
TWL_BUILTIN(F_RoomInstanceAdd)
{
    CRoom* room = Room_GetByIndex(PTGetInt32(args, 0));
    const float x = PTGetFloat(args, 1);
    const float y = PTGetFloat(args, 2);
    const int32_t object = PTGetInt32(args, 3);
    MakeInstanceRef(result, room != nullptr ? room->AddInstanceRecord(x, y, object) : -1);
}

TWL_BUILTIN(F_RoomInstanceClear)
{
    MakeNone(result);
    if (CRoom* room = Room_GetByIndex(PTGetInt32(args, 0))) room->ClearInstanceRecords();
}

// The setters below share this shape: they change the room definition found by index, and for a
// missing room they do nothing and report nothing.
TWL_BUILTIN(F_RoomSetWidth)
{
    MakeNone(result);
    if (CRoom* room = Room_GetByIndex(PTGetInt32(args, 0))) room->m_width = PTGetInt32(args, 1);
}

TWL_BUILTIN(F_RoomSetHeight)
{
    MakeNone(result);
    if (CRoom* room = Room_GetByIndex(PTGetInt32(args, 0))) room->m_height = PTGetInt32(args, 1);
}

TWL_BUILTIN(F_RoomSetCaption)
{
    MakeNone(result);
    if (CRoom* room = Room_GetByIndex(PTGetInt32(args, 0))) room->m_caption = PTGetString(args, 1);
}

TWL_BUILTIN(F_RoomSetPersistent)
{
    MakeNone(result);
    if (CRoom* room = Room_GetByIndex(PTGetInt32(args, 0))) room->m_persistent = PTGetBool(args, 1);
}

TWL_BUILTIN(F_RoomSetBackgroundColour)
{
    MakeNone(result);
    CRoom* room = Room_GetByIndex(PTGetInt32(args, 0));
    if (room == nullptr) return;
    room->m_backgroundColour = PTGetUint32(args, 1);
    room->m_showBackgroundColour = PTGetBool(args, 2);
}

TWL_BUILTIN(F_RoomSetViewEnabled)
{
    MakeNone(result);
    if (CRoom* room = Room_GetByIndex(PTGetInt32(args, 0))) room->m_viewsEnabled = PTGetBool(args, 1);
}

// A view slot of a room definition, or null for a missing room or a view index outside 0..7.
RoomView* ViewArg(RValue* args)
{
    CRoom* room = Room_GetByIndex(PTGetInt32(args, 0));
    const int32_t view = PTGetInt32(args, 1);
    if (!room || view < 0 || view >= int32_t(ROOM_SLOT_COUNT)) return nullptr;
    return &room->m_views[size_t(view)];
}

// Arguments 0 and 1 pick the room and the view slot in ViewArg, so the values start at 2. All five
// are replaced together.
TWL_BUILTIN(F_RoomSetViewport)
{
    MakeNone(result);
    if (RoomView* view = ViewArg(args)) {
        view->visible = PTGetBool(args, 2);
        view->portX = PTGetInt32(args, 3);
        view->portY = PTGetInt32(args, 4);
        view->portWidth = PTGetInt32(args, 5);
        view->portHeight = PTGetInt32(args, 6);
    }
}

// [visible, x, y, width, height]; undefined for a missing room or view.
TWL_BUILTIN(F_RoomGetViewport)
{
    if (const RoomView* view = ViewArg(args))
        CreateArrayOfReals(result, 5, view->visible ? 1.0 : 0.0, double(view->portX), double(view->portY),
                           double(view->portWidth), double(view->portHeight));
}

TWL_BUILTIN(F_RoomGetCamera)
{
    const RoomView* view = ViewArg(args);
    RValue_MakeReal(result, view ? double(view->cameraId) : -1.0);
}

TWL_BUILTIN(F_RoomSetCamera)
{
    MakeNone(result);
    if (RoomView* view = ViewArg(args)) view->cameraId = PTGetInt32(args, 2);
}

// The game's own rows come first (the saved-game built-ins register between the game's end and
// restart and the scheduler's), then the rows of the room table's queries and changes, which
// belong to the asset built-ins' group.
constexpr BuiltinFunctionRow kRoomFunctions[] = {
    {"room_goto", F_RoomGoto, 1, 0},
    {"room_goto_next", F_RoomGotoNext, 0, 0},
    {"room_goto_previous", F_RoomGotoPrevious, 0, 0},
    {"room_restart", F_RoomRestart, 0, 0},
    {"room_next", F_RoomNext, 1, 0},
    {"room_previous", F_RoomPrevious, 1, 0},
    {"game_end", F_GameEnd, -1, 0},
    {"game_restart", F_GameRestart, 0, 0},
    {"scheduler_resolution_get", F_SchedulerResolutionGet, 0, 0},
    {"scheduler_resolution_set", F_SchedulerResolutionSet, 1, 0},
    {"sleep", F_Sleep, 1, 0},
    {"transition_define", F_TransitionStub, 2, 0},
    {"transition_exists", F_TransitionStub, 1, 0},
    {"room_exists", F_RoomExists, 1, 0},
    {"room_get_name", F_RoomGetName, 1, 0},
    {"room_add", F_RoomAdd, 0, 0},
    {"room_duplicate", F_RoomDuplicate, 1, 0},
    {"room_assign", F_RoomAssign, 2, 0},
    {"room_instance_add", F_RoomInstanceAdd, 4, 0},
    {"room_instance_clear", F_RoomInstanceClear, 1, 0},
    {"room_set_width", F_RoomSetWidth, 2, 0},
    {"room_set_height", F_RoomSetHeight, 2, 0},
    {"room_set_caption", F_RoomSetCaption, 2, 0},
    {"room_set_persistent", F_RoomSetPersistent, 2, 0},
    {"room_set_background_colour", F_RoomSetBackgroundColour, 3, 0},
    {"room_set_background_color", F_RoomSetBackgroundColour, 3, 0},
    {"room_set_view_enabled", F_RoomSetViewEnabled, 2, 0},
    {"room_set_viewport", F_RoomSetViewport, 7, 0},
    {"room_get_viewport", F_RoomGetViewport, 2, 0},
    {"room_get_camera", F_RoomGetCamera, 2, 0},
    {"room_set_camera", F_RoomSetCamera, 3, 0},
};
// Index of the first row after the saved-game built-ins, here scheduler_resolution_get. The
// assertions below stop the build when a row is added or removed without moving these boundaries.
constexpr size_t kBeforeGameSave = 8;
constexpr size_t kGameRows = 13;
static_assert(std::string_view(kRoomFunctions[kBeforeGameSave - 1].name) == "game_restart");
static_assert(std::string_view(kRoomFunctions[kGameRows - 1].name) == "transition_exists");
// The last rows exist only for data files of the current runtime.
constexpr size_t kViewportAndCameraRows = 4;
// The table has 31 rows, so the optional tail starts at index 31 - 4 = 27.
static_assert(std::string_view(kRoomFunctions[std::size(kRoomFunctions) - kViewportAndCameraRows].name) ==
              "room_set_viewport");

} // namespace

// The exit check comes first so that a room change made late, for example by game-end code after a
// quit was requested, cannot cancel the exit. A room that does not exist is reported, and the
// request then becomes a quit.
void Command_RoomGoto(int32_t room, int32_t)
{
    if (Exiting()) {
        g_DebugConsole->Output("Unable to change room when exiting the game\n");
        return;
    }
    State().pendingTransition = 0;
    g_PendingRoomRequest = room;
    if (!Room_Exists(room)) {
        PTError("Unexisting room number: %d", room);
        g_PendingRoomRequest = ROOM_REQUEST_QUIT;
    }
}

// The last room has no successor, so this reports an error and asks for a quit instead of looking
// one up. Elsewhere it continues as an ordinary room change.
void Command_RoomGotoNext(int32_t transition)
{
    if (Run_RoomIndex == Room_GetLastInOrder()) {
        PTError("Moving to next room after the last room.");
        g_PendingRoomRequest = ROOM_REQUEST_QUIT;
        return;
    }
    Command_RoomGoto(Room_GetNextInOrder(Run_RoomIndex), transition);
}

void Command_RoomGotoPrevious(int32_t transition)
{
    if (Run_RoomIndex == Room_GetFirstInOrder()) {
        PTError("Moving to previous room before the first room.");
        g_PendingRoomRequest = ROOM_REQUEST_QUIT;
        return;
    }
    Command_RoomGoto(Room_GetPreviousInOrder(Run_RoomIndex), transition);
}

// Runs the game-end code list the first time, then asks for the end. The request is stored last so
// that it overrides any room change or restart the list's code made. A later call skips the list
// and only repeats the request.
void Command_GameEnd()
{
    GameEndState& state = State();
    state.ending = true;
    if (!state.listRun) {
        state.listRun = true;
        for (int32_t index : state.codeList) {
            CCode code(index, 0);
            OwnedValue result; // released even when the code raises
            // GlobalObject fills both object arguments, since no particular instance is behind the
            // game's end.
            Code_Execute(GlobalObject, GlobalObject, &code, result.get(), 0);
        }
    }
    state.ending = false;
    g_PendingRoomRequest = ROOM_REQUEST_GAME_END;
}

void Command_GameRestart()
{
    g_PendingRoomRequest = ROOM_REQUEST_RESTART;
    Debugger_QueueOutput(kDebuggerOutputGame, "Game restarted");
}

void GameEnd_Builtin(int argc, const RValue* args)
{
    GameEndState& state = State();
    // Read before the ending test, so game_end(3) called from game-end code still sets the exit
    // code to 3.
    if (argc > 0) state.exitCode = PTGetInt32(args, 0);
    // Without this, a nested call would reach Command_GameEnd and clear the ending flag while the
    // outer call is still working through the list.
    if (state.ending) return;
    g_ErrorConsole->Output("###game_end###%d\n", state.exitCode);
    Command_GameEnd();
}

int32_t GameEnd_ExitCode()
{
    return State().exitCode;
}

void GameEnd_SetCodeList(const int32_t* codeIndices, int32_t count)
{
    // Copies the indices, so the caller keeps its array. A count of zero or less gives an empty
    // list, and the clamp keeps the end pointer from falling before the start.
    State().codeList.assign(codeIndices, codeIndices + (count > 0 ? count : 0));
    State().listRun = false;
}

// A reference into the shared state, not a snapshot: setting a new list or resetting changes what
// it shows.
const std::vector<int32_t>& GameEnd_CodeList()
{
    return State().codeList;
}

void RoomBuiltins_Reset()
{
    State() = GameEndState{};
}

void RegisterRoomFunctions()
{
    // Rows 0 to 7 go first, then the saved-game functions, then rows 8 to 12 (13 - 8 = 5 rows).
    // Another order would change the ids.
    Function_AddTable(kRoomFunctions, kBeforeGameSave);
    RegisterGameSaveFunctions();
    Function_AddTable(kRoomFunctions + kBeforeGameSave, kGameRows - kBeforeGameSave);
}

void RegisterRoomResourceFunctions(bool withViewportsAndCameras)
{
    // Of the 31 rows, 31 - 13 = 18 are registered with viewports and cameras and 14 without. Only
    // the tail can be left out this way, so optional rows must stay last.
    const size_t rows = std::size(kRoomFunctions) - kGameRows - (withViewportsAndCameras ? 0 : kViewportAndCameraRows);
    Function_AddTable(kRoomFunctions + kGameRows, rows);
}
