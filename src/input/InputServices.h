#pragma once
// What input asks of the runner's shell above it (the window and its message pump), filled by
// the shell's wiring.

#include "core/Hook.h"

struct InputServices {
    // Pumps every waiting window message, so their input reaches the pending copy.
    Required<void()> pumpMessages;
    // A device's position in room coordinates through the views the last frame drew, or its
    // window position where no view shows the room; 0 for a device outside 0-9.
    Required<void(int device, int* x, int* y)> roomPosition;
    // The game window's native handle; null without a window (headless).
    Required<void*()> windowHandle;
    // Whether the game window has the keyboard focus.
    Required<bool()> windowHasFocus;
    // A window position through the drawn view slot; false (nothing written) when that view is
    // not drawn.
    Required<bool(int slot, int x, int y, int* roomX, int* roomY)> viewPosition;
    // A window position in the room through the top-most visible view holding it.
    Required<void(int x, int y, int* roomX, int* roomY)> windowToRoom;
    // The view slot under a window position, -1 for none.
    Required<int(int x, int y)> viewAtPosition;
    // The dots per inch of the window's display; false when the system reports none.
    Required<bool(float* x, float* y)> displayDpi;

    TWL_HOOK_FIELDS(pumpMessages, roomPosition, windowHandle, windowHasFocus, viewPosition, windowToRoom,
                    viewAtPosition, displayDpi)
};
InputServices& Input_Services();
