#pragma once
// Extensions: the game's extension packages (read from the EXTN chunk), the option queries behind
// the extension built-ins, and the extension function id tables through which scripts call the
// functions of native libraries (id n is function id 500000 + n).
//
// Life of a run: EXTN_Load during the chunk pass; Extension_Prepare after loading (every function
// of every native library is defined through the DLL layer, asset/Dll.h, and each library's
// initialiser receives the runner interface table); Extension_Initialise at every game start,
// Extension_Finalise at every game end; Extension_Reset when the run is freed. Everything runs on
// the main thread.

#include <cstdint>

#include "core/Hook.h"

class CExtensionPackage;
class DataReader;
class PTObjectBase;
struct PTRunnerInterface;
struct RValue;

// Kinds of extension function id. Only native library functions are ever stored; the call
// path also knows the extension subsystem's call by id.
constexpr int32_t EXTENSION_KIND_DLL = 0;
constexpr int32_t EXTENSION_KIND_CALL = 2;

// What the extensions need of the layers above them.
struct ExtensionServices {
    // Fills every slot of the runner interface table that initialisers receive.
    Required<void(PTRunnerInterface* table)> fillRunnerInterface;

    TWL_HOOK_FIELDS(fillRunnerInterface)
};
ExtensionServices& Extension_Services();

// ---- packages ----

// Reads the chunk into the package table (replacing it). Offsets and counts are checked; a
// malformed chunk, or a function id above EXTENSION_MAX_FUNCTION_ID, fails the reader and leaves
// the table empty.
bool EXTN_Load(DataReader& chunk);
int32_t Extension_PackageCount();
// Null for an empty slot or an index out of range.
CExtensionPackage* Extension_GetPackage(int32_t index);
// The index of the first package of exactly that name, or -1.
int32_t Extension_FindPackage(const char* name);
// The id of the first function of that script name (packages, files and functions in order) that
// has an id of 0 or more, or -1.
int32_t Extension_FindFunction(const char* name);

// The option queries of the extension built-ins, by package index. Out of range: -1 for the
// count, undefined for the others. A result is released before it is set.
int32_t Extension_GetOptionCount(int32_t package);
void Extension_GetOptionNames(int32_t package, RValue* result);
// Undefined when the package has no option of that name.
void Extension_GetOptionValue(int32_t package, const char* option, RValue* result);
// A struct with one member per option name (the first option of a repeated name gives its value).
void Extension_GetOptions(int32_t package, RValue* result);

// ---- preparation, game start and end ----

// Defines the native library functions and calls each library's initialiser; true.
bool Extension_Prepare();
// Runs each file's initialisation (finalisation) function; false at the first that cannot run.
bool Extension_Initialise();
bool Extension_Finalise();

// The highest extension function id of the tables (0 when there are no functions; -1 before the
// preparation). Tests may set it.
int32_t Extension_GetHighestFunctionIndex();
void Extension_SetHighestFunctionIndex(int32_t index);
// The kind of an id as the function table's extension hooks answer it; -1 when they give none.
int32_t Extension_GetFunctionKind(int32_t index);
// The id tables themselves: the kind (-1 outside them) and the DLL function index (-1 outside
// them, or when the definition failed) of an id.
int32_t Extension_IdKind(int32_t id);
int32_t Extension_IdDllIndex(int32_t id);
// Calls the function bound to an id through the DLL layer; the result is real 0 for an id that
// names no native library function.
void Extension_CallById(PTObjectBase* self, PTObjectBase* other, int32_t id, int argc, RValue* args, RValue* result);

// Forgets the packages and the id tables, and unloads every library (asset/Dll.h).
void Extension_Reset();
