/*
 * Connects script names such as room_width to the current room through a table of getter and
 * setter functions. Most work on Run_Room: without a room, numeric getters give -1, the caption
 * reads as empty text and setters do nothing. Every handler returns true, even when a write is
 * ignored or refused. Numbers reach scripts as reals and are rounded on the way back in.
 */
#include "runner/RoomVariables.h"

#include <cmath>

#include "core/BuiltinVariables.h"
#include "core/Console.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "core/RValue.h"
#include "runner/Instance.h"
#include "runner/Room.h"
#include "runner/RoomBuiltins.h"
#include "runner/RoomList.h"

// Registered after the instance variables in the order of the global group; the rest of that
// group (arguments, score, input, clock, events) joins as its subsystems arrive.
//
// room_speed reads and writes the room's speed: the game-speed timer that data files of format
// 2 and later pace by is not built yet.

namespace {

constexpr int32_t kNoone = -4;

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
double Nearest(const RValue* value)
{
    return std::nearbyint(RValue_ToReal(value));
}

bool Real(RValue* result, double value)
{
    RValue_MakeReal(result, value);
    return true;
}

// Read by SetRoom as well, so it decides the transition passed with each room change made by
// assignment.
int32_t s_transitionKind = 0;

bool GetRoom(PTObjectBase*, int32_t, RValue* result)
{
    return Real(result, Run_RoomIndex);
}

bool SetRoom(PTObjectBase*, int32_t, RValue* value)
{
    // Assigning room makes a request through Command_RoomGoto; Run_RoomIndex, which GetRoom reads,
    // is not written here.
    Command_RoomGoto(int32_t(Nearest(value)), s_transitionKind);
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

bool SetTransitionKind(PTObjectBase*, int32_t, RValue* value)
{
    // The written kind lasts only while the message is put out; afterwards it is 0, whatever the
    // script assigned.
    s_transitionKind = int32_t(Nearest(value));
    g_DebugConsole->Output(
        "BUG: Room transitions don't function well - setting to 0 - look at Variable_BuiltIn SV_TransitionKind() .\n");
    s_transitionKind = 0;
    return true;
}

bool GetTransitionSteps(PTObjectBase*, int32_t, RValue* result)
{
    return Real(result, 0);
}

// Accepts a write and drops it, so a script may assign transition_steps although it goes on
// reading 0.
bool Ignore(PTObjectBase*, int32_t, RValue*)
{
    return true;
}

bool GetInstanceCount(PTObjectBase*, int32_t, RValue* result)
{
    return Real(result, Run_Room != nullptr ? Run_Room->m_activeCount : -1);
}

bool GetInstanceId(PTObjectBase*, int32_t index, RValue* result)
{
    // An index outside the active list gives -4 instead of an error.
    if (Run_Room == nullptr || index < 0 || index >= Run_Room->m_activeCount) return Real(result, kNoone);
    CInstance* instance = Run_Room->m_activeFirst;
    // Each read walks from the head, so going through all instances by index costs quadratic time.
    // An index is only a position: it can name another instance once the list is re-sorted or
    // loses one.
    for (int32_t i = 0; i < index && instance != nullptr; ++i) instance = instance->m_roomNext;
    return Real(result, instance != nullptr ? instance->m_id : kNoone);
}

// An integer field of the current room: -1 to read without a room; writes round to nearest.
template <int32_t CRoom::*Field>
bool GetRoomInt(PTObjectBase*, int32_t, RValue* result)
{
    return Real(result, Run_Room != nullptr ? Run_Room->*Field : -1);
}

template <int32_t CRoom::*Field>
bool SetRoomInt(PTObjectBase*, int32_t, RValue* value)
{
    if (Run_Room != nullptr) Run_Room->*Field = int32_t(Nearest(value));
    return true;
}

template <bool CRoom::*Field>
bool GetRoomFlag(PTObjectBase*, int32_t, RValue* result)
{
    // A flag reads as 1 or 0, so -1 still tells that there is no room.
    return Real(result, Run_Room != nullptr ? (Run_Room->*Field ? 1 : 0) : -1);
}

template <bool CRoom::*Field>
bool SetRoomFlag(PTObjectBase*, int32_t, RValue* value)
{
    // Rounding comes before the comparison, so 0.5 becomes 0 and clears the flag, 0.6 becomes 1
    // and sets it, and negative values clear it.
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
    // A value that is not a string empties the caption rather than being turned into text. The
    // null test matters because a std::string cannot be assigned from a null pointer.
    const char* text = value->kind == VALUE_STRING ? Convert_StringText(value) : nullptr;
    Run_Room->m_caption = text != nullptr ? text : "";
    return true;
}

bool SetRoomSpeed(PTObjectBase*, int32_t, RValue* value)
{
    const double speed = Nearest(value);
    if (speed < 1.0) {
        PTError("Trying to set the room speed to a value <= 0.");
        return true;
    }
    if (Run_Room != nullptr) Run_Room->m_speed = int32_t(RValue_ToReal(value));
    return true;
}

bool GetBackgroundColour(PTObjectBase*, int32_t, RValue* result)
{
    return Real(result, Run_Room != nullptr ? double(Run_Room->m_backgroundColour) : -1);
}

bool SetBackgroundColour(PTObjectBase*, int32_t, RValue* value)
{
    // Going through int64_t keeps negative input defined: -1 becomes 0xFFFFFFFF, whereas
    // converting a negative double straight to unsigned is undefined.
    if (Run_Room != nullptr) Run_Room->m_backgroundColour = uint32_t(int64_t(Nearest(value)));
    return true;
}

// Registration order fixes the variable ids, so inserting or moving a row shifts those after it. A
// null setter means the row has no write handler. Both spellings of the background colour names
// share their handlers and therefore the same fields.
const BuiltinVariableRow kRoomVariables[] = {
    {"room", GetRoom, SetRoom, 0},
    {"room_first", GetRoomFirst, nullptr, 0},
    {"room_last", GetRoomLast, nullptr, 0},
    {"transition_kind", GetTransitionKind, SetTransitionKind, 0},
    {"transition_steps", GetTransitionSteps, Ignore, 0},
    {"instance_count", GetInstanceCount, nullptr, 0},
    {"instance_id", GetInstanceId, nullptr, 0},
    {"room_width", GetRoomInt<&CRoom::m_width>, SetRoomInt<&CRoom::m_width>, 0},
    {"room_height", GetRoomInt<&CRoom::m_height>, SetRoomInt<&CRoom::m_height>, 0},
    {"room_caption", GetRoomCaption, SetRoomCaption, 0},
    {"room_speed", GetRoomInt<&CRoom::m_speed>, SetRoomSpeed, 0},
    {"room_persistent", GetRoomFlag<&CRoom::m_persistent>, SetRoomFlag<&CRoom::m_persistent>, 0},
    {"background_color", GetBackgroundColour, SetBackgroundColour, 0},
    {"background_showcolor", GetRoomFlag<&CRoom::m_showBackgroundColour>, SetRoomFlag<&CRoom::m_showBackgroundColour>, 0},
    {"background_colour", GetBackgroundColour, SetBackgroundColour, 0},
    {"background_showcolour", GetRoomFlag<&CRoom::m_showBackgroundColour>, SetRoomFlag<&CRoom::m_showBackgroundColour>, 0},
    {"view_enabled", GetRoomFlag<&CRoom::m_viewsEnabled>, SetRoomFlag<&CRoom::m_viewsEnabled>, 0},
};

} // namespace

void RoomVariables_Register()
{
    BuiltinVariable_AddTable(kRoomVariables);
}
