#include "core/ScriptRef.h"

#include <cmath>

#include "core/Convert.h"
#include "core/GC.h"
#include "core/ObjectContainer.h"
#include "core/ObjectTable.h"
#include "core/ValueText.h"

namespace {

constexpr int32_t kFirstScriptId = 100000;

int32_t s_builtinCount = 0;

} // namespace

CScriptRef::CScriptRef(int32_t slotCount, uint32_t defaultKind) : PTObjectBase(slotCount, defaultKind)
{
    m_kind = OBJECT_KIND_SCRIPTREF;
    RValue_MakeUnset(&m_enclosingScope);
    RValue_MakeUnset(&m_boundSelf);
    m_prototype = GetMethodPrototype();
    ObjectTable_Enter(this);
}

CScriptRef::~CScriptRef()
{
    // Both values hold objects at most, which the collector owns: nothing to release.
    RValue_MakeUnset(&m_enclosingScope);
    RValue_MakeUnset(&m_boundSelf);
}

PTObjectBase* GetMethodPrototype()
{
    static RootHeldObject s_held;
    return SharedPrototype(&s_held, "[[Method]]", MethodToString);
}

CScriptRef* ScriptRef_Rebind(const CScriptRef* method, PTObjectBase* boundSelf)
{
    auto* copy = new CScriptRef();
    copy->m_callCode = method->m_callCode;
    copy->m_callBuiltin = method->m_callBuiltin;
    copy->m_callCompiled = method->m_callCompiled;
    copy->m_enclosingScope = method->m_enclosingScope;
    copy->m_static = method->m_static;
    copy->m_hasInstance = method->m_hasInstance;
    copy->m_construct = method->m_construct;
    copy->m_functionName = method->m_functionName;
    copy->m_builtMembers = method->m_builtMembers;
    // The collector's own flags describe the original's place in its queue and sets, not the copy's.
    copy->m_flags = method->m_flags & ~(OBJECT_FLAG_ON_MARK_STACK | OBJECT_FLAG_REMEMBERED);
    copy->m_prototype = method->m_prototype;
    if (boundSelf) {
        RValue_MakeObject(&copy->m_boundSelf, boundSelf);
    }
    GCParentScope parent(copy);
    if (copy->m_enclosingScope.Kind() == VALUE_OBJECT) GCWriteBarrier(copy, copy->m_enclosingScope.AsObject());
    GCWriteBarrier(copy, copy->m_static);
    GCWriteBarrier(copy, boundSelf);
    return copy;
}

bool RValue_IsCallableFunction(const RValue* value)
{
    switch (value->Kind()) {
    case VALUE_OBJECT:
        return value->AsObject() && value->AsObject()->m_kind == OBJECT_KIND_SCRIPTREF;
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL: {
        // The whole integer is judged, so a huge id cannot wrap into a valid one.
        const int64_t id = value->Kind() == VALUE_INT64 ? value->AsInt64() : int64_t(RValue_ToInt64(value));
        if (id < 0) return false;
        if (id < Function_BuiltinCount()) return true;
        if (id < kFirstScriptId || id - kFirstScriptId > INT32_MAX) return false;
        const ObjectModelHooks& hooks = ObjectModel_Hooks();
        return hooks.scriptExists && hooks.scriptExists(int32_t(id - kFirstScriptId));
    }
    default:
        return false;
    }
}

int32_t Function_BuiltinCount()
{
    return s_builtinCount;
}

void Function_SetBuiltinCount(int32_t count)
{
    s_builtinCount = count;
}
