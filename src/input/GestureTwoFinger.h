#pragma once
// The two-finger recognisers: a pinch starts when one finger of a pair moves towards or away
// from the other (or both do, in opposite directions), a rotation when the line between them has
// turned steadily within the last rotateTime. Both hold their touches by id and end in the step
// one of them is released or gone.

#include <cstdint>

#include "input/GestureEvents.h"
#include "input/GestureRecognisers.h"

// A recogniser's map keys beyond the fingers: its centre and the names of its two values.
struct GestureMapNames {
    GestureCentre centre;
    const char* value1;
    const char* value2;
};

class CTwoFingerGesture : public CGesture {
public:
    CTwoFingerGesture(int32_t kind, int32_t touch1, int32_t touch2, GestureMapNames names);

    bool UsesDevice(int32_t device) const override;
    bool UsesTouch(int32_t touchId) const override { return touchId == touch1 || touchId == touch2; }
    int32_t TouchCount() const override { return 2; }

    int32_t touch1 = -1;
    int32_t touch2 = -1;
    int32_t view = -1;

protected:
    // The fingers' last positions ((0, 0) for a missing touch); false when either touch is
    // missing or released, which ends the recogniser.
    bool Fingers(GestureFinger* a, GestureFinger* b) const;
    // Whether either finger's last sample differs from the one before it.
    bool FingersMoved() const;
    // Queues an event with the two-finger map of the fingers, the centre and the two values.
    void QueueMap(int32_t eventKind, const GestureFinger& a, const GestureFinger& b, float cx, float cy, double value1,
                  double value2) const;

private:
    GestureMapNames m_names;
};

class CGesturePinch final : public CTwoFingerGesture {
public:
    CGesturePinch(int32_t touch1, int32_t touch2)
        : CTwoFingerGesture(PINCH, touch1, touch2, {GESTURE_CENTRE_MIDPOINT, "relativescale", "absolutescale"})
    {}
    void Process(int64_t t) override;

    float midX = 0.0f, midY = 0.0f;                  // pixels, at the start
    float startDistance = 0.0f, lastDistance = 0.0f; // inches
};

class CGestureRotate final : public CTwoFingerGesture {
public:
    CGestureRotate(int32_t touch1, int32_t touch2)
        : CTwoFingerGesture(ROTATE, touch1, touch2, {GESTURE_CENTRE_PIVOT, "relativeangle", "absoluteangle"})
    {}
    void Process(int64_t t) override;

    float pivotX = 0.0f, pivotY = 0.0f;        // pixels, at the start
    float lastAngle = 0.0f, totalAngle = 0.0f; // radians

private:
    // The angles are given in radians and carried in degrees.
    void QueueAngles(int32_t eventKind, const GestureFinger& a, const GestureFinger& b, float relative,
                     float absolute) const;
};

// The angle of the line from (ax, ay) to (bx, by), in inches, from the +y axis in [0, 2π); false
// when the points coincide. The cosine is clamped, so rounding never makes the angle NaN.
bool Gesture_FingerAngle(float ax, float ay, float bx, float by, float* angle);
// An angle difference brought into [-π, π].
float Gesture_WrapAngle(float delta);

// After the single-finger recognisers of a step have started: every pair of live touches.
void Gesture_DetectPinch(int64_t t);
void Gesture_DetectRotate(int64_t t);
