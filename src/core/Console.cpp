#include "core/Console.h"

#include <cstdarg>
#include <algorithm>
#include <cstdio>

namespace {

// Text beyond this is cut, so one runaway message cannot flood the log.
constexpr size_t kMaxOutput = 4095;

std::string FormatV(const char* format, va_list args)
{
    char buffer[kMaxOutput + 1];
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (n < 0) return {};
    return std::string(buffer, std::min<size_t>(size_t(n), kMaxOutput));
}

TConsole s_debugConsole(1);
TConsole s_errorConsole(0);
DummyConsole s_runnerLog;

} // namespace

tagIConsole* g_DebugConsole = &s_debugConsole;
tagIConsole* g_ErrorConsole = &s_errorConsole;
tagIConsole* g_RunnerLogConsole = &s_runnerLog;

void TConsole::Output(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatV(format, args);
    va_end(args);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void TErrStreamConsole::Output(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    m_text += FormatV(format, args);
    va_end(args);
}
