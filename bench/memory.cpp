// The memory manager's allocate/free against the C runtime's, single blocks and batches.

#include "core/MemoryManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

// Both allocators offer the same static Alloc and Free, so the benchmark templates run identical
// loops over either and the calls are resolved at compile time. One template frees each block at
// once, the other holds a whole batch first.
struct ManagerAllocator {
    static void* Alloc(size_t size) { return MemoryManager::Alloc(size, __FILE__, __LINE__, false); }
    static void Free(void* p) { MemoryManager::Free(p); }
};

struct RuntimeAllocator {
    static void* Alloc(size_t size) { return std::malloc(size); }
    static void Free(void* p) { std::free(p); }
};

template <typename Allocator>
void AllocFree(benchmark::State& state)
{
    MemoryManager::Init();
    const size_t size = size_t(state.range(0));
    for (auto _ : state) {
        void* p = Allocator::Alloc(size);
        // Lets the pointer escape, so the compiler can't remove the allocate and free pair as
        // unused.
        benchmark::DoNotOptimize(p);
        Allocator::Free(p);
    }
}

// Keeps range(1) blocks live together, then frees them in allocation order: 1000 blocks of 16384
// bytes hold 16,384,000 bytes at the peak.
template <typename Allocator>
void BatchAllocThenFree(benchmark::State& state)
{
    MemoryManager::Init();
    const size_t size = size_t(state.range(0));
    std::vector<void*> blocks(size_t(state.range(1)));
    for (auto _ : state) {
        for (void*& p : blocks) p = Allocator::Alloc(size);
        benchmark::DoNotOptimize(blocks.data());
        for (void* p : blocks) Allocator::Free(p);
    }
    // One item is one block allocated and freed, so rows compare per block.
    state.SetItemsProcessed(state.iterations() * int64_t(blocks.size()));
}

void Sizes(benchmark::internal::Benchmark* bench)
{
    for (int size : {16, 64, 512, 4096, 16384}) bench->Arg(size);
}

void BatchSizes(benchmark::internal::Benchmark* bench)
{
    for (int size : {16, 64, 512, 4096, 16384}) bench->Args({size, 1000});
}

} // namespace

BENCHMARK(AllocFree<ManagerAllocator>)->Apply(Sizes);
BENCHMARK(AllocFree<RuntimeAllocator>)->Apply(Sizes);
BENCHMARK(BatchAllocThenFree<ManagerAllocator>)->Apply(BatchSizes);
BENCHMARK(BatchAllocThenFree<RuntimeAllocator>)->Apply(BatchSizes);
