/*
 * Serves the first two devices in SDL's list as polled legacy joysticks. Both entries of the
 * backend table call Read, which gets a handle from Joystick, refreshes SDL's state and converts
 * axes, buttons and the first hat. Handles stay in s_open between reads until their device changes
 * or Joystick_CloseSdl runs.
 */
#include "platform/Joystick.h"

#include <SDL.h>

#include <algorithm>

namespace {

constexpr int kLegacyJoysticks = 2;
constexpr uint32_t kPovCentred = 0xFFFF;

// Each legacy joystick is the device at that position in SDL's list, kept open while it stays
// there.
SDL_Joystick* s_open[kLegacyJoysticks] = {};

SDL_Joystick* Joystick(uint32_t id)
{
    if (id >= kLegacyJoysticks || !SDL_WasInit(SDL_INIT_JOYSTICK)) return nullptr;
    SDL_Joystick*& open = s_open[id];
    const int index = int(id);
    const SDL_JoystickID wanted = index < SDL_NumJoysticks() ? SDL_JoystickGetDeviceInstanceID(index) : -1;
    // When the first of two devices is unplugged, the second moves to index 0; the id comparison
    // notices and reopens the slot.
    if (open != nullptr && (!SDL_JoystickGetAttached(open) || SDL_JoystickInstanceID(open) != wanted)) {
        SDL_JoystickClose(open);
        open = nullptr;
    }
    if (open == nullptr && wanted >= 0) open = SDL_JoystickOpen(index);
    return open;
}

// 0 to 65535 with the centre at 32767.
uint32_t Axis(SDL_Joystick* j, int axis)
{
    // An absent axis reads as centred. For a present one, -32768 + 32767 is -1, clamped to 0
    // before the unsigned cast could wrap it.
    if (axis >= SDL_JoystickNumAxes(j)) return 32767;
    return uint32_t(std::clamp(int(SDL_JoystickGetAxis(j, axis)) + 32767, 0, 65535));
}

// Hundredths of a degree clockwise from up, or centred.
uint32_t Pov(SDL_Joystick* j)
{
    if (SDL_JoystickNumHats(j) < 1) return kPovCentred;
    switch (SDL_JoystickGetHat(j, 0)) {
    case SDL_HAT_UP:
        return 0;
    case SDL_HAT_RIGHTUP:
        return 4500;
    case SDL_HAT_RIGHT:
        return 9000;
    case SDL_HAT_RIGHTDOWN:
        return 13500;
    case SDL_HAT_DOWN:
        return 18000;
    case SDL_HAT_LEFTDOWN:
        return 22500;
    case SDL_HAT_LEFT:
        return 27000;
    case SDL_HAT_LEFTUP:
        return 31500;
    default:
        return kPovCentred;
    }
}

// Buttons are added to what out holds, so it must come in cleared. Buttons 0 and 2 held then give
// a mask of 5 and a buttonNumber of 2.
bool Read(uint32_t id, JoystickPosition* out, bool extended)
{
    SDL_Joystick* j = Joystick(id);
    if (j == nullptr) return false;
    SDL_JoystickUpdate();
    out->x = Axis(j, 0);
    out->y = Axis(j, 1);
    out->z = Axis(j, 2);
    const int buttons = std::min(SDL_JoystickNumButtons(j), extended ? 32 : 4);
    for (int b = 0; b < buttons; ++b)
        if (SDL_JoystickGetButton(j, b)) {
            out->buttons |= 1u << b;
            ++out->buttonNumber;
        }
    if (!extended) return true;
    out->r = Axis(j, 3);
    out->u = Axis(j, 4);
    out->v = Axis(j, 5);
    out->pov = Pov(j);
    return true;
}

const JoystickBackend kSdlJoysticks = {
    [](uint32_t id, JoystickPosition* out) { return Read(id, out, false); },
    [](uint32_t id, JoystickPosition* out) { return Read(id, out, true); },
};

} // namespace

const JoystickBackend* Joystick_SdlBackend()
{
    return &kSdlJoysticks;
}

void Joystick_CloseSdl()
{
    for (SDL_Joystick*& open : s_open) {
        // Once the subsystem has quit, its handles are no longer valid and are merely forgotten.
        if (open != nullptr && SDL_WasInit(SDL_INIT_JOYSTICK)) SDL_JoystickClose(open);
        open = nullptr;
    }
}
