/*
 * Gives one object a handler for each event a room change can raise, and each handler appends a
 * line to a shared log that a test can compare with the expected order. Begin Step also acts as
 * the test's remote control: it turns a pending room number into a room_goto call.
 */
#include "RoomScripts.h"

#include "RunnerTestNames.h"

using namespace twl;
using namespace runner_tests;

std::vector<std::string> g_roomLog;
int g_roomToGo = -1;

namespace {

// "<event> <instance id> <room name> x=<x>"
void Record(const char* event, PTObjectBase* self, PTObjectBase* other)
{
    const Value room = Call(f_room_get_name, self, other, GetGlobal(n_room));
    g_roomLog.push_back(std::string(event) + " " + std::to_string(Get(self, n_id).ToInt32()) + " " + room.ToText() +
                        " x=" + std::to_string(Get(self, n_x).ToInt32()));
}

} // namespace

TWL_OBJECT_EVENT(obj_recorder, PreCreate, 0)
{
    Record("PreCreate", self, other);
}

TWL_OBJECT_EVENT(obj_recorder, Create, 0)
{
    Record("Create", self, other);
}

// 1 event_log("BeginStep");
// 2 if (room_to_go >= 0) { var to = room_to_go; room_to_go = -1; room_goto(to); }
TWL_OBJECT_EVENT(obj_recorder, BeginStep, 0)
{
    frame.Line(1);
    Record("BeginStep", self, other);
    frame.Line(2);
    // Any negative number means no request, so room 0 can still be asked for.
    if (g_roomToGo < 0) return;
    const Value to = Real(g_roomToGo);
    // Cleared before the call, so one request gives one room_goto and later steps do not repeat
    // it.
    g_roomToGo = -1;
    Call(f_room_goto, self, other, to);
}

// 1 event_log("Step");
// 2 x += 1;
// The step moves the instance, so a kept instance shows its state.
TWL_OBJECT_EVENT(obj_recorder, Step, 0)
{
    frame.Line(1);
    Record("Step", self, other);
    frame.Line(2);
    // Runs after the log line, so the first Step logs the starting x and the next one x + 1.
    Set(self, n_x, Get(self, n_x) + Real(1));
}

TWL_OBJECT_EVENT(obj_recorder, GameStart, 0)
{
    Record("GameStart", self, other);
}

TWL_OBJECT_EVENT(obj_recorder, GameEnd, 0)
{
    Record("GameEnd", self, other);
}

TWL_OBJECT_EVENT(obj_recorder, RoomStart, 0)
{
    Record("RoomStart", self, other);
}

TWL_OBJECT_EVENT(obj_recorder, RoomEnd, 0)
{
    Record("RoomEnd", self, other);
}

TWL_OBJECT_EVENT(obj_recorder, CleanUp, 0)
{
    Record("CleanUp", self, other);
}
