#pragma once
// The joystick family of the gamepad slots (4-11): eight records handed out from a stack of free
// ones, each attached device's product GUID in the DirectInput form, and the mapped layout.

#include <cstdint>
#include <vector>

#include "platform/GamepadHardware.h"

class GamepadDevice;
struct GamepadMapping;

constexpr int kGamepadStandardSlots = 4;
constexpr int kGamepadJoystickSlots = 8;

// Makes the eight records and puts them in slots 4-11, then enumerates the attached joysticks.
void GamepadJoysticks_Start(IGamepadHardware* hardware);
void GamepadJoysticks_Enumerate(IGamepadHardware* hardware);
void GamepadJoysticks_Poll(IGamepadHardware* hardware, bool focused);
void GamepadJoysticks_Shutdown(IGamepadHardware* hardware);
// The product GUID: bytes 0-1 vendor, 2-3 product (little-endian), 4-9 zero, 10-15 "PIDVID".
void GamepadJoysticks_ProductGuid(uint16_t vendor, uint16_t product, uint8_t guid[16]);
// The mapped layout of one poll's raw values into the record: 17 standard buttons then the raw
// buttons the mapping leaves, 4 standard axes then the raw axes it leaves.
void GamepadJoysticks_ApplyMapping(GamepadDevice* record, const GamepadMapping& mapping,
                                   const std::vector<float>& buttons, const std::vector<float>& axes,
                                   const std::vector<int32_t>& hats);
