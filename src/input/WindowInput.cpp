#include "input/WindowInput.h"

#include "input/InputState.h"
#include "input/PointerEvents.h"

namespace {

constexpr uint32_t kCharBackspace = 8;
constexpr uint32_t kFirstPrintable = 32;
// At this length a new character starts the string again from its last code point.
constexpr int kStringRestartLength = kInputStringMax - 1;

// The mapped code, or -1 when the map sends the key outside 0-255.
int MappedKey(int code)
{
    const int32_t mapped = IO_GetKeyboardMap(code);
    return mapped >= 0 && mapped < kInputKeys ? mapped : -1;
}

bool ValidButton(int button)
{
    return button >= 1 && button <= kInputButtons;
}

} // namespace

void IO_OnKeyDown(int code, uint32_t /*modifiers*/, bool repeat)
{
    const int k = MappedKey(code);
    if (k < 0) return;
    IOPendingInput& p = g_IOPending;
    p.previousKey = p.currentKey;
    p.currentKey = p.lastKey = k;
    if (p.keyHeld[k] != 1 && !repeat) p.keyPressed[k] = 1;
    p.keyHeld[k] = 1;
}

void IO_OnKeyUp(int code)
{
    const int k = MappedKey(code);
    if (k < 0) return;
    IOPendingInput& p = g_IOPending;
    if (k == p.currentKey) {
        const bool previousHeld = p.previousKey >= 0 && p.previousKey < kInputKeys && p.keyHeld[p.previousKey] == 1;
        p.currentKey = previousHeld && p.previousKey != k ? p.previousKey : 0;
    }
    p.keyHeld[k] = 0;
    p.keyReleased[k] = 1;
}

void IO_OnChar(uint32_t c)
{
    IOPendingInput& p = g_IOPending;
    p.lastChar = int32_t(c);
    if (p.inputLength >= kStringRestartLength) {
        p.inputString[0] = p.inputString[p.inputLength - 1];
        p.inputLength = 1;
    }
    if (c == kCharBackspace && p.inputLength > 0) {
        p.inputString[--p.inputLength] = 0;
        return;
    }
    if (c >= kFirstPrintable) p.inputString[p.inputLength++] = c;
    p.inputString[p.inputLength] = 0;
}

void IO_OnMouseMove(int x, int y)
{
    g_IOPending.moveX = x;
    g_IOPending.moveY = y;
}

void IO_OnMouseDown(int button, int x, int y)
{
    if (!ValidButton(button)) return;
    IOPendingInput& p = g_IOPending;
    p.lastButton = p.button = button;
    if (p.buttonHeld[button - 1] == 0) p.buttonPressed[button - 1] = 1;
    p.buttonHeld[button - 1] = 1;
    if (button == 1) g_PendingPointerEvents[0] = PointerEventRecord{kPointerStatePressed, x, y, 0};
}

void IO_OnMouseUp(int button, int x, int y)
{
    if (!ValidButton(button)) return;
    IOPendingInput& p = g_IOPending;
    p.button = 0;
    p.buttonHeld[button - 1] = 0;
    // A press since the last update stays: a click shorter than a frame reaches the frame as
    // pressed and released, as a key's tap does, instead of being lost.
    p.buttonReleased[button - 1] = 1;
    if (button == 1) g_PendingPointerEvents[0] = PointerEventRecord{0, x, y, 0};
}

void IO_OnMouseWheelUp(uint32_t, int, int, bool* handled)
{
    g_IOPending.wheelUp = 1;
    *handled = true;
}

void IO_OnMouseWheelDown(uint32_t, int, int, bool* handled)
{
    g_IOPending.wheelDown = 1;
    *handled = true;
}

void IO_OnTouch(int device, int x, int y, bool down)
{
    if (device < 0 || device >= kInputDevices) return;
    g_IOFrame.deviceX[device] = x;
    g_IOFrame.deviceY[device] = y;
    g_IOPending.contact[device] = down ? 1 : 0;
}
