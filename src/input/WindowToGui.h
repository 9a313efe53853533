#pragma once
// The window-to-GUI mapping of client positions, shared by the device built-ins and gestures.
// Until the GUI transform arrives with the draw pass the GUI is the window itself: the mapping
// is the identity (the transform's matrix when no GUI size is set and the application surface
// fills the window).

// gx = x·m00 + y·m10 + m30, gy = x·m01 + y·m11 + m31, not rounded.
void Window_ToGUI(float x, float y, float* gx, float* gy);
