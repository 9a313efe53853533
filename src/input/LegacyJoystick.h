#pragma once
// The legacy joystick state the step keeps: which of joysticks 1 and 2 are present, and whether
// the game has any joystick event at all (decided once, on the stage's first call).

#include <cstdint>

constexpr uint32_t LEGACY_JOYSTICK_1 = 0x1;
constexpr uint32_t LEGACY_JOYSTICK_2 = 0x2;
// Presence must be read again before the next events.
constexpr uint32_t LEGACY_JOYSTICK_REREAD = 0x10000;

uint32_t LegacyJoystick_Presence();
// Back to the start of a run: presence to be read, joystick events not yet looked for.
void LegacyJoystick_Reset();
