#pragma once
// A debug console that writes to standard error and a message-box handler that reports there,
// where a death test reads what a failed check printed.

#include <cstdarg>
#include <cstdio>

#include "core/Console.h"
#include "platform/MessageBox.h"

class StderrConsole : public tagIConsole {
public:
    bool IsReady() override { return true; }
    void Output(const char* format, ...) override
    {
        va_list args;
        va_start(args, format);
        std::vfprintf(stderr, format, args);
        va_end(args);
    }
};

inline int ReportBox(MessageBoxKind kind, const char* title, const char* text, const MessageBoxButton*, int)
{
    std::fprintf(stderr, "box %d [%s] %s\n", int(kind), title, text);
    return -1;
}
