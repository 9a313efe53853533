#pragma once
// The devices behind the gamepad slots: what is attached, the standard pads' state in the
// standard layout, the other joysticks' raw values, and the pads' motors. One back end (SDL's
// game controllers and joysticks) serves both families; tests install a scripted one.

#include <cstdint>
#include <string>
#include <vector>

struct GamepadHardwareDevice {
    int32_t id = -1;         // stays the same while the device stays attached
    bool controller = false; // a standard pad (else a raw joystick)
    int subtype = 0;         // standard pads: 1 gamepad, 2 wheel, 3 arcade stick, 4 flight stick,
                             // 5 dance pad, 6 guitar, 8 drum kit, 19 arcade pad, 0 unknown
    uint16_t vendor = 0, product = 0;
    std::string name;
};

// The standard layout: button bits 0-3 d-pad up, down, left, right, 4 start, 5 back, 6-7 stick
// presses, 8-9 shoulders, 12-15 A, B, X, Y; triggers 0-255; sticks left x, left y, right x,
// right y with y positive up.
struct GamepadStandardState {
    uint16_t buttons = 0;
    uint8_t leftTrigger = 0, rightTrigger = 0;
    int16_t sticks[4] = {};
};

// A joystick's raw values: buttons 0 or 1, axes -32768..32767, hats as masks (1 up, 2 right,
// 4 down, 8 left).
struct GamepadRawState {
    std::vector<uint8_t> buttons;
    std::vector<int16_t> axes;
    std::vector<uint8_t> hats;
};

class IGamepadHardware {
public:
    virtual ~IGamepadHardware() = default;
    // Starts the back end; false when its standard-pad subsystem cannot start (the joysticks
    // may still work).
    virtual bool Start() = 0;
    virtual void Stop() = 0;
    // Brings every device's values up to date (once per poll).
    virtual void Update() = 0;
    virtual void List(std::vector<GamepadHardwareDevice>* devices) = 0;
    // Opens a listed device for reading; false when it cannot be.
    virtual bool Open(int32_t id) = 0;
    virtual void Close(int32_t id) = 0;
    // False when the device is gone or was not opened.
    virtual bool ReadStandard(int32_t id, GamepadStandardState* state) = 0;
    virtual bool ReadRaw(int32_t id, GamepadRawState* state) = 0;
    virtual void Rumble(int32_t id, uint16_t left, uint16_t right) = 0;
};

// Null: no devices at all (every list is empty).
void GamepadHardware_Set(IGamepadHardware* hardware);
IGamepadHardware* GamepadHardware_Get();
// SDL's game controllers (standard pads) and joysticks.
IGamepadHardware* GamepadHardware_Sdl();
