#include "input/ErrorDialog.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/ErrorReport.h"
#include "input/InputServices.h"
#include "platform/Clipboard.h"
#include "platform/Debugger.h"
#include "platform/MessageBox.h"

namespace {

constexpr int kAbort = 1;
constexpr int kIgnore = 0;
constexpr int kCopy = 2;
constexpr int kClear = 3;
// What the text box shows once the text is cleared.
constexpr const char* kClearedText = " ";

bool s_breakOnError = false;

} // namespace

int ShowErrorDialog(const ErrorDialogRecord& record)
{
    // Without a debugger the trap would end the process instead of stopping in it.
    if (s_breakOnError && Debugger_IsAttached()) std::raise(SIGTRAP);
    for (int i = 0; i < 2; ++i) Input_Services().pumpMessages();

    std::string text = record.text != nullptr ? record.text : "";
    bool cleared = record.text == nullptr;
    // Enter copies, Escape aborts.
    const MessageBoxButton withIgnore[] = {{kCopy, "Copy"}, {kClear, "Clear"}, {kIgnore, "Ignore"}, {kAbort, "Abort"}};
    const MessageBoxButton withoutIgnore[] = {{kCopy, "Copy"}, {kClear, "Clear"}, {kAbort, "Abort"}};
    const MessageBoxButton* buttons = record.ignoreAllowed ? withIgnore : withoutIgnore;
    const int count = record.ignoreAllowed ? 4 : 3;
    for (;;) {
        const char* shown = cleared ? kClearedText : text.c_str();
        switch (MessageBox_Show(MessageBoxKind::Error, "Code Error", shown, buttons, count)) {
        case kCopy:
            if (!cleared) Clipboard_SetText(text.c_str());
            break;
        case kClear:
            cleared = true;
            break;
        case kIgnore:
            return record.ignoreAllowed ? kIgnore : kAbort;
        default:
            return kAbort; // Abort, or no box could be shown
        }
    }
}

void ErrorDialog_SetBreakOnError(bool on)
{
    s_breakOnError = on;
}

bool ErrorDialog_BreakOnError()
{
    return s_breakOnError;
}
