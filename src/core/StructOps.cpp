#include "core/StructOps.h"

// Construction: a constructor is a method value whose object carries the constructor flag; the
// new struct takes the constructor's statics struct as its prototype, and the constructor runs
// with the new struct as self. The new struct is self for that call only. The method object is
// shared by every `new` of its script (it lives in a global), so it is never changed to point at
// the struct being built: a constructor that builds another struct of its own class, or one
// reached again from inside its own body, still finds itself bound as before.

#include <algorithm>
#include <cstring>

#include "core/Array.h"
#include "core/Console.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "core/Exceptions.h"
#include "core/FunctionTable.h"
#include "core/GC.h"
#include "core/Members.h"
#include "core/ObjectContainer.h"
#include "core/ObjectTable.h"
#include "core/ScriptConversions.h"
#include "core/ScriptFrame.h"
#include "core/ScriptOpsInternal.h"
#include "core/ScriptRef.h"
#include "core/ValueText.h"
#include "core/VariableMap.h"

namespace {

constexpr size_t kScriptNamePrefixLength = 11; // "twl_Script_"
constexpr int32_t kBuiltinFlag = 1;

void SetObject(RValue* result, PTObjectBase* object)
{
    RValue_Free(result);
    RValue_MakeObject(result, object);
}

void SetString(RValue* result, const char* text)
{
    RValue_Free(result);
    RValue_MakeString(result, text);
}

// The global member that holds a script's method value, made on the first `new` of the script.
const RValue* ScriptConstructor(int32_t script, OwnedValue* made)
{
    const char* name = Function_ScriptHooks().name ? Function_ScriptHooks().name(script) : nullptr;
    if (name && std::strlen(name) > kScriptNamePrefixLength) name += kScriptNamePrefixLength;
    if (GlobalObject && name) {
        const RValue* existing = PTObjectBase_FindMember(GlobalObject, name);
        if (existing && existing->Kind() != VALUE_UNSET) return existing;
    }
    Method_FromFunctionId(made->get(), nullptr, FUNCTION_ID_FIRST_SCRIPT + script);
    RValue* member = GlobalObject && name ? GlobalObject->FindOrCreateValueByName(name) : nullptr;
    if (!member) return made->get();
    GCParentScope parent(GlobalObject);
    RValue_Assign(member, made->get());
    return member;
}

void Construct(RValue* result, PTObjectBase* caller, CScriptRef* constructor, int argc, RValue* args)
{
    PTObjectBase* instance = result->AsObject();
    instance->m_prototype = constructor->m_static;
    GCWriteBarrier(instance, constructor->m_static);
    GCParentScope parent(instance);
    // A compiled constructor's struct takes its script's name, which its statics struct carries,
    // so that instanceof names the constructor; a bytecode constructor's code names its struct.
    if (constructor->m_callCompiled && constructor->m_static && constructor->m_static->m_className)
        Struct_SetClassName(instance, constructor->m_static->m_className);
    if (!(constructor->m_flags & OBJECT_FLAG_CONSTRUCTOR)) {
        Error_RaiseMessage("target function for 'new' must be a constructor");
        return;
    }
    // The members this constructor made last time get slots of the new map's block, in the order
    // they are made: every struct it builds then holds them where the kit's name hints point.
    PTObjectBase_ReserveSlots(instance, constructor->m_builtMembers);
    OwnedValue scratch;
    RValue_MakeUndefined(scratch.get());
    // A constructor that reserves room for members it makes later (after it returns) would
    // otherwise find too few slots every time and have the map made anew.
    MemberReservationScope reservation(instance);
    JS_CallFunctionAs(instance, caller, scratch.get(), constructor, argc, args);
    if (const VariableMap* map = instance->m_variables)
        constructor->m_builtMembers = std::min(std::max(map->count, reservation.Reserved()), CONSTRUCTED_SLOTS_MOST);
}

TWL_BUILTIN(F_Global)
{
    SetObject(result, GlobalObject);
}

TWL_BUILTIN(F_Null)
{
    RValue_Free(result);
    RValue_MakeNull(result);
}

TWL_BUILTIN(F_NullObject)
{
    SetObject(result, nullptr);
}

TWL_BUILTIN(F_GetInstance)
{
    SetObject(result, GetFirstInstanceOf(self, other, RValue_ToInt32(Function_ArgumentOrUnset(argc, args, 0))));
}

TWL_BUILTIN(F_NewObject)
{
    JS_CreateObject(result);
    PTObjectBase* object = result->AsObject();
    // A name without its value (an odd count) or a name that is not a string makes no member.
    for (int i = 0; i + 1 < argc; i += 2)
        if (args[i].Kind() == VALUE_STRING)
            object->AddValue(args[i].AsString(), &args[i + 1], MEMBER_ATTRIBUTES_DEFAULT);
}

TWL_BUILTIN(F_NewProperty)
{
    PTObjectBase* pair = AllocObject(2, VALUE_UNSET, OBJECT_KIND_ACCESSOR, true);
    auto setAccessor = [pair](int slot, const RValue* function) {
        if (function->Kind() != VALUE_OBJECT || !function->AsObject()) return;
        RValue& held = pair->m_slots[slot];
        held.flags = 0;
        held.SetAccessor(function->AsObject());
        GCWriteBarrier(pair, function->AsObject());
    };
    setAccessor(0, Function_ArgumentOrUnset(argc, args, 1));
    setAccessor(1, Function_ArgumentOrUnset(argc, args, 0));
    SetObject(result, pair);
}

TWL_BUILTIN(F_New)
{
    const RValue* callee = Function_ArgumentOrUnset(argc, args, 0);
    if (callee->Kind() != VALUE_OBJECT) {
        if (callee->Kind() != VALUE_UNSET) {
            Error_RaiseMessage("Trying to construct something which isn't an object");
            return;
        }
        const char* message = "Trying to find a constructor which does not exist";
        JS_ThrowReferenceError(message);
        // Nothing else follows here to report the failure, so it is not left at a dropped error.
        if (!ExceptionHook.unwinding) Error_RaiseMessage(message);
        return;
    }
    if (!Object_IsMethod(callee->AsObject())) {
        Error_RaiseMessage("Trying to construct something that isn't a function");
        return;
    }
    auto* function = static_cast<CScriptRef*>(callee->AsObject());
    if (!function->m_construct) {
        Error_RaiseMessage("Trying to construct something that does not have a constructor");
        return;
    }
    GCParentScope parent(function);
    function->m_construct(result, function, other, argc - 1, args + 1);
}

TWL_BUILTIN(F_Typeof)
{
    const RValue* value = Function_ArgumentOrUnset(argc, args, 0);
    const char* name;
    switch (value->Kind()) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_REF:
        name = "number";
        break;
    case VALUE_STRING:
        name = "string";
        break;
    case VALUE_UNDEFINED:
    case VALUE_UNSET:
        name = "undefined";
        break;
    case VALUE_OBJECT:
        name = Object_IsMethod(value->AsObject()) ? "function" : "object";
        break;
    case VALUE_NULL:
        name = "object";
        break;
    case VALUE_BOOL:
        name = "boolean";
        break;
    default:
        name = "[[unknown]]";
        break;
    }
    SetString(result, name);
}

TWL_BUILTIN(F_Instanceof)
{
    const RValue* function = Function_ArgumentOrUnset(argc, args, 0);
    const RValue* tested = Function_ArgumentOrUnset(argc, args, 1);
    if (tested->Kind() == VALUE_UNSET) JS_ThrowReferenceError("lhs of instanceof does not exist");
    if (ExceptionHook.unwinding) return;
    if (function->Kind() == VALUE_UNSET) JS_ThrowReferenceError("rhs of instanceof does not exist");
    if (ExceptionHook.unwinding) return;
    RValue_Free(result);
    RValue_MakeBool(result, false);
    if (function->Kind() != VALUE_OBJECT) {
        Error_RaiseMessage("Trying to look for instances of something which isn't an object");
        return;
    }
    if (!function->AsObject()) return;
    if (!Object_IsMethod(function->AsObject())) {
        Error_RaiseMessage("Trying to find instances of something which isn't a function (2)");
        return;
    }
    auto* method = static_cast<CScriptRef*>(function->AsObject());
    if (!method->m_hasInstance) {
        Error_RaiseMessage("Trying to find instances of something which isn't a function (1)");
        return;
    }
    const int answer = method->m_hasInstance(method, tested);
    if (answer == 2) {
        Error_RaiseMessage("Left-hand side of instanceof is not an object");
        return;
    }
    RValue_MakeBool(result, answer == 1);
}

TWL_BUILTIN(F_Delete)
{
    if (argc >= 1) {
        RValue_Free(&args[0]);
        RValue_MakeUndefined(&args[0]);
    }
    RValue_Free(result);
    RValue_MakeUndefined(result);
}

TWL_BUILTIN(F_CopyStatic)
{
    int32_t id = RValue_ToInt32(Function_ArgumentOrUnset(argc, args, 0));
    if (id >= FUNCTION_ID_FIRST_SCRIPT) id -= FUNCTION_ID_FIRST_SCRIPT;
    PTObjectBase* statics = GetScriptStaticObject(FUNCTION_ID_FIRST_SCRIPT + id);
    PTObjectBase* prototype = self ? self->m_prototype : nullptr;
    if (!statics || !prototype) return;
    if (prototype->m_variables && VariableMap_Find(prototype->m_variables, STATICS_INITIALISED_ID)) return;
    GCParentScope parent(prototype);
    VariableMap_ForEach(statics->m_variables, [prototype](int32_t memberId, RValue* node) {
        if (memberId != STATICS_INITIALISED_ID) RValue_Assign(prototype->FindOrCreateVariable(memberId), node);
    });
}

// The interpreter keeps its try records on its frames; without it there is none to push or pop.
TWL_BUILTIN(F_TryHook)
{
    Exception_InterpreterHooks().tryHook(RValue_ToInt32(Function_ArgumentOrUnset(argc, args, 0)),
                                         RValue_ToInt32(Function_ArgumentOrUnset(argc, args, 1)));
}
TWL_BUILTIN(F_TryUnhook)
{
    Exception_InterpreterHooks().tryUnhook();
}

TWL_BUILTIN(F_Throw)
{
    JS_ThrowValue(Function_ArgumentOrUnset(argc, args, 0));
}

TWL_BUILTIN(F_FinishCatch)
{
    ExceptionHook.pending = 0;
    ExceptionHook.handlerFrame = nullptr;
}

TWL_BUILTIN(F_FinishFinally)
{
    if (!ExceptionHook.pending) return;
    OwnedValue pending;
    RValue_Assign(pending.get(), &ExceptionHook.pendingValue);
    JS_ThrowValue(pending.get());
    RValue_Assign(result, &ExceptionHook.pendingValue);
}

TWL_BUILTIN(F_ExceptionUnhandledHandler)
{
    const RValue* value = Function_ArgumentOrUnset(argc, args, 0);
    OwnedValue handler;
    switch (value->Kind()) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL: {
        const int32_t id = RValue_ToInt32(value);
        if (!RValue_IsCallableFunction(value)) {
            PTError("attempting to call invalid function with script index %d", id);
            return;
        }
        Method_FromFunctionId(handler.get(), nullptr, id);
        break;
    }
    default:
        if (value->Kind() != VALUE_UNDEFINED && !JS_IsCallable(value)) {
            Error_RaiseMessage("argument needs to be callable");
            return;
        }
        RValue_Assign(handler.get(), value);
        break;
    }
    if (UnhandledExceptionHandler.Kind() == VALUE_OBJECT) ObjectContainer_Remove(UnhandledExceptionHandler.AsObject());
    if (handler.get()->Kind() == VALUE_OBJECT) ObjectContainer_Add(handler.get()->AsObject());
    RValue_Assign(result, &UnhandledExceptionHandler);
    RValue_Assign(&UnhandledExceptionHandler, handler.get());
}

TWL_BUILTIN(F_Print)
{
    const RValue* text = Function_ArgumentOrUnset(argc, args, 0);
    if (text->Kind() == VALUE_STRING)
        g_DebugConsole->Output("%s", text->AsString());
    else
        g_DebugConsole->Output("%s", ValueText_Get(text).c_str());
}

TWL_BUILTIN(F_Fail)
{
    const RValue* text = Function_ArgumentOrUnset(argc, args, 0);
    Error_RaiseMessage(text->Kind() == VALUE_STRING ? text->AsString() : ValueText_Get(text).c_str());
}

struct BuiltinRow {
    const char* name;
    BuiltinFunction function;
    int32_t argumentCount;
};

const BuiltinRow kStructFunctions[] = {
    {"@@NewTWLObject@@", F_NewTWLObject, 0},
    {"@@NewTWLArray@@", F_NewTWLArray, 0},
    {"@@This@@", F_This, 0},
    {"@@Other@@", F_Other, 0},
    {"@@Global@@", F_Global, 0},
    {"@@GlobalScope@@", F_Global, 0},
    {"@@Null@@", F_Null, 0},
    {"@@NullObject@@", F_NullObject, 0},
    {"@@GetInstance@@", F_GetInstance, 1},
    {"@@NewObject@@", F_NewObject, 0},
    {"@@NewProperty@@", F_NewProperty, 0},
    {"@@new@@", F_New, 1},
    {"@@typeof@@", F_Typeof, 1},
    {"@@instanceof@@", F_Instanceof, 2},
    {"@@delete@@", F_Delete, 1},
    {"@@CopyStatic@@", F_CopyStatic, 1},
    {"@@try_hook@@", F_TryHook, 2},
    {"@@try_unhook@@", F_TryUnhook, 0},
    {"@@throw@@", F_Throw, 1},
    {"@@finish_catch@@", F_FinishCatch, 0},
    {"@@finish_finally@@", F_FinishFinally, 0},
    {"exception_unhandled_handler", F_ExceptionUnhandledHandler, 1},
    {"$PRINT", F_Print, 1},
    {"$FAIL", F_Fail, 1},
    {"$ERROR", F_Fail, 1},
    {"ERROR", F_Fail, 1},
    {"testFailed", F_Fail, 1},
};

} // namespace

void RegisterStructFunctions()
{
    for (const BuiltinRow& row : kStructFunctions)
        Function_Add(row.name, row.function, row.argumentCount, kBuiltinFlag);
}

TWL_BUILTIN(F_NewTWLObject)
{
    JS_CreateObject(result);
    const RValue* callee = Function_ArgumentOrUnset(argc, args, 0);
    OwnedValue made;
    if (callee->Kind() == VALUE_UNSET) {
        JS_ThrowReferenceError("Trying to find a constructor which does not exist");
        if (ExceptionHook.unwinding) return;
    } else if (callee->Kind() != VALUE_OBJECT) {
        const int32_t id = RValue_ToInt32(callee);
        if (id >= FUNCTION_ID_FIRST_SCRIPT && Script_Exists(id - FUNCTION_ID_FIRST_SCRIPT))
            callee = ScriptConstructor(id - FUNCTION_ID_FIRST_SCRIPT, &made);
    }
    if (!RValue_IsObjectOfKind(callee, OBJECT_KIND_SCRIPTREF)) {
        Error_RaiseMessage("Trying to construct something that isn't a function");
        return;
    }
    Construct(result, self, static_cast<CScriptRef*>(callee->AsObject()), argc > 0 ? argc - 1 : 0,
              argc > 0 ? args + 1 : nullptr);
}

TWL_BUILTIN(F_NewTWLArray)
{
    RefDynamicArrayOfRValue* array = Array_Create();
    // Literals start out shared: the first write through a variable that holds one copies it.
    ++array->m_refCount;
    RValue_Free(result);
    RValue_MakeArray(result, array);
    if (argc <= 0 || !Array_Grow(array, argc)) return;
    CurrentSelfScope noOwner(nullptr);
    GCParentScope parent(self);
    for (int i = argc - 1; i >= 0; --i) RValue_CopyWithRef(&array->m_items[i], &args[i]);
}

TWL_BUILTIN(F_This)
{
    SetObject(result, self);
}

TWL_BUILTIN(F_Other)
{
    SetObject(result, other);
}
