#pragma once
// InputState: the two copies of the keyboard, mouse and touch state. The window's input
// handlers write the pending copy whenever messages are pumped; once per frame the update merges
// it into the frame copy, which the built-ins, the built-in variables and the input events read.
//
// Invariants:
// - Every key code, button and device that indexes an array is checked first (keys 0-255 on
//   both sides of every accessor, buttons 1-5, devices 0-9): out of range reads 0 and changes
//   nothing.
// - Both typed strings hold at most 1024 code points and are zero-terminated; `inputLength`
//   counts the pending string's code points.
// - Main thread only: the handlers never touch the frame copy (touch positions excepted), so a
//   frame sees no change until the next update.

#include <cstdint>

constexpr int kInputKeys = 256;
constexpr int kInputDevices = 10;
constexpr int kInputButtons = 5;
constexpr int kInputStringMax = 1024;

// The frame copy: what a frame reads.
struct IOFrameInput {
    uint8_t keyHeld[kInputKeys];
    uint8_t keyReleased[kInputKeys];
    uint8_t keyPressed[kInputKeys];
    int32_t lastChar;
    uint32_t inputString[kInputStringMax + 1];
    int32_t lastKey;
    int32_t currentKey;
    int32_t lastButton[kInputDevices];
    int32_t button[kInputDevices];
    uint8_t buttonHeld[kInputDevices][kInputButtons];
    uint8_t buttonReleased[kInputDevices][kInputButtons];
    uint8_t buttonPressed[kInputDevices][kInputButtons];
    uint8_t wheelUp[kInputDevices];
    uint8_t wheelDown[kInputDevices];
    int32_t deviceX[kInputDevices];
    int32_t deviceY[kInputDevices];
    int32_t cursorScreen[2];
    int32_t mouseX;
    int32_t mouseY;
    // Seeds of the keyboard dispatch's any-key results; written only by buffer playback.
    uint8_t anyKeyPressed;
    uint8_t anyKeyReleased;
    uint8_t anyKeyHeld;
};

// The pending copy: what the window's messages gathered since the last update.
struct IOPendingInput {
    uint8_t keyHeld[kInputKeys];
    uint8_t keyReleased[kInputKeys];
    uint8_t keyPressed[kInputKeys];
    int32_t lastChar;
    int32_t lastKey;
    int32_t currentKey;
    // The currentKey the latest key-down replaced, given back when that key goes up.
    int32_t previousKey;
    uint32_t inputString[kInputStringMax + 1];
    int32_t inputLength;
    // Device 0 only: the mouse.
    int32_t lastButton;
    int32_t button;
    uint8_t buttonHeld[kInputButtons];
    uint8_t buttonReleased[kInputButtons];
    uint8_t buttonPressed[kInputButtons];
    uint8_t wheelUp;
    uint8_t wheelDown;
    int32_t moveX;
    int32_t moveY;
    // Per device, bit 0 while a touch contact is down; devices 1-9 as seen at the last update.
    uint32_t contact[kInputDevices];
    uint32_t previousContact[kInputDevices - 1];
    uint8_t firstUpdate;
};

extern IOFrameInput g_IOFrame;
extern IOPendingInput g_IOPending;

// Both copies empty, the keyboard map the identity: the state of a new run.
void IO_Reset();

// The typed string, the keys, the last key and character, device 0's buttons and wheel, in both
// copies (io_clear, room starts, errors, dialogs).
void IO_ClearInput();
// As IO_ClearInput for the keyboard alone; the typed string stays.
void IO_ClearKeyboard();
// Device 0-9: its buttons and wheel; for device 0 the pending ones too.
void IO_ClearMouseDevice(int device);
// Key 0-255: its three flags in both copies.
void IO_ClearKey(int key);
// Button 1-5 of device 0-9: its three flags; for device 0 the pending ones too.
void IO_ClearMouseButton(int button, int device);

// The keyboard map: entry k is the code that physical key k produces (0-255). A key outside
// 0-255 maps to itself; setting it changes nothing. The code is stored as given: a code outside
// 0-255 makes the key do nothing.
void IO_ResetKeyboardMap();
int32_t IO_GetKeyboardMap(int32_t key);
void IO_SetKeyboardMap(int32_t key, int32_t code);

bool IO_KeyDown(int key);
bool IO_KeyPressed(int key);
bool IO_KeyReleased(int key);
int32_t IO_GetCurrentKey();
// Until the next update; a key outside 0-255 (negative ones too) is ignored.
void IO_SetCurrentKey(int32_t key);
int32_t IO_GetLastKey();
// Both copies; the pending current key becomes 0, so keyboard_key reads 0 from the next frame.
void IO_SetLastKey(int32_t key);
int32_t IO_GetLastChar();
// One code point, in both copies.
void IO_SetLastChar(int32_t codePoint);
// The typed string as UTF-8, in a buffer the next call reuses.
const char* IO_GetKeyboardString();
// The first 1024 code points of the UTF-8 text (none: empty), in both copies.
void IO_SetKeyboardString(const char* text);

int32_t IO_GetMouseButton(int device);
// Button 1-5 only; until the next update for device 0.
void IO_SetMouseButton(int32_t button, int device);
int32_t IO_GetMouseLastButton(int device);
void IO_SetMouseLastButton(int32_t button, int device);
bool IO_MouseButtonDown(int button, int device);
bool IO_MouseButtonPressed(int button, int device);
bool IO_MouseButtonReleased(int button, int device);
bool IO_MouseWheelUp(int device);
bool IO_MouseWheelDown(int device);
// The device's last position in window client pixels (0 outside 0-9).
void IO_GetDevicePosition(int device, int* x, int* y);
