/*
 * Recognises pinches and rotations from the sampled touches. Detection tries pairs of live touches
 * against a start test and appends a recogniser holding the two touch ids. Its first Process call
 * fixes the centre, the view and the hit list and queues the start event; later calls queue
 * changes, and the end once a finger is released or gone. Distances and angles are worked out in
 * inches, so a display with different horizontal and vertical DPI does not distort them. Process
 * reads the touch list, so touches must be updated first.
 */
#include "input/GestureTwoFinger.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "input/GestureInternal.h"
#include "input/GestureTouch.h"
#include "input/InputServices.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kDegreesPerRadian = 57.29578f;
// Below this many inches a finger counts as not having moved.
constexpr float kStill = 0.001f;

float Radians(float degrees)
{
    return degrees * kPi / 180.0f;
}

struct Vector {
    float x = 0.0f, y = 0.0f;
    float Length() const { return std::sqrt(x * x + y * y); }
    // The unit vector, (0, 0) for a zero vector.
    Vector Unit() const
    {
        const float length = Length();
        return length > 0.0f ? Vector{x / length, y / length} : Vector{};
    }
    float Dot(const Vector& other) const { return x * other.x + y * other.y; }
};

Vector InchesBetween(const GestureSample& from, const GestureSample& to)
{
    return Vector{to.xInches - from.xInches, to.yInches - from.yInches};
}

// The start tests dereference the last sample and index the last slot without checking, so a touch
// must pass this before reaching them.
bool Live(const GestureTouch& touch)
{
    return !touch.released && !touch.Empty();
}

// A pair is left alone when a recogniser of the class already holds both, or when a two-finger
// recogniser holds one of them with another finger.
template <class Recogniser>
bool PairTaken(const GestureTouch& a, const GestureTouch& b)
{
    // With a pinch on touches 1 and 2, a rotation may still start on the same two, but nothing may
    // start on 2 and 3. Single-finger recognisers answer false for both touches and so never block
    // a pair.
    for (const auto& gesture : Gesture_Recognisers()) {
        const bool usesA = gesture->UsesTouch(a.id);
        const bool usesB = gesture->UsesTouch(b.id);
        if (usesA && usesB && dynamic_cast<const Recogniser*>(gesture.get()) != nullptr) return true;
        if (gesture->TouchCount() >= 2 && usesA != usesB) return true;
    }
    return false;
}

template <class Recogniser, class Starts>
void DetectPairs(int64_t t, Starts&& starts)
{
    GestureTouchList& touches = Gesture_Touches();
    for (auto a = touches.begin(); a != touches.end(); ++a) {
        if (!Live(*a)) continue;
        // Starting after a tries each pair once and never pairs a touch with itself.
        for (auto b = std::next(a); b != touches.end(); ++b) {
            if (!Live(*b) || PairTaken<Recogniser>(*a, *b)) continue;
            // Appended at once, so the pairs still to come see it: once 1 and 2 have started, 1
            // and 3 are taken.
            if (starts(*a, *b)) Gesture_Append(std::make_unique<Recogniser>(a->id, b->id), t);
        }
    }
}

// The projection is the cosine of the angle between a finger's movement and the direction to the
// other finger. With both settings at 45 degrees, above about 0.707 is moving towards it and below
// about -0.707 is moving away.
bool InCone(float projection)
{
    const GestureSettings& settings = Gesture_Settings();
    return projection > std::cos(Radians(settings.pinchAngleTowards)) ||
           projection < -std::cos(Radians(settings.pinchAngleAway));
}

bool PinchStarts(const GestureTouch& a, const GestureTouch& b)
{
    const GestureSettings& settings = Gesture_Settings();
    const GestureSample& lastA = *a.Last();
    const GestureSample& lastB = *b.Last();
    const Vector dA = InchesBetween(a.start, lastA);
    const Vector dB = InchesBetween(b.start, lastB);
    const float lengthA = dA.Length();
    const float lengthB = dB.Length();
    // One finger moving far enough from its start will do, so a pinch with a resting thumb is
    // recognised.
    if (!(lengthA > settings.pinchDistance || lengthB > settings.pinchDistance)) return false;
    const Vector u = InchesBetween(lastA, lastB).Unit();
    const Vector unitA = dA.Unit();
    const Vector unitB = dB.Unit();
    const float pA = unitA.Dot(u);
    // The line runs from a to b, so b's projection is negated to make positive mean towards the
    // other finger for both.
    const float pB = -unitB.Dot(u);
    // A still finger has no useful direction, so the moving one decides alone. Both can be still
    // here only when pinchDistance is set below kStill.
    if (lengthA < kStill) return InCone(lengthB < kStill ? pA : pB);
    if (lengthB < kStill) return InCone(pA);
    // With a on the left moving right and b on the right moving left, the dot product is -1 and
    // both projections are 1, so the pinch starts. Two fingers sliding the same way give a dot
    // product near 1 and fail.
    return unitA.Dot(unitB) < -std::cos(Radians(settings.pinchOppositeAngle)) && (InCone(pA) || InCone(pB));
}

// The turn of the line between the fingers over the last rotateTime, walking both histories back
// merged by time; it starts a rotation when the histories cover the whole window and the turn is
// steady (one direction) and above rotateAngle.
bool RotateStarts(const GestureTouch& a, const GestureTouch& b, int64_t t)
{
    const GestureSettings& settings = Gesture_Settings();
    const int64_t window = t - settings.rotateTime;
    int32_t slotA = a.LastSlot();
    int32_t slotB = b.LastSlot();
    int64_t reached = std::numeric_limits<int64_t>::max();
    float total = 0.0f;
    float previous = 0.0f;
    bool havePrevious = false;
    for (;;) {
        const GestureSample& sa = a.samples[slotA];
        const GestureSample& sb = b.samples[slotB];
        // The older of the two times, which shows at the end how far back the walk got.
        reached = std::min(sa.time, sb.time);
        // Both samples lie before the window, so the rest of the history no longer matters.
        if (sa.time < window && sb.time < window) break;
        float angle = 0.0f;
        // Fingers at the same point have no angle; the sample is skipped and the next usable one
        // is compared with the last angle known.
        if (Gesture_FingerAngle(sa.xInches, sa.yInches, sb.xInches, sb.yInches, &angle)) {
            if (havePrevious) {
                // The walk goes back in time, so the sign is opposite to the real turn; only its
                // size is used below.
                const float delta = Gesture_WrapAngle(angle - previous);
                // Stops once the sum would change sign: from 0.05 a step of -0.02 is accepted, one
                // of -0.07 is not. The first step always passes, as the total is still 0.
                if ((total + delta) * total < 0.0f) break;
                total += delta;
            }
            previous = angle;
            havePrevious = true;
        }
        // The later sample steps back, and both do when the times are equal, so the two positions
        // compared stay close in time.
        const bool backA = sa.time >= sb.time;
        const bool backB = sa.time <= sb.time;
        const int32_t beforeA = backA ? a.SlotBefore(slotA) : slotA;
        const int32_t beforeB = backB ? b.SlotBefore(slotB) : slotB;
        if (beforeA < 0 || beforeB < 0) break;
        slotA = beforeA;
        slotB = beforeB;
    }
    // Fingers put down together 100000 microseconds ago cannot start a rotation under the default
    // rotateTime of 160000, however far they turn. The default angle of 5 degrees is about 0.087
    // radians.
    return reached <= window && std::fabs(total) > Radians(settings.rotateAngle);
}

} // namespace

CTwoFingerGesture::CTwoFingerGesture(int32_t kind, int32_t touch1, int32_t touch2, GestureMapNames names)
    : CGesture(kind), touch1(touch1), touch2(touch2), m_names(names)
{}

bool CTwoFingerGesture::UsesDevice(int32_t device) const
{
    for (const int32_t touchId : {touch1, touch2}) {
        // Looked up by id on each call, because touches are erased from the list while a
        // recogniser may still hold their ids.
        const GestureTouch* touch = Gesture_FindTouch(touchId);
        if (touch != nullptr && touch->device == device) return true;
    }
    return false;
}

// Fills both fingers even when it returns false: a released touch still gives its device and last
// position for the end event, one no longer listed gives zeros.
bool CTwoFingerGesture::Fingers(GestureFinger* a, GestureFinger* b) const
{
    bool live = true;
    for (const auto& [touchId, finger] : {std::pair{touch1, a}, std::pair{touch2, b}}) {
        const GestureTouch* touch = Gesture_FindTouch(touchId);
        *finger = GestureFinger{};
        if (touch == nullptr) {
            live = false;
            continue;
        }
        finger->device = touch->device;
        touch->LastPosition(&finger->x, &finger->y);
        live = live && !touch->released;
    }
    return live;
}

bool CTwoFingerGesture::FingersMoved() const
{
    for (const int32_t touchId : {touch1, touch2}) {
        const GestureTouch* touch = Gesture_FindTouch(touchId);
        if (touch == nullptr) continue;
        const int32_t last = touch->LastSlot();
        const int32_t before = touch->SlotBefore(last);
        // Covers a touch with a single sample and an empty ring alike, so no slot of -1 is ever
        // used as an index.
        if (before < 0) continue;
        if (touch->samples[last].x != touch->samples[before].x || touch->samples[last].y != touch->samples[before].y)
            return true;
    }
    return false;
}

void CTwoFingerGesture::QueueMap(int32_t eventKind, const GestureFinger& a, const GestureFinger& b, float cx, float cy,
                                 double value1, double value2) const
{
    Queue(eventKind, Gesture_CreateTwoFingerMap(id, view, a, b, m_names.centre, cx, cy, m_names.value1, value1,
                                                m_names.value2, value2));
}

void CGesturePinch::Process(int64_t)
{
    GestureFinger a, b;
    const bool live = Fingers(&a, &b);
    const float distance = Gesture_DistanceInches(b.x - a.x, b.y - a.y);
    if (state == kGestureStateStarted) {
        // The midpoint is set once and used by all later events of this pinch, even as the fingers
        // drift.
        midX = float(a.x + b.x) / 2.0f;
        midY = float(a.y + b.y) / 2.0f;
        // One list is gathered for all four pinch subtypes at the start and then left alone, so
        // the same instances receive the whole gesture.
        HitTest(GESTURE_PINCH_IN, midX, midY, true);
        for (const int32_t subtype : {GESTURE_PINCH_OUT, GESTURE_PINCH_START, GESTURE_PINCH_END})
            HitTest(subtype, midX, midY, false);
        startDistance = lastDistance = distance;
        view = Input_Services().viewAtPosition(int32_t(midX), int32_t(midY));
        QueueMap(GESTURE_PINCH_START, a, b, midX, midY, 1.0, 1.0);
        state = 1;
        return;
    }
    if (!live) {
        QueueMap(GESTURE_PINCH_END, a, b, midX, midY, 1.0, 1.0);
        state = kGestureStateFinished;
        return;
    }
    if (!FingersMoved()) return;
    const float absolute = startDistance > 0.0f ? distance / startDistance : 1.0f;
    if (!(lastDistance > 0.0f)) return;
    // With a start distance of 2 inches, 2.5 at the last change and 3 now, relative is 1.2 and
    // absolute 1.5, which queues a pinch out. Fingers moving in parallel leave the ratio at 1 and
    // queue nothing.
    const float relative = distance / lastDistance;
    lastDistance = distance;
    if (relative > 1.0f)
        QueueMap(GESTURE_PINCH_OUT, a, b, midX, midY, relative, absolute);
    else if (relative < 1.0f)
        QueueMap(GESTURE_PINCH_IN, a, b, midX, midY, relative, absolute);
}

void CGestureRotate::QueueAngles(int32_t eventKind, const GestureFinger& a, const GestureFinger& b, float relative,
                                 float absolute) const
{
    // Angles are kept in radians inside the recogniser and turned into degrees only here, as they
    // enter the map.
    QueueMap(eventKind, a, b, pivotX, pivotY, relative * kDegreesPerRadian, absolute * kDegreesPerRadian);
}

void CGestureRotate::Process(int64_t)
{
    GestureFinger a, b;
    const bool live = Fingers(&a, &b);
    const float dpiX = Gesture_DpiX();
    const float dpiY = Gesture_DpiY();
    float angle = 0.0f;
    const bool apart = Gesture_FingerAngle(float(a.x) / dpiX, float(a.y) / dpiY, float(b.x) / dpiX, float(b.y) / dpiY,
                                           &angle);
    if (state == kGestureStateStarted) {
        pivotX = float(a.x + b.x) / 2.0f;
        pivotY = float(a.y + b.y) / 2.0f;
        HitTest(GESTURE_ROTATING, pivotX, pivotY, true);
        for (const int32_t subtype : {GESTURE_ROTATE_START, GESTURE_ROTATE_END})
            HitTest(subtype, pivotX, pivotY, false);
        if (apart) lastAngle = angle;
        view = Input_Services().viewAtPosition(int32_t(pivotX), int32_t(pivotY));
        QueueAngles(GESTURE_ROTATE_START, a, b, 0.0f, 0.0f);
        state = 1;
        return;
    }
    if (!live) {
        // The end event reports no further turn but the whole angle gathered since the start.
        QueueAngles(GESTURE_ROTATE_END, a, b, 0.0f, totalAngle);
        state = kGestureStateFinished;
        return;
    }
    // While the fingers coincide, lastAngle is left as it was, so the next usable angle takes in
    // the whole turn since then.
    if (!apart || angle == lastAngle) return;
    const float delta = Gesture_WrapAngle(angle - lastAngle);
    // The sum is not wrapped, so two full turns one way add up to about 720 degrees, where the
    // bare angle would be back at its start.
    totalAngle += delta;
    lastAngle = angle;
    QueueAngles(GESTURE_ROTATING, a, b, delta, totalAngle);
}

// The angle is measured from the positive y axis and lies between 0 and two pi: a difference of
// (0, 1) gives 0, (1, 0) a quarter turn and (-1, 0) three quarters. When it returns false the
// output is left untouched.
bool Gesture_FingerAngle(float ax, float ay, float bx, float by, float* angle)
{
    const float dx = bx - ax;
    const float dy = by - ay;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0.0f)) return false;
    *angle = std::acos(std::clamp(dy / length, -1.0f, 1.0f));
    // The arc cosine covers only half a turn, so a second finger on the negative x side is
    // mirrored into the other half.
    if (dx < 0.0f) *angle = kTwoPi - *angle;
    return true;
}

float Gesture_WrapAngle(float delta)
{
    // A step from 350 to 10 degrees differs by -340 and becomes 20, the short way round. One
    // correction is enough because both angles lie within a single turn.
    if (delta > kPi) return delta - kTwoPi;
    if (delta < -kPi) return delta + kTwoPi;
    return delta;
}

void Gesture_DetectPinch(int64_t t)
{
    DetectPairs<CGesturePinch>(t, PinchStarts);
}

void Gesture_DetectRotate(int64_t t)
{
    // The lambda carries the step's time, which the rotation test needs for its window and the
    // pinch test does not.
    DetectPairs<CGestureRotate>(t, [t](const GestureTouch& a, const GestureTouch& b) { return RotateStarts(a, b, t); });
}
