/*
 * Recognises single-finger gestures as small state machines that hand over to one another. An
 * unknown press becomes a drag or a tap, and a tap may start a double tap or a drag. Each Process
 * call first refreshes the position, then compares time and movement with the shared settings, and
 * queues events with the instances hit. A replacement is appended before the old recogniser is
 * marked finished, and both belong to the shared recogniser list.
 */
#include "input/GestureRecognisers.h"

#include <cmath>
#include <limits>
#include <memory>

#include "core/Convert.h"
#include "input/GestureEvents.h"
#include "input/GestureInternal.h"
#include "input/InputServices.h"
#include "input/InputState.h"

namespace {

constexpr double kMicrosecondsPerSecond = 1000000.0;

// The flick's speed: the last step's movement per second, truncated to whole pixels per second
// (saturated: a tiny step over a long movement would overflow the integer).
float FlickSpeed(int32_t dx, int32_t dy, int64_t elapsed)
{
    // Two steps with the same clock reading would otherwise divide by zero; no elapsed time counts
    // as no speed.
    if (elapsed == 0) return 0.0f;
    const double seconds = double(elapsed) / kMicrosecondsPerSecond;
    // For 12 pixels in 16000 microseconds this is about 750 pixels per second, or some 7.8 inches
    // per second at 96 DPI, well above the default flickSpeed of 2.
    return Gesture_DistanceInches(Convert_ClampToInt32(double(dx) / seconds),
                                  Convert_ClampToInt32(double(dy) / seconds));
}

} // namespace

CGesture::CGesture(int32_t kind) : id(Gesture_NextRecogniserId()), kind(kind)
{}

void CGesture::HitTest(int32_t subtype, float x, float y, bool fresh)
{
    Gesture_CollectHitInstances(subtype, x, y, hitInstances, fresh);
}

void CGesture::Queue(int32_t eventKind, int32_t map) const
{
    GestureEventList_Append(eventKind, map, hitInstances);
}

CSingleFingerGesture::CSingleFingerGesture(int32_t kind, int32_t device, int32_t x, int32_t y, int32_t startX,
                                           int32_t startY)
    : CGesture(kind), device(device), x(x), y(y), prevX(x), prevY(y), startX(startX), startY(startY)
{}

void CSingleFingerGesture::UpdatePosition(int64_t)
{
    // After the lift the position, the previous position and the movement all stay as the last
    // held step left them. Tap, drag end and flick events rely on that to report where the finger
    // was and how it last moved.
    if (!Held()) return;
    prevX = x;
    prevY = y;
    IO_GetDevicePosition(device, &x, &y);
    moveX = x - prevX;
    moveY = y - prevY;
    // Kept once found, so the later events of a gesture map through the same view even if the
    // finger crosses into another.
    if (view == -1) view = Input_Services().viewAtPosition(x, y);
}

int32_t CSingleFingerGesture::CreateEventMap(int32_t ex, int32_t ey, int32_t px, int32_t py, int64_t)
{
    return Gesture_CreateSingleFingerMap(id, device, view, ex, ey, px, py, startX, startY);
}

bool CSingleFingerGesture::Held() const
{
    return IO_MouseButtonDown(1, device);
}

bool CSingleFingerGesture::HeldStill(int64_t t) const
{
    const GestureSettings& settings = Gesture_Settings();
    // Both limits are inclusive, and distance is that of one step, not the total from the start.
    // With the defaults, a finger moving 0.05 inches a step stays still in this sense until 160000
    // microseconds have passed.
    return Held() && t - startTime <= settings.dragTime &&
           Gesture_DistanceInches(moveX, moveY) <= settings.dragDistance;
}

void CSingleFingerGesture::QueueTap(int32_t ex, int32_t ey, int32_t count, int64_t t)
{
    const int32_t map = CreateEventMap(ex, ey, prevX, prevY, t);
    Gesture_AddKey(map, "tapcount", count);
    // A fresh list for each tap, so a series of taps reaches whatever lies under each one.
    HitTest(GESTURE_TAP, float(ex), float(ey), true);
    Queue(GESTURE_TAP, map);
}

CGestureUnknown::CGestureUnknown(int32_t device, int32_t x, int32_t y)
    : CSingleFingerGesture(UNKNOWN, device, x, y, x, y)
{}

// Waits while the finger is held still. If it is still down after that, by time or by movement,
// the press becomes a drag from its start; if it is up, a tap. The new recogniser joins the end of
// the list and is processed in the same walk.
void CGestureUnknown::Process(int64_t t)
{
    UpdatePosition(t);
    if (HeldStill(t)) return;
    if (Held())
        Gesture_Append(std::make_unique<CGestureDrag>(device, startX, startY), t);
    else
        Gesture_Append(std::make_unique<CGestureTap>(device, x, y, startX, startY), t);
    state = kGestureStateFinished;
}

CGestureTap::CGestureTap(int32_t device, int32_t x, int32_t y, int32_t startX, int32_t startY)
    : CGestureTap(TAP, device, x, y, startX, startY)
{}

CGestureTap::CGestureTap(int32_t kind, int32_t device, int32_t x, int32_t y, int32_t startX, int32_t startY)
    : CSingleFingerGesture(kind, device, x, y, startX, startY)
{}

void CGestureTap::Process(int64_t t)
{
    UpdatePosition(t);
    if (Gesture_Settings().tapCount)
        ProcessCounting(t);
    else
        ProcessSingle(t);
}

// Every lift is reported at once, counted while further presses land within doubleTapTime and
// doubleTapDistance of the first press.
void CGestureTap::ProcessCounting(int64_t t)
{
    const GestureSettings& settings = Gesture_Settings();
    switch (state) {
    case kGestureStateStarted:
        // A tap recogniser is created only after the lift, so its first step can report the tap
        // straight away.
        tapCount = 1;
        QueueTap(x, y, tapCount, t);
        // The wait for the next press runs from this lift, not from the first press.
        startTime = t;
        state = 1;
        return;
    case 1:
        // State 1, finger up: a press exactly doubleTapTime after the lift still counts, as only a
        // longer wait ends the series.
        if (t - startTime > settings.doubleTapTime) {
            state = kGestureStateFinished;
        } else if (!Held()) {
            return;
        } else if (Gesture_DistanceInches(x - startX, y - startY) < settings.doubleTapDistance) {
            state = 2;
            startTime = t;
            // Only the second press of a series starts a double tap; the third and later ones just
            // raise the count.
            if (tapCount == 1) Gesture_Append(std::make_unique<CGestureDoubleTap>(device, x, y), t);
        } else {
            state = kGestureStateFinished;
        }
        return;
    case 2:
        // State 2, finger down again: a still press may yet be a tap, so nothing is reported until
        // it moves, lasts too long or lifts.
        if (HeldStill(t)) return;
        if (Held()) {
            Gesture_Append(std::make_unique<CGestureDrag>(device, startX, startY), t);
            state = kGestureStateFinished;
            return;
        }
        // Three quick taps therefore queue three tap events, with tapcount 1, 2 and 3.
        ++tapCount;
        QueueTap(x, y, tapCount, t);
        startTime = t;
        state = 1;
        return;
    default:
        return;
    }
}

// A single tap waits doubleTapTime for a further press before it is reported.
void CGestureTap::ProcessSingle(int64_t t)
{
    const GestureSettings& settings = Gesture_Settings();
    if (t - startTime > settings.doubleTapTime) {
        QueueTap(x, y, 1, t);
    } else if (!Held()) {
        return;
    } else if (Gesture_DistanceInches(x - startX, y - startY) < settings.doubleTapDistance) {
        // No tap is queued here: the double tap recogniser now decides whether this was a double
        // tap, or a tap followed by a drag.
        Gesture_Append(std::make_unique<CGestureDoubleTap>(device, x, y), t);
    } else {
        QueueTap(x, y, 1, t);
    }
    state = kGestureStateFinished;
}

CGestureDoubleTap::CGestureDoubleTap(int32_t device, int32_t x, int32_t y) : CGestureTap(DOUBLE_TAP, device, x, y, x, y)
{}

void CGestureDoubleTap::Process(int64_t t)
{
    UpdatePosition(t);
    if (HeldStill(t)) return;
    if (Held()) {
        // With counting on, the tap recogniser has already reported the first tap and starts the
        // drag from its own state 2. Doing it here too would give two drags, so this recogniser
        // then just ends.
        if (!Gesture_Settings().tapCount) {
            Gesture_Append(std::make_unique<CGestureDrag>(device, startX, startY), t);
            QueueTap(startX, startY, 1, t);
        }
    } else {
        const int32_t map = CreateEventMap(x, y, prevX, prevY, t);
        HitTest(GESTURE_DOUBLE_TAP, float(x), float(y), true);
        Queue(GESTURE_DOUBLE_TAP, map);
    }
    state = kGestureStateFinished;
}

CGestureDrag::CGestureDrag(int32_t device, int32_t x, int32_t y) : CSingleFingerGesture(DRAG, device, x, y, x, y)
{}

void CGestureDrag::Process(int64_t t)
{
    UpdatePosition(t);
    if (state == kGestureStateStarted) {
        // The instances under the start receive all four drag events, wherever the finger goes.
        const int32_t map = CreateEventMap(startX, startY, startX, startY, t);
        HitTest(GESTURE_DRAG_START, float(startX), float(startY), true);
        for (const int32_t subtype : {GESTURE_DRAGGING, GESTURE_DRAG_END, GESTURE_FLICK})
            HitTest(subtype, float(startX), float(startY), false);
        Queue(GESTURE_DRAG_START, map);
        state = 1;
        return;
    }
    if (Held()) {
        // A resting finger queues nothing, though the drag stays alive until the lift.
        if (x != prevX || y != prevY) Queue(GESTURE_DRAGGING, CreateEventMap(x, y, prevX, prevY, t));
        return;
    }
    // The finger is up here, so the movement is that of the last held step, divided by the time
    // since lastTime.
    const bool flick = FlickSpeed(x - prevX, y - prevY, t - lastTime) > Gesture_Settings().flickSpeed;
    const int32_t map = CreateEventMap(x, y, prevX, prevY, t);
    Gesture_AddKey(map, "isflick", flick ? 1 : 0);
    Queue(GESTURE_DRAG_END, map);
    if (flick) {
        // A second map with the same facts, because each queued event owns its map; sharing one
        // would destroy it twice when the queue is cleared.
        const int32_t flickMap = CreateEventMap(x, y, prevX, prevY, t);
        // Adds the instances under the lift to those found at the start, so a flick reaches both.
        HitTest(GESTURE_FLICK, float(x), float(y), false);
        Queue(GESTURE_FLICK, flickMap);
    }
    state = kGestureStateFinished;
}
