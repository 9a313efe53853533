#pragma once
// The clipboard built-ins: the system clipboard's text for scripts, as UTF-8.

#include "core/FunctionTable.h"

// Their rows of the miscellaneous group: clipboard_has_text, clipboard_set_text,
// clipboard_get_text. The miscellaneous group's own table may list the built-ins below instead.
void RegisterClipboardFunctions();

TWL_BUILTIN(F_ClipboardHasText);
TWL_BUILTIN(F_ClipboardSetText);
TWL_BUILTIN(F_ClipboardGetText);
