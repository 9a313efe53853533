#pragma once
// InputEvents: the keyboard and mouse stages of the step. From the frame's input state they
// raise the keyboard (5), key-press (9), key-release (10) and mouse (6) events through the
// per-event object lists.
//
// Invariants: a pass takes its stamp before it visits anything, so an instance made during the
// pass waits for the next one; the mouse-enter and mouse-leave test runs once per instance per
// step, even when its object defines both events.

#include <cstdint>

void DispatchKeyboardEvents();
void DispatchMouseEvents();

// Delivery passes: the event on every instance of every object listed for it.
void PerformKeyboardEvent(int32_t subtype);
void PerformKeyPressEvent(int32_t subtype);
void PerformKeyReleaseEvent(int32_t subtype);
void PerformGlobalMouseEvent(int32_t subtype);
// The same pass as PerformGlobalMouseEvent; the legacy joystick events raise theirs through it.
void PerformMouseEvent(int32_t subtype);
// Mouse event (6, subtype) only on the instances the mouse's room position touches.
void PerformInstanceMouseEvent(int32_t subtype);
// Mouse enter (10) and mouse leave (11).
void PerformMouseEnterLeave();

// The mouse's room position the step's tests use, as taken at the last mouse stage.
void InputEvents_MouseRoomPosition(int32_t* x, int32_t* y);
// Back to the start of a run.
void InputEvents_Reset();
