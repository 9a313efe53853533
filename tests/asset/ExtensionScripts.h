#pragma once
// Compiled scripts of the extension tests' program: initialisation and finalisation functions
// that exist as scripts, counting their runs.

extern int g_extensionScriptInits;
extern int g_extensionScriptFinals;
