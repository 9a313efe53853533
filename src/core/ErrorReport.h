#pragma once
// Runtime error reports: the text that names where an error happened, its conversion into a
// thrown script exception, the fatal report (dialog, "ERROR!!! :: " line, end of the game) and
// the report of an exception that nothing caught.
//
// Invariant: once a report has set aborting, later reports do nothing, so one failure yields one
// dialog and one error line. Reports run on the main thread.

#include <cstdint>
#include <exception>
#include "core/Hook.h"

class PTTWLException;

// Where the bytecode interpreter stands, when it runs.
struct InterpreterPosition {
    const char* scriptName = nullptr;
    int32_t line = 0;
    const char* lineText = nullptr; // the source line, when the interpreter has a code buffer
    bool hasCodeBuffer = false;
};

// The running event: type -2 in room creation code, -1 while a shader compile error is raised,
// 100000 in a timeline moment (number is the moment, object the timeline).
struct ReportEvent {
    int32_t type = 0;
    int32_t number = 0;
    int32_t object = -1;
};

// Filled before the error dialog opens; read by the dialog.
struct ErrorDialogRecord {
    const char* text = nullptr;
    bool ignoreAllowed = false;
};

// What the report needs of subsystems built above the core. Each owner installs its hooks when
// it starts; a null hook gives the stand-in named beside it.
struct ErrorReportHooks {
    Required<ReportEvent()> currentEvent;                           // event dispatch; null: type 0
    Required<const char*(int32_t type, int32_t number)> eventName;  // input; null: "<undefined>"
    Required<const char*(int32_t index)> objectName;                // objects; null: "<undefined>"
    Required<const char*(int32_t index)> timelineName;              // timelines; null: "<undefined>"
    Required<const char*()> currentRoomName;                        // rooms; null: "<undefined>"
    Optional<const char*()> failedShaderName;                       // graphics; null: "<undefined>"
    Optional<bool()> failedShaderStageIsFragment;                   // graphics; null: vertex stage
    Optional<bool(InterpreterPosition* out)> interpreterPosition;   // interpreter; null: not running
    Optional<void()> prepareDialog;                                 // graphics; null: nothing to do
    Required<void()> clearInput;                                    // input; null: nothing to clear
    Required<int(const ErrorDialogRecord& record)> showErrorDialog; // input; null: a message box
    Required<void()> requestQuit; // room request -400 and the quit message; null: nothing
    // The debugger link: true when a connected debugger holds the game on the error instead of
    // the dialog; null: no debugger.
    Optional<bool(const char* text)> debuggerTakesError;

    TWL_HOOK_FIELDS(currentEvent, eventName, objectName, timelineName, currentRoomName, failedShaderName,
                    failedShaderStageIsFragment, interpreterPosition, prepareDialog, clearInput, showErrorDialog,
                    requestQuit, debuggerTakesError)
};

ErrorReportHooks& ErrorReport_Hooks();

// "-headless": no dialog, no graphics preparation.
void ErrorReport_SetHeadless(bool headless);
// "-noerrors" turns them off: no dialog, but the game still ends. The game options' reset at the
// load turns them on again, so it covers the errors before it only.
void ErrorReport_SetErrorDialogs(bool on);
// Whether a runtime error is thrown as a script exception (the variable tables exist) or shown
// at once by the fatal report. On by default, so library users without a start-up (the tools,
// tests) get catchable errors; the runner turns it off at entry and back on once its variable
// tables are read.
void ErrorReport_SetVariableTablesExist(bool exist);

bool ErrorReport_IsAborting();
bool ErrorReport_WasReported();
// The text of the last shown report; empty before any.
const char* ErrorReport_LastError();
// Clears the report state that a run never clears: for tests only.
void ErrorReport_ResetForTests();

// Reports a runtime error raised through PTError: throws it as a PTTWLException once the
// variable tables exist; before that runs the fatal report and returns.
void ShowRuntimeError(const char* message);
// The fatal report of an error that no handler caught.
void ShowUnhandledError(const char* text);
// Lays the text out for the dialog (CR LF line ends, tabs as 7 spaces) and shows it. True when
// the user chose Abort, or when no dialog could be shown. While a debugger is connected the laid
// out text goes to it instead and the game waits for it; false then.
bool ErrorDialog_Format(const char* text, bool ignoreAllowed);
const ErrorDialogRecord& ErrorDialog_Record();

// A thrown value that nothing caught: the game's handler (exception_unhandled_handler) decides
// the exit code when one is installed; otherwise the value is reported and the process ends
// with exit code 1.
[[noreturn]] void ReportUnhandledException(const PTTWLException& exception);
// A C++ exception that is not the runtime's own (std::bad_alloc, std::length_error) reached the
// catch boundary: reported as a fatal runtime error, and the process ends with exit code 1.
[[noreturn]] void ReportUnhandledNativeException(const std::exception& exception);
// Ends the process from inside the game (an unhandled error): the output is flushed and nothing
// else runs. Static destructors would tear the world down from under the event that is still on
// the stack (a room's destructor dispatching events over freed objects), so they are skipped.
[[noreturn]] void ErrorReport_EndProcess(int exitCode);
