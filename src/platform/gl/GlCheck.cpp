/*
 * Drains the GL error queue after a call, logging each error with the call's text and place and
 * adding it to one process-wide atomic count.
 */
#include "platform/gl/GlCheck.h"

#include "platform/Gpu.h"
#include "platform/gl/GlInternal.h"

#include <atomic>

namespace {

std::atomic<uint32_t> s_errorCount{0};

} // namespace

void GlCheck_Report(const char* callText, const char* file, int line)
{
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        ++s_errorCount;
        Gpu_Log("GL error 0x%04X from %s at %s:%d\n", unsigned(error), callText, file, line);
    }
}

uint32_t Gpu_GetGLErrorCount()
{
    return s_errorCount.load();
}
