#pragma once
// Consoles: the runner's three diagnostic sinks (debug, error, runner log), printf-style.
//
// The output settings are fixed from the command line before the first line is written;
// Output takes no lock, so lines written from several threads at once may interleave.

#include <cstdio>
#include <string>

class tagIConsole {
public:
    virtual ~tagIConsole() = default;
    // Nothing calls it; every console is always ready to take text.
    virtual bool IsReady() = 0;
    virtual void Output(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
};

// Echoes to standard output, the system debug output and the log file its selector names:
// 0 the output file ("-output"), 1 the debug-output file ("-debugoutput"). The file is opened
// and closed for every call, so a crash never loses a line that was already written. Each line
// also goes to the remote debugger's console capture (core/DebuggerHooks.h).
class TConsole : public tagIConsole {
public:
    explicit TConsole(int fileSelector) : m_fileSelector(fileSelector) {}
    bool IsReady() override { return true; }
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));

private:
    int m_fileSelector;
};

// Discards everything: the runner log until "-debugoutput" asks for it.
class DummyConsole : public tagIConsole {
public:
    bool IsReady() override { return true; }
    void Output(const char*, ...) override {}
};

// Collects what it is given, for assembling report texts and for tests that read output.
// Each call is cut at 16,383 characters.
class TErrStreamConsole : public tagIConsole {
public:
    bool IsReady() override { return true; }
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    const std::string& GetText() const { return m_text; }
    void Clear() { m_text.clear(); }

private:
    std::string m_text;
};

extern tagIConsole* g_DebugConsole;
extern tagIConsole* g_ErrorConsole;
extern tagIConsole* g_RunnerLogConsole;

// "-output": text of the error console is appended to this file. Null or empty: no file.
void Console_SetOutputFile(const char* path);
// "-debugoutput": text of the debug console is appended to this file, and the runner log
// becomes the debug console. Null or empty: no file, and the runner log is silent again.
void Console_SetDebugOutputFile(const char* path);
// "-outputdebugstring": every text also goes to the system debug output, which on Linux is
// standard error.
void Console_SetSystemDebugOutput(bool on);
// Set for data files of major version 2 or more: standard output receives the formatted (and
// cut) text with CR LF and LF CR pairs made one LF, instead of the raw text before formatting.
void Console_SetLateStandardOutput(bool on);

// Formatted write to an open C file; a null file writes nothing.
void File_Printf(FILE* file, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Points one of the globals above at another console for the life of a scope (tests).
class ConsoleRedirect {
public:
    ConsoleRedirect(tagIConsole*& slot, tagIConsole* console) : m_slot(slot), m_saved(slot) { m_slot = console; }
    ~ConsoleRedirect() { m_slot = m_saved; }
    ConsoleRedirect(const ConsoleRedirect&) = delete;
    ConsoleRedirect& operator=(const ConsoleRedirect&) = delete;

private:
    tagIConsole*& m_slot;
    tagIConsole* m_saved;
};
