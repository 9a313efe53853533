// Calls from bytecode. Built-ins and extension functions run to completion inside the handler;
// a bytecode script is only entered: its call frame goes on the same value stack and the run loop
// goes on in its code until its ret or exit comes back (vm/VMExec.cpp).
//
// Arguments are pushed last first, so argument 0 is on top and argument i lies 16 x i bytes above
// it; every call leaves one value where its highest argument was (or pushes one without any).

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/ArgumentGetters.h"
#include "core/CompiledServices.h"
#include "core/Console.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "core/Exceptions.h"
#include "core/FunctionTable.h"
#include "core/GC.h"
#include "core/Members.h"
#include "core/RValue.h"
#include "core/ScriptFrame.h"
#include "core/ScriptRef.h"
#include "core/VariableAccess.h"
#include "core/VariableMap.h"
#include "core/VariableNames.h"
#include "core/TempValueArena.h"
#include "runner/data/Code.h"
#include "runner/data/CommandLine.h"
#include "runner/world/Script.h"
#include "vm/CodeChunk.h"
#include "vm/VMBuffer.h"
#include "vm/VMExec.h"
#include "vm/VMFrame.h"
#include "vm/VMHandlers.h"
#include "vm/VMMethodCode.h"
#include "vm/VMOperands.h"

namespace {

void SetUndefined(RValue* slot)
{
    slot->SetRawPayload(0);
    slot->flags = 0;
    slot->kind = VALUE_UNDEFINED;
}

// Stack slots are only 4-aligned (items are packed without gaps): values there are read and
// written through copies.
void FreeAt(const uint8_t* at)
{
    RValue value = VM_LoadValue(at);
    RValue_Free(&value);
}

void StoreUndefined(uint8_t* at)
{
    RValue undefined;
    SetUndefined(&undefined);
    VM_StoreValue(at, undefined);
}

// The n arguments at sp copied for a native function: padded with undefined up to minimum, and
// what the function leaves in them goes back to the slots, as if it had run on them.
class CopiedArguments {
public:
    CopiedArguments(uint8_t* sp, int32_t n, int32_t minimum)
        : m_sp(sp), m_n(n), m_block(0, static_cast<const RValue*>(nullptr), n > minimum ? n : minimum)
    {
        if (n > 0) std::memcpy(static_cast<void*>(m_block.data()), sp, 16 * size_t(n));
    }
    ~CopiedArguments()
    {
        if (m_n > 0) std::memcpy(m_sp, static_cast<const void*>(m_block.data()), 16 * size_t(m_n));
    }
    CopiedArguments(const CopiedArguments&) = delete;
    CopiedArguments& operator=(const CopiedArguments&) = delete;
    RValue* data() { return m_block.data(); }

private:
    uint8_t* m_sp;
    int32_t m_n;
    BuiltinArgumentBlock m_block;
};

// Calls call with the n arguments at sp as an array of values: the stack's own slots when they
// are 8-aligned and hold at least minimum values, else a copy (an odd number of 4-byte items
// below them, or a short call, whose built-in would otherwise read its missing arguments from
// the caller's items or a frame header).
template <class Call>
void WithNativeArguments(uint8_t* sp, int32_t n, int32_t minimum, Call call)
{
    const bool aligned = (reinterpret_cast<uintptr_t>(sp) & (alignof(RValue) - 1)) == 0;
    if ((aligned || n == 0) && n >= minimum) {
        call(reinterpret_cast<RValue*>(sp));
        return;
    }
    CopiedArguments copy(sp, n, minimum);
    call(copy.data());
}

// Releases the n argument slots and moves the result where the highest of them was (pushed when
// there were none); the caller's stack position after the call. A call that threw to a try block
// leaves no result: the run loop moves the stack to the try point.
uint8_t* PutResult(uint8_t* sp, int32_t n, RValue result)
{
    if (ExceptionHook.unwinding) {
        for (int32_t i = 0; i < n; ++i) {
            FreeAt(sp + 16 * i);
            StoreUndefined(sp + 16 * i);
        }
        RValue_Free(&result);
        return sp;
    }
    for (int32_t i = 0; i < n; ++i) FreeAt(sp + 16 * i);
    uint8_t* slot = n > 0 ? sp + 16 * (n - 1) : sp - 16;
    VM_StoreValue(slot, result);
    return slot;
}

// gcParent: the fast path's bracket, so that what the built-in stores is recorded under no parent.
uint8_t* CallBuiltin(int32_t id, int32_t n, uint8_t* sp, VMExecContext* context, bool gcParent)
{
    if (id < 0 || id >= g_BuiltinTable.count) {
        VM_RuntimeError(context, "call of built-in %d, which does not exist", id);
        return sp;
    }
    FunctionEntry* entry = &g_BuiltinTable.entries[id];
    const char* name = Function_EntryName(entry);
    VM_CheckNativeStack(name);
    RValue result;
    SetUndefined(&result);
    context->builtinArguments = sp;
    WithNativeArguments(sp, n, entry->argumentCount, [&](RValue* args) {
        ScriptFrameScope frame(name);
        frame.SetLine(-1);
        CurrentSelfScope owner(CurrentSelf);
        CurrentBuiltinScope running(entry);
        if (gcParent) PushGCParent(nullptr);
        entry->function(&result, context->self, context->other, n, args);
        if (gcParent) PopGCParent(1);
    });
    g_VMCurrentContext = context;
    TempValueArena_Reset();
    return PutResult(sp, n, result);
}

uint8_t* CallExtension(int32_t id, int32_t n, uint8_t* sp, VMExecContext* context)
{
    RValue result;
    SetUndefined(&result);
    WithNativeArguments(sp, n, 0, [&](RValue* args) {
        std::vector<RValue*> pointers(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) pointers[size_t(i)] = &args[i];
        CallExtensionFunction(context->self, context->other, &result, n, id, pointers.data());
    });
    g_VMCurrentContext = context;
    return PutResult(sp, n, result);
}

uint8_t* CallScriptId(int32_t id, int32_t n, uint8_t* sp, VMExecContext* context)
{
    return VM_CallScript(VM_ScriptCode(id - FUNCTION_ID_FIRST_SCRIPT), n, sp, context, nullptr);
}

// callv that calls nothing: the function value, the target and the arguments give one undefined
// result, as every call leaves one, so the code after it finds the items it was verified for.
uint8_t* CallNothing(int32_t n, uint8_t* sp)
{
    FreeAt(sp);
    FreeAt(sp + 16);
    RValue undefined;
    SetUndefined(&undefined);
    return PutResult(sp + 32, n, undefined);
}

// The self of a callv from its target value: an object itself, else the first instance the
// number names; null for none.
PTObjectBase* TargetOf(const RValue& target, VMExecContext* context)
{
    if (target.Kind() == VALUE_OBJECT) return target.AsObject();
    RValue copy = target;
    return GetFirstInstanceOf(context->self, context->other, RValue_ToInt32(&copy));
}

// A bytecode script entered for the chosen self (the caller's when none is found); F and T, below
// the arguments, are released first, since the frame header goes where they were.
uint8_t* EnterForSelf(CCode* code, PTObjectBase* chosen, int32_t n, uint8_t* sp, VMExecContext* context)
{
    FreeAt(sp);
    FreeAt(sp + 16);
    StoreUndefined(sp);
    StoreUndefined(sp + 16);
    const int32_t depth = context->callDepth;
    uint8_t* entered = VM_CallScript(code, n, sp + 32, context, nullptr);
    if (context->callDepth > depth && chosen != nullptr) {
        context->self = chosen;
        CurrentSelf = chosen;
    }
    return entered;
}

// More arguments than this from a method's bound list or its "length" are not taken: a script
// declares at most this many.
constexpr int32_t kMethodArgumentLimit = VM_ARGUMENTS_COUNT_MASK;

// A member name callv reads of method values, its id looked up once per generation of the
// variable registry (a name it does not know, once for each size of its name map).
struct MethodMemberName {
    const char* text;
    uint32_t generation = 0;
    uint32_t names = 0;
    int32_t id = -1;
};
MethodMemberName s_boundArgumentsName{"[[BoundArgs]]"};
MethodMemberName s_lengthName{"length"};

bool HasMembers(const PTObjectBase* object)
{
    return object != nullptr &&
           (object->m_slots != nullptr || (object->m_variables != nullptr && object->m_variables->count > 0));
}

int32_t MemberNameId(PTObjectBase* object, MethodMemberName* name)
{
    if (name->generation != g_VariableGeneration || (name->id < 0 && name->names != Code_Variable_NameCount())) {
        name->id = Code_Variable_Find(object, name->text);
        name->generation = g_VariableGeneration;
        name->names = Code_Variable_NameCount();
    }
    return name->id;
}

// The method's member of that name, its own or its prototype's: none, with nothing looked up,
// for a method holding no members and with no prototype holding any (a script's method value).
const RValue* MethodMember(CScriptRef* method, MethodMemberName* name)
{
    if (!HasMembers(method) && !HasMembers(method->m_prototype)) return nullptr;
    return PTObjectBase_FindMemberById(method, MemberNameId(method, name));
}

// The prototype last found to hold neither "[[BoundArgs]]" nor "length" of its own, as its member
// map's shape stood then: a shape is never stamped twice, so the same shape is the same members.
struct CheckedPrototype {
    const PTObjectBase* object = nullptr;
    uint64_t shape = 0;
    uint32_t generation = 0;
};
CheckedPrototype s_checkedPrototype;

// Whether a method holding no members of its own finds neither name on its prototype (the
// shared method prototype, which holds toString only), looked up once per change of that prototype.
bool PrototypeAddsNothing(PTObjectBase* prototype)
{
    if (prototype == nullptr) return true;
    if (prototype->m_slots != nullptr || prototype->m_variables == nullptr) return !HasMembers(prototype);
    const uint64_t shape = prototype->m_variables->shape;
    const CheckedPrototype& checked = s_checkedPrototype;
    if (shape != 0 && checked.object == prototype && checked.shape == shape && checked.generation == g_VariableGeneration)
        return true;
    const int32_t bound = MemberNameId(prototype, &s_boundArgumentsName);
    const int32_t length = MemberNameId(prototype, &s_lengthName);
    if ((bound >= 0 && prototype->FindVariable(bound) != nullptr) ||
        (length >= 0 && prototype->FindVariable(length) != nullptr))
        return false;
    s_checkedPrototype = {prototype, shape, g_VariableGeneration};
    return true;
}

// A bound method's "[[BoundArgs]]": an object whose member 1 is an object with one bound argument
// a slot, in order; the count taken of them into *count (0 when the member has another shape).
PTObjectBase* BoundArgumentList(CScriptRef* method, int32_t* count)
{
    *count = 0;
    const RValue* holder = MethodMember(method, &s_boundArgumentsName);
    if (holder == nullptr || holder->Kind() != VALUE_OBJECT || holder->AsObject() == nullptr) return nullptr;
    PTObjectBase* box = holder->AsObject();
    const RValue* list = box->m_slots != nullptr && box->m_slotCount > 1 ? &box->m_slots[1] : box->FindVariable(1);
    if (list == nullptr || list->Kind() != VALUE_OBJECT || list->AsObject() == nullptr) return nullptr;
    PTObjectBase* values = list->AsObject();
    if (values->m_slots == nullptr) return nullptr;
    *count = values->m_slotCount < kMethodArgumentLimit ? values->m_slotCount : kMethodArgumentLimit;
    return values;
}

// The bound arguments as referenced copies into *out.
void BoundArgumentsOf(CScriptRef* method, std::vector<RValue>* out)
{
    int32_t count = 0;
    PTObjectBase* values = BoundArgumentList(method, &count);
    if (values == nullptr) return;
    out->resize(size_t(count));
    for (int32_t i = 0; i < count; ++i) RValue_CopyWithRef(&(*out)[size_t(i)], &values->m_slots[i]);
}

// A method's "length" member, the count a bytecode method is entered with at least; 0 without one.
int32_t DeclaredLength(CScriptRef* method)
{
    const RValue* length = MethodMember(method, &s_lengthName);
    if (length == nullptr || length->Kind() != VALUE_REAL) return 0;
    const double declared = length->AsReal();
    if (!(declared > 0)) return 0;
    return declared < kMethodArgumentLimit ? int32_t(declared) : kMethodArgumentLimit;
}

// callv: the function value F on top, the target value T below it, then the n arguments.
uint8_t* CallValue(int32_t n, uint8_t* sp, VMExecContext* context)
{
    const RValue loaded = VM_LoadValue(sp);
    const RValue* const function = &loaded;
    const RValue target = VM_LoadValue(sp + 16);
    uint8_t* const args = sp + 32;
    switch (function->Kind()) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL: {
        // A number names a built-in or a script, called as an unbound method of it would be.
        const int32_t g = RValue_ToInt32(function);
        if (g >= 0 && g < g_BuiltinTable.count) {
            PTObjectBase* chosen = TargetOf(target, context);
            if (chosen == nullptr) {
                RValue copy = target;
                PTError("Unable to get object for index %d\n", RValue_ToInt32(&copy));
                return CallNothing(n, sp);
            }
            PTObjectBase* const caller = context->self;
            context->self = chosen;
            FreeAt(sp + 16);
            uint8_t* after = CallBuiltin(g, n, args, context, true);
            context->self = caller;
            return after;
        }
        CCode* code = g >= FUNCTION_ID_FIRST_SCRIPT ? VM_ScriptCode(g - FUNCTION_ID_FIRST_SCRIPT) : nullptr;
        if (code != nullptr && code->m_buffer != nullptr)
            return EnterForSelf(code, TargetOf(target, context), n, sp, context);
        PTError("attempting to call invalid function with script index %d", g);
        return CallNothing(n, sp);
    }
    case VALUE_OBJECT:
        break;
    case VALUE_UNSET:
        JS_ThrowReferenceError("Invalid callv target");
        return CallNothing(n, sp);
    default:
        if (!BadRefs_Ignored()) PTError("Invalid callv target #2");
        return CallNothing(n, sp);
    }
    PTObjectBase* object = function->AsObject();
    if (object == nullptr || object->m_kind != OBJECT_KIND_SCRIPTREF) {
        if (!BadRefs_Ignored()) PTError("Invalid callv target #2");
        return CallNothing(n, sp);
    }
    auto* method = static_cast<CScriptRef*>(object);
    PTObjectBase* const bound = method->m_boundSelf.Kind() == VALUE_OBJECT ? method->m_boundSelf.AsObject() : nullptr;
    const bool script =
        method->m_callCode != nullptr && (method->m_callCode->m_buffer != nullptr || CodeChunk_Bind(method->m_callCode));
    if (!script && method->m_callBuiltin == nullptr && method->m_callCompiled == nullptr) {
        PTError("Invalid callv target #1");
        return CallNothing(n, sp);
    }
    PTObjectBase* chosen = bound != nullptr ? bound : TargetOf(target, context);
    if (!script && chosen == nullptr) {
        RValue copy = target;
        PTError("Unable to get object for index %d\n", RValue_ToInt32(&copy));
        return CallNothing(n, sp);
    }
    // The bound arguments go before the given ones, into the slots of F and T and below them; a
    // bytecode method declaring more ("length") gets undefined for the rest.
    std::vector<RValue> boundArguments;
    if (bound != nullptr) BoundArgumentsOf(method, &boundArguments);
    const int32_t m = int32_t(boundArguments.size());
    const int32_t length = script ? DeclaredLength(method) : 0;
    const int32_t padding = length > n + m ? length - (n + m) : 0;
    FreeAt(sp);
    FreeAt(sp + 16);
    StoreUndefined(sp);
    StoreUndefined(sp + 16);
    if (m + padding > 0) sp = VM_EnsureStack(sp, 16 * (m + padding), context);
    uint8_t* first = sp + 32 - 16 * m;
    for (int32_t i = 0; i < m; ++i) std::memcpy(static_cast<void*>(first + 16 * i), &boundArguments[size_t(i)], 16);
    n += m;
    if (padding > 0) {
        uint8_t* moved = first - 16 * padding;
        std::memmove(moved, first, 16 * size_t(n));
        for (int32_t i = n; i < n + padding; ++i) StoreUndefined(moved + 16 * i);
        first = moved;
        n += padding;
    }
    if (script) {
        PTObjectBase* scope = method->m_enclosingScope.Kind() == VALUE_OBJECT ? method->m_enclosingScope.AsObject()
                                                                              : nullptr;
        const int32_t depth = context->callDepth;
        uint8_t* entered = VM_CallScript(method->m_callCode, n, first, context, nullptr);
        if (context->callDepth > depth) {
            if (chosen != nullptr) {
                context->self = chosen;
                CurrentSelf = chosen;
            }
            if (scope != nullptr && context->locals != nullptr) {
                context->locals->m_previous = scope;
                GCWriteBarrier(context->locals, scope);
            }
        }
        return entered;
    }
    RValue result;
    SetUndefined(&result);
    WithNativeArguments(first, n, 0, [&](RValue* passed) {
        ScriptFrameScope frame(method->m_functionName != nullptr ? method->m_functionName : "method");
        frame.SetLine(-1);
        CurrentSelfScope owner(CurrentSelf);
        PushGCParent(nullptr);
        if (method->m_callBuiltin != nullptr) {
            method->m_callBuiltin(&result, chosen, context->other, n, passed);
        } else {
            std::vector<RValue*> pointers(static_cast<size_t>(n));
            for (int32_t i = 0; i < n; ++i) pointers[size_t(i)] = &passed[i];
            method->m_callCompiled(chosen, context->other, &result, n, pointers.data());
        }
        PopGCParent(1);
    });
    g_VMCurrentContext = context;
    TempValueArena_Reset();
    return PutResult(first, n, result);
}

} // namespace

bool VM_MethodAddsNoArguments(CScriptRef* method, int32_t n)
{
    if (!HasMembers(method) && PrototypeAddsNothing(method->m_prototype)) return true;
    int32_t bound = 0;
    BoundArgumentList(method, &bound);
    return bound == 0 && DeclaredLength(method) <= n;
}

void VM_RunMethodCode(PTObjectBase* self, PTObjectBase* other, RValue* result, CScriptRef* method, int argc,
                      RValue* args)
{
    CCode* code = method->m_callCode;
    if (!CodeChunk_Bind(code)) return;
    const int32_t given = argc > 0 && args != nullptr ? argc : 0;
    const int32_t length = DeclaredLength(method);
    // The padded list holds the given values themselves (moved, not referenced) and gives them
    // back after the run; the padding it made is its own to release.
    std::vector<RValue> padded;
    RValue* passed = args;
    int32_t count = given;
    if (length > given) {
        padded.resize(size_t(length));
        if (given > 0) std::memcpy(static_cast<void*>(padded.data()), args, 16 * size_t(given));
        for (int32_t i = given; i < length; ++i) SetUndefined(&padded[size_t(i)]);
        passed = padded.data();
        count = length;
    }
    PTObjectBase* locals = nullptr;
    if (method->m_enclosingScope.Kind() == VALUE_OBJECT && method->m_enclosingScope.AsObject() != nullptr) {
        // Borrowed by the activation; the collector takes it once the run has let it go.
        locals = MakeLocalsObject(code->m_locals);
        locals->m_previous = method->m_enclosingScope.AsObject();
        GCWriteBarrier(locals, locals->m_previous);
    }
    VM::Exec(code, self, other, result, locals, count, passed);
    if (passed != args) {
        if (given > 0) std::memcpy(static_cast<void*>(args), padded.data(), 16 * size_t(given));
        for (int32_t i = given; i < length; ++i) RValue_Free(&padded[size_t(i)]);
    }
}

CCode* VM_ScriptCode(int32_t index)
{
    if (VMExec_Hooks().scriptCode) return VMExec_Hooks().scriptCode(index);
    CScript* script = Script_GetByIndex(index);
    CCode* code = script != nullptr ? script->GetCode() : nullptr;
    // A script of the data file's bytecode gets its buffer at its first call.
    if (code != nullptr && code->m_buffer == nullptr) CodeChunk_Bind(code);
    return code;
}

uint8_t* VM_CallScript(CCode* code, int32_t n, uint8_t* sp, VMExecContext* context, PTObjectBase* locals)
{
    if (code == nullptr) {
        VM_RuntimeError(context, "call to non-existent script\n");
        return sp;
    }
    VMBuffer* buffer = code->m_buffer;
    if (buffer == nullptr) {
        // No bytecode to enter: the call gives undefined, as one item in place of its arguments.
        RValue undefined;
        SetUndefined(&undefined);
        return PutResult(sp, n, undefined);
    }
    if (g_Switches.scriptTrace)
        g_DebugConsole->Output("script call = %s\n", code->m_name != nullptr ? code->m_name : "");
    const int32_t declared = buffer->m_arguments & VM_ARGUMENTS_COUNT_MASK;
    const int32_t missing = declared > n ? declared - n : 0;
    const int32_t room = 16 * missing + int32_t(sizeof(VMFrameHeader)) + 4;
    if (sp - room < context->stackBlock + VM_STACK_MARGIN) sp = VM_EnsureStack(sp, room, context);
    if (context->endedByError) {
        // The stack passed its limit: nothing is entered, and the run ends.
        RValue undefined;
        SetUndefined(&undefined);
        return PutResult(sp, n, undefined);
    }
    if (missing > 0) {
        // The arguments move down so that the slots of the missing ones follow them, where a call
        // with all of them pushed would have put them.
        uint8_t* moved = sp - 16 * missing;
        std::memmove(moved, sp, 16 * size_t(n));
        for (int32_t i = n; i < declared; ++i) StoreUndefined(moved + 16 * i);
        sp = moved;
        n = declared;
    }
    // Below an odd number of 4-byte items the arguments would lie on a slot that is not 8-aligned:
    // they move 4 bytes down, so that the frame header and the argument values, which the callee
    // reads in place, are aligned. The caller's result goes back up by as much (VM::PopFrame).
    uint32_t shift = 0;
    if ((reinterpret_cast<uintptr_t>(sp) & (alignof(VMFrameHeader) - 1)) != 0) {
        shift = 4;
        std::memmove(sp - shift, sp, 16 * size_t(n));
        sp -= shift;
    }

    VMFrameHeader* header = VM_SaveCaller(sp, shift, context);
    VM_EnterCode(code, buffer, header, sp, n, context);
    CurrentSelf = context->self;
    // A callee borrows the locals object it is given; without one it makes its own, released
    // when it returns, unless its code is marked as using none or reaches none.
    if (locals != nullptr || (buffer->m_arguments & VM_CODE_FLAG_NO_LOCALS) != 0 || !VM_NeedsLocals(buffer, context)) {
        context->locals = locals;
        context->localsBorrowed = 1;
    } else {
        context->locals = VM_MakeLocals(buffer->m_locals);
        context->localsBorrowed = 0;
    }
    ++context->callDepth;
    return reinterpret_cast<uint8_t*>(header);
}

TWL_VM_HANDLER(DoCall)
{
    const int32_t n = VM_Immediate(word);
    if (VM_FirstType(word) == VM_TYPE_VARIABLE) return CallValue(n, sp, context);
    if (VM_FirstType(word) != VM_TYPE_INT) {
        VM_RuntimeError(context, "DoCall :: Execution Engine type error");
        return sp;
    }
    int32_t id;
    std::memcpy(&id, operand, 4);
    if (id == VM_FUNCTION_CALL_BY_INDEX) {
        // Argument 0 names the script; the others are its arguments.
        const RValue named = VM_LoadValue(sp);
        const int32_t script = PTGetInt32(&named, 0);
        FreeAt(sp);
        return VM_CallScript(VM_ScriptCode(script - FUNCTION_ID_FIRST_SCRIPT), n - 1, sp + 16, context, nullptr);
    }
    // core/FunctionTable numbers extension function 0 as 500000.
    if (id >= FUNCTION_ID_FIRST_EXTENSION) return CallExtension(id, n, sp, context);
    if (id >= FUNCTION_ID_FIRST_SCRIPT) return CallScriptId(id, n, sp, context);
    return CallBuiltin(id, n, sp, context, false);
}

TWL_VM_HANDLER(VM_CallBuiltinFast)
{
    int32_t id;
    std::memcpy(&id, operand, 4);
    return CallBuiltin(id, VM_Immediate(word), sp, context, true);
}

TWL_VM_HANDLER(VM_CallScriptFast)
{
    int32_t id;
    std::memcpy(&id, operand, 4);
    return CallScriptId(id, VM_Immediate(word), sp, context);
}
