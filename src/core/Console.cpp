#include "core/Console.h"

#include <algorithm>
#include <cstdarg>

#include "core/ConsoleStream.h"
#include "core/DebuggerHooks.h"
#include "platform/RegularFile.h"

namespace {

// A console line is cut here, so one runaway message cannot flood a log file.
constexpr size_t kConsoleBufferSize = 4096;
// The collecting console assembles whole reports, which run longer than a console line.
constexpr size_t kStreamBufferSize = 16384;

struct OutputSettings {
    std::string outputFile;
    std::string debugOutputFile;
    bool systemDebugOutput = false;
    bool lateStandardOutput = false;
};

OutputSettings s_settings;
// Apart from the settings, which are made at start-up: a program may set it before that, from
// an initialiser of its own (the benchmarks do). Null: stdout.
constinit std::FILE* s_echoStream = nullptr;

TConsole s_debugConsole(1);
TConsole s_errorConsole(0);
DummyConsole s_runnerLog;

// Formats into a buffer of `Size` bytes; returns the length kept (the text is cut to fit).
template <size_t Size>
size_t FormatCut(char (&buffer)[Size], const char* format, va_list args)
{
    int n = std::vsnprintf(buffer, Size, format, args);
    if (n < 0) {
        buffer[0] = '\0';
        return 0;
    }
    return std::min(size_t(n), Size - 1);
}

const std::string& Console_FileFor(int selector)
{
    static const std::string none;
    switch (selector) {
    case 0:
        return s_settings.outputFile;
    case 1:
        return s_settings.debugOutputFile;
    default:
        return none;
    }
}

void Console_AppendToFile(const std::string& path, const char* text, size_t length)
{
    // Never through a call that can block: the path may have become a FIFO since it was checked.
    FILE* file = RegularFile_Open(path.c_str(), RegularFileMode::Append, nullptr);
    if (file == nullptr) return;
    std::fwrite(text, 1, length, file);
    std::fclose(file);
}

std::FILE* Console_Echo()
{
    return s_echoStream != nullptr ? s_echoStream : stdout;
}

// Line ends from Windows-authored text would otherwise show as doubled breaks in a terminal.
void Console_WriteNormalised(const char* text, size_t length)
{
    std::FILE* echo = Console_Echo();
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        const bool pair = i + 1 < length && ((c == '\r' && text[i + 1] == '\n') || (c == '\n' && text[i + 1] == '\r'));
        if (pair) {
            std::fputc('\n', echo);
            ++i;
        } else {
            std::fputc(c, echo);
        }
    }
}

} // namespace

tagIConsole* g_DebugConsole = &s_debugConsole;
tagIConsole* g_ErrorConsole = &s_errorConsole;
tagIConsole* g_RunnerLogConsole = &s_runnerLog;

void Console_SetOutputFile(const char* path)
{
    s_settings.outputFile = path ? path : "";
}

void Console_SetDebugOutputFile(const char* path)
{
    s_settings.debugOutputFile = path ? path : "";
    g_RunnerLogConsole = s_settings.debugOutputFile.empty() ? static_cast<tagIConsole*>(&s_runnerLog) : g_DebugConsole;
}

void Console_SetSystemDebugOutput(bool on)
{
    s_settings.systemDebugOutput = on;
}

void Console_SetLateStandardOutput(bool on)
{
    s_settings.lateStandardOutput = on;
}

void Console_SetStandardOutputStream(std::FILE* stream)
{
    s_echoStream = stream;
}

void TConsole::Output(const char* format, ...)
{
    if (format == nullptr) return;
    va_list args;
    va_start(args, format);
    if (!s_settings.lateStandardOutput) {
        va_list whole;
        va_copy(whole, args);
        std::vfprintf(Console_Echo(), format, whole);
        va_end(whole);
    }
    char buffer[kConsoleBufferSize];
    const size_t length = FormatCut(buffer, format, args);
    va_end(args);

    if (s_settings.systemDebugOutput) {
        std::fwrite(buffer, 1, length, stderr);
        std::fflush(stderr);
    }
    const std::string& file = Console_FileFor(m_fileSelector);
    if (!file.empty()) Console_AppendToFile(file, buffer, length);
    if (s_settings.lateStandardOutput) Console_WriteNormalised(buffer, length);
    std::fflush(Console_Echo());
    Debugger_Hooks().consoleText(buffer);
}

void TErrStreamConsole::Output(const char* format, ...)
{
    if (format == nullptr) return;
    char buffer[kStreamBufferSize];
    va_list args;
    va_start(args, format);
    const size_t length = FormatCut(buffer, format, args);
    va_end(args);
    m_text.append(buffer, length);
}

void File_Printf(FILE* file, const char* format, ...)
{
    if (file == nullptr || format == nullptr) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(file, format, args);
    va_end(args);
}
