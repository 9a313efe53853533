#pragma once
// What the gesture files share: the settings the built-ins change, the inch measure of the step,
// the id counters and the recogniser list.
//
// Invariants: the step reads the clock and the display's dots per inch once, before anything
// else, and every time and inch value of that step comes from those readings; both DPI values
// are finite and positive.

#include <cstdint>
#include <list>
#include <memory>

class CGesture;

struct GestureSettings {
    int64_t dragTime = 160000; // microseconds
    float dragDistance = 0.1f; // inches
    float flickSpeed = 2.0f;   // inches per second
    int64_t doubleTapTime = 100000;
    float doubleTapDistance = 0.1f;
    float pinchDistance = 0.1f;
    float pinchAngleTowards = 45.0f; // degrees
    float pinchAngleAway = 45.0f;
    float pinchOppositeAngle = 45.0f; // fixed: no built-in reaches it
    float rotateAngle = 5.0f;
    int64_t rotateTime = 160000;
    bool tapCount = true;
};

GestureSettings& Gesture_Settings();

// Used where the system reports no usable value.
constexpr float kGestureDefaultDpi = 96.0f;
// A reported DPI that is not finite or not above 0 counts as the default, so no inch measure
// divides by zero.
float Gesture_UsableDpi(float reported);
// The step's DPI (the default until the first step reads it).
float Gesture_DpiX();
float Gesture_DpiY();
// Sets the step's DPI, each value made usable first; the step does this from the display.
void Gesture_SetDpi(float x, float y);
float Gesture_DistanceInches(int32_t dx, int32_t dy);

int32_t Gesture_NextTouchId();
int32_t Gesture_NextRecogniserId();

// Creation order; the step walks it from the head, so a recogniser appended during the walk is
// processed in the same walk.
using GestureList = std::list<std::unique_ptr<CGesture>>;
GestureList& Gesture_Recognisers();
// Started at the step's time t: state 0, startTime and lastTime t.
void Gesture_Append(std::unique_ptr<CGesture> gesture, int64_t t);
