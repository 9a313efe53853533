#pragma once
// Variables from compiled code: reads and writes of a named member on a struct, an instance,
// the instances that a target number names (-3 all, an object index, an instance id), or the
// global object, whole or one element of the array it holds; and of a member whose name a value
// holds.
//
// A read or write of a whole member of a struct goes straight to the member's slot: the kind
// test, the map probe and the copy are inline; the probe is skipped when the member lies in the
// map slot where a member of that name was last found (structs made by one constructor hold
// their members in the same slots), a read pushes nothing on the collector's parent
// stack, and a write puts the write barrier (from the struct) on what it stores. An instance's
// built-in variables that are one float field (x, speed, image_index, ...) are read inline from
// the field, its named members inline from their slot; its other built-in variables (alarm,
// bbox_left, ...) go to their getter, and writes of built-in variables to their setter. Everything else (number targets, elements,
// accessors, absent members, the rollback layer's managed instances) takes the runtime's
// variable access, which raises in the runtime's words when a read fails.

#include <cstddef>
#include <cstdint>

#include "core/BuiltinVariables.h"
#include "core/ObjectBase.h"
#include "core/VariableAccess.h"
#include "core/VariableMap.h"
#include "core/VariableNames.h"
#include "script/Links.h"
#include "script/Value.h"

namespace twl {

// What a member access reads from: self or other, or a value (a struct or instance, or a
// number naming instances).
class Target {
public:
    Target(PTObjectBase* object) : m_object(object), m_value(nullptr) {}    // NOLINT: implicit by design
    Target(const Value& value) : m_object(nullptr), m_value(value.Raw()) {} // NOLINT: implicit by design

    // The object itself, or the object a value holds; null for number targets.
    PTObjectBase* Object() const;
    // The target as the runtime's variable access takes it; scratch holds an object's value.
    const RValue* AsValue(RValue* scratch) const;

private:
    PTObjectBase* m_object;
    const RValue* m_value;
};

Value Get(Target target, const Name& name);
// Element index of the array that the member holds: a struct's own array member where the name
// was last found, read within its bounds, inline.
Value Get(Target target, const Name& name, const Value& index);
void Set(Target target, const Name& name, const Value& value);
void Set(Target target, const Name& name, const Value& index, const Value& value);

// global.<name>; a built-in global (room, score, ...) through its getter and setter. A global
// variable held where the name was last found is read and written inline.
Value GetGlobal(const Name& name);
void SetGlobal(const Name& name, const Value& value);
// global.<name>[index]: an element of the array a global holds, written in place as the
// runtime's element write does.
Value GetGlobal(const Name& name, const Value& index);
void SetGlobal(const Name& name, const Value& index, const Value& value);
// A built-in variable of the instance table whose value belongs to no instance (delta_time,
// display_aa, webgl_enabled), read wherever the code runs: in a struct's method or a time source's
// callback a read through self would find no instance.
Value GetInstanceFreeBuiltin(const Name& name);

// The member whose name the value holds, with the rules of variable_instance_get and
// variable_instance_set: a name nobody uses reads as undefined, a name starting with "@@"
// cannot be written, a struct's member may come from its prototype.
Value GetByName(Target target, const Value& name);
void SetByName(Target target, const Value& name, const Value& value);
// Whether that member exists, with the rules of variable_instance_exists: a struct's member may
// be its prototype's, an instance's built-in variables exist when they can be read.
bool ExistsByName(Target target, const Value& name);

// Makes room in the object's member map for count members in all, in one step, so that the
// members a constructor sets next never grow it a doubling at a time.
void ReserveMembers(Target target, int32_t count);

namespace detail {

// The member of id in the object's own storage (slot array or map), or null.
inline RValue* OwnMember(PTObjectBase* object, int32_t id)
{
    if (object->m_slots && id >= 0 && id < object->m_slotCount) return &object->m_slots[id];
    if (!object->m_variables) return nullptr;
    RValue** node = VariableMap_Find(object->m_variables, id);
    return node ? *node : nullptr;
}

// The map's member of id after its hint missed: the probe, the hint moved to where the member
// lies. Out of line, so that the hinted paths below stay short.
RValue* ProbeMember(VariableMap* map, int32_t id, uint32_t& hint);
// The same for a name's guesses: the older guess first; a probe that finds the member makes
// where it lies the newer guess and the newer the older.
RValue* ProbeMember(VariableMap* map, const Name& name);

// The same through a hint: where the member was last found (a slot of the map's block, or an
// entry of its table) is looked at first, and the hint follows the member when it lies
// elsewhere.
inline RValue* OwnMember(PTObjectBase* object, int32_t id, uint32_t& hint)
{
    if (object->m_slots && id >= 0 && id < object->m_slotCount) return &object->m_slots[id];
    VariableMap* map = object->m_variables;
    if (!map) return nullptr;
    if (RValue* member = VariableMap_FindAtHint(map, id, hint)) return member;
    return ProbeMember(map, id, hint);
}

// The same through a name's two guesses (script/Links.h).
inline RValue* OwnMember(PTObjectBase* object, const Name& name)
{
    const int32_t id = name.Id();
    if (object->m_slots && id >= 0 && id < object->m_slotCount) return &object->m_slots[id];
    VariableMap* map = object->m_variables;
    if (!map) return nullptr;
    if (RValue* member = VariableMap_FindAtHint(map, id, name.SlotHint())) return member;
    return ProbeMember(map, name);
}

// A member holding an accessor object ("Property"): reads and writes of it run the accessor.
inline bool IsAccessorMember(const RValue* member)
{
    return member->Kind() == VALUE_OBJECT && member->AsObject() && member->AsObject()->m_kind == OBJECT_KIND_PROPERTY;
}

// The member a read of a struct finds without the general path: its own, else its
// prototype's; null when the read needs the general path.
inline const RValue* StructMember(PTObjectBase* object, int32_t id, uint32_t& hint)
{
    const RValue* member = OwnMember(object, id, hint);
    if (!member && object->m_prototype) member = OwnMember(object->m_prototype, id);
    return member && !IsAccessorMember(member) ? member : nullptr;
}

inline const RValue* StructMember(PTObjectBase* object, const Name& name)
{
    const RValue* member = OwnMember(object, name);
    if (!member && object->m_prototype) member = OwnMember(object->m_prototype, name.Id(), name.InheritedSlotHint());
    return member && !IsAccessorMember(member) ? member : nullptr;
}

inline const RValue* StructMember(PTObjectBase* object, int32_t id)
{
    uint32_t hint = 0;
    return StructMember(object, id, hint);
}

// The name's id as its link holds it: negative until resolved. The instance paths below take
// only a named id or a built-in variable's, which a negative one is neither of, and leave it to
// the out-of-line path, which resolves it; so a resolved name costs them no test for it.
inline int32_t LinkedId(const Name& name)
{
    return name.Link()->value;
}

// The rollback layer's rule on managed instances is the general path's business.
inline bool ManagedRuleApplies()
{
    return VariableAccess_Hooks().managedRuleOn();
}

// Stores value into the member of object, as the runtime's whole-member store does (flags
// included), with the write barrier from object; what the member held is released.
void StoreMember(PTObjectBase* object, RValue* member, const RValue& value);
// Out of line, the value lent by its bits, as the value's slow operators take theirs
// (script/Value.h): no call takes the address of a temporary being stored.
void StoreMemberSlow(PTObjectBase* object, RValue* member, RValue value);

// Forgets the ids found for member names held in strings; for a rebuilt variable registry.
void ForgetMemberIds();

// The slot hints of the ids that names held in strings have (GetByName, ExistsByName, the
// by-name setter), by id past VARIABLE_ID_FIRST_NAMED; heldHintCount of them.
inline uint32_t* heldHints = nullptr;
inline size_t heldHintCount = 0;

// The own member of a plain struct (not the global object) that a string names, where the slot
// hint of the id its holder keeps says it lies, if it is no accessor; null when the general
// by-name path must look (it then finds the same member, or decides without it).
inline const RValue* HeldNameMemberAtHint(PTObjectBase* object, const RValue* name)
{
    if (!object || object->m_kind != OBJECT_KIND_STRUCT || object == GlobalObject) return nullptr;
    const int32_t id = Code_Variable_FindHeld(name);
    const size_t at = size_t(id - VARIABLE_ID_FIRST_NAMED);
    VariableMap* map = object->m_variables;
    if (id < VARIABLE_ID_FIRST_NAMED || at >= heldHintCount || !map || object->m_slots) return nullptr;
    const RValue* member = VariableMap_FindAtHint(map, id, heldHints[at]);
    return member && !IsAccessorMember(member) ? member : nullptr;
}

// The global object's own member of a named id where the name's hint says it lies, if it is no
// accessor; null when the out-of-line paths must decide (built-in globals, members in the flat
// slots, accessors, members the hint misses, no global object yet).
inline RValue* GlobalMemberAtHint(const Name& name)
{
    const int32_t id = name.Id();
    PTObjectBase* global = GlobalObject;
    if (id < VARIABLE_ID_FIRST_NAMED || !global || !global->m_variables) return nullptr;
    if (global->m_slots && id < global->m_slotCount) return nullptr;
    RValue* member = VariableMap_FindAtHint(global->m_variables, id, name.SlotHint());
    return member && !IsAccessorMember(member) ? member : nullptr;
}
Value GetGlobalMissed(const Name& name);
void SetGlobalMissed(const Name& name, const Value& value);

// What GetByName does once the hint missed, and what the element read does past its inline
// case: out of line, so that the hits save no registers.
Value GetByNameMissed(PTObjectBase* object, Target target, const Value& name);
Value GetElementMissed(Target target, const Name& name, const Value& index);

// Everything the inline paths leave.
Value GetMember(Target target, const Name& name);
void SetMember(Target target, const Name& name, const Value& value);
// What Get and Set do once the name's newer guess missed (or the target is no struct): out of
// line, so that a read or write of a member where it was last found saves no registers. The
// read hands back the value's bits with their references, the write is lent the value's bits:
// no call takes the address of a temporary (script/Value.h).
RValue GetMissed(Target target, const Name& name);
void SetMissed(Target target, const Name& name, RValue value);

} // namespace detail

// ---- inline bodies ----

inline PTObjectBase* Target::Object() const
{
    // Which of the two a target holds is known where it is made: the test folds away.
    if (!m_value) return m_object;
    return m_value->Kind() == VALUE_OBJECT ? m_value->AsObject() : nullptr;
}

inline Value Get(Target target, const Name& name)
{
    PTObjectBase* object = target.Object();
    if (object && object->m_kind == OBJECT_KIND_STRUCT) {
        // A struct's own member where the name was last found; everything else out of line.
        const int32_t id = name.Id();
        VariableMap* map = object->m_variables;
        if (map && !object->m_slots) {
            const RValue* member = VariableMap_FindAtHint(map, id, name.SlotHint());
            if (member && !detail::IsAccessorMember(member)) return Value::CopyOf(member);
        }
    } else if (object && object->m_kind == OBJECT_KIND_INSTANCE) {
        // A built-in variable that is one float field of the instance (x, speed, image_index,
        // ...) is read where it lies, as its getter would read it; a named member where the name
        // was last found.
        const int32_t id = detail::LinkedId(name);
        if (id >= VARIABLE_ID_FIRST_NAMED) {
            VariableMap* map = object->m_variables;
            if (map && !object->m_slots) {
                const RValue* member = VariableMap_FindAtHint(map, id, name.SlotHint());
                if (member && !detail::IsAccessorMember(member)) return Value::CopyOf(member);
            }
        } else if (const uint16_t field = BuiltinVariable_FloatField(id)) {
            return Real(double(*reinterpret_cast<const float*>(reinterpret_cast<const char*>(object) + field)));
        }
    }
    RValue missed = detail::GetMissed(target, name);
    return Value::Adopt(&missed);
}

inline void Set(Target target, const Name& name, const Value& value)
{
    PTObjectBase* object = target.Object();
    if (object && object->m_kind == OBJECT_KIND_STRUCT) {
        const int32_t id = name.Id();
        VariableMap* map = object->m_variables;
        if (map && !object->m_slots) {
            RValue* member = VariableMap_FindAtHint(map, id, name.SlotHint());
            if (member && !detail::IsAccessorMember(member)) return detail::StoreMember(object, member, *value.Raw());
        }
    } else if (object && object->m_kind == OBJECT_KIND_INSTANCE && !detail::ManagedRuleApplies()) {
        // A real written to a built-in variable that is one field (x, speed, image_index, ...)
        // goes straight to its real setter; a named member where the name was last found.
        const int32_t id = detail::LinkedId(name);
        if (id >= VARIABLE_ID_FIRST_NAMED) {
            VariableMap* map = object->m_variables;
            if (map && !object->m_slots) {
                RValue* member = VariableMap_FindAtHint(map, id, name.SlotHint());
                if (member && !detail::IsAccessorMember(member))
                    return detail::StoreMember(object, member, *value.Raw());
            }
        } else if (value.Raw()->Kind() == VALUE_REAL) {
            if (const BuiltinVariableRealSetter setter = BuiltinVariable_RealSetter(id))
                return setter(object, value.Raw()->AsReal());
        }
    }
    detail::SetMissed(target, name, *value.Raw());
}

inline Value Get(Target target, const Name& name, const Value& index)
{
    PTObjectBase* object = target.Object();
    if (object && object->m_kind == OBJECT_KIND_STRUCT && index.Raw()->Kind() == VALUE_REAL) {
        VariableMap* map = object->m_variables;
        if (map && !object->m_slots) {
            const RValue* member = VariableMap_FindAtHint(map, name.Id(), name.SlotHint());
            if (member && member->Kind() == VALUE_ARRAY && member->AsArray()) {
                const RefDynamicArrayOfRValue* array = member->AsArray();
                const int32_t at = index.ToInt32();
                if (at >= 0 && at < array->m_length) return Value::CopyOf(&array->m_items[at]);
            }
        }
    }
    return detail::GetElementMissed(target, name, index);
}

inline Value GetGlobal(const Name& name)
{
    if (const RValue* member = detail::GlobalMemberAtHint(name)) return Value::CopyOf(member);
    return detail::GetGlobalMissed(name);
}

inline void SetGlobal(const Name& name, const Value& value)
{
    if (RValue* member = detail::GlobalMemberAtHint(name)) return detail::StoreMember(GlobalObject, member, *value.Raw());
    detail::SetGlobalMissed(name, value);
}

inline Value GetByName(Target target, const Value& name)
{
    // A struct's own member where its name's id was last found; the rest out of line.
    PTObjectBase* object = target.Object();
    if (const RValue* member = detail::HeldNameMemberAtHint(object, name.Raw()); member && member->Kind() != VALUE_UNSET)
        return Value::CopyOf(member);
    return detail::GetByNameMissed(object, target, name);
}

inline void detail::StoreMember(PTObjectBase* object, RValue* member, const RValue& value)
{
    // Neither side holds a reference or a pointee: the store is the copy.
    if (!value.Owns() && !member->Owns() && member->Kind() != VALUE_PTR) {
        CopyFields(member, value);
        return;
    }
    StoreMemberSlow(object, member, value);
}

} // namespace twl
