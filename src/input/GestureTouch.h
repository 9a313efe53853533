#pragma once
// The touches of the gesture recogniser: one per pressed pointer device (0 the mouse's left
// button, 1-9 the touch contacts), each with its positions at the last gesture steps.
//
// Invariants: the ring is empty when head equals tail and holds at most 63 samples (adding to a
// full ring drops the oldest); a touch is released in the first step its device's button 1 is
// up and leaves the list in the step after.

#include <cstdint>
#include <list>

struct GestureSample {
    int64_t time = 0; // microseconds
    int32_t x = 0;    // window client pixels
    int32_t y = 0;
    float xInches = 0.0f;
    float yInches = 0.0f;
};

constexpr int32_t kGestureSampleSlots = 64;

struct GestureTouch {
    int32_t device = 0;
    int32_t id = 0;
    GestureSample start;
    GestureSample samples[kGestureSampleSlots];
    int32_t head = 0;
    int32_t tail = 0;
    bool released = false;

    void Add(const GestureSample& sample);
    bool Empty() const { return head == tail; }
    // The slot of the last sample, -1 when the ring is empty.
    int32_t LastSlot() const;
    // The slot of the sample before the one in slot, -1 when that one is the oldest.
    int32_t SlotBefore(int32_t slot) const;
    // The last sample, or null.
    const GestureSample* Last() const;
    // The last sample's position; (0, 0) for an empty ring.
    void LastPosition(int32_t* x, int32_t* y) const;
};

using GestureTouchList = std::list<GestureTouch>;

// A sample at the step's time with its inches from the step's DPI.
GestureSample GestureSample_Make(int64_t time, int32_t x, int32_t y);

GestureTouchList& Gesture_Touches();
// Null when no touch in the list has that id.
GestureTouch* Gesture_FindTouch(int32_t id);
// Released touches go, held ones get a sample, newly held devices get a touch.
void Gesture_UpdateTouches(int64_t t);
void Gesture_ClearTouches();
