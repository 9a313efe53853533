#pragma once
// The keyboard and mouse built-ins: checks of the frame's keys and buttons, the keyboard map,
// keys sent through the system, clearing input; and the registration of the interaction group.

#include <cstdint>

// The interaction group, in its fixed order (the keyboard-only rows of the on-screen keyboard
// and the gesture built-ins only for data files of major version 2 or later).
void RegisterInteractionFunctions();
// keyboard_check for compiled code: key 0 no key held, 1 any key, 2-255 that key; else 0.
int KeyboardCheck_Fast(int32_t key);
// The same over keys held or pressed this frame: a key tapped between two frames is down.
int KeyboardCheckInFrame_Fast(int32_t key);

// The shared rule of the mouse checks over one device's flags: button -1 any of 1-5, 0 none of
// them, 1-5 that button, anything else 0; every button of a device outside 0-9 gives 0.
using MouseButtonFlag = bool (*)(int button, int device);
bool MouseCheck(MouseButtonFlag flag, int32_t button, int device);
