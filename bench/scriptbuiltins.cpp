// The script library's hot built-ins: character access and copying in a long text, pushing onto
// an array one value at a time, and sorting reals by value and through a script comparator.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/Array.h"
#include "core/FunctionTable.h"
#include "core/Random.h"
#include "core/RValue.h"
#include "lib/ArrayBuiltins.h"
#include "lib/StringBuiltins.h"

namespace {

constexpr int kTextCharacters = 10000;
constexpr int kElements = 100000;

// A text of two-byte and one-byte characters, so that every position costs a decode.
std::string LongText()
{
    std::string text;
    for (int i = 0; i < kTextCharacters; ++i) text += (i % 2) ? "a" : "\xC3\xA9";
    return text;
}

// Deletes an array and what its elements hold.
void DropArray(RValue* value)
{
    delete value->pArray;
    RValue_MakeUndefined(value);
}

RValue MakeArrayValue()
{
    RValue value;
    value.pArray = Array_Create();
    value.flags = 0;
    value.kind = VALUE_ARRAY;
    return value;
}

void BM_StringCharAt(benchmark::State& state)
{
    RValue args[2];
    RValue_MakeString(&args[0], LongText().c_str());
    RValue result;
    RValue_MakeUndefined(&result);
    int pos = 0;
    for (auto _ : state) {
        RValue_MakeReal(&args[1], double(pos % kTextCharacters + 1));
        F_StringCharAt(&result, nullptr, nullptr, 2, args);
        benchmark::DoNotOptimize(result.pRefString);
        RValue_Free(&result);
        pos += 997;
    }
    RValue_Free(&args[0]);
}
BENCHMARK(BM_StringCharAt);

void BM_StringCopy(benchmark::State& state)
{
    RValue args[3];
    RValue_MakeString(&args[0], LongText().c_str());
    RValue_MakeReal(&args[1], kTextCharacters / 4);
    RValue_MakeReal(&args[2], kTextCharacters / 2);
    RValue result;
    RValue_MakeUndefined(&result);
    for (auto _ : state) {
        F_StringCopy(&result, nullptr, nullptr, 3, args);
        benchmark::DoNotOptimize(result.pRefString);
        RValue_Free(&result);
    }
    RValue_Free(&args[0]);
}
BENCHMARK(BM_StringCopy);

// One call per value, as a script's loop does.
void BM_ArrayPush(benchmark::State& state)
{
    for (auto _ : state) {
        RValue args[2] = {MakeArrayValue(), {}};
        RValue result;
        RValue_MakeUndefined(&result);
        for (int i = 0; i < kElements; ++i) {
            RValue_MakeReal(&args[1], double(i));
            F_ArrayPush(&result, nullptr, nullptr, 2, args);
        }
        benchmark::DoNotOptimize(args[0].pArray->m_items);
        DropArray(&args[0]);
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_ArrayPush)->Unit(benchmark::kMillisecond);

// All values in one call: the array grows once, which separates the cost of the built-in from
// the cost of growing one element at a time.
void BM_ArrayPushOneCall(benchmark::State& state)
{
    std::vector<RValue> args(kElements + 1);
    for (int i = 1; i <= kElements; ++i) RValue_MakeReal(&args[size_t(i)], double(i));
    RValue result;
    RValue_MakeUndefined(&result);
    for (auto _ : state) {
        args[0] = MakeArrayValue();
        F_ArrayPush(&result, nullptr, nullptr, kElements + 1, args.data());
        benchmark::DoNotOptimize(args[0].pArray->m_items);
        DropArray(&args[0]);
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_ArrayPushOneCall)->Unit(benchmark::kMillisecond);

RValue* Ascending(PTObjectBase*, PTObjectBase*, RValue* result, int, RValue** args)
{
    const double difference = args[0]->val - args[1]->val;
    RValue_MakeReal(result, difference < 0 ? -1.0 : (difference > 0 ? 1.0 : 0.0));
    return result;
}

// Sorts the same shuffled reals each iteration, by value (range 0) or through a comparator
// (range 1).
void BM_ArraySort(benchmark::State& state)
{
    const bool withComparator = state.range(0) != 0;
    Random_SetSeed(1);
    std::vector<double> values(kElements);
    for (double& value : values) value = double(Random_NextU32());
    RValue order;
    if (withComparator)
        MakeMethodValue(&order, Ascending, nullptr);
    else
        RValue_MakeBool(&order, true);
    RValue result;
    RValue_MakeUndefined(&result);
    for (auto _ : state) {
        state.PauseTiming();
        RValue args[2] = {MakeArrayValue(), order};
        Array_Grow(args[0].pArray, kElements);
        for (int i = 0; i < kElements; ++i) RValue_MakeReal(&args[0].pArray->m_items[i], values[size_t(i)]);
        state.ResumeTiming();
        F_ArraySort(&result, nullptr, nullptr, 2, args);
        benchmark::DoNotOptimize(args[0].pArray->m_items);
        DropArray(&args[0]);
    }
    if (withComparator) delete order.pObj;
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_ArraySort)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
