/*
 * Presents attached game controllers and plain joysticks through SDL as one hardware object. Start
 * brings up SDL's joystick and controller subsystems, List reports the attached devices, and Open
 * ties a device's instance id to a handle kept in m_open. The read and rumble calls look the id up
 * there, so a device must be opened before it can be read. The kind of handle Open chose decides
 * which read answers: ReadStandard for a controller, ReadRaw for a joystick. Values are as fresh
 * as the last Update, and Stop gives back the handles before the subsystems.
 */
#include "platform/GamepadHardware.h"

#include <SDL.h>

#include <algorithm>
#include <map>

#include "platform/Joystick.h"

namespace {

// The returned codes have gaps (a drum kit is 8, an arcade pad 19), so they cannot be computed
// from SDL's enum. Types without a case give 0.
int Subtype(SDL_JoystickType type)
{
    switch (type) {
    case SDL_JOYSTICK_TYPE_GAMECONTROLLER:
        return 1;
    case SDL_JOYSTICK_TYPE_WHEEL:
        return 2;
    case SDL_JOYSTICK_TYPE_ARCADE_STICK:
        return 3;
    case SDL_JOYSTICK_TYPE_FLIGHT_STICK:
        return 4;
    case SDL_JOYSTICK_TYPE_DANCE_PAD:
        return 5;
    case SDL_JOYSTICK_TYPE_GUITAR:
        return 6;
    case SDL_JOYSTICK_TYPE_DRUM_KIT:
        return 8;
    case SDL_JOYSTICK_TYPE_ARCADE_PAD:
        return 19;
    default:
        return 0;
    }
}

// SDL's device indices shift as devices come and go, while an instance id stays with its device.
// The index is therefore looked up right before use and not stored; -1 means the device is gone.
int DeviceIndexOf(int32_t id)
{
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id) return i;
    return -1;
}

// The standard layout's button bits, in bit order; the triggers' bits 10 and 11 are axes.
constexpr SDL_GameControllerButton kStandardButtons[16] = {
    SDL_CONTROLLER_BUTTON_DPAD_UP,
    SDL_CONTROLLER_BUTTON_DPAD_DOWN,
    SDL_CONTROLLER_BUTTON_DPAD_LEFT,
    SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
    SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_INVALID,
    SDL_CONTROLLER_BUTTON_INVALID,
    SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,
};

// Scales SDL's 0 to 32767 down to 0 to 255, rounding down: 16384 * 255 / 32767 gives 127. A
// negative reading is raised to 0 first, since the cast to uint8_t would wrap it to a large pull.
uint8_t Trigger(SDL_GameController* controller, SDL_GameControllerAxis axis)
{
    const int value = std::max(0, int(SDL_GameControllerGetAxis(controller, axis)));
    return uint8_t(value * 255 / 32767);
}

// Up is positive in the standard layout; the lowest value has no positive twin.
int16_t Upwards(int16_t value)
{
    // Negating as int turns -32768 into 32768, which the limit cuts to 32767. Without it the cast
    // would wrap back to -32768 and full up would read as full down.
    return int16_t(std::min(32767, -int(value)));
}

class CSdlGamepadHardware final : public IGamepadHardware {
public:
    bool Start() override
    {
        // A second Start repeats the first outcome. Since m_started is set before the result is
        // known, a failed start is not tried again until Stop has run.
        if (m_started) return m_controllers;
        m_started = true;
        // The runner decides what focus allows; SDL must not hold the values back.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        // The two results are kept apart: with joysticks but no controller support, List and raw
        // reading still work although Start returns false.
        m_joysticks = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
        m_controllers = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
        return m_controllers;
    }

    void Stop() override
    {
        // Handles go first, while the subsystems that own them still run.
        for (auto& [id, open] : m_open) CloseHandles(open);
        m_open.clear();
        // The legacy joysticks hold handles on the same subsystem, so they too are closed before
        // it quits.
        Joystick_CloseSdl();
        if (m_controllers) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        if (m_joysticks) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        // Clearing the flags lets a later Start initialise SDL afresh.
        m_started = m_controllers = m_joysticks = false;
    }

    void Update() override
    {
        // SDL's controllers read from the joystick state, so this one call refreshes both kinds of
        // handle.
        if (m_joysticks) SDL_JoystickUpdate();
    }

    void List(std::vector<GamepadHardwareDevice>* devices) override
    {
        devices->clear();
        if (!m_joysticks) return;
        const int count = SDL_NumJoysticks();
        for (int i = 0; i < count; ++i) {
            GamepadHardwareDevice device;
            device.id = SDL_JoystickGetDeviceInstanceID(i);
            // The same test as in Open, so this flag foretells which of the two read calls will
            // serve the device.
            device.controller = m_controllers && SDL_IsGameController(i) == SDL_TRUE;
            device.subtype = Subtype(SDL_JoystickGetDeviceType(i));
            device.vendor = SDL_JoystickGetDeviceVendor(i);
            device.product = SDL_JoystickGetDeviceProduct(i);
            const char* name = SDL_JoystickNameForIndex(i);
            device.name = name != nullptr ? name : "";
            devices->push_back(device);
        }
    }

    bool Open(int32_t id) override
    {
        // Opening an open device succeeds without taking a second handle, so one Close is enough.
        if (m_open.count(id) != 0) return true;
        const int index = m_joysticks ? DeviceIndexOf(id) : -1;
        if (index < 0) return false;
        Handles handles;
        if (m_controllers && SDL_IsGameController(index))
            handles.controller = SDL_GameControllerOpen(index);
        else
            handles.joystick = SDL_JoystickOpen(index);
        if (handles.controller == nullptr && handles.joystick == nullptr) return false;
        m_open[id] = handles;
        return true;
    }

    void Close(int32_t id) override
    {
        auto it = m_open.find(id);
        if (it == m_open.end()) return;
        CloseHandles(it->second);
        m_open.erase(it);
    }

    // The state is reset before any check, so a failed read leaves a neutral pad. False means the
    // id is not open, was opened as a plain joystick, or is detached.
    bool ReadStandard(int32_t id, GamepadStandardState* state) override
    {
        *state = GamepadStandardState{};
        auto it = m_open.find(id);
        if (it == m_open.end() || it->second.controller == nullptr) return false;
        SDL_GameController* c = it->second.controller;
        if (!SDL_GameControllerGetAttached(c)) return false;
        // The table index is the bit number: A stands at index 12 and sets 0x1000.
        for (int bit = 0; bit < 16; ++bit)
            if (kStandardButtons[bit] != SDL_CONTROLLER_BUTTON_INVALID &&
                SDL_GameControllerGetButton(c, kStandardButtons[bit]))
                state->buttons = uint16_t(state->buttons | (1u << bit));
        state->leftTrigger = Trigger(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
        state->rightTrigger = Trigger(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
        state->sticks[0] = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
        // SDL's vertical axes grow downwards, hence the flip for both sticks' Y.
        state->sticks[1] = Upwards(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
        state->sticks[2] = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX);
        state->sticks[3] = Upwards(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY));
        return true;
    }

    // Unlike ReadStandard, a failed read leaves the caller's state as it was.
    bool ReadRaw(int32_t id, GamepadRawState* state) override
    {
        auto it = m_open.find(id);
        if (it == m_open.end() || it->second.joystick == nullptr) return false;
        SDL_Joystick* j = it->second.joystick;
        if (!SDL_JoystickGetAttached(j)) return false;
        // SDL reports a failed count as a negative number, which would become an enormous size_t
        // without the limit.
        state->buttons.resize(size_t(std::max(0, SDL_JoystickNumButtons(j))));
        state->axes.resize(size_t(std::max(0, SDL_JoystickNumAxes(j))));
        state->hats.resize(size_t(std::max(0, SDL_JoystickNumHats(j))));
        for (size_t i = 0; i < state->buttons.size(); ++i) state->buttons[i] = SDL_JoystickGetButton(j, int(i));
        for (size_t i = 0; i < state->axes.size(); ++i) state->axes[i] = SDL_JoystickGetAxis(j, int(i));
        for (size_t i = 0; i < state->hats.size(); ++i) state->hats[i] = SDL_JoystickGetHat(j, int(i));
        return true;
    }

    void Rumble(int32_t id, uint16_t left, uint16_t right) override
    {
        auto it = m_open.find(id);
        if (it != m_open.end() && it->second.controller != nullptr)
            SDL_GameControllerRumble(it->second.controller, left, right, 0);
    }

private:
    // An entry in m_open has exactly one of the two set, because Open takes one branch and stores
    // nothing when that fails.
    struct Handles {
        SDL_GameController* controller = nullptr;
        SDL_Joystick* joystick = nullptr;
    };

    static void CloseHandles(const Handles& handles)
    {
        if (handles.controller != nullptr) SDL_GameControllerClose(handles.controller);
        if (handles.joystick != nullptr) SDL_JoystickClose(handles.joystick);
    }

    bool m_started = false;
    bool m_joysticks = false;
    bool m_controllers = false;
    std::map<int32_t, Handles> m_open;
};

} // namespace

// The object is built at the first call and lives until the program ends; callers must not delete
// it.
IGamepadHardware* GamepadHardware_Sdl()
{
    static CSdlGamepadHardware hardware;
    return &hardware;
}
