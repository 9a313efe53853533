#include "core/FunctionTable.h"

#include <cstring>
#include <vector>

#include "core/Convert.h"
#include "core/Error.h"
#include "core/Members.h"
#include "core/ObjectContainer.h"
#include "core/ObjectTable.h"
#include "core/ScriptOpsInternal.h"
#include "core/ScriptRef.h"

FunctionEntry* CurrentBuiltin = nullptr;

namespace {

// Entries are appended in blocks of this many, so the table seldom moves during start-up.
constexpr size_t kTableGrowth = 500;
constexpr int32_t kStaticsSlotCount = 0;

std::vector<FunctionEntry> s_table;
ScriptTableHooks s_scriptHooks;

// Restores the running built-in however the call ends.
class CurrentBuiltinScope {
public:
    explicit CurrentBuiltinScope(FunctionEntry* entry) : m_saved(CurrentBuiltin) { CurrentBuiltin = entry; }
    ~CurrentBuiltinScope() { CurrentBuiltin = m_saved; }
    CurrentBuiltinScope(const CurrentBuiltinScope&) = delete;
    CurrentBuiltinScope& operator=(const CurrentBuiltinScope&) = delete;

private:
    FunctionEntry* m_saved;
};

bool IsNumberKind(RValueKind kind)
{
    return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL;
}

int32_t ScriptIndexOf(CompiledFunction function)
{
    if (!s_scriptHooks.count || !s_scriptHooks.function || !function) return -1;
    const int32_t count = s_scriptHooks.count();
    for (int32_t i = 0; i < count; ++i)
        if (Script_Exists(i) && s_scriptHooks.function(i) == function) return i;
    return -1;
}

void SetObjectValue(RValue* out, PTObjectBase* object)
{
    RValue_Free(out);
    out->pObj = object;
    out->flags = 0;
    out->kind = VALUE_OBJECT;
}

} // namespace

ScriptTableHooks& Function_ScriptHooks()
{
    return s_scriptHooks;
}

bool Script_Exists(int32_t index)
{
    const ObjectModelHooks& hooks = ObjectModel_Hooks();
    return index >= 0 && hooks.scriptExists && hooks.scriptExists(index);
}

void Function_Add(const char* name, BuiltinFunction function, int32_t argumentCount, int32_t /*flag*/)
{
    if (s_table.size() == s_table.capacity()) s_table.reserve(s_table.capacity() + kTableGrowth);
    FunctionEntry entry{};
    std::strncpy(entry.name, name ? name : "", sizeof entry.name - 1);
    entry.function = function;
    entry.argumentCount = argumentCount;
    entry.spare = -1;
    s_table.push_back(entry);
    Function_SetBuiltinCount(int32_t(s_table.size()));
}

bool Code_Function_Find(const char* name, int32_t* id)
{
    *id = -1;
    if (name == nullptr || *name == '\0') return false;
    if (s_scriptHooks.count && s_scriptHooks.name) {
        const int32_t count = s_scriptHooks.count();
        for (int32_t i = 0; i < count; ++i) {
            const char* scriptName = Script_Exists(i) ? s_scriptHooks.name(i) : nullptr;
            if (scriptName && std::strcmp(scriptName, name) == 0) {
                *id = FUNCTION_ID_FIRST_SCRIPT + i;
                return true;
            }
        }
    }
    for (size_t i = 0; i < s_table.size(); ++i) {
        if (std::strcmp(s_table[i].name, name) == 0) {
            *id = int32_t(i);
            return true;
        }
    }
    return false;
}

bool Code_Function_GetEntry(int32_t id, FunctionEntry** entry)
{
    if (id < 0 || size_t(id) >= s_table.size()) return false;
    *entry = &s_table[size_t(id)];
    return true;
}

void Code_Function_Free()
{
    s_table.clear();
    s_table.shrink_to_fit();
    Function_SetBuiltinCount(0);
}

RValue* CallBuiltinByIndex(PTObjectBase* self, PTObjectBase* other, RValue* result, int argc, int32_t index,
                           RValue** args)
{
    FunctionEntry* entry = nullptr;
    if (!Code_Function_GetEntry(index, &entry)) return result;
    // The callee borrows the arguments: their bytes are copied, no reference is taken.
    std::vector<RValue> contiguous(argc > 0 ? size_t(argc) : 0);
    for (size_t i = 0; i < contiguous.size(); ++i) contiguous[i] = *args[i];
    RValue_Free(result);
    RValue_MakeUndefined(result);
    CurrentBuiltinScope running(entry);
    entry->function(result, self, other, argc, contiguous.empty() ? nullptr : contiguous.data());
    return result;
}

RValue* CallMethodValue(PTObjectBase* self, PTObjectBase* other, RValue* result, int argc, const RValue* callee,
                        RValue** args)
{
    OwnedValue made;
    if (IsNumberKind(callee->Kind())) {
        const int32_t id = RValue_ToInt32(callee);
        const bool valid = id >= 0 && (id < Function_BuiltinCount() ||
                                       (id >= FUNCTION_ID_FIRST_SCRIPT && Script_Exists(id - FUNCTION_ID_FIRST_SCRIPT)));
        if (!valid) {
            PTError("attempting to call invalid function with script index %d", id);
            return result;
        }
        Method_FromFunctionId(made.get(), nullptr, id);
        callee = made.get();
    }
    if (!RValue_IsObjectOfKind(callee, OBJECT_KIND_SCRIPTREF)) {
        Error_RaiseMessage("argument is not a method, unable to call");
        return result;
    }
    auto* method = static_cast<CScriptRef*>(callee->pObj);
    RValue_Free(result);
    RValue_MakeUndefined(result);
    if (method->m_callCompiled) {
        PTObjectBase* target = method->m_boundSelf.Kind() == VALUE_OBJECT ? method->m_boundSelf.pObj : self;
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

void MakeMethodValue(RValue* out, CompiledFunction function, PTObjectBase* boundSelf)
{
    auto* method = new CScriptRef();
    SetObjectValue(out, method);
    if (boundSelf) {
        method->m_boundSelf.pObj = boundSelf;
        method->m_boundSelf.flags = 0;
        method->m_boundSelf.kind = VALUE_OBJECT;
        GCWriteBarrier(method, boundSelf);
    }
    method->m_callCompiled = function;
    const int32_t script = ScriptIndexOf(function);
    if (script < 0) return;
    if (s_scriptHooks.isConstructor && s_scriptHooks.isConstructor(script)) method->m_flags |= OBJECT_FLAG_CONSTRUCTOR;
    method->m_static = GetScriptStaticObject(FUNCTION_ID_FIRST_SCRIPT + script);
    GCWriteBarrier(method, method->m_static);
}

void Method_FromFunctionId(RValue* out, PTObjectBase* boundSelf, int32_t id)
{
    FunctionEntry* entry = nullptr;
    if (Code_Function_GetEntry(id, &entry)) {
        PTObjectBase* function = JS_CreateFunctionObject(entry->function, entry->argumentCount, false);
        SetObjectValue(out, function);
        if (boundSelf) {
            auto* method = static_cast<CScriptRef*>(function);
            method->m_boundSelf = *out;
            method->m_boundSelf.pObj = boundSelf;
            GCWriteBarrier(method, boundSelf);
        }
        return;
    }
    const int32_t script = id - FUNCTION_ID_FIRST_SCRIPT;
    if (id < FUNCTION_ID_FIRST_SCRIPT || !Script_Exists(script) || !s_scriptHooks.function) return;
    MakeMethodValue(out, s_scriptHooks.function(script), boundSelf);
}

PTObjectBase* MakeStaticStruct()
{
    PTObjectBase* statics = AllocObject(kStaticsSlotCount, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    statics->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    statics->m_prototype = nullptr;
    statics->m_className = "[[Method]]";
    statics->AddObject("toString", JS_CreateFunctionObject(StructToString, 0, false), MEMBER_CONFIGURABLE | MEMBER_WRITABLE);
    statics->m_getOwnProperty = JS_GetOwnProperty;
    ObjectContainer_Add(statics);
    return statics;
}

PTObjectBase* GetScriptStaticObject(int32_t id)
{
    const int32_t script = id - FUNCTION_ID_FIRST_SCRIPT;
    if (id < FUNCTION_ID_FIRST_SCRIPT || !Script_Exists(script) || !s_scriptHooks.staticsHolder) return nullptr;
    PTObjectBase** holder = s_scriptHooks.staticsHolder(script);
    if (!holder) return nullptr;
    if (!*holder) {
        *holder = MakeStaticStruct();
        if (s_scriptHooks.name) (*holder)->m_className = s_scriptHooks.name(script);
    }
    return *holder;
}
