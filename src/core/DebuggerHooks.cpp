/*
 * Keeps the one hook table through which lower layers reach the debugger, formats messages for it,
 * and brackets a blocking dialog with the thread's start and stop.
 */
#include "core/DebuggerHooks.h"

#include <cstdarg>
#include <cstdio>

namespace {

// The debugger keeps 511 bytes of a message; formatting more would be thrown away.
constexpr size_t kMessageBytes = 512;

} // namespace

DebuggerHooks& Debugger_Hooks()
{
    static DebuggerHooks hooks;
    return hooks;
}

void Debugger_QueueOutput(uint32_t kind, const char* format, ...)
{
    const DebuggerHooks& hooks = Debugger_Hooks();
    // Tested before formatting, so an unwired hook costs almost nothing.
    if (!hooks.queueOutput || format == nullptr) return;
    char text[kMessageBytes];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // After a formatting failure the buffer's contents cannot be relied on.
    if (n < 0) text[0] = '\0';
    hooks.queueOutput(kind, text);
}

DebuggerDialogScope::DebuggerDialogScope()
{
    const DebuggerHooks& hooks = Debugger_Hooks();
    if (!hooks.connected()) return;
    hooks.startThread();
    m_started = true;
}

DebuggerDialogScope::~DebuggerDialogScope()
{
    if (m_started) Debugger_Hooks().stopThread();
}
