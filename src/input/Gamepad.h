#pragma once
// The gamepad back ends over the device interface (platform/GamepadHardware.h): slots 0-3 hold
// the standard pads in the standard layout, slots 4-11 the other joysticks, raw or through a
// hardware mapping. The input update polls them, a device change rescans them.

#include <cstdint>

// Starts the device back end (at built-in registration); gamepad_is_supported is its answer.
void Gamepad_LoadBackEnd();
bool Gamepad_IsSupported();
// Without the standard-pad subsystem: says so once, the first time a reading built-in asks.
void Gamepad_CheckSupported();
// The slot table (12 slots, or 4 without the joysticks) and its records, then a first scan. The
// table is made even when the joysticks cannot be enumerated, so the standard pads stay readable.
void Gamepad_Start(bool joysticks);
// Reads every connected pad into its slot (each input update): the joysticks first, then the
// standard pads while the window has the focus and the game's feature bit 2 allows them.
void Gamepad_Poll();
// Every record destroyed, the count 0, the devices closed and the back end stopped.
void Gamepad_Shutdown();
// A device came or went: the standard pads are scanned again, and without -nodirectinput the
// other joysticks enumerated again.
void Gamepad_ScanXInput();
void Gamepad_EnumerateDirectInput();
// The script's code for a slot's family: gp_* constants become the family's indices.
int32_t Gamepad_MapButton(int slot, int32_t code);
int32_t Gamepad_MapAxis(int slot, int32_t code);
