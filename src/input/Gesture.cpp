/*
 * Holds the state of the gesture system and drives it once per step. A step refreshes the screen
 * density and the touches, lets each recogniser advance, raises the queued events, drops finished
 * recognisers and only then looks for new gestures. Recognisers reach the shared settings, list,
 * density and id counters through the accessors here.
 */
#include "input/Gesture.h"

#include <cmath>

#include "input/GestureEvents.h"
#include "input/GestureInternal.h"
#include "input/GestureRecognisers.h"
#include "input/GestureTouch.h"
#include "input/GestureTwoFinger.h"
#include "input/InputServices.h"
#include "input/InputState.h"
#include "platform/Clock.h"
#include "runner/data/GeneralInfo.h"
#include "runner/world/Event.h"

namespace {

constexpr int32_t kGlobalSubtypes = 64;

struct GestureSystem {
    GestureSettings settings;
    GestureList recognisers;
    float dpiX = kGestureDefaultDpi;
    float dpiY = kGestureDefaultDpi;
    int32_t nextTouchId = 0;
    int32_t nextRecogniserId = 0;
    // The objects with any gesture event, counted at the first step of a run; -1 before it.
    int32_t objectsWithEvents = -1;
};

GestureSystem s_gestures;

// An object with several gesture events is counted once for each, which does no harm: the step
// only asks whether the total is zero.
int32_t CountObjectsWithEvents()
{
    int32_t count = 0;
    for (int32_t kind = 0; kind < kGestureKinds; ++kind)
        for (const int32_t subtype : {kind, kind + kGlobalSubtypes})
            count += int32_t(Event_ObjectList(EVENT_GESTURE, subtype).size());
    return count;
}

void ReadDisplayDpi()
{
    float x = 0.0f, y = 0.0f;
    // Zero is not a usable density, so a failed query ends up at the default.
    if (!Input_Services().displayDpi(&x, &y)) x = y = 0.0f;
    Gesture_SetDpi(x, y);
}

bool Claimed(int32_t device)
{
    for (const auto& gesture : s_gestures.recognisers)
        if (gesture->UsesDevice(device)) return true;
    return false;
}

// Gives a recogniser to each device that has button 1 down and is not yet followed by one, so a
// held press does not start a second.
void StartSingleFingerRecognisers(int64_t t)
{
    for (int32_t device = 0; device < kInputDevices; ++device) {
        if (!IO_MouseButtonDown(1, device) || Claimed(device)) continue;
        int x = 0, y = 0;
        IO_GetDevicePosition(device, &x, &y);
        Gesture_Append(std::make_unique<CGestureUnknown>(device, x, y), t);
    }
}

} // namespace

GestureSettings& Gesture_Settings()
{
    return s_gestures.settings;
}

// NaN, infinity, zero and negative values all give the default, which keeps the divisions in
// Gesture_DistanceInches valid.
float Gesture_UsableDpi(float reported)
{
    return std::isfinite(reported) && reported > 0.0f ? reported : kGestureDefaultDpi;
}

float Gesture_DpiX()
{
    return s_gestures.dpiX;
}

float Gesture_DpiY()
{
    return s_gestures.dpiY;
}

void Gesture_SetDpi(float x, float y)
{
    s_gestures.dpiX = Gesture_UsableDpi(x);
    s_gestures.dpiY = Gesture_UsableDpi(y);
}

// Each axis is scaled by its own density: at 100 by 200 dots per inch, a move of 300 by 800 pixels
// is 3 by 4 inches, so 5.
float Gesture_DistanceInches(int32_t dx, int32_t dy)
{
    const float x = float(dx) / s_gestures.dpiX;
    const float y = float(dy) / s_gestures.dpiY;
    return std::sqrt(x * x + y * y);
}

int32_t Gesture_NextTouchId()
{
    return s_gestures.nextTouchId++;
}

int32_t Gesture_NextRecogniserId()
{
    return s_gestures.nextRecogniserId++;
}

GestureList& Gesture_Recognisers()
{
    return s_gestures.recognisers;
}

void Gesture_Append(std::unique_ptr<CGesture> gesture, int64_t t)
{
    gesture->state = kGestureStateStarted;
    gesture->startTime = gesture->lastTime = t;
    s_gestures.recognisers.push_back(std::move(gesture));
}

void Gesture_Step()
{
    if (!g_GeneralInfo.CurrentRuntime()) return;
    // Counted once per run; Gesture_Reset puts the -1 back and so forces a new count.
    if (s_gestures.objectsWithEvents < 0) s_gestures.objectsWithEvents = CountObjectsWithEvents();
    if (s_gestures.objectsWithEvents == 0) return;

    GestureEventList_Clear();
    const int64_t t = Clock_Microseconds();
    ReadDisplayDpi();
    Gesture_UpdateTouches(t);

    // By iterator: what a recogniser appends joins this walk.
    GestureList& recognisers = s_gestures.recognisers;
    for (auto it = recognisers.begin(); it != recognisers.end(); ++it) {
        (*it)->Process(t);
        (*it)->lastTime = t;
    }
    Gesture_DispatchEvents();
    recognisers.remove_if([](const auto& gesture) { return gesture->state == kGestureStateFinished; });

    // The finished recognisers are gone by now and can no longer claim a device. What is started
    // here is first processed in the next step.
    StartSingleFingerRecognisers(t);
    Gesture_DetectPinch(t);
    Gesture_DetectRotate(t);
}

void Gesture_FreeAll()
{
    s_gestures.recognisers.clear();
    GestureEventList_Clear();
}

void Gesture_Reset()
{
    Gesture_FreeAll();
    Gesture_ClearTouches();
    // Assigning a fresh object restores every default at once, including any field added later.
    s_gestures = GestureSystem{};
}
