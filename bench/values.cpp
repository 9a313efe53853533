// Copy, assign and release of values: the operations compiled code runs on every statement.

#include <benchmark/benchmark.h>

#include "core/RValue.h"

namespace {

// Each pass times one copy together with its release, so neither cost is reported alone. The
// source is only read here and stays the caller's to free.
void CopyThenFree(benchmark::State& state, const RValue& source)
{
    RValue dst;
    RValue_MakeUnset(&dst);
    for (auto _ : state) {
        RValue_Copy(&dst, &source);
        benchmark::DoNotOptimize(dst);
        RValue_Free(&dst);
        // Puts the kind back to unset, so every pass copies into the same state as the first,
        // whatever the free leaves there.
        dst.kind = VALUE_UNSET;
    }
}

// A pass is two assignments, so the time shown covers both. From the second pass on, dst still
// holds b when a arrives, so each assignment replaces a held value.
void Assign(benchmark::State& state, const RValue& a, const RValue& b)
{
    RValue dst;
    RValue_MakeUnset(&dst);
    for (auto _ : state) {
        RValue_Assign(&dst, &a);
        RValue_Assign(&dst, &b);
        benchmark::DoNotOptimize(dst);
    }
    // The last b is still held after the loop.
    RValue_Free(&dst);
}

void BM_CopyFreeString(benchmark::State& state)
{
    RValue text;
    RValue_MakeString(&text, "a string of some length");
    CopyThenFree(state, text);
    RValue_Free(&text);
}
BENCHMARK(BM_CopyFreeString);

void BM_CopyFreeReal(benchmark::State& state)
{
    RValue real;
    RValue_MakeReal(&real, 1.5);
    CopyThenFree(state, real);
}
BENCHMARK(BM_CopyFreeReal);

void BM_AssignString(benchmark::State& state)
{
    RValue a;
    RValue b;
    RValue_MakeString(&a, "first");
    RValue_MakeString(&b, "second");
    Assign(state, a, b);
    RValue_Free(&a);
    RValue_Free(&b);
}
BENCHMARK(BM_AssignString);

void BM_AssignReal(benchmark::State& state)
{
    RValue a;
    RValue b;
    RValue_MakeReal(&a, 1.0);
    RValue_MakeReal(&b, 2.0);
    Assign(state, a, b);
}
BENCHMARK(BM_AssignReal);

} // namespace
