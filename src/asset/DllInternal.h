#pragma once
// What the DLL layer's files share: loading a library by name, finding an export, and the
// modules the table holds.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "asset/Dll.h"

// The table of definitions, by DLL function index; entries are never removed. Constant-initialised
// and inline, so a call reaches its entry without a call or a guard of its own.
inline constinit std::vector<std::unique_ptr<DllFunctionInfo>> g_DllTable;

inline std::vector<std::unique_ptr<DllFunctionInfo>>& DllTable_Entries()
{
    return g_DllTable;
}

// Sets the call shape of a definition by its signature (the mixed shapes up to 4 arguments, the
// all-doubles ones past).
void DLL_ChooseShape(DllFunctionInfo* function);

// Loads the library a name resolves to (asset/Dll.h): with reuse, a module the table already
// holds for the resolved path is given back without loading. The resolved path goes to *path.
// Null when nothing loaded; the failure is printed with the function's name.
void* DLL_Load(const char* library, const char* function, bool reuse, std::string* path);
// The export for function: the plain name (lookup kind 0), else the built-in shape's Itanium
// name (kind 2). Null when neither is there; reported only when flags were given.
void* DLL_FindExport(void* module, const std::string& libraryPath, const char* function, uint32_t* lookupKind,
                     int32_t argumentCount, const int32_t* argumentIsString);
// The module of the last defined entry loaded from that path (null when none, or freed).
void* DllTable_ModuleOf(const std::string& libraryPath);
// Forgets the cached inspection of the last failed load.
void DLL_ForgetLastFailure();
