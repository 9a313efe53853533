#pragma once
// MemoryManager: the runner's allocator: size-class pools up to 512 bytes and for exactly
// 16,384 bytes (served from a per-thread cache without a lock), guarded heap blocks for
// everything else.

#include <cstddef>
#include <cstdint>

class CBucketBase;

// Every call carries the caller's source file and line for diagnostics; they are not stored.
//
// A heap ("large") block is 32 bytes longer than asked for; the caller gets the address past a
// header of {u64 0, u32 size, u32 0xDEADC0DE, u32 0xBAADB00B, 12 unwritten bytes}. An aligned
// block that had to move keeps {u32 0x1234ABCD, u32 offset | 0x80000000} in its 8 bytes before.
// The manager also keeps a registry of its live heap and aligned blocks, and trusts only that:
// a pointer it does not know is never read around, and broken guard words are reported.
namespace MemoryManager {

// Turns the pools on; until then every request is a heap block.
void Init();

// Null for size 0. When nothing can be had, the failure handler is called and null returned.
void* Alloc(size_t size, const char* file, int line, bool clear);
void* RawAlloc(size_t size, const char* file, int line, bool clear);
// A zeroed block, as Alloc gives, that never asks for huge pages: for a large table faulted in a
// little at a time inside a frame (the collector's remembered sets), where assembling a huge page
// took milliseconds of the system's compaction in one collector step.
void* AllocSmallPages(size_t size, const char* file, int line);
// A pool element, or null when the size has no pool or the pools are off.
void* PoolAlloc(size_t size, bool clear);
// alignment must be a power of two.
void* AllocAligned(size_t size, size_t alignment, const char* file, int line, bool clear);
// The new block is zeroed beyond the copied bytes. Size 0 frees and gives null.
void* ReAlloc(void* pointer, size_t size, const char* file, int line, bool clear);
void ResizeBlock(void** address, size_t size, const char* file, int line);
// Pointers the manager does not know go to the C runtime's free.
void Free(void* pointer);
// True for live heap and aligned blocks; false for pool elements and foreign memory.
bool IsAllocated(void* pointer);
// The bytes a block of the manager holds: a heap or aligned block's size, a pool element's class
// size (which may pass what was asked for); 0 for null and for memory it does not know.
size_t BlockBytes(void* pointer);

// The chunk table: the address ranges [chunk, end] of the pools' chunks, kept sorted.
bool AddChunkRange(void* chunk, void* end);
void RemoveChunkRange(void* chunk);
CBucketBase* FindChunk(const void* pointer);

// Bytes held free in the pools, the owners' pools included.
int64_t PoolStatistics();
// Bytes of live heap blocks, and the most there ever were.
int64_t TotalBytes();
int64_t PeakBytes();
// Blocks handed out so far, pool elements and heap blocks alike (a resize in place is none):
// what a stretch of code allocated is the difference across it.
int64_t AllocationCount();

// Writes the totals to the error console unless quiet; reports "totalUsed" to the callback.
using DumpCallback = void (*)(void* context, const char* key, int64_t value);
void DumpMemory(DumpCallback callback, void* context, bool quiet);

// Called with the failure text when an allocation cannot be served. The default raises it as
// a runtime error; with none, Alloc just returns null. Returns the previous handler.
using FailureHandler = void (*)(const char* message);
FailureHandler SetFailureHandler(FailureHandler handler);

// Allocation tracing: off until a file is set. Records are appended to the file, buffered in
// bufferBytes of memory (0 writes each record at once). A null path flushes and stops.
void SetTraceFile(const char* path, size_t bufferBytes = 65536);
void TraceEvent(const char* format, ...) __attribute__((format(printf, 1, 2)));
void TraceWrite(const void* data, size_t size);

} // namespace MemoryManager

// Shorthands that pass the caller's position.
#define MemoryManager_Alloc(size) MemoryManager::Alloc((size), __FILE__, __LINE__, true)
#define MemoryManager_AllocNoClear(size) MemoryManager::Alloc((size), __FILE__, __LINE__, false)
#define MemoryManager_ReAlloc(p, size) MemoryManager::ReAlloc((p), (size), __FILE__, __LINE__, false)

// C-style hooks for code written against malloc.
void* MemoryManager_malloc(size_t size);
void* MemoryManager_calloc(size_t count, size_t size);
void* MemoryManager_realloc(void* pointer, size_t size);
void MemoryManager_free(void* pointer);
char* MemoryManager_strdup(const char* text);

// A lock for code that shares string holders across threads. The runtime's own reference counts
// need none: only the main thread changes them (core/RValue.h), so copies and releases take no
// lock.
void RefString_Lock();
void RefString_Unlock();
