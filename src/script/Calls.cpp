#include "script/Calls.h"

#include <vector>

#include "core/FunctionTable.h"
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

} // namespace

Value CallCompiled(CompiledFunction function, PTObjectBase* self, PTObjectBase* other, int argc, RValue** args)
{
    Value result = Undefined();
    function(self, other, result.raw(), argc, args);
    return result;
}

Value CallFunction(const Function& function, PTObjectBase* self, PTObjectBase* other, int argc, RValue** args)
{
    const int32_t id = function.id();
    Value result = Undefined();
    if (IsBuiltinId(id)) {
        CallBuiltinByIndex(self, other, result.raw(), argc, id, args);
        return result;
    }
    if (id >= FUNCTION_ID_FIRST_EXTENSION) {
        CallExtensionFunction(self, other, result.raw(), argc, id, args);
        return result;
    }
    if (CompiledFunction script = IsScriptId(id) ? ScriptFunction(id) : nullptr) return CallCompiled(script, self, other, argc, args);
    // A name found nowhere: the method call raises the runtime's own message for the id.
    return CallMethodOf(Real(id), self, other, argc, args);
}

Value CallMethodOf(const Value& callee, PTObjectBase* self, PTObjectBase* other, int argc, RValue** args)
{
    Value result = Undefined();
    CallMethodValue(self, other, result.raw(), argc, callee.raw(), args);
    return result;
}

Value CallMemberOf(const Value& object, const Name& name, PTObjectBase* self, int argc, RValue** args)
{
    const Value callee = get(object, name);
    PTObjectBase* receiver = Target(object).Object();
    return CallMethodOf(callee, receiver ? receiver : self, self, argc, args);
}

Value Method(CompiledFunction function)
{
    return Method(function, nullptr);
}

Value Method(CompiledFunction function, PTObjectBase* boundSelf)
{
    Value method = Undefined();
    MakeMethodValue(method.raw(), function, boundSelf);
    return method;
}

Value Method(CompiledFunction function, const Value& boundSelf)
{
    return Method(function, Target(boundSelf).Object());
}

Value Method(const Function& function)
{
    Value method = Undefined();
    Method_FromFunctionId(method.raw(), nullptr, function.id());
    return method;
}

Value NewOf(const RValue* constructor, PTObjectBase* self, PTObjectBase* other, int argc, RValue** args)
{
    std::vector<RValue*> withConstructor(size_t(argc) + 1);
    withConstructor[0] = const_cast<RValue*>(constructor);
    for (int i = 0; i < argc; ++i) withConstructor[size_t(i) + 1] = args[i];
    return CallFunction(kNewObject, self, other, argc + 1, withConstructor.data());
}

} // namespace twl
