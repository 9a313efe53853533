/*
 * Runs the interpreter's pushes and pops of variables and finds the statics struct of the running
 * code. A handler decodes the instruction's reference word into an Access, taking index and target
 * items off the stack, and first tries a member look-up through a kept hint. Where that does not
 * apply nothing has changed yet, and the general route switches on the target and passes the read
 * or store to the matching service. Failures come back through the return value, a stop flag and
 * shared error records, which are cleared before the general access and read after it to choose
 * the report. The stack grows down.
 */
#include "vm/VMVariables.h"

#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

#include "core/Array.h"
#include "core/BuiltinVariables.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "core/Exceptions.h"
#include "core/FunctionTable.h"
#include "core/GC.h"
#include "core/InstanceProvider.h"
#include "core/Members.h"
#include "core/ObjectTable.h"
#include "core/OwnedValue.h"
#include "core/RValue.h"
#include "core/ScriptConversions.h"
#include "core/VariableAccess.h"
#include "core/VariableMap.h"
#include "core/VariableNames.h"
#include "runner/data/StringTable.h"
#include "vm/VMExec.h"
#include "vm/VMHandlers.h"
#include "vm/VMMemberHint.h"
#include "vm/VMOperands.h"

namespace {

// Target values handled here beside the VM_TARGET_ ones. ReadByTarget, WriteByTarget and
// DeleteByTarget switch on them, so they must agree with the targets that running code carries in
// its instructions or leaves on its stack.
constexpr int32_t kTargetLocalOrSelf = -8;
constexpr int32_t kTargetScopeChain = -11;
constexpr int32_t kTargetEnclosingScopes = -12;
constexpr int32_t kTargetEnclosingArgument = -13;
constexpr int32_t kTargetNone = -14;
// Upper end, itself excluded, of the ids that VM_TARGET_BUILTIN sends to the built-in table. If
// argument_relative were 100, ids 100 to 9999 would go to the table and 10000 would be looked up
// as a member of self.
constexpr int32_t kBuiltinIdLimit = 10000;

// Statics structs by code object (or by buffer, for a run without one); the root container
// keeps the structs alive while the game runs. Each is kept with its object-table slot: a struct
// no longer in its slot is gone (a runtime reset frees the root container, and a later code
// object may have the same address), so it is never read.
struct KeptStatics {
    PTObjectBase* statics;
    int32_t slot;
};
std::unordered_map<const void*, KeptStatics> s_statics;

const void* StaticsKey(const VMExecContext* context)
{
    return context->codeObject != nullptr ? static_cast<const void*>(context->codeObject)
                                           : static_cast<const void*>(context->buffer);
}

// The id of "argument_relative": `argument` is the next id, `argument0` and up follow.
int32_t ArgumentRelativeId()
{
    // Looked up by name at each call. Callers test the result for a negative value before they
    // count ids from it.
    return FindBuiltinVariable("argument_relative");
}

const char* NameOf(int32_t id)
{
    return Code_Variable_GetName(nullptr, id);
}

// The member of id as it stands: the slot array's, else the map's; null when absent.
RValue* MemberOf(PTObjectBase* object, int32_t id)
{
    // An id inside the slot array gets a pointer even when its slot is unset, so a caller that
    // cares must test the kind as well as the pointer. An id past the slots falls through to the
    // map.
    if (object->m_slots != nullptr && id >= 0 && id < object->m_slotCount) return &object->m_slots[id];
    if (object->m_variables == nullptr) return nullptr;
    return object->FindVariable(id);
}

// A locals object's (or scope's) slot for a local's id, made when absent.
RValue* LocalSlot(PTObjectBase* locals, int32_t id)
{
    // Local ids start at VARIABLE_ID_FIRST_NAMED while slots start at 0, so the id
    // VARIABLE_ID_FIRST_NAMED + 5 is slot 5. A lower id would give a negative slot number.
    return locals->GetOrCreateSlot(id - VARIABLE_ID_FIRST_NAMED);
}

bool HasSlots(const PTObjectBase* object)
{
    return object != nullptr && object->m_slots != nullptr;
}

// The object index of an instance; -1 for anything else (a struct, the global object).
int32_t ObjectIndexOf(const PTObjectBase* instance)
{
    IInstanceProvider* provider = InstanceProvider_Get();
    if (provider == nullptr || instance == nullptr || instance->m_kind != OBJECT_KIND_INSTANCE) return -1;
    return provider->ObjectIndexOf(instance);
}

const char* ObjectName(int32_t objectIndex)
{
    IInstanceProvider* provider = InstanceProvider_Get();
    const char* name = provider != nullptr ? provider->ObjectName(objectIndex) : nullptr;
    // The result goes straight into %s formats, so a missing provider or name becomes a text and
    // not a null pointer.
    return name != nullptr ? name : "<undefined>";
}

// The decoded variable reference of a push or pop, and the items popped for it.
struct Access {
    int32_t id = 0;
    // ARRAY_INDEX_NONE means the whole variable, not an element of it. pushv and popv keep this
    // default, since they carry no reference word.
    int32_t index = ARRAY_INDEX_NONE;
    int32_t target = 0;
    bool chained = false;
    // Set only when the reference has both the no-index and the chained bit; the getters receive
    // it beside chained.
    bool second = false;
    uint32_t* hint = nullptr; // the instruction's member hint; null for pushv and popv
};

// Where each member push and pop last found its member in the member map, kept per instruction
// (by the address of its operand word) as the kit's names keep theirs: a slot of the map's block,
// or an entry. Two instructions that share an entry of the table only cost each other a look-up,
// never a wrong member: a hint is taken only where it finds the id.
constexpr uintptr_t kMemberHints = 4096;
uint32_t s_memberHints[kMemberHints];

uint32_t* MemberHintOf(const uint8_t* operand)
{
    // Operand words lie 4 bytes apart, so the shift drops two bits that tell nothing, and the mask
    // needs a power of two as the table's size. Operands at 0x1000 and 0x1004 get entries 0x400
    // and 0x401, while 0x5000 shares 0x400 with the first.
    return &s_memberHints[(reinterpret_cast<uintptr_t>(operand) >> 2) & (kMemberHints - 1)];
}

// A whole-member read or store through the instruction's hint (vm/VMVariables.h).
bool ReadHinted(PTObjectBase* object, const Access& a, RValue* result)
{
    // Elements and chained reads need the array handling of the general route, so the hint serves
    // plain whole members alone. The object must not be null here; PushHinted tests that before it
    // calls.
    if (a.hint == nullptr || a.chained || a.index != ARRAY_INDEX_NONE) return false;
    const RValue* member = VM_MemberToRead(object, a.id, a.hint);
    if (member == nullptr) return false;
    RValue_Assign(result, member);
    return true;
}

bool WriteHinted(PTObjectBase* object, const Access& a, const RValue* value)
{
    // The conditions mirror ReadHinted's. False means that nothing was stored, and the general
    // store must run.
    return a.hint != nullptr && !a.chained && a.index == ARRAY_INDEX_NONE &&
           VM_WriteMemberHinted(object, a.id, a.hint, value);
}

// Takes the access's items off the stack from the top: first the index, then the target, 4 bytes
// apiece. A 16-byte target value or key stays where it is for the caller to load, because only the
// caller knows what it does with them.
uint8_t* DecodeAccess(uint32_t word, uint8_t* sp, const uint8_t* operand, bool push, Access* access)
{
    access->target = VM_Immediate(word);
    if (!VM_HasOperand(word)) return sp; // pushv and popv: the immediate alone
    uint32_t reference;
    std::memcpy(&reference, operand, 4);
    access->id = int32_t(reference & VM_VARREF_ID_BITS);
    access->hint = MemberHintOf(operand);
    access->chained = (reference & VM_VARREF_CHAINED) != 0;
    const bool noIndex = (reference & VM_VARREF_NO_INDEX) != 0;
    access->second = noIndex && access->chained;
    // A push leaves out the index item only when the no-index bit stands without the chained bit;
    // a pop leaves it out whenever the no-index bit is set. With both bits set, a push therefore
    // still takes 4 bytes and a pop takes none. Treating the two alike would shift every item read
    // after this one.
    if (push ? !(noIndex && !access->chained) : !noIndex) {
        std::memcpy(&access->index, sp, 4);
        sp += 4;
    }
    // Without the immediate-target bit the popped number replaces the instruction's immediate,
    // which was only the starting value.
    if ((reference & VM_VARREF_IMMEDIATE_TARGET) == 0) {
        std::memcpy(&access->target, sp, 4);
        sp += 4;
    }
    // A relative target counts from the first instance id, so a target of 5 becomes
    // TARGET_FIRST_INSTANCE_ID + 5. This must follow the pop above, as it applies to a popped
    // target too.
    if ((reference & VM_VARREF_RELATIVE_TARGET) != 0) access->target += TARGET_FIRST_INSTANCE_ID;
    return sp;
}

// The object of a hinted member access: self, other, or the struct or instance on the stack
// (whose 16-byte item *at then steps past); null for any other target.
PTObjectBase* HintedTarget(const Access& a, uint8_t** at, VMExecContext* context)
{
    switch (a.target) {
    case VM_TARGET_SELF:
        return context->self;
    case VM_TARGET_OTHER:
        return context->other;
    case VM_TARGET_STACKTOP: {
        const RValue target = VM_LoadValue(*at);
        // A number or reference here would need an instance search, which is left to
        // StackTopObject on the general route. The position is not moved in that case.
        if (target.Kind() != VALUE_OBJECT) return nullptr;
        *at += 16;
        return target.AsObject();
    }
    default:
        return nullptr;
    }
}

// push.v of a whole member through the instruction's hint: the new stack position, or null when
// the general push must run (nothing is changed then).
uint8_t* PushHinted(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExecContext* context)
{
    Access a;
    // Works on a copy of the stack position. When this function gives up, PushVariable decodes the
    // same items again from the untouched sp.
    uint8_t* at = DecodeAccess(word, sp, operand, true, &a);
    PTObjectBase* object = HintedTarget(a, &at, context);
    RValue result;
    RValue_MakeUnset(&result);
    // The null test comes first, so ReadHinted is not called without an object.
    if (object == nullptr || !ReadHinted(object, a, &result)) return nullptr;
    // An object item taken off holds no reference: the result goes in its place.
    at -= 16;
    // For self or other the result goes 16 bytes below the old top: at 1000 it lands at 984. For
    // an object on the stack the position had stepped to 1016, so the result lands at 1000, over
    // that object.
    VM_StoreValue(at, result);
    return at;
}

// pop.v.v into a whole member through the instruction's hint: the new stack position, or null
// when the general store must run (nothing is changed then).
uint8_t* PopHinted(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExecContext* context)
{
    Access a;
    uint8_t* at = DecodeAccess(word, sp, operand, false, &a);
    PTObjectBase* object = HintedTarget(a, &at, context);
    // The value is only looked at here and stays on the stack. If the hinted store cannot be made,
    // the general pop takes the same item again.
    RValue value = VM_LoadValue(at);
    if (object == nullptr || !WriteHinted(object, a, &value)) return nullptr;
    // The stack's own hold on the value is given up only after the store has succeeded.
    RValue_Free(&value);
    RValue undefined;
    RValue_MakeUndefined(&undefined);
    // The emptied cell is made undefined, so no second copy of the released value is left in it.
    VM_StoreValue(at, undefined);
    return at + 16;
}

// The object a -9 target value names, by its kind; null with *resolved false when it names
// nothing usable (the report made or ignored).
PTObjectBase* StackTopObject(const RValue* value, VMExecContext* context, const Access& access, bool* stop)
{
    *stop = false;
    switch (value->Kind()) {
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF: {
        const int32_t number = RValue_ToInt32(value);
        // The number's range decides what it names: from TARGET_FIRST_INSTANCE_ID up it is an
        // instance id, from 0 up to there an object index whose first instance is taken, and below
        // 0 a special target resolved against self and other.
        PTObjectBase* found = number >= TARGET_FIRST_INSTANCE_ID ? Instances_FindById(number, INSTANCE_FLAGS_GONE_BY_ID)
                              : number >= 0 ? Instances_FirstOfObject(number)
                                            : GetFirstInstanceOf(context->self, context->other, number);
        // *stop stays false here, so ReadByTarget answers false for the null and PushVariable
        // makes its own report as well.
        if (found == nullptr) PTError("Unable to find instance for object index %d", number);
        return found;
    }
    case VALUE_OBJECT:
        return value->AsObject();
    case VALUE_PTR: // a pointer names no object the variable services could read
    case VALUE_UNDEFINED:
    case VALUE_UNSET:
        *stop = true;
        // With bad references ignored nothing is reported, and ReadByTarget turns the result into
        // undefined. Otherwise an unset target raises a reference error and the other kinds an
        // error message.
        if (!BadRefs_Ignored()) {
            char text[512];
            std::snprintf(text, sizeof text, "Variable %s.%s(%d, %d) cannot be resolved.", "<undefined>",
                          NameOf(access.id), access.id, access.index);
            if (value->Kind() == VALUE_UNSET)
                JS_ThrowReferenceError(text);
            else
                Error_RaiseMessage(text);
        }
        return nullptr;
    default: {
        PTObjectBase* found = GetFirstInstanceOf(context->self, context->other, RValue_ToInt32(value));
        if (found == nullptr) PTError("Unable to get object for index %d\n", RValue_ToInt32(value));
        return found;
    }
    }
}

// The -10 read: result gets the element or member; false when it failed.
bool ReadElement(RValue* container, RValue* key, RValue* result, VMExecContext* context, const Access& access,
                 bool* stop)
{
    *stop = false;
    switch (container->Kind()) {
    case VALUE_ARRAY: {
        // Reals and booleans are read straight from the payload and other kinds are converted
        // first. VM_ElementKey then cuts the fraction, so a key of 2.7 reads element 2.
        const double number = key->Kind() == VALUE_REAL || key->Kind() == VALUE_BOOL ? key->AsReal() : RValue_ToReal(key);
        return RValue_GetElement(result, container, nullptr, VM_ElementKey(number), false, false);
    }
    case VALUE_PTR: // a pointer names no object the variable services could read
    case VALUE_UNDEFINED:
    case VALUE_UNSET: {
        *stop = true;
        char text[512];
        std::snprintf(text, sizeof text, "Variable %s.%s(%d, %d) cannot be resolved.", "<undefined>",
                      NameOf(access.id), access.id, access.index);
        // *stop keeps PushVariable from adding reports to this one. The second branch leaves the
        // result unset, and PushVariable makes it undefined before it is pushed.
        if (container->Kind() == VALUE_UNSET) {
            JS_ThrowReferenceError(text);
            RValue_MakeUndefined(result);
        } else {
            Error_RaiseMessage(text);
        }
        return true;
    }
    case VALUE_OBJECT:
        break;
    default: {
        PTObjectBase* found = GetFirstInstanceOf(context->self, context->other, RValue_ToInt32(container));
        if (found == nullptr) {
            PTError("Unable to get object for index %d\n", RValue_ToInt32(container));
            return false;
        }
        // The instance found is not kept; the search is made again below, where the object and
        // instance cases meet.
        break;
    }
    }
    PTObjectBase* object = container->Kind() == VALUE_OBJECT
                               ? container->AsObject()
                               : GetFirstInstanceOf(context->self, context->other, RValue_ToInt32(container));
    if (object == nullptr) return false;
    // JS_ArrayGet gets the first try with the key as it stands. A zero answer means it did not
    // supply the result, and the key is then used as a property name.
    if (container->Kind() == VALUE_OBJECT && JS_ArrayGet(container, key, result) != 0) return true;
    OwnedValue text;
    if (JS_ToString(text.get(), key) != JS_STATUS_DONE) return false;
    OwnedValue member;
    // The property is read into a holder of its own and copied with a reference, so the result
    // stays valid after that holder is gone.
    VM_GetProperty(object, member.get(), text.get()->AsString());
    RValue_Free(result);
    RValue_CopyWithRef(result, member.get());
    // A property that does not exist reads as undefined. Left unset, it would bring on
    // PushVariable's not-set report.
    if (result->Kind() == VALUE_UNSET) RValue_MakeUndefined(result);
    return true;
}

// The argument array of an enclosing function n scopes out: member 1 of member 0 of the scope.
PTObjectBase* EnclosingArguments(PTObjectBase* locals, int32_t depth)
{
    PTObjectBase* scope = locals;
    // Depth 0 is the given scope itself and a depth of 2 follows two m_previous links. A chain
    // that is too short ends in null, which the callers must handle.
    for (int32_t i = 0; i < depth && scope != nullptr; ++i) scope = scope->m_previous;
    if (scope == nullptr) return nullptr;
    RValue* holder = MemberOf(scope, 0);
    if (holder == nullptr || holder->Kind() != VALUE_OBJECT || holder->AsObject() == nullptr) return nullptr;
    RValue* arguments = MemberOf(holder->AsObject(), 1);
    if (arguments == nullptr || arguments->Kind() != VALUE_OBJECT) return nullptr;
    return arguments->AsObject();
}

// The variable read of push by target; false when it failed.
bool ReadByTarget(const Access& a, RValue* targetValue, RValue* key, RValue* result, VMExecContext* context,
                  bool* stop)
{
    *stop = false;
    const int32_t t = a.target;
    PTObjectBase* self = context->self;
    PTObjectBase* locals = context->locals;
    // Instance ids, object indices, the all target and values below the named targets go to the
    // search by target. The switch further down sees the remaining negative values.
    if (t >= 0 || t == TARGET_ALL || t < VM_TARGET_LOWEST) {
        if (Variable_GetValueByTarget(t, a.id, a.index, result, a.chained, a.second)) return true;
        // No instance at all is reported here, and *stop prevents a second report. Any other
        // failure returns with *stop false and leaves the choice of message to PushVariable.
        if (VariableNotFound) {
            VM_RuntimeError(context, "Unable to find any instance for object index '%d' name '%s'", t, ObjectName(t));
            *stop = true;
        }
        return false;
    }
    switch (t) {
    case VM_TARGET_SELF:
    case VM_TARGET_OTHER:
        return Variable_GetValueObject(t == VM_TARGET_SELF ? self : context->other, a.id, a.index, result, a.chained,
                                       a.second);
    case VM_TARGET_NOONE:
        // The flag makes PushVariable choose its no-instance message for this failure.
        VariableNotFound = true;
        return false;
    case VM_TARGET_GLOBAL:
        return Variable_GetGlobal(a.id - VARIABLE_ID_FIRST_NAMED, a.index, result, a.chained, a.second);
    case VM_TARGET_BUILTIN: {
        const int32_t first = ArgumentRelativeId();
        // A global that is set under this id wins over a built-in variable; the store in
        // WriteByTarget asks in the same order, so both reach the same variable.
        if (Global_IsSet(a.id))
            return Variable_GetGlobal(a.id - VARIABLE_ID_FIRST_NAMED, a.index, result, a.chained, a.second);
        if (first >= 0 && a.id >= first && a.id < kBuiltinIdLimit) {
            const BuiltinVariableEntry* entry = BuiltinVariable_Entry(a.id);
            // An instance's variable needs an instance: without self the read fails, not the getter.
            if (BuiltinVariable_IsInstance(a.id) && self == nullptr) return false;
            return entry != nullptr && entry->getter != nullptr && entry->getter(self, a.index, result);
        }
        // Ids outside the table's range are ordinary members of self.
        return Variable_GetValueObject(self, a.id, a.index, result, a.chained, a.second);
    }
    case VM_TARGET_LOCAL: {
        if (!HasSlots(locals)) return false;
        RValue* slot = LocalSlot(locals, a.id);
        // A chained read goes on into an element, so a local that holds no array is given a new
        // one first. Its old value is released before the slot is overwritten, and the array is
        // then recorded under the locals object that now holds it.
        if (a.chained && slot->Kind() != VALUE_ARRAY) {
            GCParentScope parent(locals);
            RValue_Free(slot);
            RefDynamicArrayOfRValue* array = Array_Create();
            RValue_MakeArray(slot, array);
            Array_StampOwner(array);
            GCWriteBarrier(locals, array);
        }
        GCParentScope parent(locals);
        return RValue_GetElement(result, slot, locals, a.index, a.chained, a.second);
    }
    case kTargetLocalOrSelf:
        if (a.id >= VARIABLE_ID_FIRST_NAMED && HasSlots(locals)) {
            RValue* slot = LocalSlot(locals, a.id);
            // A local that is unset, or whose element cannot be read, does not end the search: the
            // same id is then read from self.
            if (slot->Kind() != VALUE_UNSET) {
                GCParentScope parent(locals);
                if (RValue_GetElement(result, slot, locals, a.index, false, false)) return true;
            }
        }
        return Variable_GetValueObject(self, a.id, a.index, result, a.chained, a.second);
    case VM_TARGET_STACKTOP: {
        PTObjectBase* object = StackTopObject(targetValue, context, a, stop);
        // The report has been made or ignored by now, so true is returned to end the read. Only
        // the ignored case sets undefined here; otherwise PushVariable does it for the unset
        // result.
        if (*stop) {
            if (BadRefs_Ignored()) RValue_MakeUndefined(result);
            return true;
        }
        return object != nullptr && Variable_GetValueObject(object, a.id, a.index, result, a.chained, a.second);
    }
    case VM_TARGET_ELEMENT:
        return ReadElement(targetValue, key, result, context, a, stop);
    case kTargetScopeChain:
        return ScopeChain_GetVariable(a.id, a.index, result);
    case kTargetEnclosingScopes: {
        for (PTObjectBase* scope = locals; scope != nullptr; scope = scope->m_previous) {
            // A scope too small for the id is passed over, so LocalSlot cannot make a slot in it
            // merely because of a read. The id VARIABLE_ID_FIRST_NAMED + 5 needs a slot count of
            // at least 6.
            if (scope->m_slotCount <= a.id - VARIABLE_ID_FIRST_NAMED) continue;
            OwnedValue read;
            RValue_MakeUnset(read.get());
            GCParentScope parent(scope);
            RValue_GetElement(read.get(), LocalSlot(scope, a.id), scope, a.index, false, false);
            // A slot that exists but is unset does not hide a variable further out, so the walk
            // goes on to the next scope.
            if (read.get()->Kind() == VALUE_UNSET) continue;
            RValue_Free(result);
            RValue_CopyWithRef(result, read.get());
            return true;
        }
        return true; // nothing set: the not-set report follows
    }
    case kTargetEnclosingArgument: {
        // The id packs two bytes: the argument number in the low one and the scope depth in the
        // next. An id of 0x0203 is argument 3 of the function two scopes out.
        const int32_t k = a.id & 0xFF;
        const int32_t depth = (a.id >> 8) & 0xFF;
        const RValue* argument = nullptr;
        if (depth == 0) {
            if (k < context->argumentCount) argument = &context->argumentBase[k];
        } else {
            PTObjectBase* arguments = EnclosingArguments(locals, depth);
            // No argument array at that depth is a failed read, whereas an argument missing from
            // the array reads as undefined below.
            if (arguments == nullptr) return false;
            argument = MemberOf(arguments, k);
        }
        RValue_Free(result);
        if (argument == nullptr)
            RValue_MakeUndefined(result);
        else
            RValue_CopyWithRef(result, argument);
        return true;
    }
    case kTargetNone:
        return true; // stays unset: always the not-set report
    case VM_TARGET_ARGUMENT: {
        const int32_t first = ArgumentRelativeId();
        if (first < 0 || a.id <= first) return false;
        // The array form is `argument` with the number in the index; the other ids have the number
        // built in. If argument_relative were 100, id 101 with index 3 and id 105 would both give
        // m = 3, the second as 105 - 100 - 2.
        const bool arrayForm = a.id == first + 1;
        const int32_t m = arrayForm ? a.index : a.id - first - 2;
        // An argument the caller did not pass reads as undefined without a report. The store form
        // in WriteByTarget fails for it instead.
        if (m < 0 || m >= context->argumentCount) {
            RValue_Free(result);
            RValue_MakeUndefined(result);
            return true;
        }
        // In the array form the index has already chosen the argument, so it must not be applied
        // again as an element index.
        return RValue_GetElement(result, &context->argumentBase[m], nullptr, arrayForm ? ARRAY_INDEX_NONE : a.index,
                                 a.chained, a.second);
    }
    case VM_TARGET_STATIC: {
        // Reading a static makes the statics struct when there is none yet. An id it does not hold
        // is looked up in self's prototype; without self the service is given null.
        PTObjectBase* statics = VM_StaticsOf(context, true);
        if (RValue* member = MemberOf(statics, a.id)) {
            GCParentScope parent(statics);
            return RValue_GetElement(result, member, statics, a.index, a.chained, a.second);
        }
        return Variable_GetValueObject(self != nullptr ? self->m_prototype : nullptr, a.id, a.index, result,
                                       a.chained, a.second);
    }
    default:
        return false;
    }
}

uint8_t* PushVariable(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExecContext* context)
{
    if (VM_HasOperand(word))
        if (uint8_t* pushed = PushHinted(word, sp, operand, context)) return pushed;
    // Starts with no parent object; the branches that touch elements open their own scope with the
    // object that holds them.
    GCParentScope entry(nullptr);
    Access a;
    sp = DecodeAccess(word, sp, operand, true, &a);
    // The items taken off the stack are held by these two until the function ends, so they outlast
    // the read that uses them. Starting unset, they are harmless for targets that take neither.
    OwnedValue targetValue, key;
    RValue_MakeUnset(targetValue.get());
    RValue_MakeUnset(key.get());
    if (a.target == VM_TARGET_STACKTOP) {
        *targetValue.get() = VM_LoadValue(sp);
        sp += 16;
    } else if (a.target == VM_TARGET_ELEMENT) {
        *targetValue.get() = VM_LoadValue(sp);
        *key.get() = VM_LoadValue(sp + 16);
        sp += 32;
    }
    // The one result cell, 16 bytes below whatever is left. With an element target 32 bytes were
    // taken off, so the result replaces the lower of the two items, the key.
    uint8_t* const at = sp - 16;
    OwnedValue result;
    RValue_MakeUnset(result.get());
    // The getters report through these shared records. A mark left by an earlier access would
    // select the wrong message below.
    VariableNotFound = false;
    ArrayIndexError.pending = 0;
    bool stop = false;
    const bool read = ReadByTarget(a, targetValue.get(), key.get(), result.get(), context, &stop);
    if (!stop) {
        // This report comes even when the read answered true, since some targets use an unset
        // result to say that nothing was found. A read that also answered false gets a second
        // report from the next block.
        if (result.get()->Kind() == VALUE_UNSET) {
            const bool notFound = VariableNotFound; // the target's name lookup sets it for no object
            VM_RuntimeError(context, "Variable %s.%s(%d, %d) not set before reading it.",
                            Variable_GetTargetName(context->self, context->other, a.target), NameOf(a.id), a.id,
                            a.index);
            VariableNotFound = notFound;
        }
        if (!read) {
            // For self the message shows the object index of the instance, or -1 for a struct, in
            // place of the target number.
            const int32_t shown = a.target == VM_TARGET_SELF ? ObjectIndexOf(context->self) : a.target;
            if (ArrayIndexError.pending)
                VM_RuntimeError(context, "Push :: Execution Error - Variable Index [%d] out of range [%d] - %d.%s(%d,%d)",
                                ArrayIndexError.index, ArrayIndexError.length, a.target, NameOf(a.id), a.id, a.index);
            else if (VariableNotFound)
                VM_RuntimeError(context, "Unable to find any instance for object index '%d' name '%s'", a.target,
                                ObjectName(a.target));
            else
                VM_RuntimeError(context, "Push :: Execution Error - Variable Get %d.%s(%d, %d)", shown, NameOf(a.id),
                                a.id, a.index);
        }
    }
    // Whatever went wrong, if the reports return, exactly one valid item is pushed, as the
    // following code expects.
    if (result.get()->Kind() == VALUE_UNSET) RValue_MakeUndefined(result.get());
    RValue pushed;
    // The result's reference moves to the stack cell, so the holder does not release it on the way
    // out.
    result.MoveTo(&pushed);
    VM_StoreValue(at, pushed);
    return at;
}

} // namespace

namespace {

const std::string* s_debugStrings = nullptr;
uint32_t s_debugStringCount = 0;

} // namespace

void VM_SetDebugStrings(const std::string* texts, uint32_t count)
{
    // Only the pointer is kept, so the caller's table must stay alive and in place until it is
    // replaced or cleared. A null table forces the count to 0, and every look-up then gives null.
    s_debugStrings = texts;
    s_debugStringCount = texts != nullptr ? count : 0;
}

const char* VM_DebugString(uint32_t index)
{
    // The index is unsigned, so a negative operand becomes a very large number and fails this
    // test: -1 arrives as 4294967295.
    return index < s_debugStringCount ? s_debugStrings[index].c_str() : nullptr;
}

// Turns a script's number into an array index that cannot be mistaken for ARRAY_INDEX_NONE, which
// would mean the whole array instead of one element.
int32_t VM_ElementKey(double key)
{
    // Written as a negated test so that NaN, which fails both comparisons, is caught too. The open
    // bounds let through the numbers whose whole part fits an int32_t: 2147483647.5 passes and
    // becomes 2147483647, while 2147483648 is turned away.
    if (!(key > -2147483649.0 && key < 2147483648.0)) return ARRAY_INDEX_NONE + 1;
    const int32_t index = VM_TruncToInt32(key);
    return index == ARRAY_INDEX_NONE ? ARRAY_INDEX_NONE + 1 : index;
}

namespace {

// A script's code reads the statics its method values carry (static_get of a method), so a script's
// code object takes the script's statics; searched once, when its statics are first made.
PTObjectBase* ScriptStatics(const CCode* code)
{
    const ScriptTableHooks& scripts = Function_ScriptHooks();
    // The script hooks may not be installed, and a run from a bare buffer has no code object. In
    // either case the caller makes a fresh struct.
    if (code == nullptr || !scripts.count || !scripts.code) return nullptr;
    // Goes from the last script to the first, so if two entries share a code object the later one
    // supplies the statics.
    for (int32_t i = scripts.count() - 1; i >= 0; --i)
        if (Script_Exists(i) && scripts.code(i) == code) return GetScriptStaticObject(FUNCTION_ID_FIRST_SCRIPT + i);
    return nullptr;
}

} // namespace

const RValue* VM_MemberToRead(PTObjectBase* object, int32_t id, uint32_t* hint)
{
    // Gives callers an ordinary function to call; the result and the hint's update are the inline
    // form's.
    return VM_MemberToReadInline(object, id, hint);
}

bool VM_WriteMemberHinted(PTObjectBase* object, int32_t id, uint32_t* hint, const RValue* value)
{
    return VM_WriteMemberHintedInline(object, id, hint, value);
}

// Finds the statics struct kept for the running code. With make false it can return null; with
// make true it takes the script's struct, or makes one, and keeps it for the next call.
PTObjectBase* VM_StaticsOf(VMExecContext* context, bool make)
{
    if (context == nullptr) return nullptr;
    const void* key = StaticsKey(context);
    auto found = s_statics.find(key);
    if (found != s_statics.end()) {
        // Compares the kept pointer with what its slot holds now, without following the pointer,
        // since the struct may already have been freed. A stale entry is erased and then treated
        // as if it had not existed.
        if (ObjectTable_At(found->second.slot) == found->second.statics) return found->second.statics;
        s_statics.erase(found);
    }
    if (!make) return nullptr;
    PTObjectBase* statics = ScriptStatics(context->codeObject);
    if (statics == nullptr) statics = MakeStaticStruct();
    // The slot number is stored with the pointer because the check above needs it without reading
    // the struct.
    s_statics[key] = KeptStatics{statics, statics->m_objectSlot};
    return statics;
}

PTObjectBase* VM_RunningStatics()
{
    // Asks without making, so looking at the running statics does not create them.
    return VM_StaticsOf(g_VMCurrentContext, false);
}

PTObjectBase* VM_ScopeChainHead()
{
    return g_VMCurrentContext != nullptr ? g_VMCurrentContext->locals : nullptr;
}

TWL_VM_HANDLER(VM_PushImmediate)
{
    (void)operand, (void)context;
    const int32_t value = VM_Immediate(word);
    // The item is a bare 4-byte integer, not a 16-byte value. Code after it must take off the same
    // width.
    sp -= 4;
    std::memcpy(sp, &value, 4);
    return sp;
}

TWL_VM_HANDLER(Push)
{
    switch (VM_FirstType(word)) {
    case VM_TYPE_DOUBLE:
    case VM_TYPE_LONG:
        // Copies the operand's 8 bytes as they are, since the bits are the same for both types.
        // The width matters: a double or long takes 8 bytes, the types below 4, a string holder 8
        // and a variable 16.
        sp -= 8;
        std::memcpy(sp, operand, 8);
        return sp;
    case VM_TYPE_FLOAT:
    case VM_TYPE_INT:
    case VM_TYPE_BOOL:
        sp -= 4;
        std::memcpy(sp, operand, 4);
        return sp;
    case VM_TYPE_STRING:
    case VM_TYPE_DEBUG_STRING: {
        // The debugger's string table exists only while a debugger sends code; loaded code
        // carries no ds (the verifier refuses it).
        const char* text = nullptr;
        if (VM_HasOperand(word)) {
            int32_t n;
            std::memcpy(&n, operand, 4);
            text = VM_FirstType(word) == VM_TYPE_STRING ? StringTable_Get(n) : VM_DebugString(uint32_t(n));
        }
        // A push makes its own holder, and the stack owns it until an instruction takes it or a
        // throw releases it. Missing text is pushed as a null holder, which ReleaseItems in the
        // try code passes over.
        RefString* holder = text != nullptr ? VM_MakeHolder(text, std::strlen(text)) : nullptr;
        sp -= 8;
        std::memcpy(sp, &holder, 8);
        return sp;
    }
    case VM_TYPE_EMPTY:
        return VM_PushImmediate(word, sp, operand, context);
    case VM_TYPE_VARIABLE:
        return PushVariable(word, sp, operand, context);
    default:
        return sp;
    }
}

namespace {

// push.l and push.g: a copy of the member, found without making it.
uint8_t* PushMember(PTObjectBase* object, uint32_t word, uint8_t* sp, const uint8_t* operand, VMExecContext* context,
                    bool local)
{
    (void)word;
    uint32_t reference;
    std::memcpy(&reference, operand, 4);
    const int32_t id = int32_t(reference & VM_VARREF_ID_BITS);
    RValue item;
    RValue_MakeUnset(&item);
    if (object != nullptr) {
        // Looks the member up without making it, so reading an undeclared name leaves the object
        // as it was. For a local the slot array is tried directly first, as that is the usual
        // case, and MemberOf covers the rest.
        const RValue* member =
            local ? (HasSlots(object) && id - VARIABLE_ID_FIRST_NAMED < object->m_slotCount &&
                             id >= VARIABLE_ID_FIRST_NAMED
                         ? &object->m_slots[id - VARIABLE_ID_FIRST_NAMED]
                         : MemberOf(object, id - VARIABLE_ID_FIRST_NAMED))
                  : MemberOf(object, id);
        // The stack gets a reference of its own, so the item stays good if the variable is
        // overwritten while it is still on the stack.
        if (member != nullptr && member->Kind() != VALUE_UNSET) RValue_CopyWithRef(&item, member);
    }
    sp -= 16;
    if (item.Kind() == VALUE_UNSET) {
        RValue undefined;
        RValue_MakeUndefined(&undefined);
        // The cell is filled before the report is made, so it holds a valid value even if the
        // report does not return here.
        VM_StoreValue(sp, undefined);
        if (local)
            VM_RuntimeError(context, "local variable %s(%d) not set before reading it.", NameOf(id), id);
        else
            VM_RuntimeError(context, "global variable name '%s' index (%d) not set before reading it.", NameOf(id), id);
        return sp;
    }
    VM_StoreValue(sp, item);
    return sp;
}

} // namespace

TWL_VM_HANDLER(VM_PushLocal)
{
    return PushMember(context->locals, word, sp, operand, context, true);
}

TWL_VM_HANDLER(VM_PushGlobal)
{
    // A null global object is allowed: the push then gives undefined and the not-set report.
    return PushMember(GlobalObject, word, sp, operand, context, false);
}

TWL_VM_HANDLER(DoPushBuiltin)
{
    (void)word;
    uint32_t reference;
    std::memcpy(&reference, operand, 4);
    const int32_t id = int32_t(reference & VM_VARREF_ID_BITS);
    RValue item;
    // The answer when there is no getter, or when an instance's variable is read without self: the
    // push gives 0 and no report.
    RValue_MakeReal(&item, 0.0);
    sp -= 16;
    if (id < BuiltinVariable_Count()) {
        // An instance's variable is read from self: a getter is never handed a null instance.
        const BuiltinVariableEntry* entry = BuiltinVariable_Entry(id);
        PTObjectBase* on = BuiltinVariable_IsInstance(id) ? context->self : nullptr;
        if (entry != nullptr && entry->getter != nullptr && (on != nullptr || !BuiltinVariable_IsInstance(id)))
            entry->getter(on, ARRAY_INDEX_NONE, &item);
    } else {
        // As in PushMember, the cell gets its value before the report.
        VM_StoreValue(sp, item);
        VM_RuntimeError(context, "DoPushBuiltin :: variable index is out of range %d max is %d", id,
                        BuiltinVariable_Count());
        return sp;
    }
    VM_StoreValue(sp, item);
    return sp;
}

namespace {

// The value a pop stores, from the popped item of the second data type; false for the types no
// store takes.
bool PoppedValue(uint32_t first, uint32_t type, uint8_t** at, RValue* value)
{
    uint8_t* p = *at;
    switch (type) {
    case VM_TYPE_DOUBLE: {
        double d;
        std::memcpy(&d, p, 8);
        RValue_MakeReal(value, d);
        *at = p + 8;
        return true;
    }
    case VM_TYPE_INT: {
        int32_t i;
        std::memcpy(&i, p, 4);
        // An integer item is stored in a variable as a real, so a popped 7 becomes 7.0.
        RValue_MakeReal(value, double(i));
        *at = p + 4;
        return true;
    }
    case VM_TYPE_LONG: {
        int64_t l;
        std::memcpy(&l, p, 8);
        // The first type decides what a 64-bit item becomes: a real when it is int, where large
        // values can lose low digits, and an int64 value otherwise.
        if (first == VM_TYPE_INT)
            RValue_MakeReal(value, double(l));
        else
            RValue_MakeInt64(value, l);
        *at = p + 8;
        return true;
    }
    case VM_TYPE_BOOL: {
        int32_t b;
        std::memcpy(&b, p, 4);
        RValue_MakeBool(value, b != 0);
        *at = p + 4;
        return true;
    }
    case VM_TYPE_VARIABLE:
        *value = VM_LoadValue(p);
        {
            // The value, with its reference, has moved to the caller. Undefined in the cell keeps
            // one owner for it.
            RValue undefined;
            RValue_MakeUndefined(&undefined);
            VM_StoreValue(p, undefined);
        }
        *at = p + 16;
        return true;
    case VM_TYPE_STRING: {
        RefString* holder;
        std::memcpy(&holder, p, 8);
        value->flags = 0;
        // The holder passes from the stack to the value without a further reference, so releasing
        // the value releases what the push made.
        value->SetRefString(holder);
        *at = p + 8;
        return true;
    }
    default:
        return false;
    }
}

// The scope along the locals' links that holds id set; null for none.
PTObjectBase* ScopeHolding(PTObjectBase* locals, int32_t id, RValue** slot)
{
    for (PTObjectBase* scope = locals; scope != nullptr; scope = scope->m_previous) {
        // The same size test as in the read, so both agree on which scopes can hold the id. Here
        // an unset slot does not count as holding it, and *slot is written only when a scope is
        // returned.
        if (scope->m_slotCount <= id - VARIABLE_ID_FIRST_NAMED) continue;
        RValue* found = MemberOf(scope, id - VARIABLE_ID_FIRST_NAMED);
        if (found != nullptr && found->Kind() != VALUE_UNSET) {
            *slot = found;
            return scope;
        }
    }
    return nullptr;
}

// The store of pop by target; false when it failed (the report follows), *stop when a report of
// its own ended it.
bool WriteByTarget(const Access& a, RValue* targetValue, RValue* key, RValue* value, VMExecContext* context,
                   bool* stop)
{
    *stop = false;
    const int32_t t = a.target;
    PTObjectBase* self = context->self;
    PTObjectBase* locals = context->locals;
    if (t >= 0) return Variable_SetValueInstance(t, a.id, a.index, value);
    switch (t) {
    case VM_TARGET_SELF:
    case VM_TARGET_OTHER:
        return Variable_SetValueObject(t == VM_TARGET_SELF ? self : context->other, a.id, a.index, value);
    case VM_TARGET_GLOBAL:
        Variable_SetGlobal(a.id - VARIABLE_ID_FIRST_NAMED, a.index, value);
        // The service's own outcome is not looked at; the store counts as failed only when there
        // is no global object to hold it.
        return GlobalObject != nullptr;
    case VM_TARGET_BUILTIN: {
        const int32_t first = ArgumentRelativeId();
        if (Global_IsSet(a.id)) {
            Variable_SetGlobal(a.id - VARIABLE_ID_FIRST_NAMED, a.index, value);
            return true;
        }
        if (first >= 0 && a.id >= first && a.id < kBuiltinIdLimit) {
            const BuiltinVariableEntry* entry = BuiltinVariable_Entry(a.id);
            if (BuiltinVariable_IsInstance(a.id) && self == nullptr) return false;
            if (entry != nullptr && entry->canSet) {
                RValue copy = *value; // setters take their value by pointer but only read it
                return entry->setter(self, a.index, &copy);
            }
            // Names the read-only variable; the false that follows makes VM_PopVariable add its
            // own report.
            PTError("unable to set built in variable %s\n", BuiltinVariable_GetName(a.id));
            return false;
        }
        return Variable_SetValueObject(self, a.id, a.index, value);
    }
    case VM_TARGET_LOCAL: {
        if (!HasSlots(locals)) return false;
        GCParentScope parent(locals);
        RValue_ArraySet(LocalSlot(locals, a.id), value, locals, a.index);
        return true;
    }
    case kTargetLocalOrSelf:
        // Unlike the read, the store does not try the locals: a global that is set under the id
        // takes the value, and otherwise self does.
        if (Global_IsSet(a.id)) {
            Variable_SetGlobal(a.id - VARIABLE_ID_FIRST_NAMED, a.index, value);
            return true;
        }
        return Variable_SetValueObject(self, a.id, a.index, value);
    case VM_TARGET_STACKTOP:
        switch (targetValue->Kind()) {
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_BOOL:
        case VALUE_REF:
            return Variable_SetValueInstance(RValue_ToInt32(targetValue), a.id, a.index, value);
        case VALUE_OBJECT: {
            PTObjectBase* object = targetValue->AsObject();
            if (object == nullptr) return true; // a null object stores nothing
            return Variable_SetValueObject(object, a.id, a.index, value);
        }
        default:
            *stop = true;
            if (!BadRefs_Ignored())
                PTError("Variable %s.%s(%d, %d) cannot be resolved.", "<undefined>", NameOf(a.id), a.id, a.index);
            return true;
        }
    case VM_TARGET_ELEMENT:
        switch (targetValue->Kind()) {
        case VALUE_ARRAY: {
            const double number =
                key->Kind() == VALUE_REAL || key->Kind() == VALUE_BOOL ? key->AsReal() : RValue_ToReal(key);
            const int32_t index = VM_ElementKey(number);
            if (index < 0) {
                // An index no array has: refused, never a stray element.
                ArrayIndexError.pending = 1;
                // Records the refused index and the array's length, from which VM_PopVariable
                // builds its out-of-range message.
                ArrayIndexError.index = index;
                ArrayIndexError.length = targetValue->AsArray() != nullptr ? targetValue->AsArray()->m_length : 0;
                return false;
            }
            RValue_ArraySet(targetValue, value, nullptr, index);
            return true;
        }
        case VALUE_OBJECT: {
            PTObjectBase* object = targetValue->AsObject();
            if (object == nullptr) return true;
            OwnedValue text;
            const int status = JS_ToString(text.get(), key);
            if (status == JS_STATUS_FAILED) {
                PTError("could not convert array-style access key to a string");
                *stop = true;
                return true;
            }
            // Any other unfinished conversion ends the store without a report of this code's own.
            // *stop keeps VM_PopVariable from reporting a failed store.
            if (status != JS_STATUS_DONE) {
                *stop = true;
                return true;
            }
            const int32_t member = Code_Variable_Find(object, text.get()->AsString());
            RValue* held = member >= 0 ? MemberOf(object, member) : nullptr;
            // A member held as an accessor pair must have its setter called; a plain put is for
            // the remaining cases, including a member that does not exist yet.
            if (held != nullptr && RValue_IsAccessorPair(held))
                JS_CallAccessorSetter(object, value, held);
            else
                VM_PutProperty(object, value, text.get()->AsString(), false);
            return true;
        }
        default:
            *stop = true;
            if (!BadRefs_Ignored()) {
                OwnedValue text;
                JS_ToString(text.get(), key);
                PTError("Variable %s[%s](%d, %d) cannot be resolved.", "<undefined>",
                        text.get()->Kind() == VALUE_STRING ? text.get()->AsString() : "", a.id, a.index);
            }
            return true;
        }
    case kTargetScopeChain:
        ScopeChain_CallSetter(a.id, a.index, value);
        return true;
    case kTargetEnclosingScopes: {
        RValue* slot = nullptr;
        PTObjectBase* scope = ScopeHolding(locals, a.id, &slot);
        // An assignment here does not create the variable: if no enclosing scope has it set, the
        // store fails and is reported. The store of unset in VM_PopVariable is what gives a scope
        // the variable.
        if (scope == nullptr) return false;
        GCParentScope parent(scope);
        RValue_ArraySet(slot, value, scope, a.index);
        return true;
    }
    case kTargetEnclosingArgument: {
        const int32_t k = a.id & 0xFF;
        const int32_t depth = (a.id >> 8) & 0xFF;
        if (depth == 0) {
            if (k >= context->argumentCount) return false;
            RValue* argument = &context->argumentBase[k];
            RValue copy;
            // The new reference is taken before the old argument is released. If both are the same
            // object, releasing first could free it just before it is stored.
            RValue_CopyWithRef(&copy, value);
            RValue_Free(argument);
            *argument = copy;
            return true;
        }
        PTObjectBase* arguments = EnclosingArguments(locals, depth);
        if (arguments == nullptr) {
            VM_RuntimeError(context, "Unable to find any instance for argument scope '%d / %d'", k, depth);
            *stop = true;
            return true;
        }
        GCParentScope parent(arguments);
        // Makes the argument's slot when the array has none, unlike depth 0, where a number past
        // the argument count fails.
        RValue_ArraySet(arguments->GetOrCreateSlot(k), value, arguments, ARRAY_INDEX_NONE);
        return true;
    }
    case VM_TARGET_ARGUMENT: {
        const int32_t first = ArgumentRelativeId();
        if (first < 0 || a.id <= first) return false;
        const bool arrayForm = a.id == first + 1;
        const int32_t m = arrayForm ? a.index : a.id - first - 2;
        // An argument that was not passed has no cell to write, so this is a failure and not a
        // growth of the argument list.
        if (m < 0 || m >= context->argumentCount) return false;
        RValue_ArraySet(&context->argumentBase[m], value, nullptr, arrayForm ? ARRAY_INDEX_NONE : a.index);
        return true;
    }
    case VM_TARGET_STATIC: {
        PTObjectBase* statics = VM_StaticsOf(context, true);
        // An existing static is overwritten in place, and a new one is added through the general
        // object store. The prototype that the read falls back to is not written.
        if (RValue* member = MemberOf(statics, a.id)) {
            GCParentScope parent(statics);
            RValue_ArraySet(member, value, statics, a.index);
            return true;
        }
        return Variable_SetValueObject(statics, a.id, a.index, value);
    }
    default:
        VM_RuntimeError(context, "Pop :: Execution Error - Variable references invalid object (%d).%s", t,
                        NameOf(a.id));
        *stop = true;
        return true;
    }
}

// pop.v.~: the delete form's answer; false in the bool item for what cannot be deleted.
bool DeleteByTarget(const Access& a, RValue* targetValue, RValue* key, VMExecContext* context, RValue* answer)
{
    PTObjectBase* locals = context->locals;
    switch (a.target) {
    case VM_TARGET_LOCAL: {
        if (locals == nullptr) return true;
        const RValue* slot = MemberOf(locals, a.id - VARIABLE_ID_FIRST_NAMED);
        // Deleting a local changes nothing: the answer is true only if the local is there and
        // already undefined.
        RValue_MakeBool(answer, slot != nullptr && slot->Kind() == VALUE_UNDEFINED);
        return true;
    }
    case VM_TARGET_ELEMENT: {
        if (targetValue->Kind() != VALUE_OBJECT || targetValue->AsObject() == nullptr) return true;
        OwnedValue text;
        if (JS_ToString(text.get(), key) != JS_STATUS_DONE) return true;
        PTObjectBase* object = targetValue->AsObject();
        RValue result;
        RValue_MakeBool(&result, false);
        // The result is false beforehand, and anything but a boolean from the delete counts as
        // false, so the answer is a plain boolean.
        JS_DeleteProperty(object, &result, text.get()->AsString(), false);
        RValue_MakeBool(answer, result.Kind() == VALUE_BOOL && result.AsBool());
        RValue_Free(&result);
        return true;
    }
    case kTargetScopeChain:
        RValue_MakeBool(answer, ScopeChain_SetVariable(a.id, a.index));
        return true;
    case kTargetEnclosingScopes: {
        if (locals == nullptr) return true;
        RValue* slot = nullptr;
        PTObjectBase* scope = ScopeHolding(locals, a.id, &slot);
        // Only a variable whose value carries the configurable flag can be deleted. For others the
        // caller's false stands.
        if (scope == nullptr || (slot->flags & MEMBER_CONFIGURABLE) == 0) return true;
        RValue undefined;
        RValue_MakeUndefined(&undefined);
        GCParentScope parent(scope);
        // The slot stays and takes undefined, so a later read finds undefined here and does not go
        // on to an outer scope.
        RValue_ArraySet(slot, &undefined, scope, ARRAY_INDEX_NONE);
        RValue_MakeBool(answer, true);
        return true;
    }
    default:
        return true;
    }
}

bool DeletePushes(int32_t target)
{
    // These targets leave a boolean on the stack, even where DeleteByTarget has no case and the
    // answer stays false. For the others the answer is dropped, and the stack only loses the
    // access's items.
    return target == VM_TARGET_LOCAL || target == VM_TARGET_STACKTOP || target == VM_TARGET_ELEMENT ||
           target == kTargetScopeChain || target == kTargetEnclosingScopes || target == kTargetEnclosingArgument;
}

} // namespace

TWL_VM_HANDLER(VM_PopVariable)
{
    const uint32_t first = VM_FirstType(word);
    const uint32_t type = VM_SecondType(word);
    // The first type tells the order of the items: int puts the value on top of the index and
    // target, variable puts it beneath them. No other order is accepted.
    if (first != VM_TYPE_INT && first != VM_TYPE_VARIABLE) {
        VM_RuntimeError(context, "Pop :: Execution Error - Instruction malformed");
        return sp;
    }
    if (first == VM_TYPE_VARIABLE && type == VM_TYPE_VARIABLE && VM_HasOperand(word))
        if (uint8_t* popped = PopHinted(word, sp, operand, context)) return popped;
    GCParentScope entry(nullptr);
    OwnedValue value, targetValue, key;
    RValue_MakeUnset(targetValue.get());
    RValue_MakeUnset(key.get());
    uint8_t* at = sp;
    const bool deleting = first == VM_TYPE_VARIABLE && type == VM_TYPE_DELETE;
    const bool storingUnset = first == VM_TYPE_VARIABLE && type == VM_TYPE_UNDEFINED;
    // In the int form the value must come off before DecodeAccess, or its bytes would be read as
    // the index or target.
    if (first == VM_TYPE_INT && !PoppedValue(first, type, &at, value.get())) {
        VM_RuntimeError(context, "Pop :: Execution Engine");
        return sp;
    }
    Access a;
    at = DecodeAccess(word, at, operand, false, &a);
    if (a.target == VM_TARGET_STACKTOP) {
        *targetValue.get() = VM_LoadValue(at);
        at += 16;
    } else if (a.target == VM_TARGET_ELEMENT) {
        *targetValue.get() = VM_LoadValue(at);
        *key.get() = VM_LoadValue(at + 16);
        at += 32;
    }
    if (deleting) {
        if ((a.target == VM_TARGET_STACKTOP || a.target == VM_TARGET_ELEMENT) &&
            targetValue.get()->Kind() == VALUE_UNSET) {
            JS_ThrowReferenceError("Cannot find variable to delete");
            return at;
        }
        RValue answer;
        RValue_MakeBool(&answer, false);
        DeleteByTarget(a, targetValue.get(), key.get(), context, &answer);
        // An element delete takes off 32 bytes and puts back 16 for the answer. A target that
        // pushes none returns here with its items removed.
        if (!DeletePushes(a.target)) return at;
        at -= 16;
        VM_StoreValue(at, answer);
        return at;
    }
    if (first == VM_TYPE_VARIABLE) {
        // The store of unset has no value item on the stack, so only the access's items are
        // removed.
        if (storingUnset) {
            RValue_MakeUnset(value.get());
        } else if (!PoppedValue(first, type, &at, value.get())) {
            VM_RuntimeError(context, "Pop :: Execution Engine");
            return at;
        }
    }
    if (storingUnset && a.target == kTargetEnclosingScopes) {
        PTObjectBase* locals = context->locals;
        // This form gives the innermost scope the variable, as undefined, so that later searches
        // of the scopes find it there. The first named id is left out because it is slot 0, where
        // EnclosingArguments looks for the object that leads to the arguments.
        if (locals != nullptr && a.id != VARIABLE_ID_FIRST_NAMED && HasSlots(locals)) {
            RValue undefined;
            RValue_MakeUndefined(&undefined);
            GCParentScope parent(locals);
            RValue_ArraySet(LocalSlot(locals, a.id), &undefined, locals, a.index);
        }
        return at;
    }
    // Clears, before the value is stored, the flag that DeleteByTarget asks for.
    if (a.chained) value.get()->flags &= ~MEMBER_CONFIGURABLE;
    // Both records are cleared just before the store, since the reports below read them to say why
    // it failed.
    ArrayIndexError.pending = 0;
    VariableWriteError_Clear();
    bool stop = false;
    const bool wrote = WriteByTarget(a, targetValue.get(), key.get(), value.get(), context, &stop);
    if (!wrote && !stop) {
        // The order goes from the most exact cause to the least: an index out of range, then a
        // recorded write error, and last the guess that the variable is read-only.
        if (ArrayIndexError.pending)
            VM_RuntimeError(context, "Pop :: Execution Error - Variable Index [%d] out of range [%d] - %d.%s(%d,%d)",
                            ArrayIndexError.index, ArrayIndexError.length, a.target, NameOf(a.id), a.id, a.index);
        else if (VariableWriteError.code > 0)
            VM_RuntimeError(context, "Pop :: Execution Error - Variable set failed %s. %s", NameOf(a.id),
                            VariableWriteError.text);
        else
            VM_RuntimeError(context, "Pop :: Execution Error - Variable set failed %s - read only variable?",
                            NameOf(a.id));
    }
    return at;
}

TWL_VM_HANDLER(VM_PopLocalFast)
{
    (void)word;
    uint32_t reference;
    std::memcpy(&reference, operand, 4);
    int32_t index = ARRAY_INDEX_NONE;
    if ((reference & VM_VARREF_NO_INDEX) == 0) {
        std::memcpy(&index, sp, 4);
        sp += 4;
    }
    // The target item is stepped over unread, as this handler stores to the locals. With index and
    // target both on the stack, 4 + 4 + 16 bytes go, and sp ends 24 higher.
    if ((reference & VM_VARREF_IMMEDIATE_TARGET) == 0) sp += 4;
    RValue value = VM_LoadValue(sp);
    PTObjectBase* locals = context->locals;
    const int32_t slotIndex = int32_t(reference & VM_VARREF_ID_BITS) - VARIABLE_ID_FIRST_NAMED;
    // Points at a slot that already exists; an id past the present slots gives null, and LocalSlot
    // below makes the slot.
    RValue* slot = HasSlots(locals) && slotIndex >= 0 && slotIndex < locals->m_slotCount ? &locals->m_slots[slotIndex]
                                                                                           : nullptr;
    // An array or an accessor in the slot needs RValue_ArraySet's handling, and so does a store to
    // an element, so these leave the short way.
    if (slot != nullptr && index == ARRAY_INDEX_NONE && VM_IsPlainNumber(value) && slot->Kind() != VALUE_ARRAY &&
        (slot->Kind() != VALUE_OBJECT || !RValue_IsAccessor(slot))) {
        // A number (or another value that holds nothing) over a plain local: the whole store is
        // the assignment, as the general store would end in it, with no parent to record.
        RValue_Assign(slot, &value);
    } else if (HasSlots(locals)) {
        GCParentScope parent(locals);
        RValue_ArraySet(LocalSlot(locals, int32_t(reference & VM_VARREF_ID_BITS)), &value, locals, index);
    }
    // The stack's hold on the value ends after the store, and the cell is then made undefined so
    // that it keeps no copy of it.
    RValue_Free(&value);
    RValue undefined;
    RValue_MakeUndefined(&undefined);
    VM_StoreValue(sp, undefined);
    return sp + 16;
}
