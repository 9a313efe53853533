#include "platform/gl/GlCheck.h"

#include "platform/Gpu.h"
#include "platform/gl/GlInternal.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {

std::atomic<uint32_t> s_errorCount{0};
std::atomic<GpuLogHandler> s_logHandler{nullptr};

} // namespace

void GlCheck_Report(const char* callText, const char* file, int line)
{
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        ++s_errorCount;
        Gl_Log("GL error 0x%04X from %s at %s:%d\n", unsigned(error), callText, file, line);
    }
}

void Gl_Log(const char* format, ...)
{
    char text[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (GpuLogHandler handler = s_logHandler.load()) {
        handler(text);
    } else {
        std::fputs(text, stderr);
    }
}

void Gpu_SetLogHandler(GpuLogHandler handler)
{
    s_logHandler = handler;
}

uint32_t Gpu_GetGLErrorCount()
{
    return s_errorCount.load();
}
