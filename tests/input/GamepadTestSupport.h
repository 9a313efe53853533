#pragma once
// Gamepad test support: a scripted device back end (devices attached, detached and set by hand,
// motor speeds recorded) and the connection events queued so far.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/GamepadHardware.h"

class FakeGamepadHardware final : public IGamepadHardware {
public:
    struct Device {
        GamepadHardwareDevice info;
        GamepadStandardState standard;
        GamepadRawState raw;
        bool open = false;
        uint16_t rumble[2] = {};
    };

    bool startsControllers = true;
    bool started = false;
    std::map<int32_t, Device> devices; // by id, listed in id order

    // A standard pad or a joystick with the given raw counts; its id.
    int32_t AttachController(int subtype = 1);
    int32_t AttachJoystick(uint16_t vendor, uint16_t product, int buttons, int axes, int hats);
    void Detach(int32_t id) { devices.erase(id); }

    bool Start() override
    {
        started = true;
        return startsControllers;
    }
    void Stop() override { started = false; }
    void Update() override {}
    void List(std::vector<GamepadHardwareDevice>* out) override;
    bool Open(int32_t id) override;
    void Close(int32_t id) override;
    bool ReadStandard(int32_t id, GamepadStandardState* state) override;
    bool ReadRaw(int32_t id, GamepadRawState* state) override;
    void Rumble(int32_t id, uint16_t left, uint16_t right) override;

private:
    int32_t m_nextId = 100;
};

// The connection events queued so far, oldest first: ("gamepad discovered" or "gamepad lost",
// pad index). The queue is emptied.
std::vector<std::pair<std::string, int>> TakeGamepadEvents();
