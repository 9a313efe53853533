/*
 * Each query zeroes its result before asking the installed back end, which has to stay alive while
 * installed because just its pointer is kept.
 */
#include "platform/Joystick.h"

namespace {

const JoystickBackend* s_backend = nullptr;

} // namespace

void Joystick_SetBackend(const JoystickBackend* backend)
{
    s_backend = backend;
}

bool Joystick_GetPos(uint32_t id, JoystickPosition* out)
{
    *out = JoystickPosition{};
    return s_backend != nullptr && s_backend->getPos != nullptr && s_backend->getPos(id, out);
}

bool Joystick_GetPosEx(uint32_t id, JoystickPosition* out)
{
    *out = JoystickPosition{};
    return s_backend != nullptr && s_backend->getPosEx != nullptr && s_backend->getPosEx(id, out);
}
