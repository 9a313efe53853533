#pragma once
// What the extension shows of itself to the tests, besides the functions the game's scripts call:
// how it was started and what it holds, and the clock its frames are counted on. Plain C, so a
// test finds them with dlsym in the library the runner loaded.

#include <cstdint>

extern "C" {

struct NativeCursorTestStatus {
    const void* window; // the window the last start was given (null: none)
    double flag;        // the flag the last start was given
    int32_t starts;     // how often native_cursor_preinit_raw ran since the library was loaded
    int32_t onX11;      // 1 when cursors show on an X server
    uint64_t shown;     // the handle shown; 0 for the default cursor
    int32_t cursors;    // the live cursors
};
using NativeCursorTestStatusFunction = void (*)(NativeCursorTestStatus* out);

// The extension's clock in microseconds from now on; null gives back the steady clock.
using NativeCursorTestClock = int64_t (*)();
using NativeCursorSetTestClockFunction = void (*)(NativeCursorTestClock clock);
}

// The names to look the two up by.
constexpr const char* kNativeCursorTestStatus = "NativeCursor_TestStatus";
constexpr const char* kNativeCursorSetTestClock = "NativeCursor_SetTestClock";
