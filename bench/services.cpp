// The services compiled code leans on per statement: a built-in call through the table (against
// a direct call of the same function), and member reads and writes by variable id through the
// access layer (against the raw slot access that compiled code could do if it knew the layout).

#include <benchmark/benchmark.h>

#include <string>

#include "core/Array.h"
#include "core/FunctionTable.h"
#include "core/GC.h"
#include "core/ObjectTable.h"
#include "core/RValue.h"
#include "core/VariableAccess.h"
#include "core/VariableNames.h"

namespace {

// Roughly the size of the runner's table, so the call lands in a realistic block.
constexpr int kTableSize = 2500;
constexpr int32_t kSlotCount = 64;

void Add(RValue* result, PTObjectBase*, PTObjectBase*, int argc, RValue* args)
{
    RValue_MakeReal(result, argc > 1 ? args[0].val + args[1].val : 0);
}

void Filler(RValue*, PTObjectBase*, PTObjectBase*, int, RValue*)
{}

int32_t FillTable()
{
    Code_Function_Free();
    for (int i = 0; i < kTableSize / 2; ++i) Function_Add(("bench_fill_" + std::to_string(i)).c_str(), Filler, 0, 0);
    Function_Add("bench_add", Add, 2, 0);
    for (int i = kTableSize / 2; i < kTableSize; ++i)
        Function_Add(("bench_fill_" + std::to_string(i)).c_str(), Filler, 0, 0);
    int32_t id = -1;
    Code_Function_Find("bench_add", &id);
    return id;
}

void BM_BuiltinCallThroughTable(benchmark::State& state)
{
    const int32_t id = FillTable();
    RValue a, b, result;
    RValue_MakeReal(&a, 1);
    RValue_MakeReal(&b, 2);
    RValue_MakeUndefined(&result);
    RValue* args[] = {&a, &b};
    for (auto _ : state) {
        CallBuiltinByIndex(nullptr, nullptr, &result, 2, id, args);
        benchmark::DoNotOptimize(result.val);
    }
}
BENCHMARK(BM_BuiltinCallThroughTable);

void BM_BuiltinCallDirect(benchmark::State& state)
{
    BuiltinFunction function = Add;
    benchmark::DoNotOptimize(function);
    RValue args[2], result;
    RValue_MakeReal(&args[0], 1);
    RValue_MakeReal(&args[1], 2);
    RValue_MakeUndefined(&result);
    for (auto _ : state) {
        function(&result, nullptr, nullptr, 2, args);
        benchmark::DoNotOptimize(result.val);
    }
}
BENCHMARK(BM_BuiltinCallDirect);

// An object whose members are a flat slot array (as the global object's can be) or a map.
PTObjectBase* MakeObject(bool flatSlots)
{
    PTObjectBase* object = AllocObject(flatSlots ? kSlotCount : 0, VALUE_UNSET, OBJECT_KIND_STRUCT, flatSlots);
    RValue value;
    RValue_MakeReal(&value, 1);
    for (int32_t id = 0; id < kSlotCount; ++id) Variable_SetValueObject(object, id, ARRAY_INDEX_NONE, &value);
    return object;
}

void BM_MemberGetThroughAccess(benchmark::State& state)
{
    PTObjectBase* object = MakeObject(state.range(0) != 0);
    RValue result;
    RValue_MakeUndefined(&result);
    int32_t id = 0;
    for (auto _ : state) {
        Variable_GetValueObject(object, id, ARRAY_INDEX_NONE, &result);
        benchmark::DoNotOptimize(result.val);
        id = (id + 7) & (kSlotCount - 1);
    }
}
BENCHMARK(BM_MemberGetThroughAccess)->ArgName("flat")->Arg(0)->Arg(1);

void BM_MemberSetThroughAccess(benchmark::State& state)
{
    PTObjectBase* object = MakeObject(state.range(0) != 0);
    RValue value;
    RValue_MakeReal(&value, 2);
    int32_t id = 0;
    for (auto _ : state) {
        Variable_SetValueObject(object, id, ARRAY_INDEX_NONE, &value);
        id = (id + 7) & (kSlotCount - 1);
    }
    benchmark::DoNotOptimize(object->m_slots);
}
BENCHMARK(BM_MemberSetThroughAccess)->ArgName("flat")->Arg(0)->Arg(1);

void BM_MemberGetRawSlot(benchmark::State& state)
{
    PTObjectBase* object = MakeObject(true);
    RValue result;
    RValue_MakeUndefined(&result);
    int32_t id = 0;
    for (auto _ : state) {
        RValue_Assign(&result, &object->m_slots[id]);
        benchmark::DoNotOptimize(result.val);
        id = (id + 7) & (kSlotCount - 1);
    }
}
BENCHMARK(BM_MemberGetRawSlot);

void BM_MemberSetRawSlot(benchmark::State& state)
{
    PTObjectBase* object = MakeObject(true);
    RValue value;
    RValue_MakeReal(&value, 2);
    int32_t id = 0;
    for (auto _ : state) {
        GCParentScope parent(object);
        RValue_Assign(&object->m_slots[id], &value);
        id = (id + 7) & (kSlotCount - 1);
    }
    benchmark::DoNotOptimize(object->m_slots);
}
BENCHMARK(BM_MemberSetRawSlot);

} // namespace
