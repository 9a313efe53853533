#pragma once
// The struct, method and exception operators that scripts reach as built-ins ("@@new@@",
// "@@typeof@@", "@@throw@@", ...), and their registration.
//
// Invariant: these built-ins run on the main thread with the built-in signature; the arguments
// are borrowed, except that "@@delete@@" releases its argument in place.

#include <cstdint>

#include "core/FunctionTable.h"
#include "core/ObjectBase.h"

// The member id that marks a statics struct as initialised; never a script variable.
constexpr int32_t STATICS_INITIALISED_ID = 99999;

void RegisterStructFunctions();

// The operators compiled code reaches through its function links.
TWL_BUILTIN(F_NewTWLObject);
TWL_BUILTIN(F_NewTWLArray);
TWL_BUILTIN(F_This);
TWL_BUILTIN(F_Other);
