/*
 * Gives benchmark instances the same set of members. RollbackBenchMembers::Named turns the names
 * into ids first, and RollbackBench_FillMembers then writes by id through RollbackBench_SetMember,
 * so filling many instances repeats no name look-up.
 */
#pragma once
// The members every instance of the rollback benchmarks carries, the shapes a saved state writes
// most: ten reals, a struct of two reals and an array of eight.

#include <cstdint>
#include <string>

#include "core/Array.h"
#include "core/ObjectBase.h"
#include "core/ObjectTable.h"
#include "core/VariableNames.h"

constexpr int32_t kRollbackBenchReals = 10;
constexpr int32_t kRollbackBenchListLength = 8;

struct RollbackBenchMembers {
    int32_t reals[kRollbackBenchReals];
    // hp and mp are ids of members of the nested struct, not of the instance.
    int32_t stats, list, hp, mp;

    static RollbackBenchMembers Named()
    {
        RollbackBenchMembers names{};
        for (int32_t v = 0; v < kRollbackBenchReals; ++v)
            names.reals[v] = Code_Variable_FindOrAdd(("bench_v" + std::to_string(v)).c_str());
        names.stats = Code_Variable_FindOrAdd("bench_stats");
        names.list = Code_Variable_FindOrAdd("bench_list");
        names.hp = Code_Variable_FindOrAdd("bench_hp");
        names.mp = Code_Variable_FindOrAdd("bench_mp");
        return names;
    }
};

inline void RollbackBench_SetMember(PTObjectBase* object, int32_t id, const RValue& value)
{
    RValue* slot = object->FindOrCreateVariable(id);
    // The slot may already hold a value, which is released before the copy overwrites it.
    RValue_Free(slot);
    RValue_Copy(slot, &value);
}

// Instance `i`'s members: reals i / 2 + v, stats {hp 100, mp 50}, list 0 to 7.
inline void RollbackBench_FillMembers(PTObjectBase* instance, int32_t i, const RollbackBenchMembers& names)
{
    RValue value;
    for (int32_t v = 0; v < kRollbackBenchReals; ++v) {
        // For instance 3 and v = 4 this is 3 * 0.5 + 4 = 5.5.
        RValue_MakeReal(&value, i * 0.5 + v);
        RollbackBench_SetMember(instance, names.reals[v], value);
    }
    PTObjectBase* record = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    PTObjectBase_MakePlainObject(record);
    RValue_MakeReal(&value, 100);
    RollbackBench_SetMember(record, names.hp, value);
    RValue_MakeReal(&value, 50);
    RollbackBench_SetMember(record, names.mp, value);
    RValue_MakeObject(&value, record);
    RollbackBench_SetMember(instance, names.stats, value);
    // The member has been set by now, so the local value is released before it is reused for the
    // array.
    RValue_Free(&value);
    RefDynamicArrayOfRValue* array = Array_Create();
    // Sized first, since the loop writes items 0 to 7 in place.
    Array_Grow(array, kRollbackBenchListLength);
    for (int32_t e = 0; e < kRollbackBenchListLength; ++e) RValue_MakeReal(&array->m_items[e], e);
    RValue_MakeArray(&value, array);
    RollbackBench_SetMember(instance, names.list, value);
    RValue_Free(&value);
}
