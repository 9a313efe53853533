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
