#pragma once
// DeviceObjects: the modules that own objects of the device, each with its release and its
// recreate step, in the one order that device shutdown, reset and start-up follow.
//
// Release runs in table order, recreate in table order too: start-up and reset make the screen
// targets before the built-in shaders, and the state objects come last, since they are only
// marked to be built again at the next draw. A module added later takes its place here rather
// than another line in each of shutdown, reset and start-up.

#include <cstdint>

struct DeviceObjectOwner {
    const char* name;
    // Frees what the module made on the device; with the device already gone it forgets the
    // handles instead.
    void (*release)();
    // Makes the objects again on a new device; null when they are made on first use.
    void (*recreate)();
    // Shutdown releases it once more while the device is still alive (a reset finds the device
    // lost, so it does not).
    bool releasedBeforeDevice;
};

// The table, in order.
const DeviceObjectOwner* GR_DeviceObjects_Table(uint32_t* count);
// At shutdown, before the device goes: the owners released while it lives.
void GR_DeviceObjects_ReleaseBeforeDevice();
// After the device has gone (shutdown and reset alike): every owner.
void GR_DeviceObjects_ReleaseAll();
// On a new device (start-up and reset): every owner that has a recreate step.
void GR_DeviceObjects_RecreateAll();
