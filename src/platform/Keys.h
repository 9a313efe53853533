#pragma once
// Keys: the one translation from the windowing system's keys to Windows virtual-key codes,
// which scripts and keyboard event subtypes use.

#include <cstdint>

struct VirtualKey {
    uint8_t code = 0;      // 0 for a key without a virtual-key code
    bool extended = false; // the right-hand twin of Alt, Control, Enter and the navigation keys
};

// From a key's scancode (its physical place, USB usage numbering as SDL gives it) and keycode
// (what the layout makes of it). Letters and digits follow the layout, as virtual keys do;
// everything else follows the place.
VirtualKey Keys_ToVirtualKey(int scancode, int keycode);

// The system's state of a key at this instant, by virtual-key code: the keys of the table, the
// left and right Shift, Control and Alt (160-165) and the mouse buttons (1 left, 2 right,
// 4 middle, 5 and 6 the side buttons). Codes no key produces are never down.
bool Keys_IsDown(int code);
// Whether the toggle of Caps Lock (20), Num Lock (144) or Scroll Lock (145) is on; false for
// any other code.
bool Keys_IsToggled(int code);

// Stands in for the system's key state in tests; null puts the system back.
struct KeyStateFake {
    bool (*isDown)(int code) = nullptr;
    bool (*isToggled)(int code) = nullptr;
};
void Keys_SetFake(const KeyStateFake* fake);

// Puts a key-down or key-up of the code on the windowing system's own event queue, as the key
// itself would send it: the next message pump delivers it to the game window. False (nothing
// sent) for a code that no key produces or when the queue refuses the event.
bool Keys_Post(int code, bool down);
// Turns the windowing system's toggle of a lock key (Caps, Num or Scroll Lock) on or off.
void Keys_SetToggled(int code, bool on);
