#pragma once
// NullDevice: creation of the device that accepts every call and draws nothing (the "null"
// back end, for headless runs and servers).

#include "platform/Gpu.h"

// Needs no window (a window given is only asked for its size); supports every feature level,
// so the first one asked for is chosen.
GpuResult NullDevice_Create(IWindow* window, GpuDriverType driverType, const GpuFeatureLevel* levels,
                            uint32_t levelCount, std::unique_ptr<IGpuDevice>* device, GpuFeatureLevel* chosenLevel);
