#include "script/Variables.h"

#include <cstring>
#include <vector>

#include "core/Array.h"
#include "core/Assert.h"
#include "core/BuiltinVariables.h"
#include "core/Error.h"
#include "core/GC.h"
#include "core/MemoryManager.h"
#include "core/VariableAccess.h"
#include "core/VariableNames.h"
#include "script/Calls.h"

namespace twl {

namespace {

const Function kInstanceGet("variable_instance_get");
const Function kInstanceSet("variable_instance_set");
const Function kInstanceExists("variable_instance_exists");

// The runtime's variable access, for whatever the kit's own paths leave.
Value Read(Target target, int32_t id, int32_t index)
{
    RValue scratch;
    Value result;
    Variable_GetValue(target.AsValue(&scratch), id, index, result.Raw());
    return result;
}

void Write(Target target, int32_t id, int32_t index, const Value& value)
{
    RValue scratch;
    Variable_SetValue(target.AsValue(&scratch), id, index, value.Raw());
}

bool IsBuiltinId(int32_t id)
{
    // A named id is never a built-in's: the table need not be asked for the globals' names.
    return id >= 0 && id < VARIABLE_ID_FIRST_NAMED && id < BuiltinVariable_Count();
}

// An instance's built-in variable, or the member in its own storage or its prototype's; false
// when the read needs the general path (which then raises in the runtime's words).
bool ReadInstance(PTObjectBase* instance, const Name& name, Value* result)
{
    const int32_t id = name.Id();
    if (BuiltinVariable_IsInstance(id)) return GetBuiltinVariable(instance, id, ARRAY_INDEX_NONE, result->Raw());
    const RValue* member = detail::StructMember(instance, name);
    if (!member) return false;
    *result = Value::CopyOf(member);
    return true;
}

using detail::ManagedRuleApplies;

// An instance's built-in variable through its setter, or its own member; false when the write
// needs the general path.
bool WriteInstance(PTObjectBase* instance, const Name& name, const Value& value)
{
    const int32_t id = name.Id();
    // A named member's id is never a built-in's: the table need not be asked.
    if (id < VARIABLE_ID_FIRST_NAMED && BuiltinVariable_IsInstance(id)) {
        if (!BuiltinVariable_Entry(id)->canSet || ManagedRuleApplies()) return false;
        // Setters take their value by pointer but only read it.
        RValue copy;
        detail::CopyFields(&copy, *value.Raw());
        SetBuiltinVariable(instance, id, ARRAY_INDEX_NONE, &copy);
        return true;
    }
    if (ManagedRuleApplies()) return false;
    RValue* member = detail::OwnMember(instance, name);
    if (!member || detail::IsAccessorMember(member)) return false;
    detail::StoreMember(instance, member, *value.Raw());
    return true;
}

// Whether a member a plain struct does not hold may be made here as the runtime's variable write
// makes it: not for a built-in or unusable id, the global object, or an accessor the prototype
// holds, whose setter takes the write.
bool MayAddStructMember(PTObjectBase* object, int32_t id, uint32_t& inheritedHint)
{
    if (id < 0 || IsBuiltinId(id) || object == GlobalObject) return false;
    if (!object->m_prototype) return true;
    const RValue* inherited = detail::OwnMember(object->m_prototype, id, inheritedHint);
    return !inherited || !detail::IsAccessorMember(inherited);
}

// A member a plain struct does not hold yet, made and stored as the runtime's variable write
// makes and stores it; false when the general path must (a member held already, or a refusal of
// MayAddStructMember).
bool AddStructMember(PTObjectBase* object, int32_t id, const Value& value)
{
    uint32_t hint = 0;
    if (detail::OwnMember(object, id) || !MayAddStructMember(object, id, hint)) return false;
    detail::StoreMember(object, object->GetOrCreateSlot(id), *value.Raw());
    return true;
}

// AddStructMember for a member the caller's probe of the struct has just missed, without probing
// the struct's own members twice more (a constructor that sets ninety members paid three probes
// and an insert for each).
bool AddAbsentStructMember(PTObjectBase* object, const Name& name, const Value& value)
{
    if (!MayAddStructMember(object, name.Id(), name.InheritedSlotHint())) return false;
    detail::StoreMember(object, object->AddNewVariable(name.Id()), *value.Raw());
    return true;
}

Value ObjectOrNumber(Target target)
{
    RValue scratch;
    return Value::CopyOf(target.AsValue(&scratch));
}

// By-name access of a struct member on a hot path (a state machine looks its states and events
// up by name every step, the input library its verbs) finds the id in the string's holder
// (Code_Variable_FindHeld), and a slot hint per id, as a Name's (script/Links.h) is per name.
std::vector<uint32_t> s_slotHintsById;

// What NamedMemberId answers for a name no variable has (no struct can hold such a member).
constexpr int32_t kNameNobodyUses = VARIABLE_HELD_NOBODY;

// Where a name without a named id keeps its slot hint.
uint32_t s_uncachedHint = 0;

uint32_t* SlotHintOfId(int32_t id)
{
    const size_t at = size_t(id - VARIABLE_ID_FIRST_NAMED);
    if (at >= s_slotHintsById.size()) {
        s_slotHintsById.resize(at + 1 + at / 2, 0);
        detail::heldHints = s_slotHintsById.data();
        detail::heldHintCount = s_slotHintsById.size();
    }
    return &s_slotHintsById[at];
}

// The named id of the member a string names, kNameNobodyUses, or -1 when the general path must
// decide (a built-in variable's name); hint becomes the id's slot hint.
int32_t NamedMemberId(const RValue* name, uint32_t** hint)
{
    const int32_t id = Code_Variable_FindHeld(name);
    *hint = id >= 0 ? SlotHintOfId(id) : &s_uncachedHint;
    return id;
}

// A plain struct (not the global object) and a string name: the cases the by-name fast paths
// take; the member's id, kNameNobodyUses, or -1.
int32_t StructMemberIdByName(PTObjectBase* object, const Value& name, uint32_t** hint)
{
    *hint = &s_uncachedHint;
    if (!object || object->m_kind != OBJECT_KIND_STRUCT || object == GlobalObject) return -1;
    if (name.Raw()->Kind() != VALUE_STRING) return -1;
    return NamedMemberId(name.Raw(), hint);
}

// Whether the struct or its prototype holds the member of id (an accessor or not).
bool StructHolds(PTObjectBase* object, int32_t id, uint32_t& hint)
{
    return detail::OwnMember(object, id, hint) || (object->m_prototype && detail::OwnMember(object->m_prototype, id));
}

// A plain struct's own member (accessor or not) of id where hint says it lies, or null.
const RValue* OwnMemberAtHint(PTObjectBase* object, int32_t id, uint32_t hint)
{
    VariableMap* map = object->m_variables;
    if (!map || object->m_slots) return nullptr;
    const RValue* member = VariableMap_FindAtHint(map, id, hint);
    return member && !detail::IsAccessorMember(member) ? member : nullptr;
}

// A name the setters refuse ("@@..."), which the general path raises for.
bool IsInternalName(const Value& name)
{
    return Variable_IsInternalName(name.Raw()->AsString());
}

} // namespace

const RValue* Target::AsValue(RValue* scratch) const
{
    if (m_value) return m_value;
    // Object values carry no count, so a plain value stands for the object for the call.
    RValue_MakeObject(scratch, m_object);
    return scratch;
}

namespace {

// A store that takes and gives back references.
[[gnu::noinline]] void StoreOwning(PTObjectBase* object, RValue* member, const RValue& value);

} // namespace

void detail::StoreMemberSlow(PTObjectBase* object, RValue* member, RValue value)
{
    // The string the member holds already (an event name written back each step): its count
    // would go up and down again, so only the flags are taken. Tested before anything is saved,
    // the rest is a jump away.
    if (value.Kind() == VALUE_STRING && member->Kind() == VALUE_STRING && member->AsRefString() == value.AsRefString()) {
        CopyFields(member, value);
        return;
    }
    StoreOwning(object, member, value);
}

namespace {

void StoreOwning(PTObjectBase* object, RValue* member, const RValue& value)
{
    // An array stored over an array member becomes owned by whoever runs, as the runtime's store
    // does it.
    if (member->Kind() == VALUE_ARRAY && value.Kind() == VALUE_ARRAY && value.AsArray())
        Array_StampOwner(value.AsArray());
    // References first, release second: the old content may be all that holds the new.
    RValue copy = value;
    switch (copy.Kind()) {
    case VALUE_STRING:
        if (RefString* holder = copy.AsRefString()) ++holder->m_refCount;
        break;
    case VALUE_ARRAY:
        if (RefDynamicArrayOfRValue* array = copy.AsArray()) {
            ++array->m_refCount;
            Array_StampOwner(array);
            GCWriteBarrier(object, array);
        }
        break;
    case VALUE_OBJECT:
        if (PTObjectBase* child = copy.AsObject()) GCWriteBarrier(object, child);
        break;
    default:
        break;
    }
    RValue_Free(member);
    *member = copy;
}

} // namespace

RValue* detail::ProbeMember(VariableMap* map, int32_t id, uint32_t& hint)
{
    RValue** node = VariableMap_Find(map, id);
    if (!node) return nullptr;
    hint = VariableMap_HintOf(map, node);
    return *node;
}

RValue* detail::ProbeMember(VariableMap* map, const Name& name)
{
    const int32_t id = name.Id();
    if (RValue* member = VariableMap_FindAtHint(map, id, name.OlderSlotHint())) return member;
    RValue** node = VariableMap_Find(map, id);
    if (!node) return nullptr;
    name.OlderSlotHint() = name.SlotHint();
    name.SlotHint() = VariableMap_HintOf(map, node);
    return *node;
}

namespace {

// An accessor member's getter run as the runtime's read runs it: with the object read as its
// self and the object that supplied the member (the object or its prototype) on the collector's
// parent stack. Out of line, so that plain members' reads save nothing for it.
[[gnu::noinline]] Value ReadAccessor(PTObjectBase* object, PTObjectBase* supplier, RValue* member)
{
    Value result;
    GCParentScope parent(supplier);
    RValue_GetElement(result.Raw(), member, object, ARRAY_INDEX_NONE, false, false);
    return result;
}

} // namespace

namespace {

// A value lent by its bits, seen as a Value by the general paths; it gives the bits back
// unreleased, however the path ends.
class LentValue {
public:
    explicit LentValue(const RValue& bits) { *m_value.Raw() = bits; }
    ~LentValue() { RValue_MakeUnset(m_value.Raw()); }
    LentValue(const LentValue&) = delete;
    LentValue& operator=(const LentValue&) = delete;
    const Value& Get() const { return m_value; }

private:
    Value m_value;
};

Value GetMissedValue(Target target, const Name& name)
{
    using namespace detail;
    // Every object but an instance asked for a built-in variable reads its members as the
    // runtime's read finds them, own first, then its prototype's: a weak reference's "ref" and a
    // built-in class's accessors too, which need not go the whole general way to their getter.
    PTObjectBase* object = target.Object();
    if (object && (object->m_kind != OBJECT_KIND_INSTANCE || name.Id() >= VARIABLE_ID_FIRST_NAMED)) {
        PTObjectBase* supplier = object;
        RValue* member = OwnMember(object, name);
        if (!member && object->m_prototype) {
            supplier = object->m_prototype;
            member = OwnMember(supplier, name.Id(), name.InheritedSlotHint());
        }
        if (member) return IsAccessorMember(member) ? ReadAccessor(object, supplier, member) : Value::CopyOf(member);
    }
    return GetMember(target, name);
}

} // namespace

RValue detail::GetMissed(Target target, const Name& name)
{
    return GetMissedValue(target, name).Release();
}

void detail::SetMissed(Target target, const Name& name, RValue bits)
{
    const LentValue lent(bits);
    const Value& value = lent.Get();
    PTObjectBase* object = target.Object();
    if (object && object->m_kind == OBJECT_KIND_STRUCT) {
        RValue* member = OwnMember(object, name);
        if (member && !IsAccessorMember(member)) return StoreMember(object, member, *value.Raw());
        if (!member && AddAbsentStructMember(object, name, value)) return;
    } else if (object && object->m_kind == OBJECT_KIND_INSTANCE && name.Id() >= VARIABLE_ID_FIRST_NAMED &&
               !ManagedRuleApplies()) {
        // An instance's own member to its slot (a real for a one-field built-in variable went to
        // its setter inline).
        RValue* member = OwnMember(object, name.Id(), name.SlotHint());
        if (member && !IsAccessorMember(member)) return StoreMember(object, member, *value.Raw());
    }
    SetMember(target, name, value);
}

Value detail::GetMember(Target target, const Name& name)
{
    const int32_t id = name.Id();
    PTObjectBase* object = target.Object();
    if (object && object->m_kind == OBJECT_KIND_INSTANCE) {
        Value result;
        if (ReadInstance(object, name, &result)) return result;
    }
    // An instance named by reference, id or object index: the runtime's number path reads members
    // only, so its built-in variables (other.x of a found enemy) take the checked path, which
    // runs their getters.
    if (!object && BuiltinVariable_IsInstance(id)) {
        RValue scratch;
        Value result;
        Variable_GetValueTarget(target.AsValue(&scratch), id, ARRAY_INDEX_NONE, result.Raw());
        return result;
    }
    return Read(target, id, ARRAY_INDEX_NONE);
}

void detail::SetMember(Target target, const Name& name, const Value& value)
{
    const int32_t id = name.Id();
    PTObjectBase* object = target.Object();
    if (object && object->m_kind == OBJECT_KIND_INSTANCE && WriteInstance(object, name, value)) return;
    // As in GetMember: an instance's built-in variables through their setters.
    if (!object && BuiltinVariable_IsInstance(id)) {
        RValue scratch;
        Variable_SetValueTarget(target.AsValue(&scratch), id, ARRAY_INDEX_NONE, value.Raw());
        return;
    }
    if (object && object->m_kind == OBJECT_KIND_STRUCT && AddStructMember(object, id, value)) return;
    Write(target, id, ARRAY_INDEX_NONE, value);
}

Value detail::GetElementMissed(Target target, const Name& name, const Value& index)
{
    // An element of an array a struct holds, within its bounds, is copied where it lies; the
    // general path decides everything else and raises its own errors.
    PTObjectBase* object = target.Object();
    if (object && object->m_kind == OBJECT_KIND_STRUCT) {
        const RValue* member = OwnMemberAtHint(object, name.Id(), name.SlotHint());
        if (!member) member = detail::StructMember(object, name);
        if (member && member->Kind() == VALUE_ARRAY && member->AsArray()) {
            const RefDynamicArrayOfRValue* array = member->AsArray();
            const int32_t at = index.ToInt32();
            if (at >= 0 && at < array->m_length) return Value::CopyOf(&array->m_items[at]);
        }
    }
    return Read(target, name.Id(), index.ToInt32());
}

void Set(Target target, const Name& name, const Value& index, const Value& value)
{
    Write(target, name.Id(), index.ToInt32(), value);
}

Value detail::GetGlobalMissed(const Name& name)
{
    const int32_t id = name.Id();
    if (IsBuiltinId(id) && !BuiltinVariable_IsInstance(id)) {
        Value result;
        if (GetBuiltinVariable(GlobalObject, id, ARRAY_INDEX_NONE, result.Raw())) return result;
    }
    return Get(Target(GlobalObject), name);
}

Value GetInstanceFreeBuiltin(const Name& name)
{
    const int32_t id = name.Id();
    TWL_ASSERT(IsBuiltinId(id) && BuiltinVariable_IsInstance(id), "not a built-in variable of the instance table");
    Value result;
    GetBuiltinVariable(GlobalObject, id, ARRAY_INDEX_NONE, result.Raw());
    return result;
}

void detail::SetGlobalMissed(const Name& name, const Value& value)
{
    const int32_t id = name.Id();
    if (IsBuiltinId(id) && !BuiltinVariable_IsInstance(id)) {
        if (!BuiltinVariable_Entry(id)->canSet) {
            PTError("unable to set built in variable %s\n", BuiltinVariable_GetName(id));
            return;
        }
        RValue copy = *value.Raw();
        SetBuiltinVariable(GlobalObject, id, ARRAY_INDEX_NONE, &copy);
        return;
    }
    Set(Target(GlobalObject), name, value);
}

Value GetGlobal(const Name& name, const Value& index)
{
    return Get(Target(GlobalObject), name, index);
}

void SetGlobal(const Name& name, const Value& index, const Value& value)
{
    Set(Target(GlobalObject), name, index, value);
}

// What GetByName leaves to the general by-name rules.
Value detail::GetByNameMissed(PTObjectBase* object, Target target, const Value& name)
{
    uint32_t* hint = nullptr;
    const int32_t id = StructMemberIdByName(object, name, &hint);
    if (id == kNameNobodyUses) return Undefined();
    if (id >= 0) {
        if (const RValue* member = detail::StructMember(object, id, *hint))
            return member->Kind() == VALUE_UNSET ? Undefined() : Value::CopyOf(member);
        if (!StructHolds(object, id, *hint)) return Undefined();
    }
    return Call(kInstanceGet, CurrentSelf, nullptr, ObjectOrNumber(target), name);
}

void SetByName(Target target, const Value& name, const Value& value)
{
    // A plain struct's member under a name that may be written is stored as Set stores it;
    // accessors and everything else take the general path.
    PTObjectBase* object = target.Object();
    uint32_t* hint = nullptr;
    if (const int32_t id = StructMemberIdByName(object, name, &hint); id >= 0 && !IsInternalName(name)) {
        RValue* member = detail::OwnMember(object, id, *hint);
        if (member && !detail::IsAccessorMember(member)) return detail::StoreMember(object, member, *value.Raw());
        if (AddStructMember(object, id, value)) return;
    }
    Call(kInstanceSet, CurrentSelf, nullptr, ObjectOrNumber(target), name, value);
}

namespace {

// What ExistsByName leaves to the general rules; out of line as GetByNameMissed is.
[[gnu::noinline]] bool ExistsByNameMissed(PTObjectBase* object, Target target, const Value& name)
{
    uint32_t* hint = nullptr;
    const int32_t id = StructMemberIdByName(object, name, &hint);
    if (id == kNameNobodyUses) return false;
    if (id >= 0) return StructHolds(object, id, *hint);
    return bool(Call(kInstanceExists, CurrentSelf, nullptr, ObjectOrNumber(target), name));
}

} // namespace

bool ExistsByName(Target target, const Value& name)
{
    PTObjectBase* object = target.Object();
    return detail::HeldNameMemberAtHint(object, name.Raw()) || ExistsByNameMissed(object, target, name);
}

void detail::ForgetMemberIds()
{
    Code_Variable_NewGeneration();
    s_slotHintsById.clear();
    heldHints = nullptr;
    heldHintCount = 0;
}

void ReserveMembers(Target target, int32_t count)
{
    PTObjectBase_ReserveMembers(target.Object(), count);
}

} // namespace twl
