#pragma once
// The gesture recognisers: the CGesture base and the single-finger family (unknown, tap, double
// tap, drag). A recogniser advances once per gesture step, queues the events it recognises and
// may append the recogniser that takes over from it; at state -1 it is deleted after the
// step's dispatch. The two-finger ones are in GestureTwoFinger.h.

#include <cstdint>
#include <vector>

enum GestureKind : int32_t {
    GESTURE_TAP = 0,
    GESTURE_DOUBLE_TAP = 1,
    GESTURE_DRAG_START = 2,
    GESTURE_DRAGGING = 3,
    GESTURE_DRAG_END = 4,
    GESTURE_FLICK = 5,
    GESTURE_PINCH_START = 6,
    GESTURE_PINCH_IN = 7,
    GESTURE_PINCH_OUT = 8,
    GESTURE_PINCH_END = 9,
    GESTURE_ROTATE_START = 10,
    GESTURE_ROTATING = 11,
    GESTURE_ROTATE_END = 12,
};
constexpr int32_t kGestureKinds = 13;

constexpr int32_t kGestureStateNew = -2;
constexpr int32_t kGestureStateStarted = 0;
constexpr int32_t kGestureStateFinished = -1;

class CGesture {
public:
    // The class codes of `kind`.
    enum Class : int32_t { BASE = -1, UNKNOWN = 0, TAP = 1, DOUBLE_TAP = 2, DRAG = 3, PINCH = 4, ROTATE = 5 };

    explicit CGesture(int32_t kind);
    virtual ~CGesture() = default;
    CGesture(const CGesture&) = delete;
    CGesture& operator=(const CGesture&) = delete;

    virtual void Process(int64_t t) = 0;
    virtual bool UsesDevice(int32_t device) const = 0;
    virtual bool UsesTouch(int32_t touchId) const = 0;
    virtual int32_t TouchCount() const = 0;

    int32_t id;
    int32_t kind;
    // The instances that receive this recogniser's local events.
    std::vector<int32_t> hitInstances;
    int32_t state = kGestureStateNew;
    int64_t startTime = 0;
    int64_t lastTime = 0;

protected:
    // A hit test of instances with the local event (13, subtype) at a window position: fresh
    // empties the list first, otherwise the hits are added without duplicates.
    void HitTest(int32_t subtype, float x, float y, bool fresh);
    // Queues an event of the kind with the map and a copy of the current hit list.
    void Queue(int32_t eventKind, int32_t map) const;
};

class CSingleFingerGesture : public CGesture {
public:
    CSingleFingerGesture(int32_t kind, int32_t device, int32_t x, int32_t y, int32_t startX, int32_t startY);

    bool UsesDevice(int32_t d) const override { return d == device; }
    bool UsesTouch(int32_t) const override { return false; }
    int32_t TouchCount() const override { return 1; }
    // Only while button 1 is held: the device's position becomes the current one, the view
    // under it is found once.
    virtual void UpdatePosition(int64_t t);
    // A map of the position, the previous one and the start in window, room and GUI
    // coordinates; its index.
    virtual int32_t CreateEventMap(int32_t x, int32_t y, int32_t px, int32_t py, int64_t t);

    int32_t device;
    int32_t view = -1;
    int32_t x, y;
    // Starts at the recogniser's own position, so a first event's differences are 0.
    int32_t prevX, prevY;
    int32_t startX, startY;
    int32_t moveX = 0, moveY = 0;

protected:
    bool Held() const;
    // Held, within dragTime of startTime, and the last step's movement within dragDistance.
    bool HeldStill(int64_t t) const;
    // A tap event at (ex, ey) against the previous position, with its tap count and a fresh hit
    // test there.
    void QueueTap(int32_t ex, int32_t ey, int32_t count, int64_t t);
};

class CGestureUnknown final : public CSingleFingerGesture {
public:
    CGestureUnknown(int32_t device, int32_t x, int32_t y);
    void Process(int64_t t) override;
};

class CGestureTap : public CSingleFingerGesture {
public:
    CGestureTap(int32_t device, int32_t x, int32_t y, int32_t startX, int32_t startY);
    void Process(int64_t t) override;

    int32_t tapCount = 0;

protected:
    CGestureTap(int32_t kind, int32_t device, int32_t x, int32_t y, int32_t startX, int32_t startY);

private:
    void ProcessCounting(int64_t t);
    void ProcessSingle(int64_t t);
};

class CGestureDoubleTap final : public CGestureTap {
public:
    CGestureDoubleTap(int32_t device, int32_t x, int32_t y);
    void Process(int64_t t) override;
};

class CGestureDrag final : public CSingleFingerGesture {
public:
    CGestureDrag(int32_t device, int32_t x, int32_t y);
    void Process(int64_t t) override;
};
