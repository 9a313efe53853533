/*
 * Builds the frame copy of the input state once per frame. IO_UpdateFrame drops the last frame's
 * edges, then takes the frame either from the playback file or from live input: the pending copy,
 * the gamepads, the virtual keys and the script buffers, in that order. The finished frame goes to
 * the record file and the dialogs are polled. IO_Init and IO_End bracket the use of the record
 * file and the gamepads, while Input_Reset returns the input state to that of a new run.
 */
#include "input/InputUpdate.h"

#include <algorithm>
#include <iterator>

#include "input/Dialogs.h"
#include "input/ErrorDialog.h"
#include "input/Gamepad.h"
#include "input/InputEvents.h"
#include "input/InputPlayback.h"
#include "input/InputRecording.h"
#include "input/InputState.h"
#include "input/PointerEvents.h"
#include "input/VirtualKeys.h"
#include "platform/Keys.h"
#include "platform/Window.h"
#include "runner/data/CommandLine.h"

namespace {

constexpr int kShift = 16;
constexpr int kSidedShifts[] = {160, 161};

// Pressed, released and wheel flags last one frame. Held flags stay, as the merge or the playback
// file replaces them.
void ClearFrameEdges()
{
    IOFrameInput& f = g_IOFrame;
    std::fill(std::begin(f.keyPressed), std::end(f.keyPressed), uint8_t(0));
    std::fill(std::begin(f.keyReleased), std::end(f.keyReleased), uint8_t(0));
    for (int d = 0; d < kInputDevices; ++d) {
        std::fill(std::begin(f.buttonPressed[d]), std::end(f.buttonPressed[d]), uint8_t(0));
        std::fill(std::begin(f.buttonReleased[d]), std::end(f.buttonReleased[d]), uint8_t(0));
        f.wheelUp[d] = f.wheelDown[d] = 0;
    }
}

// Values a script set before the first update survive it.
void SeedPendingFromFrame()
{
    // Only device 0's mouse values are taken, as the pending copy holds no others. The pointer
    // position is not seeded, so the merge uses the pending moveX and moveY even on the first
    // update.
    const IOFrameInput& f = g_IOFrame;
    IOPendingInput& p = g_IOPending;
    p.lastChar = f.lastChar;
    std::copy(std::begin(f.inputString), std::end(f.inputString), p.inputString);
    p.lastKey = f.lastKey;
    p.currentKey = f.currentKey;
    std::copy(std::begin(f.keyHeld), std::end(f.keyHeld), p.keyHeld);
    std::copy(std::begin(f.keyReleased), std::end(f.keyReleased), p.keyReleased);
    std::copy(std::begin(f.keyPressed), std::end(f.keyPressed), p.keyPressed);
    p.lastButton = f.lastButton[0];
    p.button = f.button[0];
    std::copy(std::begin(f.buttonHeld[0]), std::end(f.buttonHeld[0]), p.buttonHeld);
    std::copy(std::begin(f.buttonReleased[0]), std::end(f.buttonReleased[0]), p.buttonReleased);
    std::copy(std::begin(f.buttonPressed[0]), std::end(f.buttonPressed[0]), p.buttonPressed);
    p.wheelUp = f.wheelUp[0];
    p.wheelDown = f.wheelDown[0];
}

// Key messages carry only the shared Shift; the left and right ones come from the system's key
// state, and only while the shared one is held.
void MergeSidedShifts()
{
    IOPendingInput& p = g_IOPending;
    for (int code : kSidedShifts) {
        const bool down = Keys_IsDown(code);
        // Compares with the frame copy, which still holds the previous frame's state here; this
        // must therefore run before IO_CopyPendingInput copies keyHeld. If 160 goes down while 16
        // is held, changed is 1 and the key counts as pressed; one frame later the frame already
        // holds it, changed is 0 and it is merely held.
        const uint8_t changed = down != (g_IOFrame.keyHeld[code] != 0) ? 1 : 0;
        if (down && p.keyHeld[kShift] != 0) {
            p.keyHeld[code] = 1;
            p.keyReleased[code] = 0;
            p.keyPressed[code] = changed;
        } else {
            p.keyHeld[code] = 0;
            p.keyPressed[code] = 0;
            p.keyReleased[code] = changed;
        }
    }
}

// Devices 1-9: bit 0 of the contact word drives button 1, bit 1 button 2.
void MergeTouchDevices()
{
    IOFrameInput& f = g_IOFrame;
    IOPendingInput& p = g_IOPending;
    for (int d = 1; d < kInputDevices; ++d) {
        const uint32_t m = p.contact[d];
        // The bits that differ from the last update are the edges. With previous 0 and now 1, x is
        // 1: button 1 is held and pressed. With 1 and 1, x is 0 and it is only held. With 1 and 0,
        // x is 1 again and it is released. The index is d - 1 because device 0 has no entry.
        const uint32_t x = m ^ p.previousContact[d - 1];
        for (int b = 0; b < 2; ++b) {
            const uint32_t bit = 1u << b;
            f.buttonHeld[d][b] = (m & bit) != 0 ? 1 : 0;
            if ((x & bit) == 0) continue;
            if ((m & bit) != 0)
                f.buttonPressed[d][b] = 1;
            else
                f.buttonReleased[d][b] = 1;
        }
        p.previousContact[d - 1] = m;
    }
}

} // namespace

void IO_Init()
{
    PointerEvents_ClearFrame();
    IO_ClearInput();
    IO_ResetKeyboardMap();
    IO_InitVirtualKeys();
    InputRecording_Close();
    InputRecording_Open();
    Gamepad_Start(!g_Switches.noDirectInput);
}

void IO_End()
{
    Gamepad_Shutdown();
    InputRecording_Close();
}

void IO_UpdateFrame()
{
    // Has to come first: the merge only sets edge flags and never clears them, so old ones would
    // repeat every frame.
    ClearFrameEdges();
    if (!InputRecording_ReadFrame(&g_IOFrame)) {
        IO_CopyPendingInput();
        Gamepad_Poll();
        IO_UpdateVirtualKeys();
        // After the gamepads and virtual keys, so a script recording holds their input and a
        // replayed frame is not overwritten by them.
        InputRecording_AfterMerge(&g_IOFrame);
    }
    InputRecording_WriteFrame(g_IOFrame);
    Dialogs_Poll();
}

void IO_CopyPendingInput()
{
    IOFrameInput& f = g_IOFrame;
    IOPendingInput& p = g_IOPending;
    // Must happen before any pending value is copied out, or the still empty pending copy would
    // wipe what a script had set.
    if (p.firstUpdate != 0) {
        SeedPendingFromFrame();
        p.firstUpdate = 0;
    }

    Window_GetGlobalMouse(&f.cursorScreen[0], &f.cursorScreen[1]);
    f.deviceX[0] = f.mouseX = p.moveX;
    f.deviceY[0] = f.mouseY = p.moveY;
    g_PendingPointerEvents[0].x = p.moveX;
    g_PendingPointerEvents[0].y = p.moveY;

    MergeSidedShifts();

    f.lastChar = p.lastChar;
    std::copy(std::begin(p.inputString), std::end(p.inputString), f.inputString);
    f.lastKey = p.lastKey;
    f.currentKey = p.currentKey;
    std::copy(std::begin(p.keyHeld), std::end(p.keyHeld), f.keyHeld);
    // Edges are added, not copied. When both edges of a key are pending, the frame shows it
    // pressed and released at once, and keyHeld tells how it ended.
    for (int k = 0; k < kInputKeys; ++k) {
        if (p.keyPressed[k] != 0) f.keyPressed[k] = 1;
        if (p.keyReleased[k] != 0) f.keyReleased[k] = 1;
    }

    f.lastButton[0] = p.lastButton;
    f.button[0] = p.button;
    for (int b = 0; b < kInputButtons; ++b) {
        f.buttonHeld[0][b] = p.buttonHeld[b];
        f.buttonPressed[0][b] |= p.buttonPressed[b];
        f.buttonReleased[0][b] |= p.buttonReleased[b];
    }
    f.wheelUp[0] = p.wheelUp;
    f.wheelDown[0] = p.wheelDown;

    MergeTouchDevices();

    // Cleared only after the copy, so an edge reaches one frame and new messages start from none.
    // The held flags stay, since a key remains down until something changes it.
    std::fill(std::begin(p.keyPressed), std::end(p.keyPressed), uint8_t(0));
    std::fill(std::begin(p.keyReleased), std::end(p.keyReleased), uint8_t(0));
    std::fill(std::begin(p.buttonPressed), std::end(p.buttonPressed), uint8_t(0));
    std::fill(std::begin(p.buttonReleased), std::end(p.buttonReleased), uint8_t(0));
    p.wheelUp = p.wheelDown = 0;
}

void Input_Reset()
{
    // Also restores the identity keyboard map and sets firstUpdate again. The record file is not
    // touched here; IO_Init and IO_End open and close it.
    IO_Reset();
    // The pads' records and mappings go with the run; the next registration starts the back end again.
    Gamepad_Shutdown();
    InputEvents_Reset();
    InputPlayback_Reset();
    IO_InitVirtualKeys();
    Dialogs_Reset();
    ErrorDialog_SetBreakOnError(false);
}
