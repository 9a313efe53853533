#pragma once
// The gamepad built-ins: slots by index, their values, settings and mappings, and the hardware
// mapping database. Registration also fills the database and starts the device back end.

void RegisterGamepadFunctions();
