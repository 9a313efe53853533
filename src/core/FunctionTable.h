#pragma once
// The built-in function table, function ids, and the calls and makers of method values.
//
// Only what the struct operators need today: appending and reading entries, the call of a
// built-in by index, the call of a method value, method values made from a compiled function or
// a function id, and the statics structs of scripts. Lookups across extension functions and the
// `with` loops arrive with the rest of the table.
//
// Invariants: entries are appended during start-up and never move, so an entry's position is its
// function id for the whole run. CurrentBuiltin points at the entry of the running built-in and
// is restored when a call through the table returns, however it returns.

#include <cstdint>

#include "core/ObjectBase.h"

struct RValue;

constexpr int32_t FUNCTION_ID_FIRST_SCRIPT = 100000;

struct FunctionEntry {
    char name[64];
    BuiltinFunction function;
    int32_t argumentCount; // -1: any number
    int32_t spare;
};

extern FunctionEntry* CurrentBuiltin;

// The flag is not stored. A name longer than 63 characters is cut.
void Function_Add(const char* name, BuiltinFunction function, int32_t argumentCount, int32_t flag);
// The script of that name first (100000 + index), then the first built-in of that name; false
// with id -1 for none.
bool Code_Function_Find(const char* name, int32_t* id);
// The entry of a built-in id; false for any other id.
bool Code_Function_GetEntry(int32_t id, FunctionEntry** entry);
void Code_Function_Free();

RValue* CallBuiltinByIndex(PTObjectBase* self, PTObjectBase* other, RValue* result, int argc, int32_t index,
                           RValue** args);
// callee: a method value, or a number naming a built-in or a script. A method bound to a self
// runs on that self.
RValue* CallMethodValue(PTObjectBase* self, PTObjectBase* other, RValue* result, int argc, const RValue* callee,
                        RValue** args);

// out is released first.
void MakeMethodValue(RValue* out, CompiledFunction function, PTObjectBase* boundSelf);
void MakeEmptyMethodValue(RValue* out);
// A method value for a function id (a built-in becomes a function object, a script its method
// with its statics), bound to boundSelf (null: unbound); out untouched for an unknown id.
void Method_FromFunctionId(RValue* out, PTObjectBase* boundSelf, int32_t id);

// A statics struct: class "[[Method]]", the struct text as "toString", kept in the root container.
PTObjectBase* MakeStaticStruct();
// The statics struct of script (id - 100000), made on first use; null for other ids.
PTObjectBase* GetScriptStaticObject(int32_t id);

// What the table needs of the scripts, which the runner owns; it installs these at start-up
// (their existence test is ObjectModelHooks::scriptExists). Null: there are no scripts.
struct ScriptTableHooks {
    int32_t (*count)() = nullptr;
    const char* (*name)(int32_t index) = nullptr;            // "twl_Script_<name>"
    CompiledFunction (*function)(int32_t index) = nullptr;   // the compiled entry
    bool (*isConstructor)(int32_t index) = nullptr;          // the code index carries its top bit
    PTObjectBase** (*staticsHolder)(int32_t index) = nullptr; // where the script keeps its statics
};
ScriptTableHooks& Function_ScriptHooks();
bool Script_Exists(int32_t index);
