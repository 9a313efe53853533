#include "platform/Debugger.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

bool Debugger_StatusNamesTracer(const char* statusText)
{
    for (const char* line = statusText; line != nullptr && *line != '\0';) {
        if (std::strncmp(line, "TracerPid:", 10) == 0) return std::atoi(line + 10) != 0;
        line = std::strchr(line, '\n');
        if (line != nullptr) ++line;
    }
    return false;
}

bool Debugger_IsAttached()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return false;
    std::string text;
    char chunk[512];
    size_t read;
    while ((read = std::fread(chunk, 1, sizeof chunk, status)) > 0) text.append(chunk, read);
    std::fclose(status);
    return Debugger_StatusNamesTracer(text.c_str());
}
