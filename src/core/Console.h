#pragma once
// Consoles: the runner's three diagnostic sinks (debug, error, runner log), printf-style.

#include <string>

class tagIConsole {
public:
    virtual ~tagIConsole() = default;
    virtual bool IsReady() = 0;
    virtual void Output(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
};

// Echoes to standard output. The selector picks which log file a later change may append to:
// 0 the output file, 1 the debug-output file.
class TConsole : public tagIConsole {
public:
    explicit TConsole(int fileSelector) : m_fileSelector(fileSelector) {}
    bool IsReady() override { return true; }
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));

private:
    int m_reserved = 0;
    int m_fileSelector;
};

// Discards everything: the runner log until "-debugoutput" asks for it.
class DummyConsole : public tagIConsole {
public:
    bool IsReady() override { return true; }
    void Output(const char*, ...) override {}
};

// Collects what it is given, for assembling report texts and for tests that read output.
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

// Points one of the globals above at another console for the life of a scope (tests).
class ConsoleRedirect {
public:
    ConsoleRedirect(tagIConsole*& slot, tagIConsole* console) : m_slot(slot), m_saved(slot)
    {
        m_slot = console;
    }
    ~ConsoleRedirect() { m_slot = m_saved; }
    ConsoleRedirect(const ConsoleRedirect&) = delete;
    ConsoleRedirect& operator=(const ConsoleRedirect&) = delete;

private:
    tagIConsole*& m_slot;
    tagIConsole* m_saved;
};
