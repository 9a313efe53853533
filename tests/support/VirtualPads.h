#pragma once
// SDL's virtual joysticks for the gamepad tests: a standard pad (SDL's game-controller type, which
// SDL opens as a game controller with buttons in its own button order, axes left x, left y, right
// x, right y, left and right trigger) or a joystick of another type with its own counts. Values
// set here reach SDL's readers at its next joystick update; the motor speeds SDL sends are kept.
// A joystick may carry a name of its own, the description the runner reports for it.

#include <SDL.h>

#include <cstdint>

class VirtualPad {
public:
    // A standard pad.
    VirtualPad(uint16_t vendor, uint16_t product)
        : VirtualPad(SDL_JOYSTICK_TYPE_GAMECONTROLLER, vendor, product, 15, 6, 0)
    {}
    VirtualPad(SDL_JoystickType type, uint16_t vendor, uint16_t product, int buttons, int axes, int hats,
               const char* name = nullptr)
    {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = Uint16(type);
        desc.nbuttons = Uint16(buttons);
        desc.naxes = Uint16(axes);
        desc.nhats = Uint16(hats);
        desc.vendor_id = vendor;
        desc.product_id = product;
        desc.name = name != nullptr ? name : type == SDL_JOYSTICK_TYPE_GAMECONTROLLER ? "virtual pad" : "virtual stick";
        desc.userdata = this;
        desc.Rumble = [](void* self, Uint16 low, Uint16 high) {
            static_cast<VirtualPad*>(self)->rumble[0] = low;
            static_cast<VirtualPad*>(self)->rumble[1] = high;
            return 0;
        };
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index < 0) return;
        m_joystick = SDL_JoystickOpen(index);
        if (m_joystick != nullptr) id = SDL_JoystickInstanceID(m_joystick);
        // Triggers rest fully released.
        if (type == SDL_JOYSTICK_TYPE_GAMECONTROLLER) {
            SetAxis(4, -32768);
            SetAxis(5, -32768);
        }
    }
    ~VirtualPad() { Detach(); }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    bool Attached() const { return m_joystick != nullptr; }
    void SetButton(int button, bool down) { SDL_JoystickSetVirtualButton(m_joystick, button, down ? 1 : 0); }
    void SetAxis(int axis, int16_t value) { SDL_JoystickSetVirtualAxis(m_joystick, axis, value); }
    void SetHat(int hat, uint8_t mask) { SDL_JoystickSetVirtualHat(m_joystick, hat, mask); }
    void Detach()
    {
        if (m_joystick == nullptr) return;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) {
                SDL_JoystickClose(m_joystick);
                SDL_JoystickDetachVirtual(i);
                break;
            }
        m_joystick = nullptr;
    }

    int32_t id = -1;
    uint16_t rumble[2] = {};

private:
    SDL_Joystick* m_joystick = nullptr;
};
