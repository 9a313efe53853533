/*
 * Lets scripts test, read and replace the system clipboard's text.
 */
#include "input/ClipboardBuiltins.h"

#include <string>

#include "core/ArgumentGetters.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "platform/Clipboard.h"

TWL_BUILTIN(F_ClipboardHasText)
{
    RValue_MakeReal(result, Clipboard_HasText() ? 1 : 0);
}

TWL_BUILTIN(F_ClipboardGetText)
{
    // A clipboard without text reads as an empty string, so scripts get a string either way.
    const std::string text = Clipboard_HasText() ? Clipboard_GetText() : std::string();
    RValue_MakeString(result, text.c_str());
}

// An empty text leaves the clipboard empty.
TWL_BUILTIN(F_ClipboardSetText)
{
    const char* text = PTGetString(args, 0);
    // Without a text the clipboard stays untouched and the result is 0.
    if (text == nullptr) return RValue_MakeReal(result, 0);
    Clipboard_SetText(text);
}

namespace {

const BuiltinFunctionRow kClipboardFunctions[] = {
    {"clipboard_has_text", F_ClipboardHasText, 0, 0},
    {"clipboard_set_text", F_ClipboardSetText, 1, 0},
    {"clipboard_get_text", F_ClipboardGetText, 0, 0},
};

} // namespace

void RegisterClipboardFunctions()
{
    Function_AddTable(kClipboardFunctions);
}
