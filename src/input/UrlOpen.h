#pragma once
// Opening web addresses and the game's files in the desktop's browser.

#include <string>

#include "core/FunctionTable.h"

// Backslashes become slashes and runs of slashes one, except the two after a ':'.
std::string Url_CleanSlashes(const std::string& url);
// Starts the desktop's opener with the cleaned URL as its one argument, never through a shell;
// 0 when it started, 1 (and a console line) when it did not. The child is reaped off the frame.
double OpenURL(const char* url);

TWL_BUILTIN(F_UrlOpen);
TWL_BUILTIN(F_UrlOpenExt);
TWL_BUILTIN(F_UrlGetDomain);
