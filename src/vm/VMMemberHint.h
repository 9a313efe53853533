#pragma once
// The hinted whole-member read and store (vm/VMVariables.h) as inline code, for the handlers'
// out-of-line forms and the run loops' member forms alike: one definition of what they take.

#include <cstdint>

#include "core/Array.h"
#include "core/BuiltinVariables.h"
#include "core/GC.h"
#include "core/ObjectBase.h"
#include "core/RValue.h"
#include "core/VariableAccess.h"
#include "core/VariableMap.h"

// The own member of id that a plain read or store takes as it lies, through the hint (renewed
// when the member lies elsewhere); null when the general path must go: the object keeps its
// members in a slot array, the id is a built-in variable of an instance, or the member is absent,
// unset or an accessor.
[[gnu::always_inline]] inline RValue* VM_HintedMember(PTObjectBase* object, int32_t id, uint32_t* hint)
{
    if (object == nullptr || object->m_slots != nullptr) return nullptr;
    if (object->m_kind == OBJECT_KIND_INSTANCE) {
        if (BuiltinVariable_IsInstance(id)) return nullptr;
    } else if (object->m_kind != OBJECT_KIND_STRUCT) {
        return nullptr;
    }
    VariableMap* map = object->m_variables;
    if (map == nullptr) return nullptr;
    RValue* member = VariableMap_FindAtHint(map, id, *hint);
    if (member == nullptr) {
        RValue** field = VariableMap_Find(map, id);
        if (field == nullptr) return nullptr;
        *hint = VariableMap_HintOf(map, field);
        member = *field;
    }
    if (member->Kind() == VALUE_UNSET) return nullptr;
    if (member->kind == VALUE_OBJECT && member->AsObject() != nullptr &&
        member->AsObject()->m_kind == OBJECT_KIND_PROPERTY)
        return nullptr; // an accessor
    return member;
}

// A value that holds nothing and names no object: storing it records no parent.
[[gnu::always_inline]] inline bool VM_IsPlainNumber(const RValue& value)
{
    constexpr uint32_t kPlain = (1u << VALUE_REAL) | (1u << VALUE_INT32) | (1u << VALUE_INT64) | (1u << VALUE_BOOL) |
                                (1u << VALUE_UNDEFINED);
    return value.kind < 32 && ((kPlain >> value.kind) & 1) != 0;
}

[[gnu::always_inline]] inline const RValue* VM_MemberToReadInline(PTObjectBase* object, int32_t id, uint32_t* hint)
{
    RValue* member = VM_HintedMember(object, id, hint);
    if (member != nullptr && member->Kind() == VALUE_ARRAY && member->AsArray() != nullptr)
        Array_StampOwner(member->AsArray());
    return member;
}

[[gnu::always_inline]] inline bool VM_WriteMemberHintedInline(PTObjectBase* object, int32_t id, uint32_t* hint,
                                                              const RValue* value)
{
    if (value->Kind() == VALUE_ARRAY) return false;
    const VariableAccessHooks& hooks = VariableAccess_Hooks();
    if (hooks.managedRuleOn && hooks.managedRuleOn()) return false;
    RValue* member = VM_HintedMember(object, id, hint);
    if (member == nullptr || member->Kind() == VALUE_ARRAY) return false;
    if (VM_IsPlainNumber(*value)) {
        RValue_Assign(member, value);
        return true;
    }
    GCParentScope parent(object);
    RValue_Assign(member, value);
    return true;
}
