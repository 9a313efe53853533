/*
 * Puts the current room's state behind getter and setter functions and lists them by script name
 * in three tables for the variable registry. A read or write looks up its row's function, which
 * works directly on Run_Room, one of its background or view records, or the transition kind kept
 * here. Nearly all getters answer a fixed number when there is no room, and setters then drop the
 * value but still return true. Templates taking a member pointer stamp out the accessors that
 * differ only in the field, so each field's conversion rule lives in one place.
 */
#include "runner/builtins/RoomVariables.h"

#include <array>
#include <cmath>
#include <type_traits>

#include "core/BuiltinVariables.h"
#include "core/Console.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "core/RValue.h"
#include "gfx/MatrixStore.h"
#include "layer/FrameDraw.h"
#include "runner/data/GeneralInfo.h"
#include "runner/world/FrameClock.h"
#include "runner/world/Instance.h"
#include "runner/world/Room.h"
#include "runner/builtins/RoomBuiltins.h"
#include "runner/world/RoomList.h"
#include "sprite/Background.h"

// Three groups of the global variables, registered by GlobalVariables_Register between the
// others in the order that fixes their ids.

namespace {

// What instance_id reads when the index names no instance of the room.
constexpr int32_t kNoone = -4;

double Nearest(const RValue* value)
{
    return std::nearbyint(RValue_ToReal(value));
}

// Answers true so that a getter can store its value and report success in one return.
bool Real(RValue* result, double value)
{
    RValue_MakeReal(result, value);
    return true;
}

// Passed along with every room change made through the room variable. A script's write to
// transition_kind ends with 0 here, so another value can come only from
// RoomVariables_SetTransitionKind.
int32_t s_transitionKind = 0;

bool GetRoom(PTObjectBase*, int32_t, RValue* result)
{
    return Real(result, Run_RoomIndex);
}

// Run_RoomIndex is not touched here: the write is only a request handed to Command_RoomGoto,
// together with the stored transition kind.
bool SetRoom(PTObjectBase*, int32_t, RValue* value)
{
    Command_RoomGoto(Convert_ClampToInt32(Nearest(value)), s_transitionKind);
    return true;
}

bool GetRoomFirst(PTObjectBase*, int32_t, RValue* result)
{
    return Real(result, Room_GetFirstInOrder());
}

bool GetRoomLast(PTObjectBase*, int32_t, RValue* result)
{
    return Real(result, Room_GetLastInOrder());
}

bool GetTransitionKind(PTObjectBase*, int32_t, RValue* result)
{
    return Real(result, s_transitionKind);
}

// Any write prints the message and leaves 0 behind, so reading the variable back gives 0 whatever
// was assigned.
bool SetTransitionKind(PTObjectBase*, int32_t, RValue* value)
{
    s_transitionKind = Convert_ClampToInt32(Nearest(value));
    g_DebugConsole->Output(
        "BUG: Room transitions don't function well - setting to 0 - look at Variable_BuiltIn SV_TransitionKind() .\n");
    s_transitionKind = 0;
    return true;
}

bool GetTransitionSteps(PTObjectBase*, int32_t, RValue* result)
{
    return Real(result, 0);
}

// Gives transition_steps a setter that accepts a value and drops it, so the assignment succeeds
// while the variable goes on reading 0.
bool Ignore(PTObjectBase*, int32_t, RValue*)
{
    return true;
}

bool GetInstanceCount(PTObjectBase*, int32_t, RValue* result)
{
    return Real(result, Run_Room != nullptr ? Run_Room->m_activeCount : -1);
}

// Walks the room's linked list from its head, so index n costs n steps and a loop over all the
// indices grows with the square of the count. With 3 active instances, index 2 follows m_roomNext
// twice, and index 3 answers -4.
bool GetInstanceId(PTObjectBase*, int32_t index, RValue* result)
{
    if (Run_Room == nullptr || index < 0 || index >= Run_Room->m_activeCount) return Real(result, kNoone);
    CInstance* instance = Run_Room->m_activeFirst;
    // The null test ends the walk if the list is shorter than m_activeCount; the answer is then -4
    // as well.
    for (int32_t i = 0; i < index && instance != nullptr; ++i) instance = instance->m_roomNext;
    return Real(result, instance != nullptr ? instance->m_id : kNoone);
}

// An integer field of the current room: -1 to read without a room; writes round to nearest.
template <int32_t CRoom::*Field>
bool GetRoomInt(PTObjectBase*, int32_t, RValue* result)
{
    return Real(result, Run_Room != nullptr ? Run_Room->*Field : -1);
}

// Without a room the value is dropped and the write still counts as done. Out of range values stop
// at the limit: 3e9 is stored as 2147483647.
template <int32_t CRoom::*Field>
bool SetRoomInt(PTObjectBase*, int32_t, RValue* value)
{
    if (Run_Room != nullptr) Run_Room->*Field = Convert_ClampToInt32(Nearest(value));
    return true;
}

// Has three answers: 1 or 0 for the flag, and -1 when there is no room, which a script testing
// only for non-zero would not tell from 1.
template <bool CRoom::*Field>
bool GetRoomFlag(PTObjectBase*, int32_t, RValue* result)
{
    return Real(result, Run_Room != nullptr ? (Run_Room->*Field ? 1 : 0) : -1);
}

template <bool CRoom::*Field>
bool SetRoomFlag(PTObjectBase*, int32_t, RValue* value)
{
    // The value is rounded before the test, so 0.5 becomes 0 and clears the flag, 0.6 becomes 1
    // and sets it, and every negative number clears it.
    if (Run_Room != nullptr) Run_Room->*Field = Nearest(value) > 0.5;
    return true;
}

bool GetRoomCaption(PTObjectBase*, int32_t, RValue* result)
{
    RValue_MakeString(result, Run_Room != nullptr ? Run_Room->m_caption.c_str() : "");
    return true;
}

bool SetRoomCaption(PTObjectBase*, int32_t, RValue* value)
{
    if (Run_Room == nullptr) return true;
    // Only a string sets a caption; a number or any other kind empties it. The null test on the
    // next line keeps a null pointer out of the text assignment.
    const char* text = value->kind == VALUE_STRING ? Convert_StringText(value) : nullptr;
    Run_Room->m_caption = text != nullptr ? text : "";
    return true;
}

// Games of the current runtime pace by the game speed, which room_speed reads and writes there;
// older games pace by the room's own speed.
bool GetRoomSpeed(PTObjectBase* self, int32_t index, RValue* result)
{
    if (g_GeneralInfo.CurrentRuntime()) return Real(result, g_GameSpeed.fps);
    return GetRoomInt<&CRoom::m_speed>(self, index, result);
}

bool SetRoomSpeed(PTObjectBase*, int32_t, RValue* value)
{
    // The rounded value serves only the check: 0.5 rounds to 0 and raises, 0.6 rounds to 1 and
    // passes. What is handed on below is the value as the script gave it.
    const double speed = Nearest(value);
    if (speed < 1.0) {
        PTError("Trying to set the room speed to a value <= 0.");
        return true;
    }
    // Has to choose the same way as GetRoomSpeed, or a script would read back a speed other than
    // the one it wrote. On the current runtime the speed can be set without a room.
    if (g_GeneralInfo.CurrentRuntime()) {
        g_GameSpeed.Set(RValue_ToReal(value));
    } else if (Run_Room != nullptr) {
        Run_Room->m_speed = Convert_ClampToInt32(RValue_ToReal(value));
    }
    return true;
}

bool GetBackgroundColour(PTObjectBase*, int32_t, RValue* result)
{
    return Real(result, Run_Room != nullptr ? double(Run_Room->m_backgroundColour) : -1);
}

bool SetBackgroundColour(PTObjectBase*, int32_t, RValue* value)
{
    // Goes through 64 bits because a colour may use the top bit: 4278190080 (0xFF000000) is kept,
    // where a clamp to int32_t would turn it into 2147483647.
    if (Run_Room != nullptr) Run_Room->m_backgroundColour = uint32_t(Convert_ClampToInt64(Nearest(value)));
    return true;
}

// A background or view record of the current room; an index outside 0..7 addresses record 0.
template <typename Record, std::array<Record, ROOM_SLOT_COUNT> CRoom::*Records>
Record* Slot(int32_t index)
{
    // Null means there is no room and nothing else, so callers need no check of the index. An
    // index of 9 or -1 is turned into 0 before the array is touched, since operator[] does no
    // range check of its own.
    if (Run_Room == nullptr) return nullptr;
    if (index < 0 || index >= ROOM_SLOT_COUNT) index = 0;
    return &(Run_Room->*Records)[size_t(index)];
}

// One getter for all the record fields. The branch is chosen at compile time from the field's
// type, so a flag reads as 1 or 0 and any number as a real; without a room the answer is -1.
template <typename Record, std::array<Record, ROOM_SLOT_COUNT> CRoom::*Records, typename T, T Record::*Field>
bool GetSlot(PTObjectBase*, int32_t index, RValue* result)
{
    const Record* record = Slot<Record, Records>(index);
    if (record == nullptr) return Real(result, -1);
    if constexpr (std::is_same_v<T, bool>)
        return Real(result, record->*Field ? 1 : 0);
    else
        return Real(result, double(record->*Field));
}

// Whether writing the field moves what a view shows: its rectangle, angle or port. Such a write
// marks the drawing's cull rectangle stale, with or without a room, as the view built-ins do.
template <typename Record, typename T, T Record::*Field>
constexpr bool MovesTheView()
{
    // The tests are nested by type because member pointers of different types cannot be compared:
    // Field may meet viewX only when T is float. A field in neither list, such as hborder or the
    // bool visible, falls through to false. A new field that changes what a view shows must be
    // added here, or writing it leaves the cull rectangle as it was.
    if constexpr (std::is_same_v<Record, RoomView>) {
        if constexpr (std::is_same_v<T, float>)
            return Field == &RoomView::viewX || Field == &RoomView::viewY || Field == &RoomView::viewWidth ||
                   Field == &RoomView::viewHeight || Field == &RoomView::angle;
        if constexpr (std::is_same_v<T, int32_t>)
            return Field == &RoomView::portX || Field == &RoomView::portY || Field == &RoomView::portWidth ||
                   Field == &RoomView::portHeight;
    }
    return false;
}

// Flags take half kind, integers nearest, reals are stored as f32. A whole number is clamped to
// its field's range before it is converted (NaN gives 0): a port of 3e9 is the largest port,
// not a negative one.
template <typename Record, std::array<Record, ROOM_SLOT_COUNT> CRoom::*Records, typename T, T Record::*Field>
bool SetSlot(PTObjectBase*, int32_t index, RValue* value)
{
    if constexpr (MovesTheView<Record, T, Field>()) GR_CullRect_Invalidate();
    Record* record = Slot<Record, Records>(index);
    if (record == nullptr) return true;
    // The last branch serves background_blend, a uint32_t: it is clamped as a 64-bit number and
    // then narrowed, so 4294967295 keeps all its bits.
    if constexpr (std::is_same_v<T, bool>)
        record->*Field = Nearest(value) > 0.5;
    else if constexpr (std::is_same_v<T, float>)
        record->*Field = float(RValue_ToReal(value));
    else if constexpr (std::is_same_v<T, int32_t>)
        record->*Field = Convert_ClampToInt32(Nearest(value));
    else
        record->*Field = T(Convert_ClampToInt64(Nearest(value)));
    return true;
}

// Getter and setter are built from the same member pointer, so a row cannot read one field and
// write another. T must be the field's exact type, since it also picks the conversion in GetSlot
// and SetSlot.
template <typename T, T RoomBackground::*Field>
constexpr BuiltinVariableRow BackgroundRow(const char* name)
{
    return {name, GetSlot<RoomBackground, &CRoom::m_backgrounds, T, Field>,
            SetSlot<RoomBackground, &CRoom::m_backgrounds, T, Field>, 0};
}

template <typename T, T RoomView::*Field>
constexpr BuiltinVariableRow ViewRow(const char* name)
{
    return {name, GetSlot<RoomView, &CRoom::m_views, T, Field>, SetSlot<RoomView, &CRoom::m_views, T, Field>, 0};
}

// The size of the background asset the record names; 0 when it names none or there is no room.
template <int32_t (CBackground::*Size)() const>
bool GetBackgroundSize(PTObjectBase*, int32_t index, RValue* result)
{
    // The size is looked up through the record at each read and not stored in it, so it follows a
    // change of background_index at once.
    const RoomBackground* record = Slot<RoomBackground, &CRoom::m_backgrounds>(index);
    const CBackground* background = record != nullptr ? Background_Get(record->index) : nullptr;
    return Real(result, background != nullptr ? (background->*Size)() : 0);
}

// While there is a room, the draw pass's current view (DrawPass_ViewCurrent); -1 without one.
bool GetViewCurrent(PTObjectBase*, int32_t, RValue* result)
{
    return Real(result, Run_Room != nullptr ? DrawPass_ViewCurrent() : -1);
}

// Answers 0 without a room where the other view fields answer -1, which is why view_camera has a
// getter of its own while its writes go through the common SetSlot.
bool GetViewCamera(PTObjectBase*, int32_t index, RValue* result)
{
    const RoomView* view = Slot<RoomView, &CRoom::m_views>(index);
    return Real(result, view != nullptr ? view->cameraId : 0);
}

// Row order matters in all three tables, because ids follow the order of registration: a row
// moved, or added before the end, shifts the ids behind it. A null setter marks a variable that
// has no write function.
const BuiltinVariableRow kRoomVariables[] = {
    {"room", GetRoom, SetRoom, 0},
    {"room_first", GetRoomFirst, nullptr, 0},
    {"room_last", GetRoomLast, nullptr, 0},
    {"transition_kind", GetTransitionKind, SetTransitionKind, 0},
    {"transition_steps", GetTransitionSteps, Ignore, 0},
};

// The color and colour spellings are separate rows over the same functions and the same field, so
// a write through one is seen through the other.
const BuiltinVariableRow kRoomStateVariables[] = {
    {"instance_count", GetInstanceCount, nullptr, 0},
    {"instance_id", GetInstanceId, nullptr, 0},
    {"room_width", GetRoomInt<&CRoom::m_width>, SetRoomInt<&CRoom::m_width>, 0},
    {"room_height", GetRoomInt<&CRoom::m_height>, SetRoomInt<&CRoom::m_height>, 0},
    {"room_caption", GetRoomCaption, SetRoomCaption, 0},
    {"room_speed", GetRoomSpeed, SetRoomSpeed, 0},
    {"room_persistent", GetRoomFlag<&CRoom::m_persistent>, SetRoomFlag<&CRoom::m_persistent>, 0},
    {"background_color", GetBackgroundColour, SetBackgroundColour, 0},
    {"background_showcolor", GetRoomFlag<&CRoom::m_showBackgroundColour>, SetRoomFlag<&CRoom::m_showBackgroundColour>,
     0},
    {"background_colour", GetBackgroundColour, SetBackgroundColour, 0},
    {"background_showcolour", GetRoomFlag<&CRoom::m_showBackgroundColour>, SetRoomFlag<&CRoom::m_showBackgroundColour>,
     0},
};

// view_enabled belongs to the room and not to a view record, so its accessors ignore the index.
const BuiltinVariableRow kBackgroundAndViewVariables[] = {
    BackgroundRow<bool, &RoomBackground::visible>("background_visible"),
    BackgroundRow<bool, &RoomBackground::foreground>("background_foreground"),
    BackgroundRow<int32_t, &RoomBackground::index>("background_index"),
    BackgroundRow<float, &RoomBackground::x>("background_x"),
    BackgroundRow<float, &RoomBackground::y>("background_y"),
    {"background_width", GetBackgroundSize<&CBackground::GetWidth>, nullptr, 0},
    {"background_height", GetBackgroundSize<&CBackground::GetHeight>, nullptr, 0},
    BackgroundRow<bool, &RoomBackground::tileHorizontally>("background_htiled"),
    BackgroundRow<bool, &RoomBackground::tileVertically>("background_vtiled"),
    BackgroundRow<float, &RoomBackground::xscale>("background_xscale"),
    BackgroundRow<float, &RoomBackground::yscale>("background_yscale"),
    BackgroundRow<float, &RoomBackground::hspeed>("background_hspeed"),
    BackgroundRow<float, &RoomBackground::vspeed>("background_vspeed"),
    BackgroundRow<uint32_t, &RoomBackground::blend>("background_blend"),
    BackgroundRow<float, &RoomBackground::alpha>("background_alpha"),
    {"view_enabled", GetRoomFlag<&CRoom::m_viewsEnabled>, SetRoomFlag<&CRoom::m_viewsEnabled>, 0},
    {"view_current", GetViewCurrent, nullptr, 0},
    ViewRow<bool, &RoomView::visible>("view_visible"),
    ViewRow<float, &RoomView::viewX>("view_xview"),
    ViewRow<float, &RoomView::viewY>("view_yview"),
    ViewRow<float, &RoomView::viewWidth>("view_wview"),
    ViewRow<float, &RoomView::viewHeight>("view_hview"),
    ViewRow<int32_t, &RoomView::portX>("view_xport"),
    ViewRow<int32_t, &RoomView::portY>("view_yport"),
    ViewRow<int32_t, &RoomView::portWidth>("view_wport"),
    ViewRow<int32_t, &RoomView::portHeight>("view_hport"),
    ViewRow<float, &RoomView::angle>("view_angle"),
    ViewRow<int32_t, &RoomView::hborder>("view_hborder"),
    ViewRow<int32_t, &RoomView::vborder>("view_vborder"),
    ViewRow<int32_t, &RoomView::hspeed>("view_hspeed"),
    ViewRow<int32_t, &RoomView::vspeed>("view_vspeed"),
    ViewRow<int32_t, &RoomView::objectToFollow>("view_object"),
    ViewRow<int32_t, &RoomView::surfaceId>("view_surface_id"),
    {"view_camera", GetViewCamera, SetSlot<RoomView, &CRoom::m_views, int32_t, &RoomView::cameraId>, 0},
};

} // namespace

int32_t RoomVariables_TransitionKind()
{
    return s_transitionKind;
}

// Stores the kind exactly as given, without rounding or clamping. It goes out with the next write
// to room, unless a script assigns transition_kind first and so resets it to 0.
void RoomVariables_SetTransitionKind(int32_t kind)
{
    s_transitionKind = kind;
}

// This and the two functions below each add one table. They are separate so that the caller can
// register other variables in between; calling them in another order would change the ids.
void RoomVariables_RegisterRoom()
{
    BuiltinVariable_AddTable(kRoomVariables);
}

void RoomVariables_RegisterRoomState()
{
    BuiltinVariable_AddTable(kRoomStateVariables);
}

void RoomVariables_RegisterBackgroundsAndViews()
{
    BuiltinVariable_AddTable(kBackgroundAndViewVariables);
}
