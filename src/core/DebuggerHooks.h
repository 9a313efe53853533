#pragma once
// What the layers below the remote debugger's link hand it: the consoles' text (kept while the
// link's capture is on), messages for the debugger's output view, and the blocking dialogs' need
// to keep the link answering while they hold the main thread. The shell's wiring fills the table;
// empty, nothing goes anywhere and nothing is formatted.

#include <cstdint>

#include "core/Hook.h"

// Kinds of output-view messages.
constexpr uint32_t kDebuggerOutputText = 1; // show_debug_message, debug_event, errors, dialogs
constexpr uint32_t kDebuggerOutputGame = 2; // room switches, restarts, saves and loads
constexpr uint32_t kDebuggerOutputSurface = 4;

struct DebuggerHooks {
    // Every line of a TConsole, as formatted (the link keeps it only while its capture is on).
    Optional<void(const char* text)> consoleText;
    // One output-view message (the data file decides whether it is queued at all).
    Optional<void(uint32_t kind, const char* text)> queueOutput;
    Optional<bool()> connected;
    Optional<void()> startThread;
    Optional<void()> stopThread;
    TWL_HOOK_FIELDS(consoleText, queueOutput, connected, startThread, stopThread)
};
DebuggerHooks& Debugger_Hooks();

// printf-style into at most 511 bytes, then queueOutput.
void Debugger_QueueOutput(uint32_t kind, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Around a blocking dialog: while a debugger is connected the link is answered from its own
// thread until the dialog has closed.
class DebuggerDialogScope {
public:
    DebuggerDialogScope();
    ~DebuggerDialogScope();
    DebuggerDialogScope(const DebuggerDialogScope&) = delete;
    DebuggerDialogScope& operator=(const DebuggerDialogScope&) = delete;
    // True when a debugger was connected as the dialog opened.
    bool Started() const { return m_started; }

private:
    bool m_started = false;
};
