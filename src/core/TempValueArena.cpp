#include "core/TempValueArena.h"

#include <memory>
#include <vector>

// The arena is a list of fixed-size chunks rather than one block grown with realloc: a caller
// may hold a text from the arena while a nested call allocates more, and a moved block would
// leave that text dangling. Requests larger than a chunk get a chunk of their own. A reset
// keeps the first chunk, which covers a typical frame, and frees the rest.

namespace {

constexpr size_t kChunkBytes = 64 * 1024;
constexpr size_t kAlignment = alignof(std::max_align_t);

using Chunk = std::unique_ptr<std::byte[]>;

struct Arena {
    std::vector<Chunk> chunks; // the last one is being filled
    std::vector<Chunk> large;
    size_t fill = 0; // bytes used in chunks.back()
};

Arena& GetArena()
{
    static Arena arena;
    return arena;
}

} // namespace

void* TempValueArena_Alloc(size_t n)
{
    Arena& arena = GetArena();
    if (n > kChunkBytes) {
        arena.large.push_back(std::make_unique_for_overwrite<std::byte[]>(n));
        return arena.large.back().get();
    }
    size_t rounded = (n + kAlignment - 1) & ~(kAlignment - 1);
    if (arena.chunks.empty() || arena.fill + rounded > kChunkBytes) {
        arena.chunks.push_back(std::make_unique_for_overwrite<std::byte[]>(kChunkBytes));
        arena.fill = 0;
    }
    std::byte* block = arena.chunks.back().get() + arena.fill;
    arena.fill += rounded;
    return block;
}

void TempValueArena_Reset()
{
    Arena& arena = GetArena();
    arena.large.clear();
    if (arena.chunks.size() > 1) arena.chunks.resize(1);
    arena.fill = 0;
}
