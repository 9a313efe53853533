/*
 * Records which gesture events reach which instances, in the order they run. The pad and tapper
 * objects log local events; the watch object logs global ones and copies each event's map while
 * the event runs. Results are only appended to the global vectors here, never cleared. Two
 * one-shot flags make the watch create or destroy instances in the middle of a global tap.
 */
#include "GestureEventScripts.h"

#include "lib/DsMap.h"
#include "lib/DsTable.h"
#include "platform/Mutex.h"
#include "runner/world/Event.h"
#include "runner/world/EventDispatch.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceCommands.h"
#include "runner/world/Object.h"
#include "runner/world/Room.h"
#include "script/Kit.h"

std::vector<std::string> g_gestureLog;
std::vector<std::vector<std::pair<std::string, double>>> g_gestureMaps;
std::vector<double> g_gestureEventData;
bool g_spawnWatchOnTap = false;
bool g_destroyPadsOnTap = false;

namespace {

constexpr int32_t kGlobalOffset = 64;
constexpr int32_t kPadObject = 0;
constexpr int32_t kWatchObject = 2;

TWL_NAME(event_data);

void Log(PTObjectBase* self, char scope)
{
    // Global events are numbered 64 above their local twins: 65 logs as kind 1, and the scope
    // letter keeps the two apart.
    const int32_t kind = g_EventNumber >= kGlobalOffset ? g_EventNumber - kGlobalOffset : g_EventNumber;
    const CInstance* instance = Instance_Of(self);
    // A local event 0 on instance 100003 logs as "L0#3". A self that is no instance logs as -1.
    g_gestureLog.push_back(std::string(1, scope) + std::to_string(kind) + "#" +
                           std::to_string(instance != nullptr ? instance->m_id - 100000 : -1));
    g_gestureEventData.push_back(twl::Get(self, n_event_data).ToReal());
}

std::vector<std::pair<std::string, double>> MapContents(int32_t index)
{
    std::vector<std::pair<std::string, double>> contents;
    // Held for the whole walk, because the nodes belong to the live map.
    MutexGuard lock(DsMutex_Get());
    const CDS_Map* map = GetDsMapByIndex(index);
    if (map == nullptr) return contents;
    for (const DsMapNode* node = map->First(); node != nullptr; node = map->Next(node))
        contents.emplace_back(node->key.AsString(), node->value.AsReal());
    return contents;
}

} // namespace

TWL_OBJECT_EVENT(obj_pad, Local, 0)
{
    Log(self, 'L');
}

TWL_OBJECT_EVENT(obj_tapper, Local, 0)
{
    Log(self, 'L');
}

TWL_OBJECT_EVENT(obj_watch, Global, 0)
{
    Log(self, 'G');
    // Reads the map index that Log has just pushed, so Log must run first.
    g_gestureMaps.push_back(MapContents(int32_t(g_gestureEventData.back())));
    if (g_EventNumber != kGlobalOffset) return;
    if (g_spawnWatchOnTap) {
        // Cleared before the new watch exists, so that one cannot spawn another if this event
        // reaches it too.
        g_spawnWatchOnTap = false;
        CInstance* made = Run_Room->CreateInstanceAtDepth(0.0f, 0.0f, 0, kWatchObject);
        Instance_PerformEvent(made, made, EVENT_CREATE, 0);
    }
    if (g_destroyPadsOnTap) {
        // Cleared before the destroy, so events that it sets off do not start it again.
        g_destroyPadsOnTap = false;
        Instance_Destroy(self, self, kPadObject, true);
    }
}
