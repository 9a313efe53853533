#pragma once
// Clipboard: the system clipboard's text, as UTF-8.

#include <string>

// Whether the clipboard holds text that is not empty.
bool Clipboard_HasText();
// The clipboard's text; empty when it holds none or cannot be read.
std::string Clipboard_GetText();
// Replaces the clipboard's content; an empty text leaves it empty. False when the system
// refused.
bool Clipboard_SetText(const char* text);
