#pragma once
// The device-indexed mouse built-ins (devices 0-9: the mouse, then touch contacts): button
// checks, room positions and GUI positions.

// Their rows of the platform group, in its order.
void RegisterDeviceMouseFunctions();
