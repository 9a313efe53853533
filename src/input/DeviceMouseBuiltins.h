#pragma once
// The device-indexed mouse built-ins (devices 0-9: the mouse, then touch contacts): button
// checks, room positions and GUI positions.

#include "core/FunctionTable.h"

// The platform group's table registers them, under the Pelto_ names and their own.
TWL_BUILTIN(F_DeviceMouseCheckButton);
TWL_BUILTIN(F_DeviceMouseCheckButtonPressed);
TWL_BUILTIN(F_DeviceMouseCheckButtonReleased);
TWL_BUILTIN(F_DeviceMouseX);
TWL_BUILTIN(F_DeviceMouseY);
TWL_BUILTIN(F_DeviceMouseXToGui);
TWL_BUILTIN(F_DeviceMouseYToGui);
