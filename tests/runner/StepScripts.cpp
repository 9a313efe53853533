#include "StepScripts.h"

#include "runner/world/Event.h"
#include "runner/world/EventDispatch.h"
#include "runner/world/Instance.h"
#include "runner/world/Room.h"
#include "runner/builtins/RoomBuiltins.h"
#include "script/Kit.h"

std::vector<std::string> g_stepLog;
int g_stepFrame = 0;

namespace {

constexpr int32_t kSpawnObject = 1;

void Record(const char* event, PTObjectBase* self)
{
    const CInstance* instance = Instance_Of(self);
    g_stepLog.push_back(std::string(event) + "#" + std::to_string(instance != nullptr ? instance->m_id - 100000 : -1));
}

} // namespace

// Alarm 0 in three steps, a four-frame sprite and a pace that leaves a 100-wide room.
TWL_OBJECT_EVENT(obj_stepper, Create, 0)
{
    Record("create", self);
    CInstance* instance = Instance_Of(self);
    instance->SetAlarm(0, 3);
    instance->SetSpriteIndex(0);
    instance->SetHspeed(4.0f);
    instance->PathRecord().timelineIndex = 0;
    instance->SetFlag(INSTANCE_TIMELINE_RUNNING, true);
}

TWL_OBJECT_EVENT(obj_stepper, BeginStep, 0)
{
    Record("begin", self);
    if (g_stepFrame == kStepRoomChangeFrame) Command_RoomGoto(1);
}

TWL_OBJECT_EVENT(obj_stepper, Step, 0)
{
    Record("step", self);
    if (g_stepFrame != kStepSpawnFrame) return;
    CInstance* made = Run_Room->CreateInstanceAtDepth(0.0f, 0.0f, 0, kSpawnObject);
    Instance_PerformEvent(made, made, EVENT_CREATE, 0);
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
