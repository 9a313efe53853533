#pragma once
// CheckHR: the test after each checked device call.

#include "platform/GpuTypes.h"

// True when the call succeeded. A failure is reported in a message box ("Win32 function failed:
// HRESULT: 0x...", the call text, line and the file's name) unless the device is already known
// to be lost; a device-removed or device-reset result marks it so, and a removal whose reason
// is itself removal goes to the debug console instead of a box.
bool GR_D3D_CheckHR(GpuResult result, const char* callText, const char* file, int line);
