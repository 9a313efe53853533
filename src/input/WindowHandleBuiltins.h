#pragma once
// The game window's and graphics device's handles for scripts and extensions, and the window's
// focus.

#include "core/FunctionTable.h"

// Their rows of the miscellaneous group: window_handle, window_device. The miscellaneous group's
// own table may list the built-ins below instead.
void RegisterWindowHandleFunctions();

TWL_BUILTIN(F_WindowHandle);
TWL_BUILTIN(F_WindowDevice);
// True when the game window has the keyboard focus (window_has_focus).
bool Window_HasFocus();
