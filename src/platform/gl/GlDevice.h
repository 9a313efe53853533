#pragma once
// GlDevice: creation of the device over OpenGL 3.3 core (the "gl" back end).

#include "platform/Gpu.h"

// Makes a GL context on the window; the device owns it. Hardware and WARP both ask for the
// same context: with no GPU present Mesa answers with its software rasteriser.
GpuResult GlDevice_Create(IWindow* window, GpuDriverType driverType, const GpuFeatureLevel* levels, uint32_t levelCount,
                          std::unique_ptr<IGpuDevice>* device, GpuFeatureLevel* chosenLevel);
