/*
 * Holds the single hook table that subsystems fill in and answers surface queries through it.
 */
#include "lib/BufferDevice.h"

BufferDeviceHooks& Buffer_DeviceHooks()
{
    // Constructed on first call, so start-up order between files doesn't matter.
    static BufferDeviceHooks hooks;
    return hooks;
}

bool BufferDevice_SurfaceExists(int32_t surface)
{
    const BufferDeviceHooks& hooks = Buffer_DeviceHooks();
    return hooks.surfaceExists && hooks.surfaceExists(surface);
}

bool BufferDevice_SurfaceSize(int32_t surface, int32_t* width, int32_t* height)
{
    const BufferDeviceHooks& hooks = Buffer_DeviceHooks();
    if (!BufferDevice_SurfaceExists(surface) || !hooks.surfaceWidth || !hooks.surfaceHeight) return false;
    *width = hooks.surfaceWidth(surface);
    *height = hooks.surfaceHeight(surface);
    // Both outputs are already written: a 0 by 5 surface returns false but leaves 0 and 5.
    return *width > 0 && *height > 0;
}
