#pragma once
// The clipboard built-ins: the system clipboard's text for scripts, as UTF-8.

// Their rows of the miscellaneous group: clipboard_has_text, clipboard_set_text,
// clipboard_get_text.
void RegisterClipboardFunctions();
