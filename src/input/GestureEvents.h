#pragma once
// Gesture events: the queue the recognisers fill during a step, the hit test that picks the
// instances of their local events, the maps of facts they carry, and the dispatch that raises
// event type 13 (local subtype = kind, global = kind + 64) once the step's recognisers have run.
//
// Invariant: a queued event owns its map until the queue is cleared at the start of the next
// gesture step (or at shutdown), so a map stays valid for the whole step of its event.

#include <cstdint>
#include <vector>

struct GestureEvent {
    int32_t kind = -1;
    int32_t map = -1;
    std::vector<int32_t> instances;
};

// kind 0-12: kind (local) or kind + 64 (global); -1 for any other kind.
int32_t Gesture_EventSubtype(int32_t kind, bool global);

// The instances of objects with the event (13, subtype) under a window position (truncated to
// pixels, mapped to the room through the visible views); fresh empties the list first,
// otherwise hits already listed are skipped.
void Gesture_CollectHitInstances(int32_t subtype, float x, float y, std::vector<int32_t>& list, bool fresh);

// A window position in the room: through the view slot when it is drawn, else through the
// top-most visible view that holds it.
void Gesture_RoomPosition(int32_t view, int32_t x, int32_t y, int32_t* roomX, int32_t* roomY);
// A window position in GUI coordinates.
void Gesture_GuiPosition(float x, float y, float* guiX, float* guiY);

struct GestureFinger {
    int32_t device = 0;
    int32_t x = 0;
    int32_t y = 0;
};

// The 20 keys of a single-finger event: position (x, y), its difference from (px, py) and the
// start (sx, sy), each in room, raw window and GUI coordinates. The map's index.
int32_t Gesture_CreateSingleFingerMap(int32_t id, int32_t device, int32_t view, int32_t x, int32_t y, int32_t px,
                                      int32_t py, int32_t sx, int32_t sy);
// The centre of a two-finger event: a pinch's midpoint or a rotation's pivot.
enum GestureCentre : int32_t { GESTURE_CENTRE_MIDPOINT = 0, GESTURE_CENTRE_PIVOT = 1 };

// The 23 keys of a two-finger event: both fingers, the centre and the two values named
// valueName1 and valueName2. The map's index.
int32_t Gesture_CreateTwoFingerMap(int32_t id, int32_t view, GestureFinger a, GestureFinger b, GestureCentre centre,
                                   float cx, float cy, const char* valueName1, double value1, const char* valueName2,
                                   double value2);
// Adds a key to a map made here (an existing key keeps its value).
void Gesture_AddKey(int32_t map, const char* key, double value);

void GestureEventList_Append(int32_t kind, int32_t map, const std::vector<int32_t>& instances);
const std::vector<GestureEvent>& GestureEventList_Events();
// Destroys every event's map and empties the queue.
void GestureEventList_Clear();
// Raises every queued event, in queue order.
void Gesture_DispatchEvents();
