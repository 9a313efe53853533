#include "core/ErrorReport.h"

// A runtime error reaches the player in one of two ways. Once the game's variable tables exist,
// the report text is built here and thrown as a PTTWLException, so that a script `try` or one of
// the runner's catch sites decides what happens; an uncaught one comes back through
// ReportUnhandledException. Before that (start-up), the fatal report shows the text at once and
// asks the game to quit.
//
// The thrown value is the script exception struct (core/Exceptions.h): message, long message,
// script, line and stack texts as members, so that a script's catch reads them like any struct.
// The uncaught report reads the same members back.

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/Console.h"
#include "core/Error.h"
#include "core/Exceptions.h"
#include "core/Members.h"
#include "core/ScriptConversions.h"
#include "core/ScriptFrame.h"
#include "platform/MessageBox.h"

namespace {

// A header holds at most 32,767 characters, whatever the message and names.
constexpr size_t kHeaderBufferSize = 32768;
constexpr const char* kUnknownName = "<undefined>";

struct ErrorReportState {
    std::string lastError;
    bool errorReported = false;
    bool aborting = false;
    bool errorDialogs = true;
    bool headless = false;
    bool variableTablesExist = true;
};

ErrorReportState s_state;
ErrorReportHooks s_hooks;
ErrorDialogRecord s_dialogRecord;
std::string s_dialogText;

const char* NameOrUnknown(const char* name)
{
    return name != nullptr ? name : kUnknownName;
}

std::string FormatHeader(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatHeader(const char* format, ...)
{
    std::string header(kHeaderBufferSize, '\0');
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(header.data(), header.size(), format, args);
    va_end(args);
    header.resize(n < 0 ? 0 : std::min(size_t(n), kHeaderBufferSize - 1));
    return header;
}

// Bytecode object events are named "twl_Object_<object>_<event>_<n>"; n is the action.
int32_t ActionNumberFromScriptName(const char* name)
{
    if (name == nullptr || std::strncmp(name, "twl_Object", 10) != 0) return 1;
    const char* end = name + std::strlen(name);
    const char* digits = end;
    while (digits > name && digits[-1] >= '0' && digits[-1] <= '9') --digits;
    int64_t number = 0;
    for (const char* p = digits; p < end && number <= INT32_MAX; ++p) number = number * 10 + (*p - '0');
    return int32_t(std::min<int64_t>(number, INT32_MAX));
}

std::vector<std::string> CallStackTexts()
{
    std::vector<std::string> texts;
    for (const ScriptFrame* frame = ScriptFrameHead; frame != nullptr; frame = frame->previous) {
        const char* name = frame->name ? frame->name : "";
        if (frame->line < 0)
            texts.emplace_back(name);
        else
            texts.push_back(std::string(name) + " (line " + std::to_string(frame->line) + ")");
    }
    return texts;
}

std::string ReportHeader(const char* message, int32_t actionNumber)
{
    const ReportEvent event = s_hooks.currentEvent ? s_hooks.currentEvent() : ReportEvent{};
    switch (event.type) {
    case -2:
        return FormatHeader("%sFATAL ERROR in Room Creation Code for room %s\n\n\n%s\n", "",
                            NameOrUnknown(s_hooks.currentRoomName ? s_hooks.currentRoomName() : nullptr), message);
    case -1: {
        const bool fragment = s_hooks.failedShaderStageIsFragment && s_hooks.failedShaderStageIsFragment();
        return FormatHeader("%s%s\n\n\n%s\n",
                            fragment ? "FATAL ERROR in Fragment Shader compilation\n\nShaderName: "
                                     : "FATAL ERROR in Vertex Shader compilation\n\nShaderName: ",
                            NameOrUnknown(s_hooks.failedShaderName ? s_hooks.failedShaderName() : nullptr), message);
    }
    case 100000:
        return FormatHeader(
            "%sERROR in\naction number %d\nat time step%d\nof time line %s:\n\n\n%s", "", actionNumber, event.number,
            NameOrUnknown(s_hooks.timelineName ? s_hooks.timelineName(event.object) : nullptr), message);
    default:
        return FormatHeader("%sERROR in\naction number %d\nof %s\nfor object %s:\n\n\n%s", "", actionNumber,
                            NameOrUnknown(s_hooks.eventName ? s_hooks.eventName(event.type, event.number) : nullptr),
                            NameOrUnknown(s_hooks.objectName ? s_hooks.objectName(event.object) : nullptr), message);
    }
}

// The long text: the header and, for bytecode, where in the source the interpreter stood.
std::string LongReport(const std::string& header, const InterpreterPosition* interpreter)
{
    std::string text = header + "\n";
    if (interpreter == nullptr) return text;
    char where[1024];
    if (interpreter->hasCodeBuffer)
        std::snprintf(where, sizeof where, " at %s (line %d) - %s\n", NameOrUnknown(interpreter->scriptName),
                      interpreter->line, interpreter->lineText ? interpreter->lineText : "");
    else
        std::snprintf(where, sizeof where, "at %s\n", NameOrUnknown(interpreter->scriptName));
    return text + where;
}

int ShowDialogThroughMessageBox(const ErrorDialogRecord& record)
{
    const MessageBoxButton abortAndIgnore[] = {{1, "Abort"}, {0, "Ignore"}};
    const int count = record.ignoreAllowed ? 2 : 1;
    const int chosen = MessageBox_Show(MessageBoxKind::Error, "Code Error", record.text, abortAndIgnore, count);
    // A box nobody could see cannot let a fatal error go on.
    return chosen < 0 ? 1 : chosen;
}

void FatalReport(const char* text)
{
    if (s_state.aborting) return;
    // Written before the dialog opens: a run ended while it is up (a quit signal, a kill) still
    // leaves its error in the output.
    s_state.lastError = text;
    if (!ErrorsSuppressed) g_ErrorConsole->Output("ERROR!!! :: %s\n", text);
    if (!s_state.headless) {
        if (s_hooks.prepareDialog) s_hooks.prepareDialog();
        if (s_state.errorDialogs) ErrorDialog_Format(text, false);
    }
    if (s_hooks.clearInput) s_hooks.clearInput();
    s_state.errorReported = true;
    s_state.aborting = true;
    if (s_hooks.requestQuit) s_hooks.requestQuit();
}

// The text of a thrown value that is not a runtime error: the script language's conversion,
// empty when the value has none.
std::string ScriptValueText(const RValue& value)
{
    try {
        RValue text;
        RValue_MakeUndefined(&text);
        std::string result;
        if (JS_ToString(&text, &value) == JS_STATUS_DONE && text.Kind() == VALUE_STRING && text.AsRefString() &&
            text.AsRefString()->m_text)
            result = text.AsRefString()->m_text;
        RValue_Free(&text);
        return result;
    } catch (...) {
        // A raise here would escape the report and end the process without it.
        return "";
    }
}

} // namespace

ErrorReportHooks& ErrorReport_Hooks()
{
    return s_hooks;
}

void ErrorReport_SetHeadless(bool headless)
{
    s_state.headless = headless;
}

void ErrorReport_SetErrorDialogs(bool on)
{
    s_state.errorDialogs = on;
}

void ErrorReport_SetVariableTablesExist(bool exist)
{
    s_state.variableTablesExist = exist;
}

bool ErrorReport_IsAborting()
{
    return s_state.aborting;
}

bool ErrorReport_WasReported()
{
    return s_state.errorReported;
}

const char* ErrorReport_LastError()
{
    return s_state.lastError.c_str();
}

void ErrorReport_ResetForTests()
{
    s_state = ErrorReportState{};
    s_hooks = ErrorReportHooks{};
    s_dialogRecord = ErrorDialogRecord{};
    s_dialogText.clear();
}

void ShowRuntimeError(const char* message)
{
    if (message == nullptr) message = "";
    InterpreterPosition position;
    const bool interpreting = s_hooks.interpreterPosition && s_hooks.interpreterPosition(&position);
    const bool atSourceLine = interpreting && position.hasCodeBuffer;
    // Compiled code has no action numbers of its own: it always reports 1.
    const int32_t actionNumber = atSourceLine ? ActionNumberFromScriptName(position.scriptName) : 1;

    std::vector<std::string> stacktrace = CallStackTexts();
    const std::string longMessage = LongReport(ReportHeader(message, actionNumber), interpreting ? &position : nullptr);

    if (s_state.variableTablesExist) {
        const char* script = ScriptFrameHead && ScriptFrameHead->name ? ScriptFrameHead->name
                             : interpreting && position.scriptName    ? position.scriptName
                                                                      : "unknown";
        throw RuntimeError(message, longMessage, script, atSourceLine ? position.line : 0, std::move(stacktrace));
    }
    FatalReport(longMessage.c_str());
}

void ShowUnhandledError(const char* text)
{
    FatalReport(text ? text : "");
}

bool ErrorDialog_Format(const char* text, bool ignoreAllowed)
{
    if (s_hooks.prepareDialog) s_hooks.prepareDialog();
    if (text == nullptr) text = "";

    std::string dialog = "\r\n" + std::string(43, '_') + "\r\n";
    std::string line;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '\r' || *p == '\n') {
            dialog += line;
            dialog += "\r\n";
            line.clear();
            // Any pair of break bytes is one break, whichever order the text uses.
            if (p[1] == '\r' || p[1] == '\n') ++p;
        } else if (*p == '\t') {
            line.append(7, ' ');
        } else {
            line += *p;
        }
    }
    dialog += line;

    s_dialogText = std::move(dialog);
    if (s_hooks.debuggerTakesError && s_hooks.debuggerTakesError(s_dialogText.c_str())) return false;
    s_dialogRecord.text = s_dialogText.c_str();
    s_dialogRecord.ignoreAllowed = ignoreAllowed;
    const int chosen = s_hooks.showErrorDialog ? s_hooks.showErrorDialog(s_dialogRecord)
                                               : ShowDialogThroughMessageBox(s_dialogRecord);
    return chosen == 1;
}

const ErrorDialogRecord& ErrorDialog_Record()
{
    return s_dialogRecord;
}

void ErrorReport_EndProcess(int exitCode)
{
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

void ReportUnhandledException(const PTTWLException& exception)
{
    const RValue& thrown = exception.GetValue();
    int32_t exitCode = 1;
    if (Exception_CallUnhandledHandler(&thrown, &exitCode)) ErrorReport_EndProcess(exitCode);
    const std::string hashes(92, '#');
    TErrStreamConsole report;
    if (Exception_IsScriptError(&thrown)) {
        report.Output("%s\n", hashes.c_str());
        report.Output("%s", Exception_MemberText(&thrown, "longMessage").c_str());
        report.Output("%s\n", hashes.c_str());
        for (const std::string& text : Exception_MemberTexts(&thrown, "stacktrace"))
            report.Output("%s\n", text.c_str());
    } else {
        report.Output("%s\n", ScriptValueText(exception.GetValue()).c_str());
    }
    ShowUnhandledError(report.GetText().c_str());
    ErrorReport_EndProcess(1);
}

void ReportUnhandledNativeException(const std::exception& exception)
{
    const std::string hashes(92, '#');
    TErrStreamConsole report;
    report.Output("%s\n", hashes.c_str());
    report.Output("FATAL ERROR: the runner failed inside the game's code: %s\n", exception.what());
    report.Output("%s\n", hashes.c_str());
    for (const std::string& text : CallStackTexts()) report.Output("%s\n", text.c_str());
    ShowUnhandledError(report.GetText().c_str());
    ErrorReport_EndProcess(1);
}
