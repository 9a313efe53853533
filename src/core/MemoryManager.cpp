#include "core/MemoryManager.h"

#include "core/AddressMap.h"
#include "core/Assert.h"
#include "core/CBucket.h"
#include "core/Console.h"
#include "core/DebugMemory.h"
#include "core/Error.h"
#include "core/PoolDepot.h"
#include "platform/Mutex.h"
#include "platform/VirtualMemory.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

// Design notes
//
// Requests up to 512 bytes, and requests of exactly 16,384 bytes, are pool elements. Each thread
// keeps a small cache of free elements per pool, so an allocation or a free of one is a pop or a
// push without a lock; the lock is taken only to refill an empty cache or to hand back half of a
// full one, a batch at a time. The collector thread, which frees what the main thread allocated,
// so hands its frees back in batches instead of contending for the lock on every one. A thread's
// cache goes back to the pools when the thread ends. A batch given back waits in its pool's depot,
// a bitmap per chunk, for the next refill: walking the pool's free list instead reads a link out
// of every element, and in memory another thread wrote last each of those is a miss. A refill
// takes the depot's lowest addresses first, so that reused memory comes back in the ascending
// runs a fresh chunk gives, whatever order it was freed in (core/PoolDepot.h says what the order
// it was freed in cost). Only fresh chunks (and threads' ends) go through the free list.
//
// Free finds the owning pool by a binary search over the chunk table, which stays short because
// chunks are large (128 KB to 2 MB). The table is read without the lock: a sequence number, odd
// while a writer (under the lock) changes it, tells a reader to search again, and an outgrown
// array is kept rather than freed, so a reader that loaded the old one still reads memory that
// exists. Every word of it is an atomic with acquire loads and release stores, which orders the
// reader's second look at the sequence after its search without a fence.
//
// Everything else is a heap block behind a 32-byte header whose guard words used to be the only
// way to recognise one. That meant reading 32 bytes before any pointer handed to Free, which is
// out of bounds for memory the manager never allocated, and it meant a block whose guards had
// been overwritten by an underflow was taken for foreign and passed to the C runtime as an
// interior pointer. So the header is still written (its layout is part of the format), but the
// registry of live heap and aligned blocks decides what a pointer is; the guards are only
// checked, and reported when broken, as the block is released. A heap block of 4 MB or more
// asks the system for huge pages inside it: such blocks are big tables read at random, where
// small pages cost an address-cache miss on nearly every read.
//
// The C runtime is called outside the lock where the order of events allows it; everything that
// touches the pools, changes the chunk table, or touches the registry, the totals or the trace
// holds the lock. The lock is recursive: a pool that needs a chunk allocates it through Alloc
// while holding it.

namespace {

constexpr size_t kHeaderBytes = 32;
constexpr uint32_t kGuardFirst = 0xDEADC0DE;
constexpr uint32_t kGuardSecond = 0xBAADB00B;
constexpr uint32_t kAlignedMarker = 0x1234ABCD;
constexpr uint32_t kAlignedMovedBit = 0x80000000;
// The C runtime serves nothing larger; refusing it here keeps size + header from wrapping and
// gives the same failure in every build (the sanitizers' allocators abort instead of failing).
constexpr size_t kLargestHeapRequest = size_t(PTRDIFF_MAX) - kHeaderBytes;
constexpr int32_t kFirstChunkCapacity = 16;
constexpr size_t kFailureTextBytes = 1024;
constexpr int kPoolCount = 8;
// A thread's cache holds up to this many elements of each pool; an empty cache takes half of
// that at a time, a full one gives half back. The 16,384-byte pool caches far fewer, so that an
// idle thread does not sit on megabytes.
constexpr int32_t kCacheSlots = 64;
constexpr int32_t kCacheSlotsLarge = 4;
// Room for every array the chunk table outgrows: it grows by half each time.
constexpr int kRetiredChunkTables = 64;
constexpr size_t kTraceTextBytes = 512;

struct BlockHeader {
    uint64_t zero;
    uint32_t size;
    uint32_t guardFirst;
    uint32_t guardSecond;
    uint8_t unwritten[12];
};
static_assert(sizeof(BlockHeader) == kHeaderBytes);

struct AlignedMarker {
    uint32_t marker;
    uint32_t offset;
};

// What the registry knows of a live block: a heap block, or an aligned block that had to move
// away from the block beneath it.
struct BlockRecord {
    enum class Kind { Heap, Aligned };
    Kind kind;
    void* underlying; // Heap: the C runtime block. Aligned: the block RawAlloc gave.
    size_t size;      // Heap: the bytes asked for. Aligned: the offset from the underlying block.
};

struct Pools {
    CBucket<8, 131072, 1> bytes8;
    CBucket<16, 262144, 1> bytes16;
    CBucket<32, 262144, 1> bytes32;
    CBucket<64, 524288, 1> bytes64;
    CBucket<128, 524288, 1> bytes128;
    CBucket<256, 1048576, 1> bytes256;
    CBucket<512, 2097152, 1> bytes512;
    CBucket<16384, 262144, 1> bytes16384;
    const CBucketBase* all[8] = {&bytes8, &bytes16, &bytes32, &bytes64, &bytes128, &bytes256, &bytes512, &bytes16384};
};

void RaiseAllocationFailure(const char* message)
{
    PTError("%s", message);
}

// The chunk table as one ascending sequence start0, end0, start1, end1, ... in C runtime memory,
// so that growing it never re-enters the manager. Changed under the lock, read without it.
struct ChunkTable {
    std::atomic<uint32_t> sequence{0}; // odd while a writer changes the table
    std::atomic<uintptr_t*> ranges{nullptr};
    std::atomic<int32_t> count{0};
    int32_t capacity = 0;
    uintptr_t* retired[kRetiredChunkTables] = {};
    int retiredCount = 0;
};

// One thread's cached elements. Only its thread changes it; the counts are atomics (plain loads
// and stores on the owning thread) so that the statistics may read them from another thread.
// Constant-initialised and trivially destructible, so a thread reaches it without a guard; the
// owner below gives it back to the pools when the thread ends.
struct ThreadCache {
    std::atomic<int32_t> count[kPoolCount] = {};
    std::atomic<int64_t> allocations{0};
    void* items[kPoolCount][kCacheSlots] = {};
    ThreadCache* next = nullptr;
    ThreadCache* previous = nullptr;
    bool registered = false;
    bool ended = false; // its thread has ended (or is ending): the pools serve it directly
};

struct State {
    Mutex lock{"MemoryManagerMutex"};
    std::atomic<bool> poolsEnabled{false};
    Pools pools;
    ChunkTable chunks;
    AddressMap<BlockRecord> blocks;
    int64_t total = 0;
    int64_t peak = 0;
    int64_t allocations = 0;       // heap blocks, and the pool elements of threads that have ended
    ThreadCache* caches = nullptr; // every registered thread's cache
    // Elements the threads' caches gave back, kept outside the elements: a refill reads no link
    // out of memory that another thread (the collector's) wrote last. Handed out lowest address
    // first (core/PoolDepot.h), each of its pool's element size.
    PoolDepot depots[kPoolCount] = {PoolDepot(pools.all[0]->ElementBytes()), PoolDepot(pools.all[1]->ElementBytes()),
                                    PoolDepot(pools.all[2]->ElementBytes()), PoolDepot(pools.all[3]->ElementBytes()),
                                    PoolDepot(pools.all[4]->ElementBytes()), PoolDepot(pools.all[5]->ElementBytes()),
                                    PoolDepot(pools.all[6]->ElementBytes()), PoolDepot(pools.all[7]->ElementBytes())};
    MemoryManager::FailureHandler failureHandler = &RaiseAllocationFailure;
    bool tracing = false;
    std::string tracePath;
    std::vector<char> traceBuffer;
    size_t traceUsed = 0;
};

// Never destroyed: allocations and frees carry on while other statics are torn down at exit.
State& GetState()
{
    static State* state = new State;
    return *state;
}

Mutex& RefStringMutex()
{
    static auto* mutex = new Mutex("MemoryManagerMutex");
    return *mutex;
}

// The pool index for a size, or -1 for the heap: 1-8 -> 0, 9-16 -> 1, ..., 257-512 -> 6,
// exactly 16,384 -> 7.
int SizeClass(size_t size)
{
    if (size <= 8) return 0;
    if (size <= 512) return int(std::bit_width(size - 1)) - 3;
    if (size == 16384) return 7;
    return -1;
}

uintptr_t LoadWord(const uintptr_t* word)
{
    return std::atomic_ref<uintptr_t>(*const_cast<uintptr_t*>(word)).load(std::memory_order_acquire);
}

void StoreWord(uintptr_t* word, uintptr_t value)
{
    std::atomic_ref<uintptr_t>(*word).store(value, std::memory_order_release);
}

bool MakeChunkTable(State& s)
{
    ChunkTable& table = s.chunks;
    if (table.ranges.load(std::memory_order_relaxed)) return true;
    auto* ranges = static_cast<uintptr_t*>(std::malloc(sizeof(uintptr_t) * 2 * kFirstChunkCapacity));
    if (!ranges) return false;
    table.capacity = kFirstChunkCapacity;
    table.ranges.store(ranges, std::memory_order_release);
    return true;
}

// Where a chunk lies (its words in the table: an element's address is above start and at most
// end) and the table's sequence under which that was read.
struct ChunkPlace {
    uintptr_t start = 0;
    uintptr_t end = 0;
    uint32_t sequence = 1; // odd: no table is ever read under it
};

// The owner of the chunk that holds pointer, without the lock; place, when given, learns where
// that chunk lies.
CBucketBase* FindChunkUnlocked(const State& s, const void* pointer, ChunkPlace* place = nullptr)
{
    const ChunkTable& table = s.chunks;
    const auto address = reinterpret_cast<uintptr_t>(pointer);
    for (;;) {
        const uint32_t before = table.sequence.load(std::memory_order_acquire);
        if (before & 1) continue;
        const uintptr_t* ranges = table.ranges.load(std::memory_order_acquire);
        const ptrdiff_t words = 2 * ptrdiff_t(table.count.load(std::memory_order_acquire));
        // The first word not below the address; landing on an end (odd position) means the
        // pointer is inside that chunk.
        ptrdiff_t low = 0;
        ptrdiff_t high = words;
        while (low < high) {
            const ptrdiff_t middle = low + (high - low) / 2;
            if (LoadWord(ranges + middle) < address)
                low = middle + 1;
            else
                high = middle;
        }
        const uintptr_t chunk = low < words && low % 2 != 0 ? LoadWord(ranges + low - 1) : 0;
        const uintptr_t end = chunk ? LoadWord(ranges + low) : 0;
        if (table.sequence.load(std::memory_order_acquire) != before) continue;
        if (chunk && place) *place = ChunkPlace{chunk, end, before};
        return chunk ? CBucketBase::OwnerOfChunk(reinterpret_cast<const void*>(chunk)) : nullptr;
    }
}

CBucketBase* FindChunkLocked(const State& s, const void* pointer)
{
    return FindChunkUnlocked(s, pointer);
}

template <class Change>
void ChangeChunkTable(ChunkTable& table, Change&& change)
{
    const uint32_t sequence = table.sequence.load(std::memory_order_relaxed);
    table.sequence.store(sequence + 1, std::memory_order_release);
    change();
    table.sequence.store(sequence + 2, std::memory_order_release);
}

CBucketBase* Pool(State& s, int sizeClass)
{
    return const_cast<CBucketBase*>(s.pools.all[sizeClass]);
}

void* PoolAllocLocked(State& s, int sizeClass, bool clear)
{
    if (!s.poolsEnabled.load(std::memory_order_relaxed) || !MakeChunkTable(s)) return nullptr;
    Pools& p = s.pools;
    switch (sizeClass) {
    case 0:
        return p.bytes8.Alloc(clear);
    case 1:
        return p.bytes16.Alloc(clear);
    case 2:
        return p.bytes32.Alloc(clear);
    case 3:
        return p.bytes64.Alloc(clear);
    case 4:
        return p.bytes128.Alloc(clear);
    case 5:
        return p.bytes256.Alloc(clear);
    case 6:
        return p.bytes512.Alloc(clear);
    case 7:
        return p.bytes16384.Alloc(clear);
    default:
        return nullptr;
    }
}

// ---- thread caches ----

thread_local ThreadCache t_cache;

// The manager's pool chunks a thread freed into last, and their pools.
constexpr int kRecentChunks = 4;
struct RecentChunk {
    ChunkPlace place;
    int sizeClass = 0;
};
struct RecentChunks {
    RecentChunk chunks[kRecentChunks];
    int next = 0;
};
thread_local RecentChunks t_recentChunks;

int32_t CacheSlots(int sizeClass)
{
    return sizeClass == kPoolCount - 1 ? kCacheSlotsLarge : kCacheSlots;
}

// Where the chunk of one of the manager's pool elements lies, for the depot.
PoolDepot::ChunkRange ChunkOf(const State& s, int sizeClass, const void* element)
{
    ChunkPlace place;
    if (FindChunkUnlocked(s, element, &place) != s.pools.all[sizeClass]) return {};
    return {place.start, place.end};
}

// A full cache's half goes to its pool's depot; the end of a thread gives every element back to
// the pool itself.
void FlushCacheLocked(State& s, ThreadCache& cache, int sizeClass, int32_t keep)
{
    int32_t count = cache.count[sizeClass].load(std::memory_order_relaxed);
    if (keep > 0) {
        PoolDepot& depot = s.depots[sizeClass];
        const auto chunkOf = [&](const void* element) { return ChunkOf(s, sizeClass, element); };
        // What the depot cannot take (no room for a new chunk's record) the pool takes below.
        while (count > keep && depot.Put(cache.items[sizeClass][count - 1], chunkOf)) --count;
    }
    while (count > keep) Pool(s, sizeClass)->Free(cache.items[sizeClass][--count]);
    cache.count[sizeClass].store(count, std::memory_order_relaxed);
}

// Gives the thread's cache back to the pools when its thread ends.
struct CacheOwner {
    ~CacheOwner()
    {
        State& s = GetState();
        ThreadCache& cache = t_cache;
        MutexGuard guard(s.lock);
        for (int sizeClass = 0; sizeClass < kPoolCount; ++sizeClass) FlushCacheLocked(s, cache, sizeClass, 0);
        s.allocations += cache.allocations.load(std::memory_order_relaxed);
        cache.allocations.store(0, std::memory_order_relaxed);
        if (cache.registered) {
            if (cache.previous)
                cache.previous->next = cache.next;
            else
                s.caches = cache.next;
            if (cache.next) cache.next->previous = cache.previous;
            cache.registered = false;
        }
        cache.ended = true;
    }
    void Touch() {}
};

thread_local CacheOwner t_cacheOwner;

void RegisterCacheLocked(State& s, ThreadCache& cache)
{
    if (cache.registered || cache.ended) return;
    t_cacheOwner.Touch(); // its destructor gives the cache back at thread end
    cache.registered = true;
    cache.previous = nullptr;
    cache.next = s.caches;
    if (s.caches) s.caches->previous = &cache;
    s.caches = &cache;
}

// An empty cache takes half its room from the pool and hands one element out; null when the
// pools are off or out of memory.
void* RefillAndTake(State& s, ThreadCache& cache, int sizeClass)
{
    MutexGuard guard(s.lock);
    if (cache.ended) return PoolAllocLocked(s, sizeClass, false);
    RegisterCacheLocked(s, cache);
    const int32_t wanted = CacheSlots(sizeClass) / 2;
    void** items = cache.items[sizeClass];
    int32_t count = s.depots[sizeClass].Take(items, wanted);
    while (count < wanted) {
        void* element = PoolAllocLocked(s, sizeClass, false);
        if (!element) break;
        cache.items[sizeClass][count++] = element;
    }
    if (count == 0) return nullptr;
    // The cache hands out from its top: the lowest address goes there, so that what is made one
    // after the other lies in ascending order, as it does in a fresh chunk.
    std::reverse(items, items + count);
    cache.count[sizeClass].store(count - 1, std::memory_order_relaxed);
    return items[count - 1];
}

void CountAllocation(ThreadCache& cache)
{
    cache.allocations.store(cache.allocations.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

// The manager's own pool a chunk owner is, or -1 (a pool that only registered its chunks).
int ManagerSizeClass(const State& s, const CBucketBase* pool)
{
    const int sizeClass = SizeClass(pool->ElementBytes());
    return sizeClass >= 0 && s.pools.all[sizeClass] == pool ? sizeClass : -1;
}

// A pool element back into the thread's cache; a full cache gives half back first.
void FreeToCache(State& s, int sizeClass, void* element)
{
    ThreadCache& cache = t_cache;
    int32_t count = cache.count[sizeClass].load(std::memory_order_relaxed);
    if (count == CacheSlots(sizeClass) || !cache.registered) {
        MutexGuard guard(s.lock);
        // A thread that only frees registers here, so that its cache goes back when it ends.
        RegisterCacheLocked(s, cache);
        if (cache.ended) {
            Pool(s, sizeClass)->Free(element);
            return;
        }
        if (count == CacheSlots(sizeClass)) FlushCacheLocked(s, cache, sizeClass, CacheSlots(sizeClass) / 2);
        count = cache.count[sizeClass].load(std::memory_order_relaxed);
    }
    cache.items[sizeClass][count] = element;
    cache.count[sizeClass].store(count + 1, std::memory_order_relaxed);
}

void ReportOverwrite(const void* pointer, size_t size)
{
    g_ErrorConsole->Output("Memory block %p of %llu bytes was overwritten before its start\n", pointer,
                           static_cast<unsigned long long>(size));
}

bool GuardsIntact(const void* block)
{
    BlockHeader header;
    std::memcpy(&header, block, offsetof(BlockHeader, unwritten));
    return header.guardFirst == kGuardFirst && header.guardSecond == kGuardSecond;
}

bool MarkerIntact(const void* pointer, size_t offset)
{
    AlignedMarker marker;
    std::memcpy(&marker, static_cast<const uint8_t*>(pointer) - sizeof marker, sizeof marker);
    return marker.marker == kAlignedMarker && marker.offset == (uint32_t(offset) | kAlignedMovedBit);
}

// The usable size of a block the manager handed out, or false when it is not the manager's.
bool BlockSizeLocked(const State& s, void* pointer, size_t* size)
{
    if (const CBucketBase* pool = FindChunkLocked(s, pointer)) {
        *size = pool->GetElementSize();
        return true;
    }
    const BlockRecord* found = s.blocks.Find(pointer);
    if (!found) return false;
    const BlockRecord record = *found;
    if (record.kind == BlockRecord::Kind::Heap) {
        *size = record.size;
        return true;
    }
    size_t underlyingSize = 0;
    if (!BlockSizeLocked(s, record.underlying, &underlyingSize)) return false;
    *size = underlyingSize - record.size;
    return true;
}

void FreeLocked(State& s, void* pointer)
{
    if (CBucketBase* pool = FindChunkLocked(s, pointer); pool && pool->Free(pointer)) return;
    const BlockRecord* found = s.blocks.Find(pointer);
    if (!found) {
        std::free(pointer);
        return;
    }
    const BlockRecord record = *found;
    if (record.kind == BlockRecord::Kind::Aligned) {
        if (!MarkerIntact(pointer, record.size)) {
            size_t size = 0;
            BlockSizeLocked(s, pointer, &size);
            ReportOverwrite(pointer, size);
        }
        s.blocks.Erase(pointer);
        FreeLocked(s, record.underlying);
        return;
    }
    s.blocks.Erase(pointer);
    if (!GuardsIntact(record.underlying)) ReportOverwrite(pointer, record.size);
    s.total -= int64_t(record.size);
    std::free(record.underlying);
}

void WriteTotals(int64_t inUse, int64_t peak)
{
    const char* const kLines[2] = {"Total memory used = %lld(0x%08llx) bytes %.2fMB\n",
                                   "Peak memory used = %lld(0x%08llx) bytes %.2fMB\n"};
    const int64_t values[2] = {inUse, peak};
    for (int i = 0; i < 2; ++i) {
        const float megabytes = float(values[i]) / 1024.0f / 1024.0f;
        g_ErrorConsole->Output(kLines[i], static_cast<long long>(values[i]), static_cast<unsigned long long>(values[i]),
                               double(megabytes));
    }
}

void ReportFailure(size_t size)
{
    State& s = GetState();
    MemoryManager::FailureHandler handler = nullptr;
    {
        MutexGuard guard(s.lock);
        handler = s.failureHandler;
        if (!handler) return;
        int64_t inUse = 0;
        int64_t freeBytes = 0;
        int64_t peak = 0;
        Debug_GetMemoryUsage(&inUse, &freeBytes, &peak);
        WriteTotals(inUse, peak);
    }
    char message[kFailureTextBytes];
    std::snprintf(message, sizeof message, "Memory allocation failed: Attempting to allocate %llu bytes\n",
                  static_cast<unsigned long long>(size));
    handler(message);
}

void AppendToTraceFile(const std::string& path, const void* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "ab");
    if (!file) {
        g_ErrorConsole->Output("Cannot append to allocation trace file %s: %s\n", path.c_str(), std::strerror(errno));
        return;
    }
    if (std::fwrite(data, 1, size, file) != size)
        g_ErrorConsole->Output("Cannot append to allocation trace file %s: %s\n", path.c_str(), std::strerror(errno));
    std::fclose(file);
}

void FlushTraceLocked(State& s)
{
    if (s.traceUsed == 0) return;
    AppendToTraceFile(s.tracePath, s.traceBuffer.data(), s.traceUsed);
    s.traceUsed = 0;
}

} // namespace

namespace MemoryManager {

void Init()
{
    State& s = GetState();
    MutexGuard guard(s.lock);
    s.poolsEnabled.store(true, std::memory_order_relaxed);
}

namespace {

// A pool element or a heap block; a heap block asks for huge pages, or (hugePages false) for
// small ones only.
void* AllocBlock(size_t size, bool clear, bool hugePages)
{
    if (void* element = PoolAlloc(size, clear)) return element;
    if (size > kLargestHeapRequest) return nullptr;
    const size_t blockBytes = size + kHeaderBytes;
    void* block = clear ? std::calloc(1, blockBytes) : std::malloc(blockBytes);
    if (!block) return nullptr;
    if (hugePages)
        VirtualMemory_AdviseHugePages(block, blockBytes);
    else
        VirtualMemory_AdviseSmallPages(block, blockBytes);

    BlockHeader header{};
    header.size = uint32_t(size);
    header.guardFirst = kGuardFirst;
    header.guardSecond = kGuardSecond;
    std::memcpy(block, &header, offsetof(BlockHeader, unwritten));
    void* pointer = static_cast<uint8_t*>(block) + kHeaderBytes;

    State& s = GetState();
    MutexGuard guard(s.lock);
    if (!s.blocks.Insert(pointer, BlockRecord{BlockRecord::Kind::Heap, block, size})) {
        std::free(block);
        return nullptr;
    }
    s.total += int64_t(size);
    s.peak = std::max(s.peak, s.total);
    ++s.allocations;
    return pointer;
}

void* AllocOrReport(size_t size, bool clear, bool hugePages)
{
    if (size == 0) return nullptr;
    if (void* block = AllocBlock(size, clear, hugePages)) return block;
    ReportFailure(size);
    return nullptr;
}

} // namespace

void* Alloc(size_t size, const char* /*file*/, int /*line*/, bool clear)
{
    return AllocOrReport(size, clear, true);
}

void* AllocSmallPages(size_t size, const char* /*file*/, int /*line*/)
{
    return AllocOrReport(size, true, false);
}

void* RawAlloc(size_t size, const char* /*file*/, int /*line*/, bool clear)
{
    return AllocBlock(size, clear, true);
}

void* PoolAlloc(size_t size, bool clear)
{
    const int sizeClass = SizeClass(size);
    if (sizeClass < 0) return nullptr;
    State& s = GetState();
    if (!s.poolsEnabled.load(std::memory_order_relaxed)) return nullptr;
    ThreadCache& cache = t_cache;
    const int32_t count = cache.count[sizeClass].load(std::memory_order_relaxed);
    void* element = nullptr;
    if (count > 0) {
        element = cache.items[sizeClass][count - 1];
        cache.count[sizeClass].store(count - 1, std::memory_order_relaxed);
    } else {
        element = RefillAndTake(s, cache, sizeClass);
        if (!element) return nullptr;
    }
    CountAllocation(cache);
    if (clear) std::memset(element, 0, s.pools.all[sizeClass]->ElementBytes());
    return element;
}

void* AllocAligned(size_t size, size_t alignment, const char* file, int line, bool clear)
{
    TWL_ASSERT(std::has_single_bit(alignment), "alignment must be a power of two");
    // Rounding to anything else could land before the block.
    if (!std::has_single_bit(alignment)) return nullptr;
    if (size == 0 || size > SIZE_MAX - (alignment - 1)) return nullptr;
    auto* raw = static_cast<uint8_t*>(RawAlloc(size + alignment - 1, file, line, false));
    if (!raw) return nullptr;
    const uintptr_t address = (reinterpret_cast<uintptr_t>(raw) + alignment - 1) & ~uintptr_t(alignment - 1);
    auto* aligned = reinterpret_cast<uint8_t*>(address);
    if (aligned != raw) {
        // Pool elements are aligned to their own size and never move; heap blocks are
        // 16-aligned, so a move is at least 16 bytes and the marker lies inside the block.
        const size_t offset = size_t(aligned - raw);
        const AlignedMarker marker{kAlignedMarker, uint32_t(offset) | kAlignedMovedBit};
        State& s = GetState();
        MutexGuard guard(s.lock);
        std::memcpy(aligned - sizeof marker, &marker, sizeof marker);
        if (!s.blocks.Insert(aligned, BlockRecord{BlockRecord::Kind::Aligned, raw, offset})) {
            FreeLocked(s, raw);
            return nullptr;
        }
    }
    if (clear) std::memset(aligned, 0, size);
    return aligned;
}

namespace {

// A heap block that stays a heap block is resized by the C runtime, which can usually grow it in
// place; copying into a fresh block every time made an array pushed one element at a time
// quadratic. Answers null when the block is not such a block or the C runtime refused, so that
// the caller falls back to allocate-and-copy (and its failure report).
void* ResizeHeapBlock(void* pointer, size_t size)
{
    if (SizeClass(size) >= 0 || size > kLargestHeapRequest) return nullptr;
    State& s = GetState();
    MutexGuard guard(s.lock);
    if (FindChunkLocked(s, pointer)) return nullptr;
    const BlockRecord* found = s.blocks.Find(pointer);
    if (!found || found->kind != BlockRecord::Kind::Heap) return nullptr;
    const BlockRecord record = *found;
    if (!GuardsIntact(record.underlying)) ReportOverwrite(pointer, record.size);

    auto* block = static_cast<uint8_t*>(std::realloc(record.underlying, size + kHeaderBytes));
    if (!block) return nullptr;
    VirtualMemory_AdviseHugePages(block, size + kHeaderBytes);
    BlockHeader header{};
    header.size = uint32_t(size);
    header.guardFirst = kGuardFirst;
    header.guardSecond = kGuardSecond;
    std::memcpy(block, &header, offsetof(BlockHeader, unwritten));
    uint8_t* resized = block + kHeaderBytes;
    if (size > record.size) std::memset(resized + record.size, 0, size - record.size);

    // Re-keying the registry entry never grows it, so nothing can fail after the move.
    s.blocks.Rekey(pointer, resized, BlockRecord{BlockRecord::Kind::Heap, block, size});
    s.total += int64_t(size) - int64_t(record.size);
    s.peak = std::max(s.peak, s.total);
    return resized;
}

} // namespace

void* ReAlloc(void* pointer, size_t size, const char* file, int line, bool /*clear*/)
{
    // The new block is always zeroed, whatever the caller asked for.
    if (!pointer) return Alloc(size, file, line, true);
    size_t oldSize = 0;
    {
        State& s = GetState();
        MutexGuard guard(s.lock);
        if (!BlockSizeLocked(s, pointer, &oldSize)) {
            g_DebugConsole->Output("Why are we reallocing a block that we didn't alloc?!\n");
            std::abort();
        }
    }
    if (size == oldSize) return pointer;
    if (size == 0) {
        Free(pointer);
        return nullptr;
    }
    if (void* resized = ResizeHeapBlock(pointer, size)) return resized;
    void* fresh = Alloc(size, file, line, true);
    if (!fresh) return nullptr;
    std::memcpy(fresh, pointer, std::min(oldSize, size));
    Free(pointer);
    return fresh;
}

void ResizeBlock(void** address, size_t size, const char* file, int line)
{
    TWL_ASSERT(address, "the caller passes a block");
    *address = ReAlloc(*address, size, file, line, false);
}

void Free(void* pointer)
{
    if (!pointer) return;
    State& s = GetState();
    // Frees come in runs from a few chunks: the pools of the chunks this thread freed into last
    // answer without the table's search while the table is as it was when they were found.
    const auto address = reinterpret_cast<uintptr_t>(pointer);
    RecentChunks& recent = t_recentChunks;
    const uint32_t sequence = s.chunks.sequence.load(std::memory_order_acquire);
    for (const RecentChunk& chunk : recent.chunks) {
        if (address > chunk.place.start && address <= chunk.place.end && chunk.place.sequence == sequence) {
            FreeToCache(s, chunk.sizeClass, pointer);
            return;
        }
    }
    ChunkPlace place;
    if (const CBucketBase* pool = FindChunkUnlocked(s, pointer, &place)) {
        const int sizeClass = ManagerSizeClass(s, pool);
        if (sizeClass >= 0) {
            recent.chunks[recent.next] = RecentChunk{place, sizeClass};
            recent.next = (recent.next + 1) % kRecentChunks;
            FreeToCache(s, sizeClass, pointer);
            return;
        }
    }
    MutexGuard guard(s.lock);
    FreeLocked(s, pointer);
}

bool IsAllocated(void* pointer)
{
    if (!pointer) return false;
    State& s = GetState();
    MutexGuard guard(s.lock);
    return s.blocks.Contains(pointer);
}

size_t BlockBytes(void* pointer)
{
    if (!pointer) return 0;
    State& s = GetState();
    MutexGuard guard(s.lock);
    size_t size = 0;
    return BlockSizeLocked(s, pointer, &size) ? size : 0;
}

bool AddChunkRange(void* chunk, void* end)
{
    TWL_ASSERT(reinterpret_cast<uintptr_t>(end) >= reinterpret_cast<uintptr_t>(chunk), "a chunk ends after it starts");
    State& s = GetState();
    MutexGuard guard(s.lock);
    if (!MakeChunkTable(s)) return false;
    ChunkTable& table = s.chunks;
    const int32_t count = table.count.load(std::memory_order_relaxed);
    uintptr_t* ranges = table.ranges.load(std::memory_order_relaxed);
    if (count == table.capacity) {
        // Grown into a new array; the old one stays for readers that may still be in it.
        if (table.retiredCount == kRetiredChunkTables) return false;
        const int32_t capacity = table.capacity + table.capacity / 2;
        auto* grown = static_cast<uintptr_t*>(std::malloc(sizeof(uintptr_t) * 2 * size_t(capacity)));
        if (!grown) return false;
        for (ptrdiff_t i = 0; i < 2 * ptrdiff_t(count); ++i) StoreWord(grown + i, LoadWord(ranges + i));
        table.retired[table.retiredCount++] = ranges;
        ChangeChunkTable(table, [&] { table.ranges.store(grown, std::memory_order_release); });
        table.capacity = capacity;
        ranges = grown;
    }
    const auto start = reinterpret_cast<uintptr_t>(chunk);
    ptrdiff_t at = 0;
    while (at < 2 * ptrdiff_t(count) && ranges[at] <= start) at += 2;
    TWL_ASSERT(at == 2 * ptrdiff_t(count) || ranges[at] > reinterpret_cast<uintptr_t>(end), "chunk ranges overlap");
    ChangeChunkTable(table, [&] {
        for (ptrdiff_t i = 2 * ptrdiff_t(count); i-- > at;) StoreWord(ranges + i + 2, ranges[i]);
        StoreWord(ranges + at, start);
        StoreWord(ranges + at + 1, reinterpret_cast<uintptr_t>(end));
        table.count.store(count + 1, std::memory_order_release);
    });
    return true;
}

void RemoveChunkRange(void* chunk)
{
    State& s = GetState();
    MutexGuard guard(s.lock);
    ChunkTable& table = s.chunks;
    uintptr_t* ranges = table.ranges.load(std::memory_order_relaxed);
    const int32_t count = table.count.load(std::memory_order_relaxed);
    const auto start = reinterpret_cast<uintptr_t>(chunk);
    ptrdiff_t at = 0;
    while (at < 2 * ptrdiff_t(count) && ranges[at] != start) at += 2;
    if (at == 2 * ptrdiff_t(count)) return;
    ChangeChunkTable(table, [&] {
        for (ptrdiff_t i = at; i + 2 < 2 * ptrdiff_t(count); ++i) StoreWord(ranges + i, ranges[i + 2]);
        table.count.store(count - 1, std::memory_order_release);
    });
}

CBucketBase* FindChunk(const void* pointer)
{
    return FindChunkUnlocked(GetState(), pointer);
}

int64_t PoolStatistics()
{
    State& s = GetState();
    MutexGuard guard(s.lock);
    int64_t total = CBucketBase::Flag0FreeBytes();
    for (const CBucketBase* pool : s.pools.all) total += pool->FreeBytes();
    for (int sizeClass = 0; sizeClass < kPoolCount; ++sizeClass)
        total += s.depots[sizeClass].Count() * int64_t(s.pools.all[sizeClass]->ElementBytes());
    // Elements in the threads' caches are free too.
    for (const ThreadCache* cache = s.caches; cache; cache = cache->next)
        for (int sizeClass = 0; sizeClass < kPoolCount; ++sizeClass)
            total += int64_t(cache->count[sizeClass].load(std::memory_order_relaxed)) *
                     int64_t(s.pools.all[sizeClass]->ElementBytes());
    return total;
}

int64_t TotalBytes()
{
    State& s = GetState();
    MutexGuard guard(s.lock);
    return s.total;
}

int64_t PeakBytes()
{
    State& s = GetState();
    MutexGuard guard(s.lock);
    return s.peak;
}

int64_t AllocationCount()
{
    State& s = GetState();
    MutexGuard guard(s.lock);
    int64_t allocations = s.allocations;
    for (const ThreadCache* cache = s.caches; cache; cache = cache->next)
        allocations += cache->allocations.load(std::memory_order_relaxed);
    return allocations;
}

void DumpMemory(DumpCallback callback, void* context, bool quiet)
{
    State& s = GetState();
    MutexGuard guard(s.lock);
    int64_t inUse = 0;
    int64_t freeBytes = 0;
    int64_t peak = 0;
    Debug_GetMemoryUsage(&inUse, &freeBytes, &peak);
    if (callback) callback(context, "totalUsed", inUse);
    if (!quiet) WriteTotals(inUse, peak);
}

FailureHandler SetFailureHandler(FailureHandler handler)
{
    State& s = GetState();
    MutexGuard guard(s.lock);
    FailureHandler previous = s.failureHandler;
    s.failureHandler = handler;
    return previous;
}

void SetTraceFile(const char* path, size_t bufferBytes)
{
    State& s = GetState();
    MutexGuard guard(s.lock);
    FlushTraceLocked(s);
    s.tracing = path != nullptr;
    s.tracePath = path ? path : "";
    s.traceBuffer.assign(path ? bufferBytes : 0, 0);
    s.traceBuffer.shrink_to_fit();
}

void TraceEvent(const char* format, ...)
{
    State& s = GetState();
    MutexGuard guard(s.lock);
    if (!s.tracing) return;
    char text[kTraceTextBytes];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    const uint32_t length = written < 0 ? 0 : uint32_t(std::min<size_t>(size_t(written), sizeof text - 1));

    char record[8 + kTraceTextBytes];
    std::memcpy(record, "EVNT", 4);
    std::memcpy(record + 4, &length, sizeof length);
    std::memcpy(record + 8, text, length);
    TraceWrite(record, 8 + length);
}

void TraceWrite(const void* data, size_t size)
{
    State& s = GetState();
    MutexGuard guard(s.lock);
    if (!s.tracing) return;
    const size_t capacity = s.traceBuffer.size();
    if (s.traceUsed + size > capacity) FlushTraceLocked(s);
    if (size > capacity) {
        AppendToTraceFile(s.tracePath, data, size);
        return;
    }
    std::memcpy(s.traceBuffer.data() + s.traceUsed, data, size);
    s.traceUsed += size;
}

} // namespace MemoryManager

void* MemoryManager_malloc(size_t size)
{
    return MemoryManager::Alloc(size, __FILE__, __LINE__, false);
}

void* MemoryManager_calloc(size_t count, size_t size)
{
    size_t bytes = 0;
    // A product that wraps would hand back a block smaller than the caller will use; asking for
    // the impossible instead goes through the ordinary failure report.
    if (__builtin_mul_overflow(count, size, &bytes)) bytes = SIZE_MAX;
    return MemoryManager::Alloc(bytes, __FILE__, __LINE__, true);
}

void* MemoryManager_realloc(void* pointer, size_t size)
{
    return MemoryManager::ReAlloc(pointer, size, __FILE__, __LINE__, false);
}

void MemoryManager_free(void* pointer)
{
    MemoryManager::Free(pointer);
}

char* MemoryManager_strdup(const char* text)
{
    if (!text) return nullptr;
    const size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(MemoryManager::Alloc(length + 1, __FILE__, __LINE__, true));
    if (copy) std::memcpy(copy, text, length);
    return copy;
}

void RefString_Lock()
{
    RefStringMutex().Lock();
}

void RefString_Unlock()
{
    RefStringMutex().Unlock();
}
