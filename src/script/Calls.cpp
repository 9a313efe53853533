#include "script/Calls.h"

#include <vector>

#include "core/Array.h"
#include "core/FunctionTable.h"
#include "core/ScriptRef.h"
#include "core/VariableMap.h"
#include "script/Variables.h"

namespace twl {

namespace {

const Function kNewObject("@@NewTWLObject@@");

bool IsBuiltinId(int32_t id)
{
    return id >= 0 && id < FUNCTION_ID_FIRST_SCRIPT;
}

bool IsScriptId(int32_t id)
{
    return id >= FUNCTION_ID_FIRST_SCRIPT && id < FUNCTION_ID_FIRST_EXTENSION;
}

// The compiled function of a script id, or null when there is no such script.
CompiledFunction ScriptFunction(int32_t id)
{
    const int32_t script = id - FUNCTION_ID_FIRST_SCRIPT;
    const ScriptTableHooks& hooks = Function_ScriptHooks();
    return Script_Exists(script) && hooks.function ? hooks.function(script) : nullptr;
}

// The start of the line of a method's compiled entry (the third field after the collected
// object's own), which its bound self follows.
constexpr size_t kMethodCallFieldsOffset = (sizeof(PTObjectBase) + 2 * sizeof(void*)) & ~size_t(63);

// The method a value holds when calling it means calling a compiled function, or null.
const CScriptRef* CompiledMethod(const RValue* callee)
{
    if (callee->Kind() != VALUE_OBJECT) return nullptr;
    const PTObjectBase* object = callee->AsObject();
    if (!object) return nullptr;
    // A method's entry and bound self lie lines after its kind: both are asked for at once, so
    // that a method not in the cache costs one wait, not two (a prefetch never faults, whatever
    // the object turns out to be).
    __builtin_prefetch(reinterpret_cast<const char*>(object) + kMethodCallFieldsOffset);
    if (object->m_kind != OBJECT_KIND_SCRIPTREF) return nullptr;
    const auto* method = static_cast<const CScriptRef*>(object);
    return method->m_callCompiled ? method : nullptr;
}

// Calls a compiled method as the runtime's method call does: a bound method on its own self.
Value CallCompiledMethod(const CScriptRef* method, PTObjectBase* self, PTObjectBase* other, int argc, RValue** args)
{
    PTObjectBase* target = method->m_boundSelf.Kind() == VALUE_OBJECT ? method->m_boundSelf.AsObject() : self;
    Value result = Undefined();
    method->m_callCompiled(target, other, result.Raw(), argc, args);
    return result;
}

} // namespace

Value CallFunction(const Function& function, PTObjectBase* self, PTObjectBase* other, int argc, RValue** args)
{
    const int32_t id = function.Id();
    Value result = Undefined();
    if (IsBuiltinId(id)) {
        CallBuiltinByIndex(self, other, result.Raw(), argc, id, args);
        return result;
    }
    if (id >= FUNCTION_ID_FIRST_EXTENSION) {
        CallExtensionFunction(self, other, result.Raw(), argc, id, args);
        return result;
    }
    if (CompiledFunction script = IsScriptId(id) ? ScriptFunction(id) : nullptr) {
        script(self, other, result.Raw(), argc, args);
        return result;
    }
    // A name found nowhere: the method call raises the runtime's own message for the id.
    result = CallMethodOf(Real(id), self, other, argc, args);
    return result;
}

Value CallMethodOf(const Value& callee, PTObjectBase* self, PTObjectBase* other, int argc, RValue** args)
{
    if (const CScriptRef* method = CompiledMethod(callee.Raw()))
        return CallCompiledMethod(method, self, other, argc, args);
    Value result = Undefined();
    CallMethodValue(self, other, result.Raw(), argc, callee.Raw(), args);
    return result;
}

Value CallMethodApply(const Value& callee, PTObjectBase* self, PTObjectBase* other, const Value& arguments)
{
    const RValue* list = arguments.Raw();
    const int32_t count = list->Kind() == VALUE_ARRAY && list->AsArray() ? list->AsArray()->m_length : 0;
    // Most calls spread a handful of values: those stay on the machine stack.
    constexpr int32_t kInline = 16;
    Value inlineCopies[kInline];
    RValue* inlinePointers[kInline + 1];
    std::vector<Value> heapCopies;
    std::vector<RValue*> heapPointers;
    Value* copies = inlineCopies;
    RValue** pointers = inlinePointers;
    if (count > kInline) {
        heapCopies.resize(size_t(count));
        heapPointers.resize(size_t(count) + 1);
        copies = heapCopies.data();
        pointers = heapPointers.data();
    }
    for (int32_t i = 0; i < count; ++i) {
        copies[i] = Value::CopyOf(&list->AsArray()->m_items[i]);
        pointers[i] = copies[i].Raw();
    }
    pointers[count] = nullptr;
    return CallMethodOf(callee, self, other, count, pointers);
}

namespace {

// The member a method call of the name on the struct finds, when the name's cache proves it: the
// struct has no member of its own under the name (its map's id filter has no bit for it, and it
// has no flat slots), and its prototype is the one the cache saw, its members unchanged since.
const RValue* CachedInheritedMethod(const PTObjectBase* object, const Name& name)
{
    const InheritedMethodCache& cache = name.InheritedMethod();
    const PTObjectBase* prototype = object->m_prototype;
    if (prototype != cache.prototype || !prototype || object->m_slots || prototype->m_slots) return nullptr;
    const VariableMap* own = object->m_variables;
    if (own && (own->idFilter & cache.filterBit)) return nullptr;
    const VariableMap* inherited = prototype->m_variables;
    return inherited && VariableMap_Shape(inherited) == cache.shape ? cache.member : nullptr;
}

// The prototype's member of the name for a struct that has none of its own (null when the
// prototype has none either), remembered in the name's cache where the struct's id filter proves
// its own member absent.
const RValue* InheritedMethodMember(PTObjectBase* object, const Name& name)
{
    PTObjectBase* prototype = object->m_prototype;
    if (!prototype) return nullptr;
    const int32_t id = name.Id();
    RValue* member = detail::OwnMember(prototype, id, name.InheritedSlotHint());
    const VariableMap* inherited = prototype->m_variables;
    const uint64_t bit = VariableMap_FilterBit(id);
    const VariableMap* own = object->m_variables;
    const bool provedAbsent = !object->m_slots && !(own && (own->idFilter & bit));
    if (provedAbsent && member && inherited && !prototype->m_slots && VariableMap_Shape(inherited) != 0)
        name.InheritedMethod() = {prototype, VariableMap_Shape(inherited), member, bit};
    return member;
}

} // namespace

Value CallMemberOf(const Value& object, const Name& name, PTObjectBase* self, int argc, RValue** args)
{
    PTObjectBase* receiver = Target(object).Object();
    // A struct's own or inherited member that holds a compiled method is called where it lies:
    // the method object is read before the call and lives while script code runs.
    if (receiver && receiver->m_kind == OBJECT_KIND_STRUCT) {
        const RValue* member = CachedInheritedMethod(receiver, name);
        if (!member) member = detail::OwnMember(receiver, name);
        if (!member) member = InheritedMethodMember(receiver, name);
        if (member && !detail::IsAccessorMember(member))
            if (const CScriptRef* method = CompiledMethod(member))
                return CallCompiledMethod(method, receiver, self, argc, args);
    }
    const Value callee = Get(object, name);
    return CallMethodOf(callee, receiver ? receiver : self, self, argc, args);
}

Value Method(CompiledFunction function)
{
    return Method(function, nullptr);
}

bool IsMethodOf(const Value& value, CompiledFunction function)
{
    const RValue* raw = value.Raw();
    if (raw->Kind() != VALUE_OBJECT) return false;
    const PTObjectBase* object = raw->AsObject();
    return object && object->m_kind == OBJECT_KIND_SCRIPTREF &&
           static_cast<const CScriptRef*>(object)->m_callCompiled == function;
}

Value Method(CompiledFunction function, PTObjectBase* boundSelf)
{
    Value method = Undefined();
    MakeMethodValue(method.Raw(), function, boundSelf);
    return method;
}

Value Method(CompiledFunction function, const Value& boundSelf)
{
    return Method(function, Target(boundSelf).Object());
}

Value Method(const Function& function)
{
    Value method = Undefined();
    Method_FromFunctionId(method.Raw(), nullptr, function.Id());
    return method;
}

Value NewOf(PTObjectBase* self, PTObjectBase* other, int argc, RValue** args)
{
    return CallFunction(kNewObject, self, other, argc, args);
}

int32_t FunctionIdOf(CompiledFunction script)
{
    const int32_t index = Script_IndexOf(script);
    return index < 0 ? -1 : FUNCTION_ID_FIRST_SCRIPT + index;
}

} // namespace twl
