#pragma once
// The built-in function table, function ids, and the calls and makers of method values.
//
// Invariants:
// - Entries are appended during start-up (and only replaced later, by Function_Replace), in
//   blocks of 500; an entry's position is its function id for the whole run. Growth moves the
//   block, so nobody keeps an entry pointer across a registration.
// - An entry's name field always ends with a terminator inside its 64 bytes. A longer name is
//   kept whole beside the table; Function_EntryName gives the whole name of any entry, and the
//   lookups compare against it.
// - CurrentBuiltin points at the entry of the running built-in (null outside built-ins) and is
//   restored when a call through the table ends, however it ends; calls nest.
// - Function ids: 0 .. count - 1 built-ins, 100000 + n script n, 500000 + n extension function
//   n, -1 unknown.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/ObjectBase.h"
#include "core/Hook.h"

struct RValue;
class CCode;

// The signature of every built-in (a BuiltinFunction): `TWL_BUILTIN(F_Name) { ... }` defines one
// and `TWL_BUILTIN(F_Name);` declares it. The parameters are result, self, other, argc and args
// (contiguous, borrowed); a built-in need not use them all.
#define TWL_BUILTIN(name)                                                                                              \
    void name([[maybe_unused]] RValue* result, [[maybe_unused]] PTObjectBase* self,                                    \
              [[maybe_unused]] PTObjectBase* other, [[maybe_unused]] int argc, [[maybe_unused]] RValue* args)

constexpr int32_t FUNCTION_ID_FIRST_SCRIPT = 100000;
constexpr int32_t FUNCTION_ID_FIRST_EXTENSION = 500000;
constexpr int32_t FUNCTION_TABLE_GROWTH = 500;

struct FunctionEntry {
    char name[64];            // the script name, cut to 63 bytes when longer (see above)
    BuiltinFunction function; // (result, self, other, argc, contiguous borrowed arguments)
    int32_t argumentCount;    // -1: any number
    int32_t spare;            // -1; nothing reads it
};
static_assert(sizeof(FunctionEntry) == 80);

extern FunctionEntry* CurrentBuiltin;

// The argument block a built-in receives: the caller's values side by side (no reference taken;
// the caller keeps owning them), padded with undefined up to `minimum`, so a built-in that reads
// its declared arguments never reads past what a short call supplied.
class BuiltinArgumentBlock {
public:
    BuiltinArgumentBlock(int argc, RValue* const* pointers, int minimum);
    BuiltinArgumentBlock(int argc, const RValue* values, int minimum);
    BuiltinArgumentBlock(const BuiltinArgumentBlock&) = delete;
    BuiltinArgumentBlock& operator=(const BuiltinArgumentBlock&) = delete;
    RValue* data() { return m_values; }

    // A method value of a built-in does not know its count: pad to this many.
    static constexpr int kUnknownCountMinimum = 32;

private:
    RValue* Reserve(int argc, int minimum);

    static constexpr int kInline = 32;
    alignas(8) unsigned char m_inline[kInline * 16];
    // Only a call with more than kInline arguments (or padding) takes a heap block.
    std::unique_ptr<unsigned char[]> m_heap;
    RValue* m_values = nullptr;
};

// Argument i of a built-in call, or an unset value when the caller passed fewer (a call that
// does not go through the table's padding, or a built-in that takes any number).
const RValue* Function_ArgumentOrUnset(int argc, const RValue* args, int i);

// One row of a source file's built-in table; the file's routine registers its rows with
// Function_AddTable.
struct BuiltinFunctionRow {
    const char* name;
    BuiltinFunction function;
    int32_t argumentCount;
    int32_t flag;
};

// The flag is not stored.
void Function_AddTable(const BuiltinFunctionRow* rows, size_t count);
template <size_t N>
void Function_AddTable(const BuiltinFunctionRow (&rows)[N])
{
    Function_AddTable(rows, N);
}
void Function_Add(const char* name, BuiltinFunction function, int32_t argumentCount, int32_t flag);
// The names registered more than once; start-up reports them (empty: the tables are sound).
std::vector<std::string> Function_CheckTables();

int32_t Function_Count();
int32_t Function_Capacity();
// The whole name of an entry of the table ("" for null).
const char* Function_EntryName(const FunctionEntry* entry);
// The name errors give the running built-in: "<unknown>" outside built-ins.
const char* Function_CurrentName();

// The script of that name first (100000 + index), then the extension function (500000 +
// index), then the first built-in of that name; false with id -1 for none, a null or "" name.
bool Code_Function_Find(const char* name, int32_t* id);
// The id of the first built-in of that name (scripts and extensions aside), or -1.
int32_t Function_FindBuiltin(const char* name);
// The entry of a built-in id; false (outputs untouched) for any other id.
bool Code_Function_GetEntry(int32_t id, FunctionEntry** entry);
bool Code_Function_GetEntry(int32_t id, FunctionEntry** entry, BuiltinFunction* function, int32_t* argumentCount);
// The first entry of that name gets the new function; no entry: nothing happens.
void Function_Replace(const char* name, BuiltinFunction function);
void Code_Function_Free();

// Calls built-in `index` with borrowed arguments (their bytes are copied, no reference taken).
// The index comes from the binding; an index outside the table is a broken contract.
RValue* CallBuiltinByIndex(PTObjectBase* self, PTObjectBase* other, RValue* result, int argc, int32_t index,
                           RValue** args);
// Calls extension function (id - 500000) through the extension tables.
RValue* CallExtensionFunction(PTObjectBase* self, PTObjectBase* other, RValue* result, int argc, int32_t id,
                              RValue** args);
// callee: a method value, or a number naming a built-in or a script. A method bound to a self
// runs on that self. Raises "attempting to call invalid function with script index %d" or
// "argument is not a method, unable to call"; where a raise returns, result is as it was.
RValue* CallMethodValue(PTObjectBase* self, PTObjectBase* other, RValue* result, int argc, const RValue* callee,
                        RValue** args);

// out is released first.
void MakeMethodValue(RValue* out, CompiledFunction function, PTObjectBase* boundSelf);
void MakeEmptyMethodValue(RValue* out);
// A method value for a function id (a built-in becomes a function object, a script its method
// with its statics), bound to boundSelf (null: unbound); out untouched for an unknown id.
void Method_FromFunctionId(RValue* out, PTObjectBase* boundSelf, int32_t id);
// A method value of script (an index), bound to boundSelf (null: unbound): of its code object
// when the scripts run as bytecode (ScriptTableHooks::code), else of its compiled entry.
void Method_OfScript(RValue* out, int32_t script, PTObjectBase* boundSelf);

// A statics struct: class "[[Method]]", the struct text as "toString", kept in the root container.
PTObjectBase* MakeStaticStruct();
// The statics struct of script (id - 100000), made on first use; then the run-time code object
// of that index; null for other ids.
PTObjectBase* GetScriptStaticObject(int32_t id);

// What the table needs of the scripts, which the runner owns; it installs these at start-up
// (their existence test is ObjectModelHooks::scriptExists). Null: there are no scripts.
struct ScriptTableHooks {
    Required<int32_t()> count;
    Required<const char*(int32_t index)> name;             // "twl_Script_<name>"
    Required<CompiledFunction(int32_t index)> function;    // the compiled entry
    Required<bool(int32_t index)> isConstructor;           // the code index carries its top bit
    Required<PTObjectBase**(int32_t index)> staticsHolder; // where the script keeps its statics
    // Where the run-time code object of that index keeps its statics; null: no such object.
    Optional<PTObjectBase**(int32_t index)> codeStaticsHolder;
    // The first script whose compiled entry is function, or -1, from an index the table's owner
    // builds with the table (a method value of any script costs the same); null: a scan.
    Optional<int32_t(CompiledFunction function)> indexOf;
    // The first script of that name, or -1, from an index built with the table: binding the
    // compiled code looks up every function it calls by name. Null: a scan.
    Optional<int32_t(const char* name)> indexOfName;
    // The script's run-time code object when the data file's code is bytecode: its methods run
    // that code in the interpreter. Null (or a null answer): the script has only a compiled entry.
    Optional<CCode*(int32_t index)> code;

    TWL_HOOK_FIELDS(count, name, function, isConstructor, staticsHolder, codeStaticsHolder, indexOf, indexOfName,
                    code)
};
ScriptTableHooks& Function_ScriptHooks();
bool Script_Exists(int32_t index);
// The first script whose compiled entry is function, or -1.
int32_t Script_IndexOf(CompiledFunction function);

// What the table needs of the extension functions, which the extension subsystem owns. Null:
// there are none. Arguments are referenced copies, released after the call; self and other go
// on to a library function of the built-in shape.
struct ExtensionTableHooks {
    Required<int32_t(const char* name)> find; // extension function index, or -1
    Required<int32_t(int32_t index)> kind;    // 0 native library function, 2 extension call
    Required<void(PTObjectBase* self, PTObjectBase* other, int32_t index, RValue* result, int argc, RValue* args)>
        dllCall;
    Optional<void(int32_t index, RValue* result, int argc, RValue* args)> extensionCall;

    TWL_HOOK_FIELDS(find, kind, dllCall, extensionCall)
};
ExtensionTableHooks& Function_ExtensionHooks();

// Points CurrentBuiltin at an entry for the life of a scope (what CallBuiltinByIndex does
// around its call); the previous pointer comes back however the scope ends.
class CurrentBuiltinScope {
public:
    explicit CurrentBuiltinScope(FunctionEntry* entry) : m_saved(CurrentBuiltin) { CurrentBuiltin = entry; }
    ~CurrentBuiltinScope() { CurrentBuiltin = m_saved; }
    CurrentBuiltinScope(const CurrentBuiltinScope&) = delete;
    CurrentBuiltinScope& operator=(const CurrentBuiltinScope&) = delete;

private:
    FunctionEntry* m_saved;
};

// The table's entries as the inline call below reads them; the table keeps it in step.
struct BuiltinTableView {
    FunctionEntry* entries = nullptr;
    int32_t count = 0;
};
extern BuiltinTableView g_BuiltinTable;

// Calls built-in index with argc arguments already side by side (bitwise copies it borrows),
// result being a fresh undefined value; false, with nothing called, for an index that is no
// entry or a call that needs padding (CallBuiltinByIndex serves both).
inline bool CallBuiltinDirect(PTObjectBase* self, PTObjectBase* other, RValue* result, int argc, int32_t index,
                              RValue* values)
{
    if (index < 0 || index >= g_BuiltinTable.count) return false;
    FunctionEntry* entry = &g_BuiltinTable.entries[index];
    if (argc < entry->argumentCount) return false;
    CurrentBuiltinScope running(entry);
    entry->function(result, self, other, argc, values);
    return true;
}
