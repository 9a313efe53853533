#include "RoomScripts.h"

#include "runner/world/Instance.h"
#include "runner/builtins/RoomBuiltins.h"
#include "runner/world/RoomList.h"
#include "script/Kit.h"

std::vector<std::string> g_roomLog;
int g_roomToGo = -1;

namespace {

void Record(const char* event, PTObjectBase* self)
{
    const CInstance* instance = Instance_Of(self);
    std::string line = std::string(event) + " " + std::to_string(instance != nullptr ? instance->m_id : -1) + " " +
                       Room_GetName(Run_RoomIndex);
    if (instance != nullptr) line += " x=" + std::to_string(int(instance->m_x));
    g_roomLog.push_back(line);
}

} // namespace

TWL_OBJECT_EVENT(obj_recorder, PreCreate, 0)
{
    Record("PreCreate", self);
}

TWL_OBJECT_EVENT(obj_recorder, Create, 0)
{
    Record("Create", self);
}

TWL_OBJECT_EVENT(obj_recorder, BeginStep, 0)
{
    Record("BeginStep", self);
    if (g_roomToGo < 0) return;
    const int room = g_roomToGo;
    g_roomToGo = -1;
    Command_RoomGoto(room);
}

// The step moves the instance, so a kept instance shows its state.
TWL_OBJECT_EVENT(obj_recorder, Step, 0)
{
    Record("Step", self);
    if (CInstance* instance = Instance_Of(self)) instance->m_x += 1.0f;
}

TWL_OBJECT_EVENT(obj_recorder, GameStart, 0)
{
    Record("GameStart", self);
}

TWL_OBJECT_EVENT(obj_recorder, GameEnd, 0)
{
    Record("GameEnd", self);
}

TWL_OBJECT_EVENT(obj_recorder, RoomStart, 0)
{
    Record("RoomStart", self);
}

TWL_OBJECT_EVENT(obj_recorder, RoomEnd, 0)
{
    Record("RoomEnd", self);
}

TWL_OBJECT_EVENT(obj_recorder, CleanUp, 0)
{
    Record("CleanUp", self);
}
