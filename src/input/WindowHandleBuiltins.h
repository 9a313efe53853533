#pragma once
// The game window's and graphics device's handles for scripts and extensions, and the window's
// focus.

// Their rows of the miscellaneous group: window_handle, window_device.
void RegisterWindowHandleFunctions();
// True when the game window has the keyboard focus (window_has_focus).
bool Window_HasFocus();
