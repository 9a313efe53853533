#include "input/Gamepad.h"

void Gamepad_Poll()
{}

void Gamepad_Shutdown()
{}

void Gamepad_ScanXInput()
{}

void Gamepad_EnumerateDirectInput()
{}
