/*
 * Tests a device result and reports a failure once to the user, with g_GraphicsDevice.deviceLost
 * as the shared flag that keeps later failures quiet after the device is gone.
 */
#include "gfx/CheckHR.h"

#include "core/Console.h"
#include "gfx/GraphicsDevice.h"
#include "platform/MessageBox.h"

#include <cstdio>
#include <cstring>

bool GR_D3D_CheckHR(GpuResult result, const char* callText, const char* file, int line)
{
    if (!Gpu_Failed(result)) return true;
    if (g_GraphicsDevice.deviceLost) return false;
    const char* name = file ? file : "";
    for (const char* p = name; *p; ++p)
        if (*p == '/' || *p == '\\') name = p + 1;
    char text[1024];
    int length = std::snprintf(text, sizeof text,
                               "Win32 function failed: HRESULT: 0x%x\n\nCall: %s at line %d in file %s",
                               unsigned(result), callText ? callText : "", line, name);
    // The flag is set after the early return above, so the failure that reveals the loss is still
    // reported.
    if (result == kGpuErrorDeviceReset) g_GraphicsDevice.deviceLost = true;
    if (result == kGpuErrorDeviceRemoved) {
        g_GraphicsDevice.deviceLost = true;
        GpuResult reason = GR_D3D_Device ? GR_D3D_Device->GetDeviceRemovedReason() : result;
        // snprintf returns the length it wanted to write, so the reason is appended only when the
        // first text fitted; a long callText can use up the buffer.
        if (length > 0 && size_t(length) < sizeof text)
            std::snprintf(text + length, sizeof text - size_t(length), "\nDevice lost - reason: 0x%x\n",
                          unsigned(reason));
        if (reason == kGpuErrorDeviceRemoved) {
            g_DebugConsole->Output("%s", text);
            return false;
        }
    }
    static const MessageBoxButton kOk[] = {{0, "OK"}};
    MessageBox_Show(MessageBoxKind::Error, "Error", text, kOk, 1);
    return false;
}
