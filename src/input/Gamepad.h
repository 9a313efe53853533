#pragma once
// Gamepads as the input update and the window reach them. A stand-in until gamepads arrive: no
// slot exists, so a poll reads nothing and a device change finds nothing.

// Reads every connected pad into its slot (each input update).
void Gamepad_Poll();
// The back ends go down (input shutdown).
void Gamepad_Shutdown();
// A device came or went: the standard pads are scanned again, and without -nodirectinput the
// other joysticks enumerated again.
void Gamepad_ScanXInput();
void Gamepad_EnumerateDirectInput();
