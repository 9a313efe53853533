#include "core/MemoryManager.h"

#include "core/Assert.h"
#include "core/CBucket.h"
#include "core/Console.h"
#include "core/DebugMemory.h"
#include "core/Error.h"
#include "platform/Mutex.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

// Design notes
//
// Requests up to 512 bytes, and requests of exactly 16,384 bytes, are pool elements: a pop under
// the lock. Free finds the owning pool by a binary search over the chunk table, which stays short
// because chunks are large (128 KB to 2 MB).
//
// Everything else is a heap block behind a 32-byte header whose guard words used to be the only
// way to recognise one. That meant reading 32 bytes before any pointer handed to Free, which is
// out of bounds for memory the manager never allocated, and it meant a block whose guards had
// been overwritten by an underflow was taken for foreign and passed to the C runtime as an
// interior pointer. So the header is still written (its layout is part of the format), but the
// registry of live heap and aligned blocks decides what a pointer is; the guards are only
// checked, and reported when broken, as the block is released.
//
// The C runtime is called outside the lock where the order of events allows it; everything that
// touches the pools, the chunk table, the registry, the totals or the trace holds the lock. The
// lock is recursive: a pool that needs a chunk allocates it through Alloc while holding it.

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
    const CBucketBase* all[8] = {&bytes8,   &bytes16,  &bytes32,  &bytes64,
                                 &bytes128, &bytes256, &bytes512, &bytes16384};
};

void RaiseAllocationFailure(const char* message)
{
    PTError("%s", message);
}

struct State {
    Mutex lock{"MemoryManagerMutex"};
    bool poolsEnabled = false;
    Pools pools;
    // The chunk table as one ascending sequence start0, end0, start1, end1, ... in C runtime
    // memory, so that growing it never re-enters the manager.
    uintptr_t* chunkRanges = nullptr;
    int32_t chunkCount = 0;
    int32_t chunkCapacity = 0;
    std::unordered_map<const void*, BlockRecord> blocks;
    int64_t total = 0;
    int64_t peak = 0;
    int64_t allocations = 0;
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

bool MakeChunkTable(State& s)
{
    if (s.chunkRanges) return true;
    s.chunkRanges = static_cast<uintptr_t*>(std::malloc(sizeof(uintptr_t) * 2 * kFirstChunkCapacity));
    if (!s.chunkRanges) return false;
    s.chunkCapacity = kFirstChunkCapacity;
    return true;
}

CBucketBase* FindChunkLocked(const State& s, const void* pointer)
{
    const uintptr_t* first = s.chunkRanges;
    const uintptr_t* last = first + 2 * ptrdiff_t(s.chunkCount);
    const uintptr_t* found = std::lower_bound(first, last, reinterpret_cast<uintptr_t>(pointer));
    // Landing on an end (odd position) means the pointer is inside that chunk.
    if (found == last || (found - first) % 2 == 0) return nullptr;
    return CBucketBase::OwnerOfChunk(reinterpret_cast<const void*>(found[-1]));
}

void* PoolAllocLocked(State& s, int sizeClass, bool clear)
{
    if (!s.poolsEnabled || !MakeChunkTable(s)) return nullptr;
    Pools& p = s.pools;
    switch (sizeClass) {
    case 0: return p.bytes8.Alloc(clear);
    case 1: return p.bytes16.Alloc(clear);
    case 2: return p.bytes32.Alloc(clear);
    case 3: return p.bytes64.Alloc(clear);
    case 4: return p.bytes128.Alloc(clear);
    case 5: return p.bytes256.Alloc(clear);
    case 6: return p.bytes512.Alloc(clear);
    case 7: return p.bytes16384.Alloc(clear);
    default: return nullptr;
    }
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
    auto found = s.blocks.find(pointer);
    if (found == s.blocks.end()) return false;
    const BlockRecord& record = found->second;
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
    auto found = s.blocks.find(pointer);
    if (found == s.blocks.end()) {
        std::free(pointer);
        return;
    }
    const BlockRecord record = found->second;
    if (record.kind == BlockRecord::Kind::Aligned) {
        if (!MarkerIntact(pointer, record.size)) {
            size_t size = 0;
            BlockSizeLocked(s, pointer, &size);
            ReportOverwrite(pointer, size);
        }
        s.blocks.erase(found);
        FreeLocked(s, record.underlying);
        return;
    }
    s.blocks.erase(found);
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
        g_ErrorConsole->Output(kLines[i], static_cast<long long>(values[i]),
                               static_cast<unsigned long long>(values[i]), double(megabytes));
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
    s.poolsEnabled = true;
}

void* Alloc(size_t size, const char* file, int line, bool clear)
{
    if (size == 0) return nullptr;
    if (void* block = RawAlloc(size, file, line, clear)) return block;
    ReportFailure(size);
    return nullptr;
}

void* RawAlloc(size_t size, const char* /*file*/, int /*line*/, bool clear)
{
    if (void* element = PoolAlloc(size, clear)) return element;
    if (size > kLargestHeapRequest) return nullptr;
    const size_t blockBytes = size + kHeaderBytes;
    void* block = clear ? std::calloc(1, blockBytes) : std::malloc(blockBytes);
    if (!block) return nullptr;

    BlockHeader header{};
    header.size = uint32_t(size);
    header.guardFirst = kGuardFirst;
    header.guardSecond = kGuardSecond;
    std::memcpy(block, &header, offsetof(BlockHeader, unwritten));
    void* pointer = static_cast<uint8_t*>(block) + kHeaderBytes;

    State& s = GetState();
    MutexGuard guard(s.lock);
    try {
        s.blocks.emplace(pointer, BlockRecord{BlockRecord::Kind::Heap, block, size});
    } catch (const std::bad_alloc&) {
        std::free(block);
        return nullptr;
    }
    s.total += int64_t(size);
    s.peak = std::max(s.peak, s.total);
    ++s.allocations;
    return pointer;
}

void* PoolAlloc(size_t size, bool clear)
{
    const int sizeClass = SizeClass(size);
    if (sizeClass < 0) return nullptr;
    State& s = GetState();
    MutexGuard guard(s.lock);
    void* element = PoolAllocLocked(s, sizeClass, clear);
    if (element) ++s.allocations;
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
        try {
            s.blocks.emplace(aligned, BlockRecord{BlockRecord::Kind::Aligned, raw, offset});
        } catch (const std::bad_alloc&) {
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
    auto found = s.blocks.find(pointer);
    if (found == s.blocks.end() || found->second.kind != BlockRecord::Kind::Heap) return nullptr;
    const BlockRecord record = found->second;
    if (!GuardsIntact(record.underlying)) ReportOverwrite(pointer, record.size);

    auto* block = static_cast<uint8_t*>(std::realloc(record.underlying, size + kHeaderBytes));
    if (!block) return nullptr;
    BlockHeader header{};
    header.size = uint32_t(size);
    header.guardFirst = kGuardFirst;
    header.guardSecond = kGuardSecond;
    std::memcpy(block, &header, offsetof(BlockHeader, unwritten));
    uint8_t* resized = block + kHeaderBytes;
    if (size > record.size) std::memset(resized + record.size, 0, size - record.size);

    // Re-key the registry entry without allocating, so nothing can fail after the move.
    auto node = s.blocks.extract(found);
    node.key() = resized;
    node.mapped() = BlockRecord{BlockRecord::Kind::Heap, block, size};
    s.blocks.insert(std::move(node));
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
    MutexGuard guard(s.lock);
    FreeLocked(s, pointer);
}

bool IsAllocated(void* pointer)
{
    if (!pointer) return false;
    State& s = GetState();
    MutexGuard guard(s.lock);
    return s.blocks.contains(pointer);
}

bool AddChunkRange(void* chunk, void* end)
{
    TWL_ASSERT(reinterpret_cast<uintptr_t>(end) >= reinterpret_cast<uintptr_t>(chunk), "a chunk ends after it starts");
    State& s = GetState();
    MutexGuard guard(s.lock);
    if (!MakeChunkTable(s)) return false;
    if (s.chunkCount == s.chunkCapacity) {
        const int32_t capacity = s.chunkCapacity + s.chunkCapacity / 2;
        void* grown = std::realloc(s.chunkRanges, sizeof(uintptr_t) * 2 * size_t(capacity));
        if (!grown) return false;
        s.chunkRanges = static_cast<uintptr_t*>(grown);
        s.chunkCapacity = capacity;
    }
    uintptr_t* first = s.chunkRanges;
    uintptr_t* last = first + 2 * ptrdiff_t(s.chunkCount);
    uintptr_t* at = std::upper_bound(first, last, reinterpret_cast<uintptr_t>(chunk));
    TWL_ASSERT((at - first) % 2 == 0 && (at == last || at[0] > reinterpret_cast<uintptr_t>(end)), "chunk ranges overlap");
    std::memmove(at + 2, at, sizeof(uintptr_t) * size_t(last - at));
    at[0] = reinterpret_cast<uintptr_t>(chunk);
    at[1] = reinterpret_cast<uintptr_t>(end);
    ++s.chunkCount;
    return true;
}

void RemoveChunkRange(void* chunk)
{
    State& s = GetState();
    MutexGuard guard(s.lock);
    uintptr_t* first = s.chunkRanges;
    uintptr_t* last = first + 2 * ptrdiff_t(s.chunkCount);
    uintptr_t* at = std::lower_bound(first, last, reinterpret_cast<uintptr_t>(chunk));
    if (at == last || (at - first) % 2 != 0 || *at != reinterpret_cast<uintptr_t>(chunk)) return;
    std::memmove(at, at + 2, sizeof(uintptr_t) * size_t(last - at - 2));
    --s.chunkCount;
}

CBucketBase* FindChunk(const void* pointer)
{
    State& s = GetState();
    MutexGuard guard(s.lock);
    return FindChunkLocked(s, pointer);
}

int64_t PoolStatistics()
{
    State& s = GetState();
    MutexGuard guard(s.lock);
    int64_t total = CBucketBase::Flag0FreeBytes();
    for (const CBucketBase* pool : s.pools.all) total += pool->FreeBytes();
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
    return s.allocations;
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
