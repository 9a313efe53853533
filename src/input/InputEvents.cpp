/*
 * Raises the step's keyboard and mouse events from g_IOFrame. The keyboard stage walks the key
 * codes and then raises the "none" or "any" subtypes. The mouse stage first takes the mouse's room
 * position into s_mouse, which its touch tests then share, and raises the button, enter, leave and
 * wheel events in a fixed order. Global events go to the listed instances without a touch test,
 * while instance events go only to those under that position.
 */
#include "input/InputEvents.h"

#include "input/Gesture.h"
#include "input/InputServices.h"
#include "input/InputState.h"
#include "runner/data/GeneralInfo.h"
#include "runner/world/InstanceCollision.h"
#include "runner/world/EventPass.h"
#include "runner/world/Profiler.h"

namespace {

// Subtypes 0 and 1 stand for no key and any key, so the loop over real key codes has to start
// above them.
constexpr int32_t kFirstKeyWithEvents = 8;
constexpr int32_t kProfilerKind = 6;
constexpr int32_t kProfilerMouseId = 9;

constexpr int32_t kMouseNoButton = 3;
constexpr int32_t kMouseEnter = 10;
constexpr int32_t kMouseLeave = 11;
constexpr int32_t kGlobalPressed = 12;
constexpr int32_t kGlobalReleased = 13;
// Buttons count from 1, so each base lies one below its first subtype.
constexpr int32_t kGlobalButtonBase = 49;   // 50 left, 51 right, 52 middle
constexpr int32_t kGlobalPressedBase = 52;  // 53, 54, 55
constexpr int32_t kGlobalReleasedBase = 55; // 56, 57, 58
constexpr int32_t kWheelUp = 60;
constexpr int32_t kWheelDown = 61;

constexpr uint16_t kOver = 1;
constexpr uint16_t kNotOver = 2;
// The low two bits hold the present state and the two above them the bits that changed. An entry
// needs kOver in both places (5), a leave kNotOver in both (10).
constexpr uint16_t kEntered = (kOver << 2) | kOver;
constexpr uint16_t kLeft = (kNotOver << 2) | kNotOver;

// Buttons 1-3 raise mouse events; 4 and 5 are read by the built-ins only.
constexpr int kEventButtons = 3;

struct MouseRoomPosition {
    int32_t x = 0;
    int32_t y = 0;
};
MouseRoomPosition s_mouse;

bool Touches(CInstance* instance)
{
    return Instance_CollisionPoint(instance, float(s_mouse.x), float(s_mouse.y), true);
}

void ButtonEvents()
{
    bool any = false;
    for (int b = 1; b <= kEventButtons; ++b) {
        // A press counts as held, so a button pressed and let go within one frame still raises its
        // held event.
        if (!IO_MouseButtonDown(b, 0) && !IO_MouseButtonPressed(b, 0)) continue;
        any = true;
        PerformInstanceMouseEvent(b - 1);
        PerformGlobalMouseEvent(b + kGlobalButtonBase);
    }
    if (!any) PerformInstanceMouseEvent(kMouseNoButton);
}

void MouseStage()
{
    Gesture_Step();
    // Must come before the first touch test. The position isn't read again between the passes, so
    // an event that moves a view doesn't shift the point for later ones.
    Input_Services().roomPosition(0, &s_mouse.x, &s_mouse.y);
    const bool currentRuntime = g_GeneralInfo.CurrentRuntime();
    // The runtimes differ in order: the older one raises held events before pressed ones, the
    // current one after them.
    if (!currentRuntime) ButtonEvents();
    for (int b = 1; b <= kEventButtons; ++b) {
        if (!IO_MouseButtonPressed(b, 0)) continue;
        // Instance subtypes run in threes: 0 to 2 held, 4 to 6 pressed, 7 to 9 released. Button 2
        // therefore gives 1, 5 and 8.
        PerformInstanceMouseEvent(b + 3);
        // Raised once for each pressed button, so two buttons pressed in one step raise it twice.
        PerformGlobalMouseEvent(kGlobalPressed);
        PerformGlobalMouseEvent(b + kGlobalPressedBase);
    }
    if (currentRuntime) ButtonEvents();
    for (int b = 1; b <= kEventButtons; ++b) {
        if (!IO_MouseButtonReleased(b, 0)) continue;
        PerformInstanceMouseEvent(b + 6);
        PerformGlobalMouseEvent(kGlobalReleased);
        PerformGlobalMouseEvent(b + kGlobalReleasedBase);
    }
    PerformMouseEnterLeave();
    if (IO_MouseWheelUp(0)) PerformGlobalMouseEvent(kWheelUp);
    if (IO_MouseWheelDown(0)) PerformGlobalMouseEvent(kWheelDown);
}

// The change bits and the new state, from the test of this step.
void UpdateMouseOver(CInstance* instance)
{
    const uint16_t now = Touches(instance) ? kOver : kNotOver;
    // XOR with the old state marks the change. From not over (2) to over (1) it gives 3, and (3 <<
    // 2) | 1 = 13 contains kEntered. Staying over gives 0 and leaves just 1, which matches neither
    // mask.
    instance->m_mouseOver = uint16_t((((instance->m_mouseOver & 3u) ^ now) << 2) | now);
}

// The instances of the objects listed for (6, subtype) whose word shows that change.
void RaiseOnChange(int32_t subtype, uint16_t change)
{
    const int64_t stamp = EventPass_Begin();
    EventPass_ForEach(EVENT_MOUSE, subtype, stamp, [&](CInstance* instance) {
        if ((instance->m_mouseOver & change) == change) Instance_PerformEvent(instance, instance, EVENT_MOUSE, subtype);
    });
}

} // namespace

void PerformKeyboardEvent(int32_t subtype)
{
    EventPass_Perform(EVENT_KEYBOARD, subtype);
}

void PerformKeyPressEvent(int32_t subtype)
{
    EventPass_Perform(EVENT_KEYPRESS, subtype);
}

void PerformKeyReleaseEvent(int32_t subtype)
{
    EventPass_Perform(EVENT_KEYRELEASE, subtype);
}

void PerformGlobalMouseEvent(int32_t subtype)
{
    EventPass_Perform(EVENT_MOUSE, subtype);
}

void PerformMouseEvent(int32_t subtype)
{
    PerformGlobalMouseEvent(subtype);
}

void PerformInstanceMouseEvent(int32_t subtype)
{
    const int64_t stamp = EventPass_Begin();
    EventPass_ForEach(EVENT_MOUSE, subtype, stamp, [&](CInstance* instance) {
        // The test is made as each instance is visited, so an earlier instance's event can still
        // move a later one under the mouse or away from it.
        if (Touches(instance)) Instance_PerformEvent(instance, instance, EVENT_MOUSE, subtype);
    });
}

void PerformMouseEnterLeave()
{
    // The test stamps each instance it visits with the pass's stamp, so an instance listed for
    // both events is tested once; one made before this step's test (its stamp is the pass's)
    // is first tested in the next step.
    const int64_t tested = EventPass_Begin();
    for (int32_t subtype : {kMouseEnter, kMouseLeave}) {
        EventPass_ForEach(EVENT_MOUSE, subtype, tested, [&](CInstance* instance) {
            if (instance->m_creationStamp >= tested) return;
            instance->m_creationStamp = tested;
            UpdateMouseOver(instance);
        });
    }
    // Both test passes are complete before the first event runs, so what an enter event moves
    // doesn't change who gets the leave event in this step.
    RaiseOnChange(kMouseEnter, kEntered);
    RaiseOnChange(kMouseLeave, kLeft);
}

void DispatchKeyboardEvents()
{
    const IOFrameInput& f = g_IOFrame;
    int32_t heldAny = f.anyKeyHeld != 0 || f.anyKeyPressed != 0 ? 1 : 0;
    int32_t pressedAny = f.anyKeyPressed;
    int32_t releasedAny = f.anyKeyReleased;
    for (int32_t code = kFirstKeyWithEvents; code < kInputKeys; ++code) {
        // Read before the keyboard event runs. f refers to the live frame, so a handler that
        // clears the key there doesn't cancel its key-press event.
        const bool pressed = f.keyPressed[code] != 0;
        if (f.keyHeld[code] != 0 || pressed) {
            PerformKeyboardEvent(code);
            heldAny = 1;
            if (pressed) {
                PerformKeyPressEvent(code);
                pressedAny = 1;
            }
        }
        if (f.keyReleased[code] != 0) {
            PerformKeyReleaseEvent(code);
            releasedAny = 1;
        }
    }
    // The flags serve as subtypes and must be 0 or 1. With only key 65 held from an earlier step,
    // this raises keyboard 1, key-press 0 and key-release 0.
    PerformKeyboardEvent(heldAny);
    PerformKeyPressEvent(pressedAny);
    PerformKeyReleaseEvent(releasedAny);
}

void DispatchMouseEvents()
{
    ProfilerScope profile(kProfilerKind, kProfilerMouseId);
    MouseStage();
}

void InputEvents_MouseRoomPosition(int32_t* x, int32_t* y)
{
    *x = s_mouse.x;
    *y = s_mouse.y;
}

void InputEvents_Reset()
{
    s_mouse = MouseRoomPosition{};
}
