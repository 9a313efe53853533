/*
 * Tracks each held pointer device as a touch with a ring of recent samples. Gesture_UpdateTouches
 * first ages the touches it has, then adds one for each held device that has none, and other code
 * finds them by id. Sample inches use the step's DPI, so that has to be set before the update.
 */
#include "input/GestureTouch.h"

#include "input/GestureInternal.h"
#include "input/InputState.h"

namespace {

GestureTouchList s_touches;

bool Held(int32_t device)
{
    return IO_MouseButtonDown(1, device);
}

GestureSample DeviceSample(int64_t t, int32_t device)
{
    int x = 0, y = 0;
    IO_GetDevicePosition(device, &x, &y);
    return GestureSample_Make(t, x, y);
}

} // namespace

void GestureTouch::Add(const GestureSample& sample)
{
    samples[head] = sample;
    head = (head + 1) % kGestureSampleSlots;
    // One slot always stays free: if head met tail in a full ring, it would look empty.
    if (head == tail) tail = (tail + 1) % kGestureSampleSlots;
}

int32_t GestureTouch::LastSlot() const
{
    // Adding the slot count first avoids a negative remainder: with head 0 the last sample is in
    // slot 63.
    return Empty() ? -1 : (head + kGestureSampleSlots - 1) % kGestureSampleSlots;
}

int32_t GestureTouch::SlotBefore(int32_t slot) const
{
    if (slot < 0 || slot == tail) return -1;
    return (slot + kGestureSampleSlots - 1) % kGestureSampleSlots;
}

const GestureSample* GestureTouch::Last() const
{
    const int32_t slot = LastSlot();
    return slot < 0 ? nullptr : &samples[slot];
}

void GestureTouch::LastPosition(int32_t* x, int32_t* y) const
{
    const GestureSample* last = Last();
    *x = last != nullptr ? last->x : 0;
    *y = last != nullptr ? last->y : 0;
}

GestureSample GestureSample_Make(int64_t time, int32_t x, int32_t y)
{
    return GestureSample{time, x, y, float(x) / Gesture_DpiX(), float(y) / Gesture_DpiY()};
}

GestureTouchList& Gesture_Touches()
{
    return s_touches;
}

GestureTouch* Gesture_FindTouch(int32_t id)
{
    for (GestureTouch& touch : s_touches)
        if (touch.id == id) return &touch;
    return nullptr;
}

void Gesture_UpdateTouches(int64_t t)
{
    for (auto it = s_touches.begin(); it != s_touches.end();) {
        // Tested before the device's state, so a device pressed again at once does not revive its
        // old touch; the loop below gives it a new one with a new id.
        if (it->released) {
            it = s_touches.erase(it);
            continue;
        }
        // No sample is added on release, so the last one keeps the final held position for the end
        // events.
        if (!Held(it->device))
            it->released = true;
        else
            it->Add(DeviceSample(t, it->device));
        ++it;
    }
    for (int32_t device = 0; device < kInputDevices; ++device) {
        if (!Held(device)) continue;
        bool tracked = false;
        for (const GestureTouch& touch : s_touches) tracked = tracked || touch.device == device;
        if (tracked) continue;
        GestureTouch& touch = s_touches.emplace_back();
        touch.device = device;
        touch.id = Gesture_NextTouchId();
        touch.start = DeviceSample(t, device);
        // The start is also the first sample, so a touch in the list never has an empty ring.
        touch.Add(touch.start);
    }
}

void Gesture_ClearTouches()
{
    s_touches.clear();
}
