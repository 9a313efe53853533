/*
 * Gives two test objects event bodies that append an entry to the shared g_stepLog, so that a test
 * can compare the order of a whole run with one expected list. The stepper's events also start an
 * alarm, motion and a timeline, and they compare g_stepFrame, which is only read here, to pick the
 * frame for a spawn and a room change. The spawn goes through test_instance_create, so
 * StepScripts_AddBuiltins has to run before that frame is reached.
 */
#include "StepScripts.h"

#include "RunnerTestNames.h"
#include "core/ArgumentGetters.h"
#include "core/FunctionTable.h"
#include "runner/world/Event.h"
#include "runner/world/EventDispatch.h"
#include "runner/world/Instance.h"
#include "runner/world/Room.h"

using namespace twl;
using namespace runner_tests;

std::vector<std::string> g_stepLog;
int g_stepFrame = 0;

namespace {

// Passed as the object argument of test_instance_create, so it has to stay the index obj_spawn has
// in the test program.
constexpr double kSpawnObject = 1;

// "<event>#<instance number>", the number counted from the first instance id.
void Record(const char* event, PTObjectBase* self)
{
    // Instance 100001 getting its Create is logged as "create#1".
    g_stepLog.push_back(std::string(event) + "#" + std::to_string(Get(self, n_id).ToInt32() - 100000));
}

// The test's stand-in for instance creation, the only thing the events need that has no
// built-in yet.
TWL_BUILTIN(F_TestInstanceCreate)
{
    // Run_Room is used unchecked, so a room has to be current when the script calls this.
    CInstance* made = Run_Room->CreateInstanceAtDepth(float(PTGetReal(args, 0)), float(PTGetReal(args, 1)),
                                                      PTGetInt32(args, 2), PTGetInt32(args, 3));
    // Create runs before the id is returned, so the new instance's "create" entry lands in the log
    // while the caller's Step is still running, after the caller's own "step" entry.
    Instance_PerformEvent(made, made, EVENT_CREATE, 0);
    RValue_MakeReal(result, made->m_id);
}

} // namespace

void StepScripts_AddBuiltins()
{
    // Static, so the rows outlive the call that hands them over.
    static const BuiltinFunctionRow kBuiltins[] = {{"test_instance_create", F_TestInstanceCreate, 4, 0}};
    Function_AddTable(kBuiltins);
}

// 1 event_log("create");
// 2 alarm[0] = 3;
// 3 sprite_index = spr_four_frames;
// 4 hspeed = 4;
// 5 timeline_index = tl_once;
// 6 timeline_running = true;
TWL_OBJECT_EVENT(obj_stepper, Create, 0)
{
    frame.Line(1);
    Record("create", self);
    frame.Line(2);
    // Alarm 0 set to 3 fires on the third alarm pass after this one is set.
    Set(self, n_alarm, Real(0), Real(3));
    frame.Line(3);
    Set(self, n_sprite_index, Real(0));
    frame.Line(4);
    Set(self, n_hspeed, Real(4));
    frame.Line(5);
    Set(self, n_timeline_index, Real(0));
    frame.Line(6);
    Set(self, n_timeline_running, Bool(true));
}

// 1 event_log("begin");
// 2 if (frame == 10) room_goto(rm_b);
TWL_OBJECT_EVENT(obj_stepper, BeginStep, 0)
{
    frame.Line(1);
    Record("begin", self);
    frame.Line(2);
    // An equality test, so the room is asked for on that frame alone and not again on later ones.
    if (g_stepFrame == kStepRoomChangeFrame) Call(f_room_goto, self, other, Real(1));
}

// 1 event_log("step");
// 2 if (frame == 5) instance_create_depth(0, 0, 0, obj_spawn);
TWL_OBJECT_EVENT(obj_stepper, Step, 0)
{
    frame.Line(1);
    Record("step", self);
    frame.Line(2);
    if (g_stepFrame == kStepSpawnFrame)
        Call(f_test_instance_create, self, other, Real(0), Real(0), Real(0), Real(kSpawnObject));
}

TWL_OBJECT_EVENT(obj_stepper, EndStep, 0)
{
    Record("end", self);
}

TWL_OBJECT_EVENT(obj_stepper, Alarm0, 0)
{
    Record("alarm0", self);
}

TWL_OBJECT_EVENT(obj_stepper, OutsideRoom, 0)
{
    Record("outside", self);
}

TWL_OBJECT_EVENT(obj_stepper, AnimationEnd, 0)
{
    Record("animation-end", self);
}

TWL_OBJECT_EVENT(obj_stepper, RoomStart, 0)
{
    Record("room-start", self);
}

TWL_OBJECT_EVENT(obj_stepper, RoomEnd, 0)
{
    Record("room-end", self);
}

TWL_OBJECT_EVENT(obj_spawn, Create, 0)
{
    Record("create", self);
}

TWL_OBJECT_EVENT(obj_spawn, BeginStep, 0)
{
    Record("begin", self);
}

TWL_OBJECT_EVENT(obj_spawn, Step, 0)
{
    Record("step", self);
}

TWL_OBJECT_EVENT(obj_spawn, EndStep, 0)
{
    Record("end", self);
}

// The moment of the test timeline, which obj_stepper starts in its Create.
TWL_OBJECT_EVENT(obj_stepper, Moment, 0)
{
    Record("moment", self);
}
