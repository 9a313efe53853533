#pragma once
// CheckHR: the test after each checked device call.

#include "platform/GpuTypes.h"

// True when the call succeeded. A failure is reported (error console and message box) unless
// the device is already known to be lost; a device-removed or device-reset result marks it so.
bool GR_D3D_CheckHR(GpuResult result, const char* callText, const char* file, int line);
