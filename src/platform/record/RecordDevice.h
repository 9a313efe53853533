#pragma once
// RecordDevice: the recording back end ("record"): the null device, with every call it is given
// written to Gpu_Recording together with its arguments. The log keeps everything until cleared,
// so the back end is for tests, not for long runs.

#include "platform/Gpu.h"

GpuResult RecordDevice_Create(IWindow* window, GpuDriverType driverType, const GpuFeatureLevel* levels,
                              uint32_t levelCount, std::unique_ptr<IGpuDevice>* device, GpuFeatureLevel* chosenLevel);
