/*
 * Turns the running event's type and number into text and appends it to g_inputLog, which grows
 * until a test clears it. The object events share one logging function, and a flag lets a test
 * make the no-button event create an instance in mid-step.
 */
#include "InputEventScripts.h"

#include "runner/world/Event.h"
#include "runner/world/EventDispatch.h"
#include "runner/world/Instance.h"
#include "runner/world/Room.h"
#include "script/Kit.h"

std::vector<std::string> g_inputLog;
bool g_spawnHoverOnNoButton = false;

namespace {

constexpr int32_t kHoverObject = 2;

void Log(PTObjectBase* self, bool withId)
{
    std::string entry = std::to_string(g_EventType) + "," + std::to_string(g_EventNumber);
    const CInstance* instance = Instance_Of(self);
    // Id 100003 gives "#3", so its mouse-enter event is logged as "6,10#3".
    if (withId && instance != nullptr) entry += "#" + std::to_string(instance->m_id - 100000);
    g_inputLog.push_back(entry);
}

} // namespace

TWL_OBJECT_EVENT(obj_keys, Log, 0)
{
    Log(self, false);
}

TWL_OBJECT_EVENT(obj_mouse, Log, 0)
{
    Log(self, false);
}

TWL_OBJECT_EVENT(obj_mouse, NoButton, 0)
{
    Log(self, false);
    if (!g_spawnHoverOnNoButton) return;
    // Cleared first, so one request makes one instance.
    g_spawnHoverOnNoButton = false;
    CInstance* made = Run_Room->CreateInstanceAtDepth(0.0f, 0.0f, 0, kHoverObject);
    Instance_PerformEvent(made, made, EVENT_CREATE, 0);
}

TWL_OBJECT_EVENT(obj_hover, Log, 0)
{
    Log(self, true);
}
