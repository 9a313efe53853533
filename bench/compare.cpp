// The three-way value comparison on its two commonest pairs: reals (epsilon path) and strings.

#include <benchmark/benchmark.h>

#include <string>

#include "core/Compare.h"
#include "core/RValue.h"

namespace {

void BM_CompareReals(benchmark::State& state)
{
    RValue a;
    RValue b;
    RValue_MakeReal(&a, 0.1 + 0.2);
    RValue_MakeReal(&b, 0.3);
    for (auto _ : state) {
        benchmark::DoNotOptimize(&a);
        benchmark::DoNotOptimize(PTCompareVal(&a, &b, Compare_GetEpsilon(), false));
    }
}
BENCHMARK(BM_CompareReals);

// Texts that share a prefix of the given length, so the byte loop dominates.
void BM_CompareStrings(benchmark::State& state)
{
    std::string prefix(size_t(state.range(0)), 'x');
    RValue a;
    RValue b;
    RValue_MakeString(&a, (prefix + "a").c_str());
    RValue_MakeString(&b, (prefix + "b").c_str());
    for (auto _ : state) {
        benchmark::DoNotOptimize(&a);
        benchmark::DoNotOptimize(PTCompareVal(&a, &b, Compare_GetEpsilon(), false));
    }
    RValue_Free(&a);
    RValue_Free(&b);
}
BENCHMARK(BM_CompareStrings)->Arg(0)->Arg(16)->Arg(256);

} // namespace
