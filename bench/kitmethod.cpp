// A method value of a compiled script, as `Method` makes it: the script's index is found from
// its function through the table's own index, so an entry behind 5,000 others costs what the
// fifth does. The program carries 5,001 generated scripts (bench/CMakeLists.txt), in code-index
// order bench_method_0000 to bench_method_5000. Each value is freed at once, as the collector
// would free it.

#include <benchmark/benchmark.h>

#include "KitBenchSupport.h"
#include "core/FunctionTable.h"
#include "script/Kit.h"

using namespace twl;

namespace {

void MethodValues(benchmark::State& state, CompiledFunction function)
{
    KitBench_RuntimeUp();
    for (auto _ : state) {
        Value method = Method(function);
        benchmark::DoNotOptimize(method.Raw()->RawPayload());
        FreeObject(method.Raw()->AsObject(), false);
    }
}

void BM_MethodValueOfTheFifthScript(benchmark::State& state)
{
    MethodValues(state, twl_Script_bench_method_0005);
}
BENCHMARK(BM_MethodValueOfTheFifthScript);

void BM_MethodValueBehind5000Scripts(benchmark::State& state)
{
    MethodValues(state, twl_Script_bench_method_5000);
}
BENCHMARK(BM_MethodValueBehind5000Scripts);

// The same without the table's index: the function table's fallback scans every script, as
// every method value did before the index.
void BM_MethodValueBehind5000ScriptsByScan(benchmark::State& state)
{
    KitBench_RuntimeUp();
    const auto index = Function_ScriptHooks().indexOf;
    Function_ScriptHooks().indexOf = nullptr;
    MethodValues(state, twl_Script_bench_method_5000);
    Function_ScriptHooks().indexOf = index;
}
BENCHMARK(BM_MethodValueBehind5000ScriptsByScan);

} // namespace
