#include "gfx/CheckHR.h"

#include "core/Console.h"
#include "gfx/GraphicsDevice.h"
#include "platform/MessageBox.h"

#include <cstdio>

bool GR_D3D_CheckHR(GpuResult result, const char* callText, const char* file, int line)
{
    if (!Gpu_Failed(result)) return true;
    if (g_GraphicsDevice.deviceLost) return false;
    if (result == kGpuErrorDeviceRemoved || result == kGpuErrorDeviceReset) g_GraphicsDevice.deviceLost = true;
    char text[512];
    std::snprintf(text, sizeof text, "%s failed with 0x%08X (%s line %d)\n", callText ? callText : "", unsigned(result),
                  file ? file : "", line);
    g_ErrorConsole->Output("%s", text);
    static const MessageBoxButton kOk[] = {{0, "OK"}};
    MessageBox_Show(MessageBoxKind::Error, "Graphics device error", text, kOk, 1);
    return false;
}
