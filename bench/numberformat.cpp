// Shortest number text: the script layout against the bare digit generation it builds on.

#include <benchmark/benchmark.h>

#include <charconv>
#include <vector>

#include "core/NumberFormat.h"

namespace {

// Times shortest number text over one shared list, once through Double_FormatShortest and once
// through std::to_chars. Items are counted per value, so both rates read as numbers per second.
const std::vector<double>& Values()
{
    // Built on the first call and shared afterwards. The list mixes easy and hard cases: 0.1 + 0.2
    // needs 17 digits, and 5e-324 is the smallest positive double.
    static const std::vector<double> values = {0.0,  1.0,    -2.5,  100.0,  123.456,   0.1 + 0.2,
                                               1e-7, 1.5e21, 1e300, 5e-324, 3.14159,   65536.0,
                                               1e20, -0.001, 42.42, 1e-300, 2.0 / 3.0, 1234567.0};
    return values;
}

void BM_DoubleFormatShortest(benchmark::State& state)
{
    char buffer[256];
    for (auto _ : state)
        for (double value : Values()) benchmark::DoNotOptimize(Double_FormatShortest(buffer, &value, sizeof buffer));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(Values().size()));
}
BENCHMARK(BM_DoubleFormatShortest);

void BM_ToChars(benchmark::State& state)
{
    // Without a format or precision, to_chars picks the shortest text that reads back exactly.
    char buffer[256];
    for (auto _ : state)
        for (double value : Values())
            benchmark::DoNotOptimize(std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(Values().size()));
}
BENCHMARK(BM_ToChars);

} // namespace
