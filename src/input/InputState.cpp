/*
 * Owns the frame and pending copies of the input state, the keyboard map and the accessors around
 * them. Readers look at the frame copy alone. A setter or clear that must outlast the next update
 * writes the pending copy as well, because IO_CopyPendingInput copies pending values over the
 * frame's. Device 0 is the one device with pending buttons and a pending wheel, so the other
 * devices change in the frame copy only.
 */
#include "input/InputState.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "lib/Utf8.h"

IOFrameInput g_IOFrame;
IOPendingInput g_IOPending;

namespace {

// Stored unsigned but read back through int32_t, so a negative code survives: -1 is held as
// 4294967295 and comes back as -1.
uint32_t s_keyboardMap[kInputKeys];
// 1024 code points of at most four bytes each, and the terminator.
char s_stringScratch[kInputStringMax * 4 + 1];

bool ValidKey(int key)
{
    return key >= 0 && key < kInputKeys;
}

bool ValidDevice(int device)
{
    return device >= 0 && device < kInputDevices;
}

bool ValidButton(int button)
{
    return button >= 1 && button <= kInputButtons;
}

// Takes the array by reference so the length comes from its type; a plain pointer would lose it.
template <size_t N>
void Zero(uint8_t (&flags)[N])
{
    std::fill(std::begin(flags), std::end(flags), uint8_t(0));
}

void ClearKeyArrays()
{
    // The arrays decay to pointers inside the braces, so the length has to be given as kInputKeys.
    for (auto* flags : {g_IOFrame.keyHeld, g_IOFrame.keyReleased, g_IOFrame.keyPressed, g_IOPending.keyHeld,
                        g_IOPending.keyReleased, g_IOPending.keyPressed})
        std::fill(flags, flags + kInputKeys, uint8_t(0));
}

void ClearKeyboardValues()
{
    g_IOFrame.lastKey = g_IOFrame.currentKey = g_IOFrame.lastChar = 0;
    g_IOFrame.anyKeyPressed = g_IOFrame.anyKeyReleased = g_IOFrame.anyKeyHeld = 0;
    g_IOPending.lastKey = g_IOPending.currentKey = g_IOPending.lastChar = 0;
    ClearKeyArrays();
}

// Buttons count from 1 and the flags from 0: button 5 of device 0 reads flags[0][4]. Both checks
// stand before the index, so a bad number gives false without touching the array.
bool FrameButtonFlag(const uint8_t (&flags)[kInputDevices][kInputButtons], int button, int device)
{
    return ValidButton(button) && ValidDevice(device) && flags[device][button - 1] != 0;
}

} // namespace

void IO_Reset()
{
    std::memset(&g_IOFrame, 0, sizeof g_IOFrame);
    std::memset(&g_IOPending, 0, sizeof g_IOPending);
    // Set after the memset, which would wipe it. It makes the next IO_CopyPendingInput take the
    // frame's values into the pending copy once, before the merge.
    g_IOPending.firstUpdate = 1;
    IO_ResetKeyboardMap();
}

void IO_ClearInput()
{
    // A zero in the first place is enough to empty the string, since reading stops at the first
    // zero; inputLength has to drop with it to keep matching the pending string.
    g_IOFrame.inputString[0] = 0;
    g_IOPending.inputString[0] = 0;
    g_IOPending.inputLength = 0;
    ClearKeyboardValues();
    IO_ClearMouseDevice(0);
}

void IO_ClearKeyboard()
{
    ClearKeyboardValues();
}

void IO_ClearMouseDevice(int device)
{
    if (!ValidDevice(device)) return;
    g_IOFrame.button[device] = g_IOFrame.lastButton[device] = 0;
    Zero(g_IOFrame.buttonHeld[device]);
    Zero(g_IOFrame.buttonPressed[device]);
    Zero(g_IOFrame.buttonReleased[device]);
    g_IOFrame.wheelUp[device] = g_IOFrame.wheelDown[device] = 0;
    // Devices 1-9 have no pending buttons or wheel. For device 0 the pending flags must go too, or
    // the next update would bring the cleared button back.
    if (device != 0) return;
    g_IOPending.button = g_IOPending.lastButton = 0;
    Zero(g_IOPending.buttonHeld);
    Zero(g_IOPending.buttonPressed);
    Zero(g_IOPending.buttonReleased);
    g_IOPending.wheelUp = g_IOPending.wheelDown = 0;
}

void IO_ClearKey(int key)
{
    if (!ValidKey(key)) return;
    g_IOFrame.keyHeld[key] = g_IOFrame.keyReleased[key] = g_IOFrame.keyPressed[key] = 0;
    // The update copies the pending held flag over the frame's and adds the pending edges, so
    // clearing the frame alone would last only until then.
    g_IOPending.keyHeld[key] = g_IOPending.keyReleased[key] = g_IOPending.keyPressed[key] = 0;
}

void IO_ClearMouseButton(int button, int device)
{
    if (!ValidButton(button) || !ValidDevice(device)) return;
    const int b = button - 1;
    g_IOFrame.buttonHeld[device][b] = g_IOFrame.buttonPressed[device][b] = g_IOFrame.buttonReleased[device][b] = 0;
    if (device == 0) g_IOPending.buttonHeld[b] = g_IOPending.buttonPressed[b] = g_IOPending.buttonReleased[b] = 0;
}

void IO_ResetKeyboardMap()
{
    for (int k = 0; k < kInputKeys; ++k) s_keyboardMap[k] = uint32_t(k);
}

int32_t IO_GetKeyboardMap(int32_t key)
{
    return ValidKey(key) ? int32_t(s_keyboardMap[key]) : key;
}

void IO_SetKeyboardMap(int32_t key, int32_t code)
{
    if (ValidKey(key)) s_keyboardMap[key] = uint32_t(code);
}

bool IO_KeyDown(int key)
{
    return ValidKey(key) && g_IOFrame.keyHeld[key] != 0;
}

bool IO_KeyPressed(int key)
{
    return ValidKey(key) && g_IOFrame.keyPressed[key] != 0;
}

bool IO_KeyReleased(int key)
{
    return ValidKey(key) && g_IOFrame.keyReleased[key] != 0;
}

int32_t IO_GetCurrentKey()
{
    return g_IOFrame.currentKey;
}

void IO_SetCurrentKey(int32_t key)
{
    // A negative key would reach the pending copy at the first update and index the key arrays
    // as the previous key.
    if (ValidKey(key)) g_IOFrame.currentKey = key;
}

int32_t IO_GetLastKey()
{
    return g_IOFrame.lastKey;
}

void IO_SetLastKey(int32_t key)
{
    // Written to both copies because the update overwrites the frame's lastKey with the pending
    // one. The frame's currentKey is left alone, so this frame still reads the old key.
    g_IOFrame.lastKey = g_IOPending.lastKey = key;
    g_IOPending.currentKey = 0;
}

int32_t IO_GetLastChar()
{
    return g_IOFrame.lastChar;
}

void IO_SetLastChar(int32_t codePoint)
{
    g_IOFrame.lastChar = g_IOPending.lastChar = codePoint;
}

const char* IO_GetKeyboardString()
{
    char* out = s_stringScratch;
    // Stops at the terminator or after 1024 code points, whichever comes first, which is what
    // s_stringScratch has room for.
    for (int i = 0; i < kInputStringMax && g_IOFrame.inputString[i] != 0; ++i)
        utf8_add_char(&out, g_IOFrame.inputString[i]);
    *out = '\0';
    return s_stringScratch;
}

void IO_SetKeyboardString(const char* text)
{
    int length = 0;
    if (text != nullptr) {
        const char* cursor = text;
        // The length is tested before a character is taken, so a longer text is cut at 1024 and
        // the last element stays free for the terminator.
        for (uint32_t c; length < kInputStringMax && (c = utf8_extract_char(&cursor)) != 0;)
            g_IOFrame.inputString[length++] = c;
    }
    // Zeroes everything after the text, not just one terminator, so no old code points remain. For
    // "aé", three bytes of UTF-8, length is 2 and elements 2 to 1024 become 0. A null text leaves
    // length 0 and clears the whole array.
    std::fill(g_IOFrame.inputString + length, std::end(g_IOFrame.inputString), 0u);
    g_IOPending.inputLength = length;
    std::copy(std::begin(g_IOFrame.inputString), std::end(g_IOFrame.inputString), g_IOPending.inputString);
}

int32_t IO_GetMouseButton(int device)
{
    return ValidDevice(device) ? g_IOFrame.button[device] : 0;
}

void IO_SetMouseButton(int32_t button, int device)
{
    // Button 0 is refused as well, so this cannot set "no button"; IO_ClearMouseDevice does that.
    // Only the frame copy changes, and IO_CopyPendingInput later overwrites device 0 alone.
    if (ValidButton(button) && ValidDevice(device)) g_IOFrame.button[device] = button;
}

int32_t IO_GetMouseLastButton(int device)
{
    return ValidDevice(device) ? g_IOFrame.lastButton[device] : 0;
}

void IO_SetMouseLastButton(int32_t button, int device)
{
    if (ValidButton(button) && ValidDevice(device)) g_IOFrame.lastButton[device] = button;
}

bool IO_MouseButtonDown(int button, int device)
{
    return FrameButtonFlag(g_IOFrame.buttonHeld, button, device);
}

bool IO_MouseButtonPressed(int button, int device)
{
    return FrameButtonFlag(g_IOFrame.buttonPressed, button, device);
}

bool IO_MouseButtonReleased(int button, int device)
{
    return FrameButtonFlag(g_IOFrame.buttonReleased, button, device);
}

bool IO_MouseWheelUp(int device)
{
    return ValidDevice(device) && g_IOFrame.wheelUp[device] != 0;
}

bool IO_MouseWheelDown(int device)
{
    return ValidDevice(device) && g_IOFrame.wheelDown[device] != 0;
}

void IO_GetDevicePosition(int device, int* x, int* y)
{
    *x = ValidDevice(device) ? g_IOFrame.deviceX[device] : 0;
    *y = ValidDevice(device) ? g_IOFrame.deviceY[device] : 0;
}
