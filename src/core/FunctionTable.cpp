/*
 * Maps function ids and names to native built-ins, scripts and extension functions, calls them,
 * and makes the method values that scripts hold. Start-up fills one table through Function_Add;
 * afterwards a name is turned into an id by Code_Function_Find, and the id picks the call path or
 * becomes a method object through Method_FromFunctionId. Scripts and extensions live elsewhere and
 * are reached through hook records that their owners fill, so a null hook is handled as "not
 * available". The table, its name index and the published g_BuiltinTable view are shared state
 * that must change together, which is why Function_Add and Code_Function_Free update all of them.
 */
#include "core/FunctionTable.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Assert.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "core/Members.h"
#include "core/ObjectContainer.h"
#include "core/ObjectTable.h"
#include "core/ScriptOpsInternal.h"
#include "core/ScriptRef.h"

// Null when no built-in is running; Function_CurrentName then answers "<unknown>".
FunctionEntry* CurrentBuiltin = nullptr;
// Holds a raw pointer into the entries, so it has to be refreshed whenever the vector may have
// moved.
BuiltinTableView g_BuiltinTable;

// The table is a plain block of entries grown by 500 at a time, so that start-up's 2,500
// registrations move it a handful of times and an id is an index. A name index (first entry of
// each name) spares the binding a scan of the whole table for every function link.
//
// One registered name has 64 characters, one more than the entry's field holds with its
// terminator. The field keeps the first 63 and the terminator, so every reader of the field
// stays inside it; the whole name lives in s_longNames and is what lookups and messages use.

namespace {

constexpr size_t kNameField = sizeof(FunctionEntry::name);
constexpr int32_t kStaticsSlotCount = 0;
// Calls with few arguments, the common case, copy them on the stack.

struct FunctionTableState {
    std::vector<FunctionEntry> entries;
    // Counted by hand in steps of FUNCTION_TABLE_GROWTH, separately from the capacity the vector
    // reports.
    int32_t capacity = 0;
    // Keyed by entry id; holds only names that do not fit the field.
    std::unordered_map<int32_t, std::string> longNames;
    std::unordered_map<std::string, int32_t> firstByName;
};

FunctionTableState s_table;
ScriptTableHooks s_scriptHooks;
ExtensionTableHooks s_extensionHooks;

// A bool counts as a number, so CallMethodValue treats it as a function id and does not reject it
// as a non-method.
bool IsNumberKind(RValueKind kind)
{
    return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL;
}

void SetObjectValue(RValue* out, PTObjectBase* object)
{
    RValue_Free(out);
    RValue_MakeObject(out, object);
}

int32_t FirstBuiltinNamed(const char* name)
{
    auto found = s_table.firstByName.find(name);
    return found == s_table.firstByName.end() ? -1 : found->second;
}

// Calls with at most this many arguments and no padding copy them into a plain array.
constexpr int kFewArguments = 8;

// Bitwise copies, field by field: the caller has usually just written each argument a field at
// a time, and one 16-byte read of that waits for the stores to retire instead of taking their data.
void CopyArguments(RValue* values, RValue* const* pointers, int argc)
{
    for (int i = 0; i < argc; ++i) {
        values[i].v64 = pointers[i]->v64;
        values[i].flags = pointers[i]->flags;
        values[i].kind = pointers[i]->kind;
    }
}

} // namespace

RValue* BuiltinArgumentBlock::Reserve(int argc, int minimum)
{
    // A negative minimum adds no padding, and a negative argc counts as no arguments.
    const int count = std::max({argc, minimum, 0});
    if (count == 0) return nullptr;
    unsigned char* bytes = m_inline;
    if (count > kInline) {
        // The heap bytes start uninitialised. Reserve writes only the padding, so the constructor
        // that called it must fill slots 0 to argc - 1.
        m_heap = std::make_unique_for_overwrite<unsigned char[]>(size_t(count) * sizeof(RValue));
        bytes = m_heap.get();
    }
    auto* values = reinterpret_cast<RValue*>(bytes);
    // With argc 2 and minimum 4, slots 2 and 3 become undefined and slots 0 and 1 are left for the
    // caller.
    for (int i = std::max(argc, 0); i < count; ++i) RValue_MakeUndefined(&values[i]);
    m_values = values;
    return values;
}

BuiltinArgumentBlock::BuiltinArgumentBlock(int argc, RValue* const* pointers, int minimum)
{
    CopyArguments(Reserve(argc, minimum), pointers, argc);
}

BuiltinArgumentBlock::BuiltinArgumentBlock(int argc, const RValue* values, int minimum)
{
    RValue* block = Reserve(argc, minimum);
    // The guard keeps a negative argc from turning into a huge size_t, and keeps memcpy away from
    // the null block that Reserve returns for a count of 0.
    if (argc > 0) std::memcpy(block, values, size_t(argc) * sizeof(RValue));
}

// Tells a missing argument apart from one passed as undefined: past argc, or without an argument
// array, the result is a shared static value of kind unset. The index must not be negative, as
// only the upper bound is tested.
const RValue* Function_ArgumentOrUnset(int argc, const RValue* args, int i)
{
    static const RValue s_unset = {{0}, 0, VALUE_UNSET};
    return i < argc && args ? &args[i] : &s_unset;
}

ScriptTableHooks& Function_ScriptHooks()
{
    return s_scriptHooks;
}

ExtensionTableHooks& Function_ExtensionHooks()
{
    return s_extensionHooks;
}

// Existence is decided by the object model's hook, not by the script hooks, and every index counts
// as missing while that hook is null.
bool Script_Exists(int32_t index)
{
    const ObjectModelHooks& hooks = ObjectModel_Hooks();
    return index >= 0 && hooks.scriptExists && hooks.scriptExists(index);
}

int32_t Script_IndexOf(CompiledFunction function)
{
    if (!function) return -1;
    if (s_scriptHooks.indexOf) return s_scriptHooks.indexOf(function);
    if (!s_scriptHooks.count || !s_scriptHooks.function) return -1;
    const int32_t count = s_scriptHooks.count();
    // Without a lookup hook this is a linear scan, and the lowest index wins when two scripts
    // share one function.
    for (int32_t i = 0; i < count; ++i)
        if (Script_Exists(i) && s_scriptHooks.function(i) == function) return i;
    return -1;
}

void Function_Add(const char* name, BuiltinFunction function, int32_t argumentCount, int32_t /*flag*/)
{
    if (name == nullptr) name = "";
    // True for the very first entry too, since size and capacity both start at 0. Growing may move
    // the entries, so an entry pointer taken earlier is valid only until the next growth.
    if (int32_t(s_table.entries.size()) == s_table.capacity) {
        s_table.capacity += FUNCTION_TABLE_GROWTH;
        s_table.entries.reserve(size_t(s_table.capacity));
    }
    const int32_t id = int32_t(s_table.entries.size());
    FunctionEntry entry{};
    const size_t length = std::strlen(name);
    // The entry was zeroed above, so copying at most 63 characters leaves the terminator in place.
    // A name of 64 characters has length >= kNameField and is therefore also stored whole.
    std::memcpy(entry.name, name, std::min(length, kNameField - 1));
    if (length >= kNameField) s_table.longNames.emplace(id, name);
    entry.function = function;
    entry.argumentCount = argumentCount;
    entry.spare = -1;
    s_table.entries.push_back(entry);
    g_BuiltinTable = BuiltinTableView{s_table.entries.data(), int32_t(s_table.entries.size())};
    // try_emplace keeps the id already recorded, so a name registered twice resolves to its first
    // entry and the later one can be reached only by id.
    s_table.firstByName.try_emplace(name, id);
    Function_SetBuiltinCount(id + 1);
}

void Function_AddTable(const BuiltinFunctionRow* rows, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        Function_Add(rows[i].name, rows[i].function, rows[i].argumentCount, rows[i].flag);
}

// Lists names registered more than once, each a single time. For entries a, b, a, a the index
// gives 0 for "a", so entry 2 reports it and entry 3 finds it already listed.
std::vector<std::string> Function_CheckTables()
{
    std::vector<std::string> duplicates;
    for (size_t i = 0; i < s_table.entries.size(); ++i) {
        const char* name = Function_EntryName(&s_table.entries[i]);
        if (FirstBuiltinNamed(name) != int32_t(i) &&
            std::find(duplicates.begin(), duplicates.end(), name) == duplicates.end())
            duplicates.emplace_back(name);
    }
    return duplicates;
}

int32_t Function_Count()
{
    return int32_t(s_table.entries.size());
}

int32_t Function_Capacity()
{
    return s_table.capacity;
}

const char* Function_EntryName(const FunctionEntry* entry)
{
    if (entry == nullptr) return "";
    const FunctionEntry* first = s_table.entries.data();
    // Only an entry inside the table has an id to look up. A copy held elsewhere falls through to
    // its own field, which gives at most 63 characters.
    if (entry >= first && entry < first + s_table.entries.size()) {
        auto found = s_table.longNames.find(int32_t(entry - first));
        if (found != s_table.longNames.end()) return found->second.c_str();
    }
    return entry->name;
}

const char* Function_CurrentName()
{
    return CurrentBuiltin ? Function_EntryName(CurrentBuiltin) : "<unknown>";
}

// Scripts are tried first, then extensions, then built-ins, so a script hides a built-in of the
// same name. The three share one id space, kept apart by adding FUNCTION_ID_FIRST_SCRIPT or
// FUNCTION_ID_FIRST_EXTENSION to the index. On failure the id is -1.
bool Code_Function_Find(const char* name, int32_t* id)
{
    *id = -1;
    if (name == nullptr || *name == '\0') return false;
    // When this hook is installed its answer is final for scripts; the scan by name runs only in
    // its absence.
    if (s_scriptHooks.indexOfName) {
        const int32_t index = s_scriptHooks.indexOfName(name);
        if (index >= 0 && Script_Exists(index)) {
            *id = FUNCTION_ID_FIRST_SCRIPT + index;
            return true;
        }
    } else if (s_scriptHooks.count && s_scriptHooks.name) {
        const int32_t count = s_scriptHooks.count();
        for (int32_t i = 0; i < count; ++i) {
            const char* scriptName = Script_Exists(i) ? s_scriptHooks.name(i) : nullptr;
            if (scriptName && std::strcmp(scriptName, name) == 0) {
                *id = FUNCTION_ID_FIRST_SCRIPT + i;
                return true;
            }
        }
    }
    if (s_extensionHooks.find) {
        const int32_t extension = s_extensionHooks.find(name);
        if (extension >= 0) {
            *id = FUNCTION_ID_FIRST_EXTENSION + extension;
            return true;
        }
    }
    const int32_t builtin = FirstBuiltinNamed(name);
    if (builtin < 0) return false;
    *id = builtin;
    return true;
}

int32_t Function_FindBuiltin(const char* name)
{
    return name ? FirstBuiltinNamed(name) : -1;
}

// The pointer handed out leads into the table itself, so it must not be kept across further
// registrations or Code_Function_Free.
bool Code_Function_GetEntry(int32_t id, FunctionEntry** entry)
{
    if (id < 0 || id >= Function_Count()) return false;
    *entry = &s_table.entries[size_t(id)];
    return true;
}

bool Code_Function_GetEntry(int32_t id, FunctionEntry** entry, BuiltinFunction* function, int32_t* argumentCount)
{
    if (!Code_Function_GetEntry(id, entry)) return false;
    *function = (*entry)->function;
    *argumentCount = (*entry)->argumentCount;
    return true;
}

void Function_Replace(const char* name, BuiltinFunction function)
{
    const int32_t id = name ? FirstBuiltinNamed(name) : -1;
    // Swaps the function alone: id, name and argument count stay, so ids already bound reach the
    // new function. An unknown name changes nothing.
    if (id >= 0) s_table.entries[size_t(id)].function = function;
}

void Code_Function_Free()
{
    // Resets the capacity as well, so registration can start again from id 0. The script and
    // extension hooks stay installed.
    s_table = FunctionTableState{};
    g_BuiltinTable = BuiltinTableView{};
    Function_SetBuiltinCount(0);
}

namespace {

// A call with many arguments, or with fewer than the built-in takes (padded with undefined).
[[gnu::noinline]] RValue* CallBuiltinPadded(FunctionEntry* entry, PTObjectBase* self, PTObjectBase* other,
                                            RValue* result, int argc, RValue** args)
{
    // A built-in that takes 3 arguments and is called with 1 sees slots 1 and 2 as undefined, yet
    // still receives argc 1, so it can tell how many were really passed.
    BuiltinArgumentBlock contiguous(argc, args, entry->argumentCount);
    RValue_Free(result);
    RValue_MakeUndefined(result);
    CurrentBuiltinScope running(entry);
    entry->function(result, self, other, argc, contiguous.data());
    return result;
}

} // namespace

RValue* CallBuiltinByIndex(PTObjectBase* self, PTObjectBase* other, RValue* result, int argc, int32_t index,
                           RValue** args)
{
    TWL_ASSERT(index >= 0 && index < Function_Count(), "built-in ids come from the binding");
    // An id outside the table leaves result as the caller had it.
    if (index < 0 || index >= Function_Count()) return result;
    FunctionEntry* entry = &s_table.entries[size_t(index)];
    // A negative argument count in the entry never causes padding, because argc is then never
    // below it.
    if (argc < 0 || argc > kFewArguments || argc < entry->argumentCount)
        return CallBuiltinPadded(entry, self, other, result, argc, args);
    // The common call: a few arguments, none to pad, copied on this frame.
    RValue values[kFewArguments];
    // Slots from argc upwards are not written here, so a built-in must respect argc when the call
    // takes this path.
    CopyArguments(values, args, argc);
    RValue_Free(result);
    RValue_MakeUndefined(result);
    CurrentBuiltinScope running(entry);
    entry->function(result, self, other, argc, values);
    return result;
}

RValue* CallExtensionFunction(PTObjectBase* self, PTObjectBase* other, RValue* result, int argc, int32_t id,
                              RValue** args)
{
    const int32_t index = id - FUNCTION_ID_FIRST_EXTENSION;
    ArgumentCopies copies(argc, args);
    // Without the kind hook the kind is -1, which matches neither branch; result then keeps its
    // previous value, since nothing here clears it.
    const int32_t kind = s_extensionHooks.kind ? s_extensionHooks.kind(index) : -1;
    if (kind == 0 && s_extensionHooks.dllCall)
        s_extensionHooks.dllCall(self, other, index, result, argc, copies.data());
    else if (kind == 2 && s_extensionHooks.extensionCall)
        s_extensionHooks.extensionCall(index, result, argc, copies.data());
    return result;
}

RValue* CallMethodValue(PTObjectBase* self, PTObjectBase* other, RValue* result, int argc, const RValue* callee,
                        RValue** args)
{
    // Owns the method made from a numeric callee and must outlive the call below, because callee
    // then points into it.
    OwnedValue made;
    if (IsNumberKind(callee->Kind())) {
        const int32_t id = RValue_ToInt32(callee);
        const bool valid = id >= 0 && (id < Function_BuiltinCount() || (id >= FUNCTION_ID_FIRST_SCRIPT &&
                                                                        Script_Exists(id - FUNCTION_ID_FIRST_SCRIPT)));
        if (!valid) {
            PTError("attempting to call invalid function with script index %d", id);
            // PTError comes back without throwing until the variable tables exist, so the return
            // is needed to stop the call.
            return result;
        }
        Method_FromFunctionId(made.get(), nullptr, id);
        callee = made.get();
    }
    if (!RValue_IsObjectOfKind(callee, OBJECT_KIND_SCRIPTREF)) {
        Error_RaiseMessage("argument is not a method, unable to call");
        return result;
    }
    auto* method = static_cast<CScriptRef*>(callee->AsObject());
    RValue_Free(result);
    RValue_MakeUndefined(result);
    if (method->m_callCompiled) {
        // A bound object replaces the caller's self for compiled code, which also gets the
        // argument pointers directly, without copies. The other path passes self unchanged along
        // with the method.
        PTObjectBase* target = method->m_boundSelf.Kind() == VALUE_OBJECT ? method->m_boundSelf.AsObject() : self;
        method->m_callCompiled(target, other, result, argc, args);
        return result;
    }
    ArgumentCopies copies(argc, args);
    JS_CallFunction(self, other, result, method, argc, copies.data());
    return result;
}

void MakeEmptyMethodValue(RValue* out)
{
    SetObjectValue(out, new CScriptRef());
}

namespace {

CScriptRef* NewMethodValue(RValue* out, PTObjectBase* boundSelf)
{
    auto* method = new CScriptRef();
    SetObjectValue(out, method);
    if (boundSelf) {
        RValue_MakeObject(&method->m_boundSelf, boundSelf);
        // Tells the collector about the new reference from the method to its bound object.
        GCWriteBarrier(method, boundSelf);
    }
    return method;
}

// What every method of a script shares: its constructor mark and its statics.
void TakeScript(CScriptRef* method, int32_t script)
{
    if (s_scriptHooks.isConstructor && s_scriptHooks.isConstructor(script)) method->m_flags |= OBJECT_FLAG_CONSTRUCTOR;
    // Methods of one script share their statics because the struct is kept in that script's holder
    // and not made anew.
    method->m_static = GetScriptStaticObject(FUNCTION_ID_FIRST_SCRIPT + script);
    GCWriteBarrier(method, method->m_static);
}

} // namespace

void MakeMethodValue(RValue* out, CompiledFunction function, PTObjectBase* boundSelf)
{
    CScriptRef* method = NewMethodValue(out, boundSelf);
    method->m_callCompiled = function;
    // A function that belongs to no script gives -1, and its method gets neither statics nor a
    // constructor mark.
    const int32_t script = Script_IndexOf(function);
    if (script >= 0) TakeScript(method, script);
}

void Method_OfScript(RValue* out, int32_t script, PTObjectBase* boundSelf)
{
    // Bytecode is preferred; only a script without it is wrapped as a compiled function. If both
    // hooks are missing, out is left untouched.
    CCode* code = s_scriptHooks.code ? s_scriptHooks.code(script) : nullptr;
    if (!code) {
        if (s_scriptHooks.function) MakeMethodValue(out, s_scriptHooks.function(script), boundSelf);
        return;
    }
    CScriptRef* method = NewMethodValue(out, boundSelf);
    method->m_callCode = code;
    TakeScript(method, script);
}

void Method_FromFunctionId(RValue* out, PTObjectBase* boundSelf, int32_t id)
{
    FunctionEntry* entry = nullptr;
    if (Code_Function_GetEntry(id, &entry)) {
        PTObjectBase* function = JS_CreateFunctionObject(entry->function, entry->argumentCount, false);
        SetObjectValue(out, function);
        if (boundSelf) {
            auto* method = static_cast<CScriptRef*>(function);
            // Copying the whole value supplies the object kind and flags; SetObject then replaces
            // the pointer, which up to here names the method itself.
            method->m_boundSelf = *out;
            method->m_boundSelf.SetObject(boundSelf);
            GCWriteBarrier(method, boundSelf);
        }
        return;
    }
    const int32_t script = id - FUNCTION_ID_FIRST_SCRIPT;
    // An id that is neither a built-in nor an existing script leaves out unchanged, so callers
    // check the id first or prepare out.
    if (id < FUNCTION_ID_FIRST_SCRIPT || !Script_Exists(script)) return;
    Method_OfScript(out, script, boundSelf);
}

PTObjectBase* MakeStaticStruct()
{
    PTObjectBase* statics = AllocObject(kStaticsSlotCount, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    statics->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    statics->m_prototype = nullptr;
    // A default that GetScriptStaticObject overwrites when the script's name is known.
    statics->m_className = "[[Method]]";
    statics->AddObject("toString", JS_CreateFunctionObject(StructToString, 0, false),
                       MEMBER_CONFIGURABLE | MEMBER_WRITABLE);
    statics->m_getOwnProperty = JS_GetOwnProperty;
    ObjectContainer_Add(statics);
    return statics;
}

// Makes the statics on first request and stores them in the holder, so later calls return the same
// struct. Null means an id below the script range or no holder to keep the struct in.
PTObjectBase* GetScriptStaticObject(int32_t id)
{
    if (id < FUNCTION_ID_FIRST_SCRIPT) return nullptr;
    const int32_t index = id - FUNCTION_ID_FIRST_SCRIPT;
    PTObjectBase** holder = nullptr;
    const bool script = Script_Exists(index) && s_scriptHooks.staticsHolder;
    if (script) {
        holder = s_scriptHooks.staticsHolder(index);
    } else if (s_scriptHooks.codeStaticsHolder) {
        holder = s_scriptHooks.codeStaticsHolder(index);
    }
    if (!holder) return nullptr;
    if (!*holder) {
        *holder = MakeStaticStruct();
        // A script's statics are named after it; the name is asked only when they are made.
        const char* className = script && s_scriptHooks.name ? s_scriptHooks.name(index) : nullptr;
        // Only the pointer is stored, so the name returned by the hook must live as long as the
        // struct.
        if (className) (*holder)->m_className = className;
    }
    return *holder;
}
