/*
 * Holds one process-wide pointer to the installed device back end, without owning it.
 */
#include "platform/GamepadHardware.h"

namespace {

IGamepadHardware* s_hardware = nullptr;

} // namespace

void GamepadHardware_Set(IGamepadHardware* hardware)
{
    s_hardware = hardware;
}

IGamepadHardware* GamepadHardware_Get()
{
    return s_hardware;
}
