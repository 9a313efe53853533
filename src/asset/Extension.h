#pragma once
// Extensions: what the runner asks of the extension subsystem, which loads the game's native
// libraries and extension functions and owns their table.
//
// Until that subsystem arrives no extension is loaded: the highest index stays -1 unless the
// loader records one, and kinds come from the function table's extension hooks.

#include <cstdint>

// Kinds of extension function.
constexpr int32_t EXTENSION_KIND_DLL = 0;  // a native library function, called through the DLL layer
constexpr int32_t EXTENSION_KIND_CALL = 2; // called through the extension subsystem's call-by-id path

// The highest extension function index; -1 when none is loaded.
int32_t Extension_GetHighestFunctionIndex();
// Recorded by the loader once it has read the game's extension functions.
void Extension_SetHighestFunctionIndex(int32_t index);
// The kind of an extension function; -1 when the hooks give none.
int32_t Extension_GetFunctionKind(int32_t index);
