#pragma once
// The window-to-GUI mapping of client positions, shared by the device built-ins and gestures:
// the inverse of the draw pass's GUI transform as its last computation left it (the identity
// before the first frame).

// gx = x·m00 + y·m10 + m30, gy = x·m01 + y·m11 + m31, not rounded.
void Window_ToGUI(float x, float y, float* gx, float* gy);
