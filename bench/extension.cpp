// DLL_Call of a (real, real) -> real library function beside the direct call it stands for: the
// same function through a function pointer, with the two argument reads and the result store.
// The goal: DLL_Call within 3x of the direct call.

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "BenchSaveArea.h"
#include "asset/Dll.h"
#include "core/ArgumentGetters.h"
#include "core/RValue.h"
#include "lib/LoadSave.h"

namespace {

const std::string& LibraryFolder()
{
    static const std::string folder = std::filesystem::path(TWL_BENCH_LIBRARY).parent_path().string();
    return folder;
}

struct Arguments {
    Arguments()
    {
        RValue_MakeReal(&values[0], 1.5);
        RValue_MakeReal(&values[1], 2.25);
        RValue_MakeUndefined(&result);
    }
    RValue values[2];
    RValue result;
};

void BM_DllCall(benchmark::State& state)
{
    // The library's folder as the game's, and a save area beside it, which the runner always has:
    // a library is looked for there first.
    const BenchSaveArea area(LibraryFolder());
    static const int32_t kReals[2] = {0, 0};
    const int32_t index = DLL_Define(TWL_BENCH_LIBRARY, "bench_add", 0, 2, kReals, false);
    if (index < 0) {
        state.SkipWithError("the library did not load");
        return;
    }
    Arguments call;
    for (auto _ : state) {
        DLL_Call(nullptr, nullptr, index, 2, call.values, &call.result);
        benchmark::DoNotOptimize(call.result.AsReal());
    }
    DLL_Reset();
}
BENCHMARK(BM_DllCall);

void BM_DirectCall(benchmark::State& state)
{
    void* module = dlopen(TWL_BENCH_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    auto* add = module != nullptr ? reinterpret_cast<double (*)(double, double)>(dlsym(module, "bench_add")) : nullptr;
    if (add == nullptr) {
        state.SkipWithError("the library did not load");
        return;
    }
    benchmark::DoNotOptimize(add);
    Arguments call;
    for (auto _ : state) {
        call.result.SetReal(add(PTGetReal(call.values, 0), PTGetReal(call.values, 1)));
        benchmark::DoNotOptimize(call.result.AsReal());
    }
    dlclose(module);
}
BENCHMARK(BM_DirectCall);

} // namespace
