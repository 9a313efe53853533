#pragma once
// Release mode: built-ins that come in a bounds-checked and a fast form (the grid accessors, the
// vertex writers) register both here, and twl_release_mode switches every one of them at once.

#include "core/FunctionTable.h"

// Checks are on at start. Switching replaces each registered built-in's routine in the
// function table by the form the mode asks for.
void Runner_SetReleaseMode(bool checksOn);
bool Runner_GetReleaseMode();

// Registers the two forms of a built-in already in the function table; it gets the form of the
// current mode at once. Registering a name again replaces its pair (each pass of the relaunch
// loop registers the built-ins afresh).
void Runner_AddReleaseModeBuiltin(const char* name, BuiltinFunction checked, BuiltinFunction fast);
// Forgets every pair (shutdown, tests); the mode goes back to checks on.
void Runner_ResetReleaseMode();
