#pragma once
// The legacy joystick queries: joysticks 0 and 1 of the old multimedia interface, axes from 0 to
// 65535 with the centre at 32767, one bit per button. A back end answers them; with none
// installed no joystick is present.

#include <cstdint>

struct JoystickPosition {
    uint32_t x = 0, y = 0, z = 0, r = 0, u = 0, v = 0;
    uint32_t buttons = 0;      // bit n - 1: button n is down
    uint32_t buttonNumber = 0; // how many buttons are down (extended query)
    uint32_t pov = 0;          // point-of-view hat (extended query)
};

struct JoystickBackend {
    // The basic query: x, y, z and the first buttons; false when the joystick is absent.
    bool (*getPos)(uint32_t id, JoystickPosition* out) = nullptr;
    // The extended query with every field requested.
    bool (*getPosEx)(uint32_t id, JoystickPosition* out) = nullptr;
};

// Null: no joystick back end (every query fails).
void Joystick_SetBackend(const JoystickBackend* backend);
// False, with out zeroed, when the joystick is absent or the query fails.
bool Joystick_GetPos(uint32_t id, JoystickPosition* out);
bool Joystick_GetPosEx(uint32_t id, JoystickPosition* out);

// SDL's joysticks: the first two devices SDL lists (while its joystick subsystem runs), the
// point of view from the first hat. Joystick_CloseSdl closes what the queries opened.
const JoystickBackend* Joystick_SdlBackend();
void Joystick_CloseSdl();
