// The back-end table, device creation through it, and what every back end shares: the test
// hooks and the log.
#include "platform/Gpu.h"

#include "platform/gl/GlDevice.h"
#include "platform/null/NullDevice.h"
#include "platform/record/RecordDevice.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// Row order matters: row 0 is the default for a null or empty name, and kNullBackEnd refers to row
// 2 by index.
constexpr GpuBackEnd kBackEnds[] = {
    {"gl", GlDevice_Create},
    {"record", RecordDevice_Create},
    {"null", NullDevice_Create},
};
constexpr const GpuBackEnd& kNullBackEnd = kBackEnds[2];

GpuTestHooks s_hooks;
GpuDriverWork s_driverWork;
// Atomic, so the handler can be replaced while another thread is logging.
std::atomic<GpuLogHandler> s_logHandler{nullptr};

} // namespace

const GpuBackEnd* Gpu_BackEnds(uint32_t* count)
{
    *count = uint32_t(std::size(kBackEnds));
    return kBackEnds;
}

const GpuBackEnd& Gpu_FindBackEnd(const char* name)
{
    if (!name || !*name) return kBackEnds[0];
    for (const GpuBackEnd& backEnd : kBackEnds)
        if (std::strcmp(backEnd.name, name) == 0) return backEnd;
    Gpu_Log("No graphics back end is called \"%s\"; using the null device\n", name);
    return kNullBackEnd;
}

GpuResult Gpu_CreateDevice(const char* backEnd, IWindow* window, GpuDriverType driverType,
                           const GpuFeatureLevel* levels, uint32_t levelCount, std::unique_ptr<IGpuDevice>* device,
                           GpuFeatureLevel* chosenLevel)
{
    if (!device) return kGpuErrorInvalidArg;
    // Emptied before anything can fail, so a refused creation never leaves the caller holding the
    // previous device.
    device->reset();
    if (driverType == GpuDriverType::Hardware && s_hooks.failHardwareDevice) return kGpuErrorUnsupported;
    return Gpu_FindBackEnd(backEnd).create(window, driverType, levels, levelCount, device, chosenLevel);
}

GpuTestHooks& Gpu_TestHooks()
{
    return s_hooks;
}

GpuDriverWork& Gpu_DriverWork()
{
    return s_driverWork;
}

namespace {

std::string s_shaderLog;

} // namespace

void Gpu_SetShaderLog(const char* text)
{
    // Null is stored as empty text, since a std::string cannot be assigned from a null pointer.
    s_shaderLog = text ? text : "";
}

void Gpu_ClearShaderLog()
{
    s_shaderLog.clear();
}

const std::string& Gpu_LastShaderLog()
{
    // The reference is to the stored string itself, so a later set or clear changes what the
    // caller sees through it.
    return s_shaderLog;
}

void Gpu_SetLogHandler(GpuLogHandler handler)
{
    s_logHandler = handler;
}

void Gpu_Log(const char* format, ...)
{
    // vsnprintf cuts a longer message to 2047 characters plus the terminator.
    char text[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Loaded once, so the pointer tested is the pointer called even if the handler is set to null
    // in between.
    if (GpuLogHandler handler = s_logHandler.load()) {
        handler(text);
    } else {
        std::fputs(text, stderr);
    }
}
