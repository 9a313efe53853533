/*
 * Reads, writes and deletes named members under their attribute flags, follows prototype chains,
 * runs accessor pairs, and builds and calls the script's functions, errors and arguments objects.
 * VM_GetProperty and VM_PutProperty sit on top: they run getters and setters and leave plain
 * members to the layer below, where Members_GetOwn and Members_Put pick the nearest hook on the
 * prototype chain or fall back to JS_GetOwnProperty and JS_Put. Elements of arrays and arguments
 * live in a second object held in a slot, apart from the named members. Method code and instance
 * lookups are reached through two hook tables kept here.
 */
#include "core/Members.h"

// The protocol reads members by name; names become variable ids on first use (a lookup of a
// name nobody has used yet makes its id, as the variable registry hands ids out for life).
//
// Members are copied out of their objects as borrowed 16-byte values wherever the protocol only
// looks at them; a value is copied with references only where it is stored or handed to a
// caller that owns its result.

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Array.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "core/Exceptions.h"
#include "core/FunctionTable.h"
#include "core/GC.h"
#include "core/MemoryManager.h"
#include "core/ObjectTable.h"
#include "core/ScriptConversions.h"
#include "core/ScriptOpsInternal.h"
#include "core/ValueText.h"
#include "core/VariableMap.h"
#include "core/VariableNames.h"

// Becomes the prototype of what JS_CreateFunctionObject makes; a function made while this is null
// has no prototype.
PTObjectBase* FunctionPrototype = nullptr;

namespace {

InstanceHooks s_instanceHooks;
// While its run entry is null, functions that have m_callCode are accepted but run nothing.
MethodCodeHooks s_methodCodeHooks;

// An element or argument index is a name of decimal digits only; larger indices than an
// element object can hold (its length must fit in 32 bits) are plain member names.
constexpr int64_t kMaxElementIndex = INT32_MAX - 1;
// Slot numbers mean different things by kind of object: slot 0 is the constructor holder of an
// error, the getter of an accessor pair, and the prototype that JS_HasInstance looks for in a
// function.
constexpr int32_t kElementsSlot = 1;
constexpr int32_t kErrorConstructorSlot = 0;
constexpr int32_t kAccessorGetterSlot = 0;
constexpr int32_t kAccessorSetterSlot = 1;
constexpr int32_t kTargetSelf = -1;
constexpr int32_t kTargetOther = -2;
constexpr int32_t kTargetGlobal = -5;
constexpr int32_t kNoone = -4;
constexpr uint32_t kElementAttributes = MEMBER_CONFIGURABLE | MEMBER_WRITABLE;

// The object itself is asked first, then its prototypes, so a hook set on a prototype serves the
// objects below it that set none. A null object gets the standard hook.
template <class Hook>
Hook FindHook(PTObjectBase* object, Hook PTObjectBase::*field, Hook standard)
{
    for (PTObjectBase* o = object; o; o = o->m_prototype)
        if (o->*field) return o->*field;
    return standard;
}

// An undefined member counts as missing here, so JS_Put over one takes the path that creates a
// member and uses the value's own flags.
bool IsAbsent(const RValue* value)
{
    return value->Kind() == VALUE_UNSET || value->Kind() == VALUE_UNDEFINED;
}

// Compares the text and not the pointer, so equal names held in different places match.
bool ClassIs(const PTObjectBase* object, const char* name)
{
    return object->m_className && std::strcmp(object->m_className, name) == 0;
}

// Overwrites without releasing: value must be fresh or already freed.
void MakeObjectValue(RValue* value, PTObjectBase* object, uint32_t flags)
{
    value->flags = flags;
    value->SetObject(object);
}

// True for a name of decimal digits only; the empty name is index 0 where emptyIsZero says so.
// Values past the largest element index saturate there.
bool ParseIndexName(const char* name, bool emptyIsZero, int64_t* index)
{
    // The empty name is index 0 for the arguments and array accessors below, but not for
    // JS_DeleteProperty.
    if (name == nullptr || (*name == '\0' && !emptyIsZero)) return false;
    int64_t value = 0;
    for (const char* p = name; *p != '\0'; ++p) {
        // A sign or a space makes it a plain member name, so "-1" is no index. Leading zeros are
        // accepted: "007" is 7.
        if (*p < '0' || *p > '9') return false;
        // Clamping at each digit keeps the product within 64 bits however long the name is:
        // "99999999999" ends as 2147483647, one past the largest element index.
        value = std::min<int64_t>(value * 10 + (*p - '0'), kMaxElementIndex + 1);
    }
    *index = value;
    // The caller's index is written only on success.
    return true;
}

// The element object of an "Array" or "Arguments" object, or null.
PTObjectBase* ElementObject(const PTObjectBase* object)
{
    if (!object->m_slots || object->m_slotCount <= kElementsSlot) return nullptr;
    const RValue& slot = object->m_slots[kElementsSlot];
    return slot.Kind() == VALUE_OBJECT ? slot.AsObject() : nullptr;
}

// Gives the object at least count slots; new slots are unset.
void EnsureSlots(PTObjectBase* object, int32_t count)
{
    // Never shrinks: an object that already has enough slots is left alone.
    if (object->m_slots && object->m_slotCount >= count) return;
    if (!object->m_slots || object->m_slotCapacity < uint32_t(count)) {
        auto* slots = static_cast<RValue*>(MemoryManager_ReAlloc(object->m_slots, size_t(count) * sizeof(RValue)));
        // A failed allocation leaves the slots, capacity and count as they were.
        if (!slots) return;
        // Only the part beyond the old capacity is new; with no array before, everything is.
        const uint32_t first = object->m_slots ? object->m_slotCapacity : 0;
        for (uint32_t i = first; i < uint32_t(count); ++i) RValue_MakeUnset(&slots[i]);
        object->m_slots = slots;
        object->m_slotCapacity = uint32_t(count);
    }
    object->m_slotCount = count;
}

// Grows the object as needed, releases what the slot held, and then reports the new reference to
// the collector through the write barrier.
void SetSlotObject(PTObjectBase* object, int32_t slot, PTObjectBase* value, uint32_t flags)
{
    EnsureSlots(object, slot + 1);
    if (!object->m_slots) return;
    RValue_Free(&object->m_slots[slot]);
    MakeObjectValue(&object->m_slots[slot], value, flags);
    GCWriteBarrier(object, value);
}

// The standard shape of the protocol's structs.
void MakeScriptStruct(PTObjectBase* object, const char* className)
{
    // Setting the hooks on the object itself ends FindHook's search there, so hooks on its
    // prototype are not reached. The class name is kept as a bare pointer and has to outlive the
    // object; the callers here pass literals.
    object->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    object->m_className = className;
    object->m_getOwnProperty = JS_GetOwnProperty;
    object->m_deleteProperty = JS_DeleteProperty;
    object->m_put = JS_Put;
}

// The own map's member of a name, or null; never makes the member.
RValue* OwnMapMember(PTObjectBase* object, const char* name)
{
    const int32_t id = object->m_variables ? Code_Variable_Find(object, name) : -1;
    if (id < 0) return nullptr;
    RValue** field = VariableMap_Find(object->m_variables, id);
    return field ? *field : nullptr;
}

// Stores a referenced copy of value under the name, with the given attributes.
void StoreNamed(PTObjectBase* object, const char* name, const RValue* value, uint32_t flags)
{
    RValue* member = object->GetOrCreateSlot(Code_Variable_FindOrAdd(name));
    RValue_Assign(member, value);
    // Set after the assignment, so that the attributes asked for are the ones that stay.
    member->flags = flags;
}

// A pair may hold a getter, a setter or both. JS_CanPut asks for the setter, so an own member with
// only a getter refuses writes.
bool PairSlotHoldsFunction(const PTObjectBase* pair, int32_t slot)
{
    if (!pair->m_slots || pair->m_slotCount <= slot) return false;
    const RValue& function = pair->m_slots[slot];
    return function.Kind() != VALUE_UNSET && function.Kind() != VALUE_UNDEFINED;
}

// Runs the function of an accessor pair's slot: the getter into result, or the setter with
// value. A slot without a function runs nothing.
void RunAccessor(PTObjectBase* self, const RValue* accessor, int32_t slot, RValue* result, RValue* value)
{
    if (!RValue_IsAccessorPair(accessor)) return;
    const PTObjectBase* pair = accessor->AsObject();
    if (!pair->m_slots || pair->m_slotCount <= slot) return;
    const RValue& held = pair->m_slots[slot];
    if (held.Kind() != VALUE_ACCESSOR || !held.AsAccessor() || held.AsAccessor()->m_kind != OBJECT_KIND_SCRIPTREF)
        return;
    auto* function = static_cast<CScriptRef*>(held.AsAccessor());
    GCParentScope parent(self);
    // A getter call passes no value and a setter call passes one, so the null value tells the two
    // apart.
    const int argc = value ? 1 : 0;
    // The first entry point present is used: method code, then a builtin, then a raw native
    // function pointer.
    if (function->m_callCode) {
        if (s_methodCodeHooks.run) s_methodCodeHooks.run(self, self, result, function, argc, value);
        return;
    }
    if (function->m_callBuiltin) {
        function->m_callBuiltin(result, self, self, argc, value);
        return;
    }
    // The native accessor takes a single value, which is the input of a setter and the output of a
    // getter.
    const RValue* pointer = PTObjectBase_FindMember(function, "[[Call_Cpp_Builtin]]");
    if (pointer && pointer->Kind() == VALUE_PTR && pointer->AsPtr())
        reinterpret_cast<CppAccessorFunction>(pointer->AsPtr())(self, 0, value ? value : result);
}

// The runtime's slot for the prototype of plain objects is never filled in this program: the
// objects made here have none.
PTObjectBase* SharedObjectPrototype()
{
    return nullptr;
}

// Installed by JS_CreateFunctionObject for constructors. It ignores its function and arguments and
// makes an empty "Object".
void ConstructPlainObject(RValue* result, PTObjectBase* /*function*/, PTObjectBase* /*self*/, int /*argc*/,
                          RValue* /*args*/)
{
    JS_CreateObject(result);
}

} // namespace

// Only drops the pointer; the object itself is not freed here.
void Members_ReleaseRoots()
{
    FunctionPrototype = nullptr;
}

// The object model reaches this protocol through its hook table, so code that goes through the
// table depends on this having run.
void Members_InstallHooks()
{
    ObjectModelHooks& hooks = ObjectModel_Hooks();
    hooks.getOwnProperty = JS_GetOwnProperty;
    hooks.deleteProperty = JS_DeleteProperty;
    hooks.put = JS_Put;
    hooks.structToString = StructToString;
    hooks.getProperty = JS_GetProperty;
    hooks.callMethodIfFunction = CallMethodIfFunction;
}

// With the standard hook, out is overwritten without being freed and holds a borrowed value: the
// caller must not free it, nor use it after the member it came from has been replaced.
void Members_GetOwn(PTObjectBase* object, RValue* out, const char* name)
{
    FindHook(object, &PTObjectBase::m_getOwnProperty, &JS_GetOwnProperty)(object, out, name);
}

int Members_Put(PTObjectBase* object, const char* name, RValue* value, bool throwOnReject)
{
    return FindHook(object, &PTObjectBase::m_put, &JS_Put)(object, name, value, throwOnReject);
}

// Leaves out unset when the object, its map, the name or the member is missing, which lets
// JS_GetProperty go on to the prototype.
void JS_GetOwnProperty(PTObjectBase* object, RValue* out, const char* name)
{
    RValue_MakeUnset(out);
    if (!object || !object->m_variables || !name) return;
    if (RValue** field = VariableMap_Find(object->m_variables, Code_Variable_FindOrAdd(name))) *out = **field;
}

// Each link is asked through its own hook. The walk stops at the first member that is not unset,
// so an own member holding undefined hides an inherited one.
void JS_GetProperty(PTObjectBase* object, RValue* out, const char* name)
{
    RValue_MakeUnset(out);
    for (PTObjectBase* o = object; o; o = o->m_prototype) {
        Members_GetOwn(o, out, name);
        if (out->Kind() != VALUE_UNSET) return;
    }
}

// Works on the own member only and does not run accessors: a pair is treated as a stored value. A
// missing member is created if the object is extensible, and an existing one is replaced if its
// attributes allow. The answer says whether it was done or rejected, and throwOnReject only
// selects which rejection code is returned.
int JS_Put(PTObjectBase* object, const char* name, RValue* value, bool throwOnReject)
{
    GCParentScope parent(object);
    const int rejected = throwOnReject ? JS_PUT_REJECTED_THROW : JS_PUT_REJECTED;
    RValue current;
    Members_GetOwn(object, &current, name);
    if (IsAbsent(&current)) {
        if (!object->IsExtensible()) return rejected;
        StoreNamed(object, name, value, value->flags);
        return JS_PUT_DONE;
    }
    // Storing unset over an existing member changes nothing but still counts as done; removing is
    // the work of JS_DeleteProperty.
    if (value->Kind() == VALUE_UNSET) return JS_PUT_DONE;
    // Repeating the same value with the same flags succeeds even on a read-only member, so this
    // must come before the attribute checks.
    if (JS_SameValue(&current, value) && current.flags == value->flags) return JS_PUT_DONE;

    const uint32_t kept = MEMBER_ENUMERABLE | MEMBER_CONFIGURABLE;
    const bool configurable = (current.flags & MEMBER_CONFIGURABLE) != 0;
    // A member that is not configurable can't be made configurable again, nor enumerable if it
    // wasn't.
    if (!configurable && ((value->flags & MEMBER_CONFIGURABLE) ||
                          ((value->flags & MEMBER_ENUMERABLE) && !(current.flags & MEMBER_ENUMERABLE))))
        return rejected;
    uint32_t flags = value->flags;
    const bool currentIsPair = RValue_IsAccessorPair(&current);
    const bool valueIsPair = RValue_IsAccessorPair(value);
    if (currentIsPair != valueIsPair) {
        if (!configurable) return rejected;
        // When a plain value and a pair replace one another, enumerable and configurable survive
        // only if both sides have them, and the other flags come from the new value. An
        // enumerable, configurable member replaced by a value that is only configurable ends up
        // only configurable.
        flags = (value->flags & ~kept) | (value->flags & current.flags & kept);
    } else if (currentIsPair) {
        Error_RaiseMessage("these are both accessors i guess??");
        return rejected;
    } else if (!configurable && !(current.flags & MEMBER_WRITABLE)) {
        // A fixed read-only member accepts just its own value again, without the writable flag;
        // what can still change that way is losing attributes.
        if ((value->flags & MEMBER_WRITABLE) || !JS_SameValue(&current, value)) return rejected;
    }
    StoreNamed(object, name, value, flags);
    return JS_PUT_DONE;
}

// Puts true in out when the member is gone afterwards, which includes a named member that never
// existed. Index names on arrays and arguments address the element object instead of the map.
void JS_DeleteProperty(PTObjectBase* object, RValue* out, const char* name, bool strict)
{
    bool deleted = true;
    int64_t index = 0;
    if (ParseIndexName(name, false, &index) && (ClassIs(object, "Array") || ClassIs(object, "Arguments"))) {
        PTObjectBase* elements = ElementObject(object);
        // An index past the end answers false, unlike a missing named member.
        deleted = elements && elements->m_slots && index < elements->m_slotCount;
        if (deleted) {
            RValue& element = elements->m_slots[index];
            RValue_Free(&element);
            // The element becomes undefined and the count stays, so later elements keep their
            // indices.
            RValue_MakeUndefined(&element);
        }
    } else if (RValue* member = name ? OwnMapMember(object, name) : nullptr; member && member->Kind() != VALUE_UNSET) {
        if (member->flags & MEMBER_CONFIGURABLE) {
            RValue_Free(member);
            // The node stays in the map as unset, which lookups take as missing and StructToString
            // skips.
            RValue_MakeUnset(member);
        } else {
            if (strict) Error_RaiseMessage("Trying to delete a non-configurable variable in a strict mode script.");
            deleted = false;
        }
    }
    // out is released here, so it must hold a valid value on entry.
    RValue_Free(out);
    RValue_MakeBool(out, deleted);
}

// An own member decides first, by its setter if it is a pair and by its writable flag otherwise.
// Only when there is none does the prototype chain or extensibility count.
bool JS_CanPut(PTObjectBase* object, const char* name)
{
    RValue own;
    Members_GetOwn(object, &own, name);
    if (!IsAbsent(&own)) {
        if (RValue_IsAccessorPair(&own)) return PairSlotHoldsFunction(own.AsObject(), kAccessorSetterSlot);
        return (own.flags & MEMBER_WRITABLE) != 0;
    }
    if (!object->m_prototype) return object->IsExtensible();
    RValue inherited;
    JS_GetProperty(object->m_prototype, &inherited, name);
    if (IsAbsent(&inherited) || RValue_IsAccessorPair(&inherited)) return object->IsExtensible();
    // A read-only inherited member keeps an object from getting its own member of that name. If
    // the inherited one is writable, extensibility is not checked here but later, in JS_Put.
    return (inherited.flags & MEMBER_WRITABLE) != 0;
}

// An inherited getter still runs with the object that was asked as self. out receives its own
// reference, and becomes unset when no member is found.
void VM_GetProperty(PTObjectBase* object, RValue* out, const char* name)
{
    RValue found;
    JS_GetProperty(object, &found, name);
    if (RValue_IsAccessorPair(&found)) {
        JS_CallAccessorGetter(object, out, &found);
        return;
    }
    RValue_Assign(out, &found);
}

// Three cases after the JS_CanPut check: an own plain member is overwritten, a pair found anywhere
// on the chain has its setter run, and otherwise a new own member is made.
void VM_PutProperty(PTObjectBase* object, RValue* value, const char* name, bool throwOnReject)
{
    if (!JS_CanPut(object, name)) {
        // Without throwOnReject a refused write is dropped silently.
        if (throwOnReject) Error_RaiseMessage("NoMessage");
        return;
    }
    RValue own;
    Members_GetOwn(object, &own, name);
    if (!IsAbsent(&own) && !RValue_IsAccessorPair(&own)) {
        // A borrowed copy, so that the flags can change without touching the caller's value.
        // Keeping the member's own flags makes an ordinary write leave its attributes alone.
        RValue stored = *value;
        stored.flags = own.flags;
        if (ClassIs(object, "Array"))
            JS_ArrayObjectPut(object, &stored, name);
        else if (ClassIs(object, "Arguments"))
            JS_ArgumentsPut(object, &stored, name);
        else
            Members_Put(object, name, &stored, throwOnReject);
        return;
    }
    // Searches the whole chain this time, to find inherited setters; such a setter runs with this
    // object as self.
    RValue found;
    JS_GetProperty(object, &found, name);
    if (RValue_IsAccessorPair(&found)) {
        JS_CallAccessorSetter(object, value, &found);
        return;
    }
    RValue stored = *value;
    stored.flags = MEMBER_ATTRIBUTES_DEFAULT;
    Members_Put(object, name, &stored, throwOnReject);
}

// Answers 1 when out was set and 0 when it was left untouched. An "Array" always answers 1, with
// undefined for an element it doesn't have.
int JS_ArrayGet(const RValue* objectValue, const RValue* key, RValue* out)
{
    if (objectValue->Kind() != VALUE_OBJECT || !objectValue->AsObject()) return 0;
    PTObjectBase* object = objectValue->AsObject();
    if (ClassIs(object, "Array")) {
        // out is cleared before the key is read, so the two must not be the same value.
        RValue_Free(out);
        RValue_MakeUndefined(out);
        // An undefined key reads as undefined and is not converted to an index.
        if (key->Kind() == VALUE_UNDEFINED) return 1;
        const int32_t index = RValue_ToInt32(key);
        // A negative key names no element: there is nothing before the first one to read.
        const PTObjectBase* elements = ElementObject(object);
        if (elements && elements->m_slots && index >= 0 && index < elements->m_slotCount)
            RValue_Copy(out, &elements->m_slots[index]);
        return 1;
    }
    // Objects other than arrays take string keys only. An accessor pair found below is handed out
    // as it is, without running its getter.
    if (key->Kind() != VALUE_STRING) return 0;
    RValue found;
    JS_GetProperty(object, &found, key->AsString());
    if (found.Kind() == VALUE_UNSET) return 0;
    RValue_Assign(out, &found);
    return 1;
}

// Digit names within the element count read the element object and all others fall back to the
// map. A saturated index can't match, since it is never below a 32-bit count.
void JS_ArgumentsGetOwnProperty(PTObjectBase* object, RValue* out, const char* name)
{
    int64_t index = 0;
    const PTObjectBase* elements = ElementObject(object);
    if (ParseIndexName(name, true, &index) && elements && elements->m_slots && index < elements->m_slotCount) {
        *out = elements->m_slots[index];
        return;
    }
    JS_GetOwnProperty(object, out, name);
}

void JS_ArgumentsPut(PTObjectBase* object, RValue* value, const char* name)
{
    int64_t index = 0;
    // Other names become ordinary members, and a rejection of those is not reported.
    if (!ParseIndexName(name, true, &index)) {
        Members_Put(object, name, value, false);
        return;
    }
    // An index past the arguments writes nothing: the element slots are never overrun.
    PTObjectBase* elements = ElementObject(object);
    if (!elements || !elements->m_slots || index >= elements->m_slotCount) return;
    // The element object is named as parent, not the arguments object, because its slots hold the
    // value.
    GCParentScope parent(elements);
    RValue_Assign(&elements->m_slots[index], value);
}

void JS_ArrayObjectPut(PTObjectBase* object, RValue* value, const char* name)
{
    int64_t index = 0;
    // Parsing saturates one past the limit, so this test catches every index that is too large:
    // "2147483646" is still an element, "2147483647" a plain member.
    if (!ParseIndexName(name, true, &index) || index > kMaxElementIndex) {
        Members_Put(object, name, value, false);
        return;
    }
    // Without an element object the write is dropped.
    if (PTObjectBase* elements = ElementObject(object)) JS_ArraySetIndex(elements, int32_t(index), value);
}

// Stores a referenced copy of value and grows the array as needed. False means a bad index or a
// failed allocation, and the array is then unchanged.
bool JS_ArraySetIndex(PTObjectBase* elements, int32_t index, const RValue* value)
{
    // The upper limit keeps index + 1, the new count, within 32 bits.
    if (index < 0 || index > kMaxElementIndex) return false;
    GCParentScope parent(elements);
    // The value may live in the slot array that growth is about to move.
    OwnedValue kept;
    RValue_CopyWithRef(kept.get(), value);
    if (uint32_t(index) >= elements->m_slotCapacity || !elements->m_slots) {
        const uint32_t capacity = elements->m_slotCapacity;
        // Grows by half, or to just past the index if that is more: from capacity 8, index 8 gives
        // 12 and index 20 gives 21. An empty array gets index + 1.
        uint64_t grown = uint64_t(capacity) * 3 / 2;
        if (grown <= uint64_t(index)) grown = uint64_t(index) + 1;
        auto* slots = static_cast<RValue*>(MemoryManager_ReAlloc(elements->m_slots, size_t(grown) * sizeof(RValue)));
        if (!slots) return false;
        // Memory from the reallocation holds no valid values yet, and RValue_Free below must not
        // see it that way.
        for (uint64_t i = elements->m_slots ? capacity : 0; i < grown; ++i) RValue_MakeUnset(&slots[i]);
        elements->m_slots = slots;
        elements->m_slotCapacity = uint32_t(grown);
    }
    if (index >= elements->m_slotCount) {
        // Fills the gap before the new element: with count 2 and index 5, slots 2, 3 and 4 become
        // undefined. Slots that already hold something are kept.
        for (int32_t i = std::max(elements->m_slotCount, 0); i < index; ++i)
            if (elements->m_slots[i].Kind() == VALUE_UNSET) RValue_MakeUndefined(&elements->m_slots[i]);
        elements->m_slotCount = index + 1;
    }
    // Taken only after growth, which may have moved the array.
    RValue& slot = elements->m_slots[index];
    RValue_Free(&slot);
    // Hands over the reference counted above, so it is not counted twice.
    kept.MoveTo(&slot);
    // Elements get fixed attributes; the flags of the incoming value are not kept.
    slot.flags = kElementAttributes;
    return true;
}

bool RValue_IsAccessorPair(const RValue* value)
{
    return RValue_IsObjectOfKind(value, OBJECT_KIND_ACCESSOR);
}

// out is undefined before the getter runs, so a pair without a getter reads as undefined.
void JS_CallAccessorGetter(PTObjectBase* self, RValue* out, const RValue* accessor)
{
    RValue_Free(out);
    RValue_MakeUndefined(out);
    RunAccessor(self, accessor, kAccessorGetterSlot, out, nullptr);
}

void JS_CallAccessorSetter(PTObjectBase* self, RValue* value, const RValue* accessor)
{
    // Takes whatever the setter returns, and releases it when the call is over.
    OwnedValue scratch;
    RValue_MakeUndefined(scratch.get());
    RunAccessor(self, accessor, kAccessorSetterSlot, scratch.get(), value);
}

// The object is made before out is released. It starts with no members, no prototype and the
// standard hooks.
void JS_CreateObject(RValue* out)
{
    PTObjectBase* object = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    object->m_prototype = SharedObjectPrototype();
    MakeScriptStruct(object, "Object");
    RValue_Free(out);
    MakeObjectValue(out, object, 0);
}

// Starts from an empty method value, so the result passes Object_IsMethod and JS_CallFunction can
// run it. The caller gets the bare object and has to store it somewhere the collector can reach.
PTObjectBase* JS_CreateFunctionObject(BuiltinFunction function, int32_t length, bool constructor)
{
    RValue value;
    RValue_MakeUndefined(&value);
    MakeEmptyMethodValue(&value);
    auto* object = static_cast<CScriptRef*>(value.AsObject());
    object->m_prototype = FunctionPrototype;
    GCWriteBarrier(object, FunctionPrototype);
    MakeScriptStruct(object, "Function");
    object->m_callBuiltin = function;
    object->m_hasInstance = JS_HasInstance;
    if (constructor) object->m_construct = ConstructPlainObject;
    // Without attributes, "length" is neither writable nor configurable.
    object->AddReal("length", double(length), 0);
    return object;
}

void JS_MakeError(const char* name, PTObjectBase* errorPrototype, RValue* out, int argc, const RValue* args)
{
    OwnedValue message;
    RValue_MakeString(message.get(), "");
    // Done before JS_CreateObject replaces out, so the first argument is still intact if it shares
    // out's storage. An argument that can't be converted gives an empty message.
    if (argc >= 1 && JS_ToString(message.get(), &args[0]) != JS_STATUS_DONE) RValue_SetString(message.get(), "");

    JS_CreateObject(out);
    PTObjectBase* error = out->AsObject();
    error->m_prototype = errorPrototype;
    GCWriteBarrier(error, errorPrototype);
    error->m_className = "Error";
    error->AddString("message", message.get()->AsString(), MEMBER_ATTRIBUTES_DEFAULT);
    error->AddString("name", name ? name : "", MEMBER_ATTRIBUTES_DEFAULT);
    error->AddString("callstack", "", MEMBER_ATTRIBUTES_DEFAULT);

    // The constructor's holder is shaped like the global object: a slot for every global.
    PTObjectBase* holder = AllocObject(std::max(Code_Variable_GlobalCount(), 0), VALUE_UNSET, OBJECT_KIND_STRUCT, true);
    holder->m_prototype = SharedObjectPrototype();
    holder->AddObject("constructor", error, MEMBER_CONFIGURABLE | MEMBER_WRITABLE);
    // The two now refer to each other: the holder through its "constructor" member, the error
    // through slot 0.
    SetSlotObject(error, kErrorConstructorSlot, holder, MEMBER_CONFIGURABLE | MEMBER_WRITABLE);
}

// The arguments go into a separate element object in slot 1, read back by
// JS_ArgumentsGetOwnProperty. Missing declared parameters get undefined elements, while "length"
// stays the number passed.
void JS_MakeArgumentsObject(RValue* out, PTObjectBase* function, int argc, const RValue* args, bool strict)
{
    JS_CreateObject(out);
    PTObjectBase* arguments = out->AsObject();
    arguments->m_className = "Arguments";
    arguments->m_getOwnProperty = JS_ArgumentsGetOwnProperty;
    arguments->AddReal("length", double(argc), MEMBER_CONFIGURABLE | MEMBER_WRITABLE);

    int32_t count = std::max(argc, 0);
    RValue length;
    JS_GetProperty(function, &length, "length");
    if (length.Kind() == VALUE_REAL || length.Kind() == VALUE_INT32 || length.Kind() == VALUE_INT64) {
        const double declared = RValue_ToReal(&length);
        // A function with length 3 called with one argument gets 3 elements, the last two
        // undefined. A length that is not a number or is too large fails the comparison and leaves
        // the count alone.
        if (declared > count && declared <= kMaxElementIndex) count = int32_t(declared);
    }

    PTObjectBase* elements = AllocObject(count, VALUE_UNDEFINED, OBJECT_KIND_STRUCT, true);
    {
        GCParentScope parent(elements);
        for (int32_t i = count - 1; i >= 0; --i) {
            RValue& slot = elements->m_slots[i];
            RValue_MakeUndefined(&slot);
            // Takes a reference, because the elements outlive the caller's argument list.
            if (i < argc) RValue_CopyWithRef(&slot, &args[i]);
            slot.flags = MEMBER_ATTRIBUTES_DEFAULT;
        }
    }
    SetSlotObject(arguments, kElementsSlot, elements, 0);

    // Strict functions get no "callee" member.
    if (!strict) {
        RValue callee;
        MakeObjectValue(&callee, function, MEMBER_CONFIGURABLE | MEMBER_WRITABLE);
        Members_Put(arguments, "callee", &callee, false);
    }
}

// Answers 1 for an instance, 0 for none, and 2 when the function has no prototype object in slot 0
// to compare with.
int JS_HasInstance(PTObjectBase* function, const RValue* value)
{
    if (value->Kind() != VALUE_OBJECT || !value->AsObject()) return 0;
    if (!function->m_slots || function->m_slotCount < 1 || function->m_slots[0].Kind() != VALUE_OBJECT) return 2;
    const PTObjectBase* prototype = function->m_slots[0].AsObject();
    // Starts at the value's prototype and not at the value, so a prototype object is not an
    // instance because of itself.
    for (const PTObjectBase* link = value->AsObject()->m_prototype; link; link = link->m_prototype)
        if (link == prototype) return 1;
    return 0;
}

// A method's bound self, if it has one, replaces the self passed in; JS_CallFunctionAs is the way
// to call with a self that binding can't override.
int JS_CallFunction(PTObjectBase* self, PTObjectBase* other, RValue* result, PTObjectBase* function, int argc,
                    RValue* args)
{
    if (Object_IsMethod(function)) {
        const RValue& bound = static_cast<CScriptRef*>(function)->m_boundSelf;
        if (bound.Kind() == VALUE_OBJECT && bound.AsObject()) self = bound.AsObject();
    }
    return JS_CallFunctionAs(self, other, result, function, argc, args);
}

// Runs one of the function's entry points: method code first, then a builtin, then compiled code.
// If the object is no method or has none of these, nothing runs and result is left as it was.
int JS_CallFunctionAs(PTObjectBase* self, PTObjectBase* other, RValue* result, PTObjectBase* function, int argc,
                      RValue* args)
{
    if (Object_IsMethod(function)) {
        auto* method = static_cast<CScriptRef*>(function);
        if (method->m_callCode) {
            GCParentScope parent(self);
            if (s_methodCodeHooks.run) s_methodCodeHooks.run(self, other, result, method, argc, args);
        } else if (method->m_callBuiltin) {
            GCParentScope parent(self);
            // A builtin may read more arguments than it was given, so the block is padded to a
            // minimum length while argc stays the real count.
            BuiltinArgumentBlock padded(argc, args, BuiltinArgumentBlock::kUnknownCountMinimum);
            method->m_callBuiltin(result, self, other, argc, padded.data());
        } else if (method->m_callCompiled) {
            GCParentScope parent(self);
            // Compiled functions take an array of pointers to the arguments, not the values in a
            // row.
            ArgumentPointers pointers(argc, args);
            method->m_callCompiled(self, other, result, argc, pointers.data());
        }
    }
    // Taken from the global exception state and not from the call itself, so it also reports an
    // exception that was already unwinding.
    return ExceptionHook.unwinding ? JS_STATUS_UNWINDING : JS_STATUS_DONE;
}

// Answers 1 without touching result when the value is no function; otherwise it passes on the
// call's status. The arguments come as separate pointers and are copied into a row for
// JS_CallFunction.
int CallMethodIfFunction(PTObjectBase* self, RValue* result, const RValue* value, int argc, RValue** args)
{
    if (!RValue_IsObjectOfKind(value, OBJECT_KIND_SCRIPTREF)) return 1;
    ArgumentCopies copies(argc, args);
    return JS_CallFunction(self, self, result, value->AsObject(), argc, copies.data());
}

bool Object_IsMethod(const PTObjectBase* object)
{
    return object && object->m_kind == OBJECT_KIND_SCRIPTREF;
}

MethodCodeHooks& Members_MethodCodeHooks()
{
    return s_methodCodeHooks;
}

InstanceHooks& Members_InstanceHooks()
{
    return s_instanceHooks;
}

// Without an instance hook only self, other and global can be resolved; any other target gives
// null.
PTObjectBase* GetFirstInstanceOf(PTObjectBase* self, PTObjectBase* other, int32_t target)
{
    if (s_instanceHooks.firstInstance) return s_instanceHooks.firstInstance(self, other, target);
    switch (target) {
    case kTargetSelf:
        return self;
    case kTargetOther:
        return other;
    case kTargetGlobal:
        return GlobalObject;
    default:
        return nullptr;
    }
}

int32_t Instance_IdOf(const PTObjectBase* instance)
{
    return s_instanceHooks.instanceId ? s_instanceHooks.instanceId(instance) : kNoone;
}

namespace {

void AppendMemberText(std::string& text, PTObjectBase* self, RValue* member)
{
    if (member->Kind() == VALUE_UNDEFINED) {
        text += "undefined";
        return;
    }
    // The visited set holds the structs now being converted, so a struct that contains itself,
    // directly or through others, ends in this text and not in endless recursion.
    if (member->Kind() == VALUE_OBJECT && member->AsObject() && VisitedSet_Contains(member->AsObject())) {
        text += "\"Warning: recursive struct found\"";
        return;
    }
    OwnedValue read;
    RValue_MakeUndefined(read.get());
    RValue_GetElement(read.get(), member, self, ARRAY_INDEX_NONE, false, false);
    text += ValueText_Get(read.get());
}

} // namespace

// Gives text such as "{ a : 1, b : undefined }", in the order the map yields its members. A null
// self or a struct without members gives "{  }", with two spaces.
TWL_BUILTIN(StructToString)
{
    std::string text = "{ ";
    if (self) {
        ValueTextConversionScope conversion;
        // On the recursion guard while its members are converted, unless an enclosing conversion
        // already put it there.
        std::optional<VisitedScope> guard;
        // Only the conversion that entered self takes it out again. If a nested one did so, the
        // outer conversion would lose its guard halfway.
        if (!VisitedSet_Contains(self)) guard.emplace(self);
        // A member's text may run script code that adds members and regrows the map; the nodes
        // stay where they are, so the walk goes over a list taken first.
        std::vector<std::pair<int32_t, RValue*>> members;
        VariableMap_ForEach(self->m_variables, [&](int32_t id, RValue* node) { members.emplace_back(id, node); });
        bool first = true;
        for (auto& [id, node] : members) {
            // Deleted members are still in the map as unset nodes. Skipping them before the
            // separator avoids a stray comma.
            if (node->Kind() == VALUE_UNSET) continue;
            if (!first) text += ", ";
            first = false;
            // An id without a name still prints its separator and value.
            if (const char* name = Code_Variable_GetName(self, id)) text += name;
            text += " : ";
            AppendMemberText(text, self, node);
        }
    }
    text += " }";
    // Replaced last, when all the member text has been gathered.
    RValue_Free(result);
    RValue_MakeString(result, text.c_str());
}
