#pragma once
// WindowInput: the handlers through which the game window's keyboard, character, mouse and touch
// messages reach the pending input copy, merged into the frame at the next update.
//
// Key codes pass through the keyboard map first; a mapped code outside 0-255 is ignored.

#include <cstdint>

// modifiers: Shift 1, Alt 2, Control 4 (not used). repeat: the key was already down.
void IO_OnKeyDown(int code, uint32_t modifiers, bool repeat);
void IO_OnKeyUp(int code);
// One typed character (a whole code point); 8 is backspace, other codes below 32 are not stored.
void IO_OnChar(uint32_t character);
void IO_OnMouseMove(int x, int y);
// Buttons 1-5 in client pixels.
void IO_OnMouseDown(int button, int x, int y);
void IO_OnMouseUp(int button, int x, int y);
// Each sets its wheel flag of device 0 and *handled.
void IO_OnMouseWheelUp(uint32_t modifiers, int x, int y, bool* handled);
void IO_OnMouseWheelDown(uint32_t modifiers, int x, int y, bool* handled);
// A touch contact of device 0-9 moved, came down or went up.
void IO_OnTouch(int device, int x, int y, bool down);
