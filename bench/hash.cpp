// Throughput of the runner's digests, each beside a memcpy of the same bytes for scale.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/CRC32.h"
#include "core/MD5.h"
#include "core/MurmurHash3.h"
#include "core/SHA1.h"

namespace {

// Byte i is the low 8 bits of i * 131 + 7, so the input starts 7, 138, 13 (269 - 256). As 131 is
// odd, each run of 256 bytes holds every value once, and every run of the program digests the same
// data.
std::vector<uint8_t> Input(size_t n)
{
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = uint8_t(i * 131 + 7);
    return bytes;
}

// Shared by all the rows, so a digest and the memcpy can be compared size for size: 64 bytes, 4
// KiB and 1 MiB. The largest still fits the int and int32_t lengths that the digests are passed.
void Sizes(benchmark::internal::Benchmark* bench)
{
    bench->Arg(64)->Arg(4 << 10)->Arg(1 << 20);
}

void BM_Memcpy(benchmark::State& state)
{
    const std::vector<uint8_t> in = Input(size_t(state.range(0)));
    std::vector<uint8_t> out(in.size());
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), in.size());
        benchmark::DoNotOptimize(out.data());
        // Makes the compiler assume the copied bytes are read; otherwise it could drop a memcpy
        // whose result nothing uses.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_CRC32_Buffer(benchmark::State& state)
{
    const std::vector<uint8_t> in = Input(size_t(state.range(0)));
    // Before the loop, so that building the table is not timed.
    CRC32_InitTable();
    for (auto _ : state) benchmark::DoNotOptimize(CRC32_Buffer(in.data(), int(in.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_MD5(benchmark::State& state)
{
    const std::vector<uint8_t> in = Input(size_t(state.range(0)));
    for (auto _ : state) {
        // A new context for every pass, since Final ends a digest. Init and Final are therefore
        // timed too, which weighs most in the 64-byte row.
        MD5Context context;
        MD5_Init(&context);
        MD5_Update(&context, in.data(), uint32_t(in.size()));
        MD5_Final(&context);
        benchmark::DoNotOptimize(context.digest);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_SHA1(benchmark::State& state)
{
    const std::vector<uint8_t> in = Input(size_t(state.range(0)));
    for (auto _ : state) {
        SHA1Context context;
        SHA1_Init(&context);
        SHA1_Update(&context, in.data(), int32_t(in.size()));
        benchmark::DoNotOptimize(SHA1_Final(&context));
        benchmark::DoNotOptimize(context.hash);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_MurmurHash3_x86_32(benchmark::State& state)
{
    const std::vector<uint8_t> in = Input(size_t(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(MurmurHash3_x86_32(in.data(), uint32_t(in.size()), 0));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

} // namespace

BENCHMARK(BM_Memcpy)->Apply(Sizes);
BENCHMARK(BM_CRC32_Buffer)->Apply(Sizes);
BENCHMARK(BM_MD5)->Apply(Sizes);
BENCHMARK(BM_SHA1)->Apply(Sizes);
BENCHMARK(BM_MurmurHash3_x86_32)->Apply(Sizes);
