/*
 * Reads and writes script variables by numeric id on structs, instances, the global object and the
 * scope chain. A call first resolves its target to one or more objects, then finds the member in
 * each, and leaves array indexing, getters and setters to the element calls of the array layer.
 * Failed reads travel through two shared records, the pending index error and the not-found flag,
 * which must be cleared before a lookup because the error text is chosen from them afterwards.
 * Code that may store an array in a member first opens a GC parent scope on the object that owns
 * it. The set-flags of globals are kept apart from the values, but both are saved and loaded
 * together.
 */
#include "core/VariableAccess.h"

// Two families of paths share the member lookup here. The compiled number paths (a target
// number from compiled code) read and write members as they stand: compiled code resolved at
// load time whether a name is a built-in, and it reaches built-ins through their own calls. The
// object paths and the checked paths (the interpreter's, and Variable_*Target) run built-in
// getters and setters and the rollback layer's managed-object rule.
//
// A global lives in the global object's member of id 100000 + slot, whatever storage the global
// object uses, so reading `global.name` by id and reading the global's slot meet in one place.

#include <cstring>
#include <vector>

#include "core/ArgumentGetters.h"
#include "core/Array.h"
#include "core/BuiltinVariables.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/GC.h"
#include "core/IBuffer.h"
#include "core/InstanceProvider.h"
#include "core/Members.h"
#include "core/ScriptOpsInternal.h"
#include "core/VariableMap.h"
#include "core/VariableNames.h"

// Set when a target resolves to no object, and cleared only at the start of Variable_GetValue and
// Variable_GetValueByTarget. Variable_GetTargetName sets it without clearing it first, so its
// value after that call may date from an earlier lookup.
bool VariableNotFound = false;
// Filled only when a managed object refuses a write because it is read-only; a refused reference
// raises an error but leaves this record alone. It keeps its contents until
// VariableWriteError_Clear.
VariableWriteErrorRecord VariableWriteError;

namespace {

// The table's size after a reset only. A loaded save brings its own size, so range checks must ask
// the vector and not this constant.
constexpr uint32_t kGlobalFlagCount = 10000;
constexpr size_t kScriptPrefixLength = 11; // "twl_Script_"
constexpr const char* kAnonymousStructPrefix = "___struct___";

// A reference, not a copy: hooks installed at any later time are seen by the next call here.
VariableAccessHooks& s_hooks = g_VariableAccessHooks;
// One byte per global, indexed by id minus VARIABLE_ID_FIRST_NAMED. It is empty until a reset or a
// load fills it; until then every global reads as not set and setting a flag does nothing.
std::vector<uint8_t> s_globalSetFlags;
bool s_badRefsIgnored = false;

// Looks in the indexed slots first and falls back to the map for ids outside them. It never
// creates anything. A slot inside the range is returned even when its value is unset, so a
// non-null result means storage exists, not that the variable has a value; IsSet makes that
// distinction.
RValue* OwnMember(PTObjectBase* object, int32_t id)
{
    if (object->m_slots && id >= 0 && id < object->m_slotCount) return &object->m_slots[id];
    if (!object->m_variables) return nullptr;
    RValue** node = VariableMap_Find(object->m_variables, id);
    return node ? *node : nullptr;
}

bool IsSet(const RValue* member)
{
    return member && member->Kind() != VALUE_UNSET;
}

bool IsInstance(const PTObjectBase* object)
{
    return object && object->m_kind == OBJECT_KIND_INSTANCE;
}

// The placeholder keeps a null pointer out of the "%s" conversions that print this name.
const char* ObjectNameOrNull(int32_t objectIndex)
{
    IInstanceProvider* provider = InstanceProvider_Get();
    const char* name = provider ? provider->ObjectName(objectIndex) : nullptr;
    return name ? name : "(null)";
}

const char* ObjectNameOfInstance(const PTObjectBase* instance)
{
    IInstanceProvider* provider = InstanceProvider_Get();
    // Without a provider the -1 is never looked up, because ObjectNameOrNull finds no provider
    // either and gives "(null)".
    return ObjectNameOrNull(provider ? provider->ObjectIndexOf(instance) : -1);
}

// The member a read finds, own first, then the prototype's, then the running bytecode
// function's statics; supplier is the object that held it.
RValue* FindReadableMember(PTObjectBase* object, int32_t id, PTObjectBase** supplier)
{
    *supplier = object;
    // Presence is enough here: an own member whose value is unset still hides the prototype's
    // member and the statics.
    if (RValue* own = OwnMember(object, id)) return own;
    // Only the direct prototype is searched, not the prototypes above it.
    if (object->m_prototype) {
        if (RValue* inherited = OwnMember(object->m_prototype, id)) {
            *supplier = object->m_prototype;
            return inherited;
        }
    }
    if (PTObjectBase* statics = s_hooks.runningStatics ? s_hooks.runningStatics() : nullptr) {
        if (RValue* member = OwnMember(statics, id)) {
            *supplier = statics;
            return member;
        }
    }
    return nullptr;
}

// Releases whatever the member held, so callers use it only on a fresh slot or on a value they
// have found not to be an array. The parent scope opens before the array is created, and the write
// barrier comes once the member holds it.
void MakeEmptyArrayMember(PTObjectBase* object, RValue* member)
{
    GCParentScope parent(object);
    RefDynamicArrayOfRValue* array = Array_Create();
    RValue_Free(member);
    member->SetArray(array);
    Array_StampOwner(array);
    GCWriteBarrier(object, array);
}

// The member read shared by every path; built-in variables are the caller's business.
bool ReadMember(PTObjectBase* object, int32_t id, int32_t arrayIndex, RValue* result, bool forWrite, bool grow)
{
    PTObjectBase* supplier = nullptr;
    RValue* member = FindReadableMember(object, id, &supplier);
    if (!member) {
        // A missing member fails a plain read. A read on the way to a write instead gets an empty
        // array, made on the object itself and never on its prototype or the statics.
        if (!forWrite) return false;
        member = object->GetOrCreateSlot(id);
        MakeEmptyArrayMember(object, member);
        supplier = object;
    }
    // An array made by the read hangs under the object that supplied the member.
    GCParentScope parent(supplier);
    // The object asked is passed on, not the supplier, so a member found on the prototype is still
    // read on behalf of the object the script named.
    return RValue_GetElement(result, member, object, arrayIndex, forWrite, grow);
}

// The member write of the number paths: the own member, made when absent.
void WriteMemberDirect(PTObjectBase* object, int32_t id, int32_t arrayIndex, const RValue* value)
{
    GCParentScope parent(object);
    RValue_ArraySet(object->GetOrCreateSlot(id), value, object, arrayIndex);
}

// The rollback layer's rule for managed instances; false when it refused the write.
bool ManagedWriteAllowed(PTObjectBase* object, int32_t id, const RValue* value)
{
    // The rule concerns instances alone: structs and other objects pass, as does everything while
    // the hook is absent or off.
    if (!s_hooks.managedRuleOn || !s_hooks.managedRuleOn() || !IsInstance(object)) return true;
    IInstanceProvider* provider = InstanceProvider_Get();
    if (!provider || !provider->ObjectIsManaged(provider->ObjectIndexOf(object))) return true;
    const char* variable = Code_Variable_GetName(object, id);
    const char* objectName = ObjectNameOfInstance(object);
    // While the read-only count is above zero, every write to a managed instance is refused,
    // whatever the value.
    if (s_hooks.managedReadOnlyCount && s_hooks.managedReadOnlyCount() > 0) {
        const char* reason = s_hooks.managedReason ? s_hooks.managedReason() : "No error";
        // The record is filled before PTError, because a raise may leave this function at once and
        // the reason must already be there for whoever handles it.
        VariableWriteError.code = 1;
        VariableWriteError.text = reason;
        PTError("Writing to variable '%s' in managed object '%s' which is read-only. %s", variable, objectName, reason);
        return false;
    }
    // A managed instance may refer only to managed instances. A reference that finds no instance
    // passes, since there is nothing to compare.
    if (value->Kind() == VALUE_REF) {
        PTObjectBase* referenced = provider->FindById(value->AsInt32());
        if (referenced && (provider->Flags(referenced) & INSTANCE_FLAG_MANAGED) == 0) {
            PTError("Writing reference to unmanaged object '%s' to variable '%s' in managed object '%s'.",
                    ObjectNameOfInstance(referenced), variable, objectName);
            return false;
        }
    }
    return true;
}

// Visits the instances a write by object index reaches: the active ones of the object's own
// list, then the active ones of the pending lists asked for whose object descends from it.
template <class F>
void ForEachInstanceOfObject(int32_t objectIndex, bool pendingActivatedToo, F&& visit)
{
    IInstanceProvider* provider = InstanceProvider_Get();
    if (!provider) return;
    provider->ForEach(InstanceList::Object, objectIndex, [&](PTObjectBase* instance) {
        // Inactive instances are skipped, but the visitor still returns true so that the walk goes
        // on to the next one.
        if (Instance_IsActive(instance)) visit(instance);
        return true;
    });
    auto pending = [&](PTObjectBase* instance) {
        // The pending lists are walked with index -1 and so are not narrowed to one object; the
        // descent test does here what the object's own list does above.
        if (Instance_IsActive(instance) && provider->IsOrDescendsFrom(provider->ObjectIndexOf(instance), objectIndex))
            visit(instance);
        return true;
    };
    provider->ForEach(InstanceList::PendingCreated, -1, pending);
    // Only the checked writes ask for this list; the compiled number writes pass false and do not
    // reach these instances.
    if (pendingActivatedToo) provider->ForEach(InstanceList::PendingActivated, -1, pending);
}

int32_t TargetNumberOf(const PTObjectBase* object)
{
    return Instance_IdOf(object);
}

// The error of a failed read, by precedence: an index out of range, no instance, then the
// general text of number or object targets.
void RaiseReadFailure(int32_t target, const PTObjectBase* object, int32_t id, int32_t arrayIndex)
{
    // The record is copied and cleared before anything is raised, so an error that does not return
    // here leaves no stale index to be blamed for a later failure.
    const ArrayIndexErrorRecord indexError = ArrayIndexError;
    ArrayIndexError.pending = 0;
    // An index error comes first because it is the most exact: the member was found and only the
    // index was wrong.
    if (indexError.pending) {
        PTError("Variable Index [%d] out of range [%d] - %d.%d(%d,%d)", indexError.index, indexError.length, target, id,
                id, arrayIndex);
    } else if (VariableNotFound) {
        PTError("Unable to find any instance for object index '%d' name '%s'", target, ObjectNameOrNull(target));
    } else if (object == nullptr) {
        // Number targets pass no object, so their message can give only the raw numbers.
        PTError("Variable Get %d (%d, %d)", target, id, arrayIndex);
    } else {
        PTError("Unable to get variable %s from object %p\n", Code_Variable_GetName(nullptr, id),
                static_cast<const void*>(object));
    }
}

// True means the target was dealt with, not that a value was stored: when no instance is found the
// result keeps what the caller put there. Targets split by range: large numbers are instance ids,
// smaller non-negative ones are object indexes, and negative ones are special targets.
bool GetByNumber(int32_t target, int32_t id, int32_t arrayIndex, RValue* result, bool forWrite, bool grow)
{
    if (target >= TARGET_FIRST_INSTANCE_ID) {
        // A gone instance reads as success and leaves the result alone.
        PTObjectBase* instance = Instances_FindById(target, INSTANCE_FLAGS_INACTIVE);
        return !instance || ReadMember(instance, id, arrayIndex, result, forWrite, grow);
    }
    if (target >= 0) {
        // Reading by object index asks the first instance only, while SetByNumber with the same
        // target writes to every active one.
        PTObjectBase* instance = Instances_FirstOfObject(target);
        return !instance || ReadMember(instance, id, arrayIndex, result, forWrite, grow);
    }
    switch (target) {
    case TARGET_ALL: {
        bool read = false;
        Instances_ForEachActive([&](PTObjectBase* instance) {
            // ReadMember stands left of the "||" so that it runs for every instance even after one
            // has succeeded. All of them read into the same result, and one success is enough for
            // true.
            read = ReadMember(instance, id, arrayIndex, result, forWrite, grow) || read;
            return true;
        });
        return read;
    }
    case TARGET_GLOBAL:
        return GlobalObject && ReadMember(GlobalObject, id, arrayIndex, result, forWrite, grow);
    case TARGET_NOONE:
        // Reading from no one is not an error: it succeeds and gives undefined.
        RValue_Free(result);
        RValue_MakeUndefined(result);
        return true;
    default:
        return false;
    }
}

// True says that the kind of target is handled here, not that a member was written. An instance id
// that finds nothing, or an object without active instances, still gives true and raises nothing.
bool SetByNumber(int32_t target, int32_t id, int32_t arrayIndex, const RValue* value)
{
    if (target >= TARGET_FIRST_INSTANCE_ID) {
        if (PTObjectBase* instance = Instances_FindById(target, INSTANCE_FLAGS_INACTIVE))
            WriteMemberDirect(instance, id, arrayIndex, value);
        return true;
    }
    if (target >= 0) {
        ForEachInstanceOfObject(target, false,
                                [&](PTObjectBase* instance) { WriteMemberDirect(instance, id, arrayIndex, value); });
        return true;
    }
    if (target == TARGET_ALL) {
        Instances_ForEachActive([&](PTObjectBase* instance) {
            WriteMemberDirect(instance, id, arrayIndex, value);
            return true;
        });
        return true;
    }
    return false;
}

// The method value a name of a built-in function reads as, when nothing else holds it.
bool ReadBuiltinFunctionByName(int32_t id, RValue* result)
{
    const int32_t function = Function_FindBuiltin(Code_Variable_GetName(nullptr, id));
    // The result is untouched on this path, so a caller can keep what it had.
    if (function < 0) return false;
    RValue_Free(result);
    RValue_MakeUndefined(result);
    Method_FromFunctionId(result, nullptr, function);
    return true;
}

// Stores value keeping the member's attributes; a member that was unset gets all three.
void StoreKeepingAttributes(PTObjectBase* object, RValue* member, int32_t arrayIndex, const RValue* value)
{
    GCParentScope parent(object);
    // The attributes are taken before the store, which may overwrite the flags, and put back after
    // it. A member without MEMBER_CONFIGURABLE therefore stays that way after an assignment, and
    // ScopeChain_UnsetVariable goes on refusing it.
    const uint32_t attributes = member->Kind() == VALUE_UNSET ? MEMBER_ATTRIBUTES_DEFAULT : member->flags;
    RValue_ArraySet(member, value, object, arrayIndex);
    member->flags = attributes;
}

// The first object of the scope chain whose member of that id is set.
PTObjectBase* ScopeChainHolder(int32_t id, RValue** member)
{
    // The walk runs from the innermost scope outwards. An unset member does not stop it, so a
    // variable that was unset in an inner scope lets the outer one of the same id show through.
    for (PTObjectBase* scope = s_hooks.scopeChainHead ? s_hooks.scopeChainHead() : nullptr; scope;
         scope = scope->m_previous) {
        RValue* found = OwnMember(scope, id);
        if (IsSet(found)) {
            *member = found;
            return scope;
        }
    }
    *member = nullptr;
    return nullptr;
}

} // namespace

// An absent hook switches its feature off: no statics are searched, no managed rule applies, and
// the scope chain counts as empty.
VariableAccessHooks g_VariableAccessHooks;

bool Variable_GetValueObject(PTObjectBase* object, int32_t id, int32_t arrayIndex, RValue* result, bool forWrite,
                             bool grow)
{
    // The result is reset before any test, so a failed read leaves it unset and never with an old
    // value. The caller must not pass a result whose contents it still needs.
    RValue_Free(result);
    RValue_MakeUnset(result);
    if (object == nullptr) return false;
    // Built-ins belong to instances: on a struct the same id is an ordinary member. The forWrite
    // and grow wishes do not reach built-in getters.
    if (IsInstance(object) && BuiltinVariable_IsInstance(id)) return GetBuiltinVariable(object, id, arrayIndex, result);
    return ReadMember(object, id, arrayIndex, result, forWrite, grow);
}

bool Variable_SetValueObject(PTObjectBase* object, int32_t id, int32_t arrayIndex, const RValue* value)
{
    if (object == nullptr) return false;
    // The managed rule comes before the built-in branch, so it guards built-in variables as well
    // as ordinary members.
    if (!ManagedWriteAllowed(object, id, value)) return false;
    if (IsInstance(object) && BuiltinVariable_IsInstance(id)) {
        if (BuiltinVariable_Entry(id)->canSet) {
            // Setters take their value by pointer but only read it.
            RValue copy = *value;
            return SetBuiltinVariable(object, id, arrayIndex, &copy);
        }
        PTError("unable to set built in variable %s\n", BuiltinVariable_GetName(id));
        return false;
    }
    GCParentScope parent(object);
    RValue* member = OwnMember(object, id);
    if (!member && object->m_prototype) {
        RValue* inherited = OwnMember(object->m_prototype, id);
        // An inherited property is written through, with this object as the one acted on. An
        // inherited plain value is left alone, and the write below makes an own member that hides
        // it.
        if (inherited && RValue_IsObjectOfKind(inherited, OBJECT_KIND_PROPERTY)) {
            RValue_ArraySet(inherited, value, object, arrayIndex);
            return true;
        }
    }
    if (!member) member = object->GetOrCreateSlot(id);
    RValue_ArraySet(member, value, object, arrayIndex);
    return true;
}

bool Variable_GetValue(const RValue* target, int32_t id, int32_t arrayIndex, RValue* result, bool forWrite, bool grow)
{
    // Both records are cleared before the lookup. Otherwise RaiseReadFailure could explain this
    // failure with the index or the missing instance of an earlier one.
    ArrayIndexError.pending = 0;
    VariableNotFound = false;
    if (target->Kind() == VALUE_OBJECT) {
        if (Variable_GetValueObject(target->AsObject(), id, arrayIndex, result, forWrite, grow)) return true;
        RaiseReadFailure(TargetNumberOf(target->AsObject()), target->AsObject(), id, arrayIndex);
        return false;
    }
    const int32_t number = RValue_ToInt32(target);
    if (GetByNumber(number, id, arrayIndex, result, forWrite, grow)) return true;
    RaiseReadFailure(number, nullptr, id, arrayIndex);
    return false;
}

bool Variable_SetValue(const RValue* target, int32_t id, int32_t arrayIndex, const RValue* value)
{
    if (target->Kind() == VALUE_OBJECT) return Variable_SetValueObject(target->AsObject(), id, arrayIndex, value);
    return SetByNumber(RValue_ToInt32(target), id, arrayIndex, value);
}

bool Variable_GetValueTarget(const RValue* target, int32_t id, int32_t arrayIndex, RValue* result)
{
    // Objects take the same path as in Variable_GetValue; only numbers differ. Through the checked
    // path a missing instance raises an error, where GetByNumber would report success.
    if (target->Kind() == VALUE_OBJECT) return Variable_GetValue(target, id, arrayIndex, result);
    return Variable_GetValueChecked(RValue_ToInt32(target), id, arrayIndex, result);
}

bool Variable_SetValueTarget(const RValue* target, int32_t id, int32_t arrayIndex, const RValue* value)
{
    if (target->Kind() == VALUE_OBJECT) return Variable_SetValueObject(target->AsObject(), id, arrayIndex, value);
    return Variable_SetValueInstance(RValue_ToInt32(target), id, arrayIndex, value);
}

bool Variable_GetValueByTarget(int32_t target, int32_t id, int32_t arrayIndex, RValue* result, bool forWrite, bool grow)
{
    VariableNotFound = false;
    PTObjectBase* instance = nullptr;
    if (target >= TARGET_FIRST_INSTANCE_ID) {
        // This mask differs from the INSTANCE_FLAGS_INACTIVE that GetByNumber passes, so the two
        // paths need not agree on which instances can be found by id.
        instance = Instances_FindById(target, INSTANCE_FLAGS_GONE_BY_ID);
    } else if (target >= 0) {
        instance = Instances_FirstOfObject(target);
    } else if (target == TARGET_ALL) {
        Instances_ForEachActive([&](PTObjectBase* active) {
            instance = active;
            // Returning false ends the walk at the first active instance, so reading from "all"
            // here asks one instance, unlike GetByNumber, which asks each.
            return false;
        });
    }
    if (!instance) {
        // Special targets other than TARGET_ALL also end here. The result has not been touched,
        // since the reset happens in Variable_GetValueObject.
        VariableNotFound = true;
        return false;
    }
    return Variable_GetValueObject(instance, id, arrayIndex, result, forWrite, grow);
}

bool Variable_GetValueChecked(int32_t target, int32_t id, int32_t arrayIndex, RValue* result)
{
    // Only the index error needs clearing here; Variable_GetValueByTarget clears the not-found
    // flag itself.
    ArrayIndexError.pending = 0;
    if (Variable_GetValueByTarget(target, id, arrayIndex, result)) return true;
    RaiseReadFailure(target, nullptr, id, arrayIndex);
    return false;
}

bool Variable_SetValueInstance(int32_t target, int32_t id, int32_t arrayIndex, const RValue* value)
{
    bool wrote = false;
    auto write = [&](PTObjectBase* instance) {
        // The write stands left of the "||" so that an earlier success cannot skip it. With three
        // instances of which one refuses, all three are tried and the call returns true.
        wrote = Variable_SetValueObject(instance, id, arrayIndex, value) || wrote;
    };
    if (target >= TARGET_FIRST_INSTANCE_ID) {
        IInstanceProvider* provider = InstanceProvider_Get();
        PTObjectBase* instance = provider ? provider->FindById(target) : nullptr;
        if (!instance) {
            PTError("Unable to find any instance for object index '%d'", target);
            return false;
        }
        // An instance that exists but is inactive gives false without an error; only an id that
        // finds nothing raises.
        if (Instance_IsActive(instance)) write(instance);
        return wrote;
    }
    if (target >= 0) {
        bool matched = false;
        ForEachInstanceOfObject(target, true, [&](PTObjectBase* instance) {
            // Kept apart from the write's outcome: an instance that refused the write was still
            // found, and must not be reported as missing.
            matched = true;
            write(instance);
        });
        if (!matched)
            PTError("Unable to find any instance for object index '%d' name '%s'", target, ObjectNameOrNull(target));
        return wrote;
    }
    if (target == TARGET_ALL) {
        bool matched = false;
        Instances_ForEachActive([&](PTObjectBase* instance) {
            matched = true;
            write(instance);
            return true;
        });
        if (!matched) PTError("Unable to find any instance for object index '%d'", target);
        return wrote;
    }
    return false;
}

// The returned text may point into the object's own class name, so the caller must not free it or
// keep it beyond the object.
const char* Variable_GetTargetName(PTObjectBase* self, PTObjectBase* other, int32_t target)
{
    PTObjectBase* object = nullptr;
    switch (target) {
    case TARGET_SELF:
        object = self;
        break;
    case TARGET_OTHER:
        object = other;
        break;
    case TARGET_GLOBAL:
        object = GlobalObject;
        break;
    case TARGET_ALL:
        // Stopping at the first active instance lets that one's name stand for all of them.
        Instances_ForEachActive([&](PTObjectBase* active) {
            object = active;
            return false;
        });
        break;
    default:
        if (target >= TARGET_FIRST_INSTANCE_ID)
            object = Instances_FindById(target, INSTANCE_FLAGS_INACTIVE);
        else if (target >= 0)
            object = Instances_FirstOfObject(target);
        break;
    }
    if (object == nullptr) {
        VariableNotFound = true;
        return "<unknown_object>";
    }
    switch (object->m_kind) {
    case OBJECT_KIND_INSTANCE:
        return ObjectNameOfInstance(object);
    case OBJECT_KIND_ACCESSOR:
        return "accessor";
    case OBJECT_KIND_SCRIPTREF:
        return "function";
    default:
        break;
    }
    // The empty string stands in for a missing class name so that the prefix comparisons have
    // something to read.
    const char* name = object->m_className ? object->m_className : "";
    if (std::strncmp(name, kAnonymousStructPrefix, std::strlen(kAnonymousStructPrefix)) == 0) return "struct";
    // The prefix length serves both as the comparison length and as the offset, so it must match
    // the literal. For "twl_Script_jump" the first 11 characters agree and the pointer moves on to
    // "jump".
    if (std::strncmp(name, "twl_Script_", kScriptPrefixLength) == 0) return name + kScriptPrefixLength;
    return name;
}

bool Variable_GetGlobal(int32_t slot, int32_t arrayIndex, RValue* result, bool forWrite, bool grow)
{
    if (GlobalObject == nullptr || slot < 0) return false;
    // Slots count from zero and ids from the first named one, so slot 7 is member 100007.
    const int32_t id = VARIABLE_ID_FIRST_NAMED + slot;
    RValue* member = OwnMember(GlobalObject, id);
    // A read on the way to a write needs an array to index into. A global holding anything else,
    // such as a number, loses that value and becomes an empty array.
    if (forWrite && (!member || member->Kind() != VALUE_ARRAY)) {
        if (!member) member = GlobalObject->GetOrCreateSlot(id);
        MakeEmptyArrayMember(GlobalObject, member);
    }
    bool read = true;
    if (member) {
        GCParentScope parent(GlobalObject);
        read = RValue_GetElement(result, member, GlobalObject, arrayIndex, forWrite, grow);
    } else {
        // A global that does not exist is not a failed read: the result is unset and the call
        // returns true.
        RValue_Free(result);
        RValue_MakeUnset(result);
    }
    // Only an unset result falls back to the built-in function of that name, so a global that has
    // a value hides the function.
    if (result->Kind() == VALUE_UNSET && ReadBuiltinFunctionByName(id, result)) return true;
    return read;
}

void Variable_SetGlobal(int32_t slot, int32_t arrayIndex, const RValue* value)
{
    if (GlobalObject == nullptr || slot < 0) return;
    StoreKeepingAttributes(GlobalObject, GlobalObject->GetOrCreateSlot(VARIABLE_ID_FIRST_NAMED + slot), arrayIndex,
                           value);
}

bool Global_IsSet(int32_t id)
{
    // The subtraction is done in 64 bits because a very low id would overflow 32 bits; it simply
    // gives a negative index, which is rejected.
    const int64_t index = int64_t(id) - VARIABLE_ID_FIRST_NAMED;
    return index >= 0 && index < int64_t(s_globalSetFlags.size()) && s_globalSetFlags[size_t(index)] != 0;
}

void Global_SetFlag(int32_t id, bool set)
{
    const int64_t index = int64_t(id) - VARIABLE_ID_FIRST_NAMED;
    // An id beyond the table is ignored; the table does not grow to take it.
    if (index >= 0 && index < int64_t(s_globalSetFlags.size())) s_globalSetFlags[size_t(index)] = set ? 1 : 0;
}

void Global_ResetSetFlags()
{
    s_globalSetFlags.assign(kGlobalFlagCount, 0);
}

void Global_FreeSetFlags()
{
    s_globalSetFlags.clear();
    // Clearing alone keeps the vector's storage, so this asks for it to be given back.
    s_globalSetFlags.shrink_to_fit();
}

// Writes the number of globals, their values in slot order, the number of flags, and then each
// flag as a 32-bit number. Variable_LoadGlobals reads in this same order, so the two must change
// together.
void Variable_SaveGlobals(IBuffer* buffer)
{
    RValue number;
    const int32_t count = Code_Variable_GlobalCount();
    RValue_MakeReal(&number, double(count));
    buffer->Write(BUFFER_S32, &number);
    for (int32_t slot = 0; slot < count; ++slot) {
        // A global without a member is still written, as unset. Values carry no names, and leaving
        // one out would shift all later values by a slot.
        const RValue* member = GlobalObject ? OwnMember(GlobalObject, VARIABLE_ID_FIRST_NAMED + slot) : nullptr;
        RValue unset;
        RValue_MakeUnset(&unset);
        RValue_WriteToBuffer(member ? member : &unset, buffer);
    }
    RValue_MakeReal(&number, double(s_globalSetFlags.size()));
    buffer->Write(BUFFER_S32, &number);
    for (uint8_t flag : s_globalSetFlags) {
        RValue_MakeReal(&number, double(flag));
        buffer->Write(BUFFER_S32, &number);
    }
}

bool Variable_LoadGlobals(IBuffer* buffer)
{
    const int32_t count = Buffer_ReadInt32(buffer);
    // Values are matched to globals by position alone, so a different count means they cannot be
    // assigned.
    if (count != Code_Variable_GlobalCount()) {
        Error_RaiseMessage("Save game format has changed");
        return false;
    }
    // Every value is read before any global changes, so a truncated save leaves the globals whole.
    std::vector<OwnedValue> values(size_t(count > 0 ? count : 0));
    for (OwnedValue& value : values) {
        // Each value is given a defined state before the buffer reader fills it.
        RValue_MakeUndefined(value.get());
        RValue_ReadFromBuffer(value.get(), buffer);
    }
    const int32_t flagCount = Buffer_ReadInt32(buffer);
    // Each flag takes at least a byte: a count beyond the data is corrupt, not an allocation.
    if (flagCount < 0 || flagCount > buffer->BytesLeft()) {
        Error_RaiseMessage("Save game format has changed");
        return false;
    }
    std::vector<uint8_t> flags(size_t(flagCount), 0);
    for (uint8_t& flag : flags) {
        RValue item;
        // A non-zero return from Read means failure. Leaving here discards only local data, as no
        // global has been assigned yet.
        if (buffer->Read(BUFFER_S32, &item) != 0) {
            Error_RaiseMessage("Save game format has changed");
            return false;
        }
        // Whatever number was saved is reduced to 0 or 1.
        flag = PTGetBool(&item, 0) ? 1 : 0;
    }
    // From here on the whole save has been read, and the live state may change.
    if (GlobalObject) {
        for (int32_t slot = 0; slot < count; ++slot) {
            // The saved form of an object is its kind alone: restoring it would leave a null
            // object, and a member such as the root container would lose what it holds.
            if (values[size_t(slot)].get()->Kind() == VALUE_OBJECT) continue;
            RValue* member = GlobalObject->GetOrCreateSlot(VARIABLE_ID_FIRST_NAMED + slot);
            GCParentScope parent(GlobalObject);
            RValue_Assign(member, values[size_t(slot)].get());
        }
    }
    // The table takes the size found in the save. A save with no flags leaves it empty, and
    // Global_SetFlag then does nothing until the next reset.
    s_globalSetFlags = std::move(flags);
    return true;
}

bool ScopeChain_GetVariable(int32_t id, int32_t arrayIndex, RValue* result)
{
    RValue* member = nullptr;
    PTObjectBase* holder = ScopeChainHolder(id, &member);
    if (holder) {
        // An accessor pair is called rather than indexed, so arrayIndex plays no part for it.
        if (RValue_IsAccessorPair(member)) {
            JS_CallAccessorGetter(holder, result, member);
            return true;
        }
        GCParentScope parent(holder);
        return RValue_GetElement(result, member, holder, arrayIndex, false, false);
    }
    // No scope holds a set member of this id, so the name may still be that of a built-in
    // function.
    return ReadBuiltinFunctionByName(id, result);
}

bool ScopeChain_UnsetVariable(int32_t id, int32_t arrayIndex)
{
    RValue* member = nullptr;
    PTObjectBase* holder = ScopeChainHolder(id, &member);
    // Unsetting a variable that no scope holds counts as success.
    if (!holder) return true;
    if ((member->flags & MEMBER_CONFIGURABLE) == 0) return false;
    RValue unset;
    RValue_MakeUnset(&unset);
    GCParentScope parent(holder);
    // The member is not removed: it is given an unset value, which ScopeChainHolder passes over in
    // later lookups.
    RValue_ArraySet(member, &unset, holder, arrayIndex);
    return true;
}

void ScopeChain_CallSetter(int32_t id, int32_t arrayIndex, const RValue* value)
{
    RValue* member = nullptr;
    PTObjectBase* holder = ScopeChainHolder(id, &member);
    if (!holder) {
        // A variable found in no scope is created in the innermost one; with no scope at all the
        // value is dropped without an error.
        holder = s_hooks.scopeChainHead ? s_hooks.scopeChainHead() : nullptr;
        if (!holder) return;
        member = holder->GetOrCreateSlot(id);
    }
    if (RValue_IsAccessorPair(member)) {
        // The setter takes a non-const pointer, so it gets a copy and the caller's value keeps its
        // const promise.
        RValue copy = *value;
        JS_CallAccessorSetter(holder, &copy, member);
        return;
    }
    StoreKeepingAttributes(holder, member, arrayIndex, value);
}

// Takes no value and acts exactly as ScopeChain_UnsetVariable does, with false only for a member
// that is not configurable. Values are stored through ScopeChain_CallSetter.
bool ScopeChain_SetVariable(int32_t id, int32_t arrayIndex)
{
    return ScopeChain_UnsetVariable(id, arrayIndex);
}

void VariableWriteError_Clear()
{
    // Assigning a fresh record resets the code and the text together, so neither can outlive the
    // other.
    VariableWriteError = VariableWriteErrorRecord{};
}

void BadRefsSwitch(bool ignore)
{
    s_badRefsIgnored = ignore;
}

bool BadRefs_Ignored()
{
    return s_badRefsIgnored;
}
