/*
 * Queues recognised gestures and raises them as events on instances. A recogniser collects the
 * instances under a point, builds a map of positions, and appends both with the event kind;
 * dispatch later walks the queue and performs the local event on the listed instances, then the
 * global one. The queue and the current map index are file-wide state, so a handler can get the
 * running event's map through Gesture_EventData. Clearing destroys the maps, so it has to come
 * after the dispatch that uses them.
 */
#include "input/GestureEvents.h"

#include <algorithm>

#include "input/Gesture.h"
#include "input/GestureRecognisers.h"
#include "input/InputServices.h"
#include "input/WindowToGui.h"
#include "lib/DsMap.h"
#include "runner/world/Event.h"
#include "runner/world/EventPass.h"
#include "runner/world/InstanceCollision.h"
#include "runner/world/InstanceIdIndex.h"

namespace {

// Keeps global subtypes apart from the local ones: a flick is kind 5, so its global subtype is 69.
constexpr int32_t kGlobalOffset = 64;

std::vector<GestureEvent> s_events;
// The map of the event being dispatched, -1 at other times; an index here does not own the map,
// the queue entry does.
int32_t s_eventData = -1;

struct PointFacts {
    int32_t roomX = 0, roomY = 0;
    float guiX = 0.0f, guiY = 0.0f;
};

// The room lookup takes whole pixels and the GUI one keeps the fraction: for x = 100.5 the room
// position comes from 100, the GUI position from 100.5.
PointFacts Facts(int32_t view, float x, float y)
{
    PointFacts facts;
    Gesture_RoomPosition(view, int32_t(x), int32_t(y), &facts.roomX, &facts.roomY);
    Gesture_GuiPosition(x, y, &facts.guiX, &facts.guiY);
    return facts;
}

void AddPair(int32_t map, const char* keyX, const char* keyY, double x, double y)
{
    Gesture_AddKey(map, keyX, x);
    Gesture_AddKey(map, keyY, y);
}

// A point's keys, x before y, for its room, raw and GUI positions.
struct PointKeys {
    const char* room[2];
    const char* raw[2];
    const char* gui[2];
};

// Row 0 names the first finger's keys, row 1 the second's.
constexpr PointKeys kFingerKeys[] = {{{"posX1", "posY1"}, {"rawposX1", "rawposY1"}, {"guiposX1", "guiposY1"}},
                                     {{"posX2", "posY2"}, {"rawposX2", "rawposY2"}, {"guiposX2", "guiposY2"}}};
// Indexed by GestureCentre, so the rows must stay in that enum's order: midpoint, then pivot.
constexpr PointKeys kCentreKeys[] = {
    {{"midpointX", "midpointY"}, {"rawmidpointX", "rawmidpointY"}, {"guimidpointX", "guimidpointY"}},
    {{"pivotX", "pivotY"}, {"rawpivotX", "rawpivotY"}, {"guipivotX", "guipivotY"}}};

void AddPoint(int32_t map, int32_t view, const PointKeys& keys, float x, float y)
{
    const PointFacts facts = Facts(view, x, y);
    AddPair(map, keys.room[0], keys.room[1], facts.roomX, facts.roomY);
    AddPair(map, keys.raw[0], keys.raw[1], x, y);
    AddPair(map, keys.gui[0], keys.gui[1], facts.guiX, facts.guiY);
}

// The instance's local event runs only where its object defines that very subtype.
void RaiseLocal(const GestureEvent& event, int64_t stamp)
{
    for (const int32_t id : event.instances) {
        if (id < 0) continue;
        CInstance* instance = FindInstanceById(id);
        // The list holds ids, not pointers, so an instance that has gone since the hit test is
        // simply not found and is passed over.
        if (instance == nullptr || !EventPass_Eligible(instance, stamp)) continue;
        if (instance->m_object == nullptr || !instance->m_object->HasEvent(EVENT_GESTURE, event.kind)) continue;
        Instance_PerformEvent(instance, instance, EVENT_GESTURE, event.kind);
    }
}

} // namespace

int32_t Gesture_EventSubtype(int32_t kind, bool global)
{
    if (kind < 0 || kind >= kGestureKinds) return -1;
    return global ? kind + kGlobalOffset : kind;
}

void Gesture_CollectHitInstances(int32_t subtype, float x, float y, std::vector<int32_t>& list, bool fresh)
{
    if (fresh) list.clear();
    int32_t roomX = 0, roomY = 0;
    // The hit test runs in room coordinates, so the point is mapped once here and shared by the
    // whole walk.
    Input_Services().windowToRoom(int32_t(x), int32_t(y), &roomX, &roomY);
    const int64_t stamp = EventPass_Begin();
    EventPass_ForEach(EVENT_GESTURE, subtype, stamp, [&](CInstance* instance) {
        if (!Instance_CollisionPoint(instance, float(roomX), float(roomY), true)) return;
        // Needed when several subtypes are gathered into one list: an object with both a dragging
        // and a drag end event would otherwise be listed twice and get each event twice.
        if (!fresh && std::find(list.begin(), list.end(), instance->m_id) != list.end()) return;
        list.push_back(instance->m_id);
    });
}

void Gesture_RoomPosition(int32_t view, int32_t x, int32_t y, int32_t* roomX, int32_t* roomY)
{
    InputServices& services = Input_Services();
    // A view of -1 means none was found for the gesture; that case and a failed view lookup both
    // fall through to the general mapping.
    if (view != -1 && services.viewPosition(view, x, y, roomX, roomY)) return;
    services.windowToRoom(x, y, roomX, roomY);
}

void Gesture_GuiPosition(float x, float y, float* guiX, float* guiY)
{
    Window_ToGUI(x, y, guiX, guiY);
}

int32_t Gesture_CreateSingleFingerMap(int32_t id, int32_t device, int32_t view, int32_t x, int32_t y, int32_t px,
                                      int32_t py, int32_t sx, int32_t sy)
{
    // All three points go through the same view, and the differences are taken after mapping. If
    // the view maps window x 100 to room 400 and 110 to 420, diffX is 20 while rawdiffX is 10.
    const PointFacts now = Facts(view, float(x), float(y));
    const PointFacts before = Facts(view, float(px), float(py));
    const PointFacts start = Facts(view, float(sx), float(sy));
    // The caller receives the only index of this map and must queue it, because
    // GestureEventList_Clear is what destroys it.
    const int32_t map = CreateDsMap(0);
    Gesture_AddKey(map, "gesture", id);
    Gesture_AddKey(map, "touch", device);
    AddPair(map, "posX", "posY", now.roomX, now.roomY);
    AddPair(map, "rawposX", "rawposY", x, y);
    AddPair(map, "guiposX", "guiposY", now.guiX, now.guiY);
    AddPair(map, "diffX", "diffY", now.roomX - before.roomX, now.roomY - before.roomY);
    AddPair(map, "rawdiffX", "rawdiffY", x - px, y - py);
    AddPair(map, "guidiffX", "guidiffY", now.guiX - before.guiX, now.guiY - before.guiY);
    AddPair(map, "rawstartposX", "rawstartposY", sx, sy);
    AddPair(map, "guistartposX", "guistartposY", start.guiX, start.guiY);
    AddPair(map, "viewstartposX", "viewstartposY", start.roomX, start.roomY);
    return map;
}

int32_t Gesture_CreateTwoFingerMap(int32_t id, int32_t view, GestureFinger a, GestureFinger b, GestureCentre centre,
                                   float cx, float cy, const char* valueName1, double value1, const char* valueName2,
                                   double value2)
{
    const int32_t map = CreateDsMap(0);
    Gesture_AddKey(map, "gesture", id);
    Gesture_AddKey(map, "touch1", a.device);
    Gesture_AddKey(map, "touch2", b.device);
    AddPoint(map, view, kFingerKeys[0], float(a.x), float(a.y));
    AddPoint(map, view, kFingerKeys[1], float(b.x), float(b.y));
    AddPoint(map, view, kCentreKeys[centre], cx, cy);
    Gesture_AddKey(map, valueName1, value1);
    Gesture_AddKey(map, valueName2, value2);
    return map;
}

void Gesture_AddKey(int32_t map, const char* key, double value)
{
    DsMapAddReal(map, key, value);
}

void GestureEventList_Append(int32_t kind, int32_t map, const std::vector<int32_t>& instances)
{
    // The instance list is copied into the entry, so a recogniser may refill its own list for a
    // later event without changing this one.
    s_events.push_back(GestureEvent{kind, map, instances});
}

const std::vector<GestureEvent>& GestureEventList_Events()
{
    return s_events;
}

void GestureEventList_Clear()
{
    // Taken first: destroying a map cannot reach the queue, but nothing is left half cleared.
    std::vector<GestureEvent> events;
    events.swap(s_events);
    s_eventData = -1;
    for (const GestureEvent& event : events)
        if (event.map != -1) DsMapDestroyByIndex(event.map);
}

void Gesture_DispatchEvents()
{
    // By position: a script may end the run, which empties the queue under the walk.
    for (size_t i = 0; i < s_events.size(); ++i) {
        // A copy, because a handler that empties the queue would leave a reference dangling while
        // the rest of this pass still reads the kind and the instances.
        const GestureEvent event = s_events[i];
        const int64_t stamp = EventPass_Begin();
        // Set before either part runs, so local and global handlers read the same map.
        s_eventData = event.map;
        // Local events come first, on the instances recorded when the gesture was recognised; the
        // global walk below ignores that list.
        RaiseLocal(event, stamp);
        const int32_t global = Gesture_EventSubtype(event.kind, true);
        EventPass_ForEach(EVENT_GESTURE, global, stamp, [&](CInstance* instance) {
            Instance_PerformEvent(instance, instance, EVENT_GESTURE, global);
        });
        s_eventData = -1;
    }
}

int32_t Gesture_EventData()
{
    return s_eventData;
}
