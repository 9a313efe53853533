#pragma once
// The DLL layer: native libraries (.so files, opened with dlopen by absolute path) and the table
// of external functions defined on them, which scripts call through external_call and the
// extension packages through their function ids.
//
// Invariants: a library is loaded once per resolved path while any definition holds it; the
// table only grows (a new definition of a library path and export name already defined reuses
// its index), and its indexes are what external_define gives scripts. The current directory is
// never changed. Everything runs on the main thread.
//
// A library name resolves by the file rules: the save area's file when it is there, else the
// game's file, else the name under the game-file rule; a name the rules refuse (outside the
// game's folders with the sandbox on) is not loaded. When that path does not load and its file
// name has a '.', the stem is tried in the same folder as "lib%s.so", "%s.so", "%s_x64.so" and
// "lib%s_x64.so".

#include <cstdint>
#include <string>

class PTObjectBase;
struct RValue;

constexpr int32_t DLL_MAX_ARGUMENTS = 16;
// Mixed string and real arguments only up to this many; beyond, every argument is a real.
constexpr int32_t DLL_MAX_MIXED_ARGUMENTS = 4;

// How a definition's export was found.
constexpr uint32_t DLL_LOOKUP_PLAIN = 0;   // the name itself
constexpr uint32_t DLL_LOOKUP_STDCALL = 1; // a Windows decoration; never found on Linux
constexpr uint32_t DLL_LOOKUP_BUILTIN = 2; // the built-in shape, by its C++ (Itanium) name

// Defines function of library with argumentCount (0 to 16) arguments, argumentIsString[i]
// non-zero for a text argument (null: no flags, and a missing export is not reported); the
// result is a text when resultIsString. The DLL function index, or -1 (the reason is printed).
// The call type has no effect.
int32_t DLL_Define(const char* library, const char* function, int32_t callType, int32_t argumentCount,
                   const int32_t* argumentIsString, bool resultIsString);
// Calls defined function index with argc borrowed values; result (released first) becomes the
// function's result, real 0 for an index that names nothing callable, a freed library, a count
// other than the defined one, or a call that -ext suppresses.
void DLL_Call(PTObjectBase* self, PTObjectBase* other, int32_t index, int argc, RValue* args, RValue* result);
// Unloads the library loaded from that resolved path; its functions answer calls with real 0.
void DLL_Free(const char* libraryPath);
// Loads the library (not entered in the table) and calls function(argument); 0 after the call,
// -1 when the library or the function was not found.
int32_t DLL_CallNamedFunction(const char* library, const char* function, const char* argument);
// The options.ini pre-graphics library: the first existing file of the '|'-separated list gets
// function(argument); none existing is reported on the debug console.
void Extension_RunPreGraphicsInit(const char* fileList, const char* function, const char* argument);

// How a defined function of a plain export is called with the call's values, by its result's
// kind, chosen when it is defined (asset/DllCall.cpp).
using DllRealShape = double (*)(void* address, const RValue* args);
using DllTextShape = const char* (*)(void* address, const RValue* args);

// A defined function as the table keeps it; null for an index outside the table.
struct DllFunctionInfo {
    std::string libraryPath;
    std::string functionName;
    void* module = nullptr; // null once freed
    void* address = nullptr;
    uint32_t lookupKind = DLL_LOOKUP_PLAIN;
    int32_t argumentCount = 0;
    bool argumentIsString[DLL_MAX_ARGUMENTS] = {};
    bool resultIsString = false;
    // One of them, by resultIsString; none for a count past the shapes.
    DllRealShape realShape = nullptr;
    DllTextShape textShape = nullptr;
};
const DllFunctionInfo* DLL_GetFunction(int32_t index);
int32_t DLL_FunctionCount();

// Why the file at path would not load as a library of this process: empty when it looks
// loadable. Reads ELF headers.
std::string DLL_InspectFile(const char* path);
// The name of an ELF machine type; "Unknown" for any other.
const char* DLL_MachineTypeName(uint32_t machine);

// Unloads every library and empties the table (the run's reset).
void DLL_Reset();
