/*
 * Answers script questions about a value by looking at its kind, or for objects at the object kind
 * inside, and writes the answer into result. The anonymous helpers do the shared work: they check
 * an object's kind before a cast, turn a compiled function or code object back into a script
 * index, and pick the self a method binds. Method ids travel both ways through the same numbering,
 * so F_Method and Method_GetFunctionIndex must agree on it. Several built-ins return without
 * writing result when the argument does not fit, so the caller sees whatever result held before
 * the call.
 */
#include "lib/TypeBuiltins.h"

// Methods here are scripts or built-ins: a script is found by its compiled function, or in a
// bytecode data file by its code object, through the script table the runner installs, and a
// built-in by its entry in the function table. Code-index ids (below 100000) name scripts
// through run-time code objects, which only a bytecode interpreter makes; without one no such
// script exists.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/ArgumentGetters.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/MemoryManager.h"
#include "core/Members.h"
#include "core/RValue.h"
#include "core/ScriptConversions.h"
#include "core/ScriptRef.h"
#include "core/WeakRef.h"
#include "lib/MathInternal.h"

namespace {

constexpr int32_t kMatrixElements = 16;
// An id given to F_Method may carry the flag bit above a 24-bit table index. For example 16777221
// is the flag plus 5, and masking leaves entry 5.
constexpr uint32_t kFunctionIdMask = 0x00FFFFFF;
constexpr int32_t kFunctionIdFlagBit = 1 << 24;
constexpr int32_t kNoFunction = -1;
// A method target that names nobody on purpose: the method stays unbound.
constexpr int32_t kUnboundTarget = -16;
// Scripts' compiled names carry this prefix; anonymous structs' class names the second.
constexpr const char* kScriptPrefix = "twl_Script";
constexpr size_t kScriptPrefixSkip = 11; // "twl_Script_"
constexpr const char* kAnonymousStructPrefix = "___struct___";

// instanceof's answer for each object kind other than a plain struct.
struct ObjectKindName {
    int32_t kind;
    const char* name;
};
constexpr ObjectKindName kInstanceofNames[] = {
    {OBJECT_KIND_INSTANCE, "instance"},
    {OBJECT_KIND_ACCESSOR, "accessor"},
    {OBJECT_KIND_SCRIPTREF, "function"},
    {OBJECT_KIND_WEAKREF, "weakref"},
};

void SetTest(RValue* result, bool yes)
{
    Math_SetReal(result, yes ? 1.0 : 0.0);
}

// The null check matters: a value can have the object kind and still hold no object, and callers
// cast or dereference right after a true answer.
bool IsObjectOfKind(const RValue* value, int32_t objectKind)
{
    return value->Kind() == VALUE_OBJECT && value->AsObject() && value->AsObject()->m_kind == objectKind;
}

CScriptRef* AsMethod(const RValue* value)
{
    return IsObjectOfKind(value, OBJECT_KIND_SCRIPTREF) ? static_cast<CScriptRef*>(value->AsObject()) : nullptr;
}

// The index of the script whose compiled entry is function, or whose code object is code,
// searched from the last; -1 for none.
int32_t ScriptOf(CompiledFunction function, const CCode* code)
{
    // The hooks may not be installed, and each one may be absent on its own, so each is tested
    // before it is called.
    const ScriptTableHooks& scripts = Function_ScriptHooks();
    if (!scripts.count) return -1;
    // If two scripts share one compiled function or code object, the higher index wins.
    for (int32_t i = scripts.count() - 1; i >= 0; --i) {
        if (!Script_Exists(i)) continue;
        // The function and code tests come before the compare so that a null argument never
        // matches a script whose own entry is null. A built-in's method passes null for both and
        // so gets -1.
        if (function && scripts.function && scripts.function(i) == function) return i;
        if (code && scripts.code && scripts.code(i) == code) return i;
    }
    return -1;
}

// The method bound to the script, made as the runtime makes a script's methods (of its code
// object in a bytecode data file), named after its script.
void MakeScriptMethod(RValue* result, int32_t script, PTObjectBase* bound)
{
    const ScriptTableHooks& scripts = Function_ScriptHooks();
    if (!Script_Exists(script) || (!scripts.function && !scripts.code)) return;
    Method_OfScript(result, script, bound);
    // The result is checked before the cast, since only a script reference has the fields set
    // below.
    if (!IsObjectOfKind(result, OBJECT_KIND_SCRIPTREF)) return;
    auto* method = static_cast<CScriptRef*>(result->AsObject());
    method->m_className = "method";
    method->m_functionName = scripts.name ? scripts.name(script) : nullptr;
}

// The self a method binds: nobody for undefined, the object for an object, otherwise the first
// instance the target number names. False when the raise for a missing instance returned.
bool ResolveMethodSelf(PTObjectBase* self, PTObjectBase* other, RValue* args, PTObjectBase** bound)
{
    *bound = nullptr;
    const RValue* value = &args[0];
    // Undefined succeeds with bound left null, which differs from a failed lookup: the caller goes
    // on and makes an unbound method.
    if (value->Kind() == VALUE_UNDEFINED) return true;
    if (value->Kind() == VALUE_OBJECT) {
        *bound = value->AsObject();
        return true;
    }
    const int32_t target = PTGetInt32(args, 0);
    *bound = GetFirstInstanceOf(self, other, target);
    // The unbound target counts as success even though no instance was found; any other number
    // without an instance raises.
    if (*bound || target == kUnboundTarget) return true;
    PTError("Unable to find instance for id %d", target);
    return false;
}

const char* InstanceofName(const PTObjectBase* object)
{
    // Object kinds other than a struct are answered from the table alone. A kind missing there
    // gives null, and F_Instanceof then leaves result as it was.
    if (object->m_kind != OBJECT_KIND_STRUCT) {
        for (const ObjectKindName& entry : kInstanceofNames)
            if (entry.kind == object->m_kind) return entry.name;
        return nullptr;
    }
    const char* name = object->m_className;
    if (!name) return object == GlobalObject ? "global" : "<unknown>";
    // The script prefix has to go first, because the anonymous-struct test looks at what remains.
    // "twl_Script_Foo" becomes "Foo", while "twl_Script____struct___12" becomes "___struct___12"
    // and is reported as "struct".
    if (std::strncmp(name, kScriptPrefix, std::strlen(kScriptPrefix)) == 0)
        name += std::min(kScriptPrefixSkip, std::strlen(name)); // a bare prefix leaves ""
    if (std::strncmp(name, kAnonymousStructPrefix, std::strlen(kAnonymousStructPrefix)) == 0) return "struct";
    return name;
}

bool IsWeakRef(const RValue* value)
{
    return IsObjectOfKind(value, OBJECT_KIND_WEAKREF);
}

// The cast is unchecked, so call this only after IsWeakRef has said yes.
bool WeakTargetAlive(const RValue* value)
{
    return static_cast<const CWeakRef*>(value->AsObject())->LiveTarget() != nullptr;
}

// Narrower than is_numeric: a bool or a reference among the elements makes the array no matrix.
bool IsMatrixElement(const RValue& element)
{
    const RValueKind kind = element.Kind();
    return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64;
}

} // namespace

int32_t Method_GetFunctionIndex(const RValue* value)
{
    const CScriptRef* method = AsMethod(value);
    if (!method) return kNoFunction;
    // A method with a script entry never falls through to the built-in search; if its script is
    // not found the answer is -1. Script index 7 gives 100007.
    if (method->m_callCompiled || method->m_callCode) {
        const int32_t script = ScriptOf(method->m_callCompiled, method->m_callCode);
        return script >= 0 ? FUNCTION_ID_FIRST_SCRIPT + script : kNoFunction;
    }
    if (!method->m_callBuiltin) return kNoFunction;
    // Searched from the last entry, so a function registered under several ids reports the highest
    // one.
    for (int32_t id = Function_Count() - 1; id >= 0; --id) {
        FunctionEntry* entry = nullptr;
        if (Code_Function_GetEntry(id, &entry) && entry->function == method->m_callBuiltin) return id;
    }
    return kNoFunction;
}

// ---- Kind tests ----

TWL_BUILTIN(F_IsReal)
{
    SetTest(result, args[0].kind == VALUE_REAL);
}

TWL_BUILTIN(F_IsString)
{
    SetTest(result, args[0].kind == VALUE_STRING);
}

TWL_BUILTIN(F_IsArray)
{
    SetTest(result, args[0].kind == VALUE_ARRAY);
}

TWL_BUILTIN(F_IsPtr)
{
    SetTest(result, args[0].kind == VALUE_PTR);
}

TWL_BUILTIN(F_IsVec3)
{
    SetTest(result, args[0].kind == VALUE_VEC3);
}

TWL_BUILTIN(F_IsUndefined)
{
    SetTest(result, args[0].kind == VALUE_UNDEFINED);
}

TWL_BUILTIN(F_IsInt32)
{
    SetTest(result, args[0].kind == VALUE_INT32);
}

TWL_BUILTIN(F_IsVec4)
{
    SetTest(result, args[0].kind == VALUE_VEC4);
}

TWL_BUILTIN(F_IsInt64)
{
    SetTest(result, args[0].kind == VALUE_INT64);
}

TWL_BUILTIN(F_IsBool)
{
    SetTest(result, args[0].kind == VALUE_BOOL);
}

TWL_BUILTIN(F_IsNumeric)
{
    switch (args[0].Kind()) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF:
        return SetTest(result, true);
    default:
        return SetTest(result, false);
    }
}

TWL_BUILTIN(F_IsMatrix)
{
    const RValue* value = &args[0];
    if (value->Kind() == VALUE_VEC44) return SetTest(result, true);
    // An array value without storage becomes null here and answers 0, like an array of any length
    // but 16.
    const RefDynamicArrayOfRValue* array = value->Kind() == VALUE_ARRAY ? value->AsArray() : nullptr;
    if (!array || array->m_length != kMatrixElements) return SetTest(result, false);
    SetTest(result, std::all_of(array->m_items, array->m_items + kMatrixElements, IsMatrixElement));
}

TWL_BUILTIN(F_IsStruct)
{
    const RValue* value = &args[0];
    // Only instances are excluded, so methods and weak references also answer 1.
    SetTest(result,
            value->Kind() == VALUE_OBJECT && value->AsObject() && value->AsObject()->m_kind != OBJECT_KIND_INSTANCE);
}

TWL_BUILTIN(F_IsMethod)
{
    SetTest(result, JS_IsCallable(&args[0]));
}

TWL_BUILTIN(F_IsNan)
{
    double value = 0.0;
    {
        // Errors are held back only while the argument is read, so asking about an unsuitable
        // value does not raise.
        ErrorSuppressionScope quiet;
        value = PTGetReal(args, 0);
    }
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const uint64_t exponent = bits & 0x7FF0000000000000ull;
    const uint64_t fraction = bits & 0x000FFFFFFFFFFFFFull;
    // A NaN has all exponent bits set and a nonzero fraction. Infinity has the same exponent with
    // a zero fraction, so it answers 0 here.
    SetTest(result, exponent == 0x7FF0000000000000ull && fraction != 0);
}

TWL_BUILTIN(F_IsInfinity)
{
    double value = 0.0;
    {
        ErrorSuppressionScope quiet;
        value = PTGetReal(args, 0);
    }
    SetTest(result, std::isinf(value));
}

TWL_BUILTIN(F_Typeof)
{
    if (args[0].Kind() == VALUE_UNSET) return Error_RaiseMessage("typeof : argument is unset");
    RValue_SetString(result, RValue_KindName(&args[0]));
}

TWL_BUILTIN(F_Instanceof)
{
    if (argc != 1) return Error_RaiseMessage("too many arguments to instanceof");
    if (args[0].Kind() != VALUE_OBJECT || !args[0].AsObject()) return;
    if (const char* name = InstanceofName(args[0].AsObject())) RValue_SetString(result, name);
}

// ---- Conversions ----

TWL_BUILTIN(F_Real)
{
    if (args[0].kind == VALUE_REAL) return Math_SetReal(result, args[0].AsReal());
    Math_SetReal(result, RValue_ToReal(&args[0]));
}

TWL_BUILTIN(F_Bool)
{
    Math_SetBool(result, RValue_ToBool(&args[0]));
}

TWL_BUILTIN(F_Int64)
{
    // The argument is converted before result is freed, so the conversion still reads a whole
    // value if both are the same one.
    const int64_t value = RValue_ToInt64(&args[0]);
    RValue_Free(result);
    RValue_MakeInt64(result, value);
}

TWL_BUILTIN(F_Ptr)
{
    void* pointer = RValue_ToPtr(&args[0]);
    RValue_Free(result);
    RValue_MakePtr(result, pointer);
}

TWL_BUILTIN(F_PtAsm)
{
    MemoryManager::Free(PTStrDup(PTGetString(args, 0)));
}

// ---- Methods ----

TWL_BUILTIN(F_Method)
{
    PTObjectBase* bound = nullptr;
    if (!ResolveMethodSelf(self, other, args, &bound)) return;

    if (args[1].Kind() == VALUE_OBJECT) {
        const CScriptRef* function = AsMethod(&args[1]);
        // A method value is rebound by finding its script and making a new method; the one passed
        // in is not changed. A built-in's method has no script, so result stays unwritten.
        const int32_t script = function ? ScriptOf(function->m_callCompiled, function->m_callCode) : -1;
        if (script >= 0) MakeScriptMethod(result, script, bound);
        return;
    }
    const int32_t id = PTGetInt32(args, 1);
    if (id == kNoFunction) return;
    FunctionEntry* entry = nullptr;
    // The function table is tried first, and an id such as 100003 reaches the script branch only
    // because this lookup fails.
    if (Code_Function_GetEntry(int32_t(uint32_t(id) & kFunctionIdMask), &entry)) {
        // A built-in never takes a self, whatever the call asked to bind.
        Math_SetObject(result, JS_CreateFunctionObject(entry->function, entry->argumentCount, false));
        result->flags = 1;
        return;
    }
    // A flagged id can only mean a table entry, so one that failed the lookup must not be taken
    // for a script number.
    if (id & kFunctionIdFlagBit) return;
    if (id >= FUNCTION_ID_FIRST_SCRIPT) MakeScriptMethod(result, id - FUNCTION_ID_FIRST_SCRIPT, bound);
}

TWL_BUILTIN(F_MethodGetIndex)
{
    if (!JS_IsCallable(&args[0])) return;
    Math_SetReal(result, double(Method_GetFunctionIndex(&args[0])));
}

TWL_BUILTIN(F_MethodGetSelf)
{
    if (!JS_IsCallable(&args[0])) return;
    const CScriptRef* method = AsMethod(&args[0]);
    if (!method || method->m_boundSelf.Kind() != VALUE_OBJECT || !method->m_boundSelf.AsObject()) return;
    PTObjectBase* bound = method->m_boundSelf.AsObject();
    // A bound instance is handed back as its id number, any other bound object as the object
    // itself.
    if (bound->m_kind == OBJECT_KIND_INSTANCE) return Math_SetReal(result, double(Instance_IdOf(bound)));
    RValue_Copy(result, &method->m_boundSelf);
}

// ---- Weak references ----

TWL_BUILTIN(F_WeakRefCreate)
{
    if (argc != 1) return Error_RaiseMessage("incorrect number of arguments to weak_ref_create");
    if (args[0].Kind() != VALUE_OBJECT || !args[0].AsObject())
        return Error_RaiseMessage("invalid argument passed to weak_ref_create");
    PTObjectBase* target = args[0].AsObject();
    auto* weak = new CWeakRef();
    // The link is made on both sides: the reference gets its target, and the target is told of the
    // reference.
    CWeakRef::SetTarget(weak, target);
    target->AddWeakRef(weak);
    Math_SetObject(result, weak);
}

TWL_BUILTIN(F_WeakRefAlive)
{
    if (argc != 1) return Error_RaiseMessage("incorrect number of arguments to weak_ref_alive");
    if (IsWeakRef(&args[0])) Math_SetBool(result, WeakTargetAlive(&args[0]));
}

TWL_BUILTIN(F_WeakRefAnyAlive)
{
    if (argc < 1 || argc > 3) return Error_RaiseMessage("incorrect number of arguments to weak_ref_any_alive");
    if (args[0].Kind() != VALUE_ARRAY)
        return Error_RaiseMessage("first argument to weak_ref_any_alive is not an array");
    const RefDynamicArrayOfRValue* array = args[0].AsArray();
    if (!array) return Error_RaiseMessage("array passed to weak_ref_any_alive is invalid");

    // Kept in 64 bits so that adding extreme 32-bit offsets and lengths cannot overflow.
    int64_t offset = argc >= 2 ? PTGetInt32(args, 1) : 0;
    int64_t length = argc >= 3 ? PTGetInt32(args, 2) : array->m_length;
    // A negative offset uses up part of the length: offset -2 with length 5 checks the first 3
    // elements.
    if (offset < 0) {
        length += offset;
        offset = 0;
    }
    // The run is cut at the array's end: with 5 elements, offset 3 and length 10 leave 2. An empty
    // run returns without an answer rather than false.
    length = std::min(length, int64_t(array->m_length) - offset);
    if (offset >= array->m_length || length <= 0) return;

    bool anyAlive = false;
    for (int64_t i = offset; i < offset + length; ++i) {
        const RValue* element = &array->m_items[i];
        // One element that is not a weak reference makes the whole answer undefined.
        if (!IsWeakRef(element)) return;
        // The loop goes on after a live target is found, because a later element that is no weak
        // reference still has to cancel the answer.
        anyAlive = anyAlive || WeakTargetAlive(element);
    }
    Math_SetBool(result, anyAlive);
}
