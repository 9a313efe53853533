#pragma once
// Consoles for tests: one that writes to stderr, so death tests can match what a program
// wrote before it stopped.

#include <cstdarg>
#include <cstdio>

#include "core/Console.h"

class StderrConsole : public tagIConsole {
public:
    bool IsReady() override { return true; }
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)))
    {
        va_list args;
        va_start(args, format);
        std::vfprintf(stderr, format, args);
        va_end(args);
    }
};
