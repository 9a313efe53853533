#pragma once
// MemoryManager: the runner's allocator: size-class pools up to 512 bytes and for exactly
// 16,384 bytes, guarded heap blocks for everything else.

#include <cstddef>
#include <cstdint>

class CBucketBase;

// Every call carries the caller's source file and line for diagnostics; they are not stored.
namespace MemoryManager {

void Init();

void* Alloc(size_t size, const char* file, int line, bool clear);
void* RawAlloc(size_t size, const char* file, int line, bool clear);
void* PoolAlloc(size_t size, bool clear);
void* AllocAligned(size_t size, size_t alignment, const char* file, int line, bool clear);
void* ReAlloc(void* pointer, size_t size, const char* file, int line, bool clear);
void ResizeBlock(void** address, size_t size, const char* file, int line);
void Free(void* pointer);
bool IsAllocated(void* pointer);

void AddChunkRange(void* chunk, void* end, CBucketBase* pool);
CBucketBase* FindChunk(const void* pointer);

// Bytes held free in the pools.
int64_t PoolStatistics();

// Writes the totals to the error console unless quiet; reports "totalUsed" to the callback.
using DumpCallback = void (*)(void* context, const char* key, int64_t value);
void DumpMemory(DumpCallback callback, void* context, bool quiet);

// Called with the failure text when an allocation cannot be served; raises by default.
using FailureHandler = void (*)(const char* message);
void SetFailureHandler(FailureHandler handler);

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

// The lock that guards string reference counts.
void RefString_Lock();
void RefString_Unlock();
