#pragma once
// The buffer table: script buffer indices to the buffers they name, and the two buffer locks.
//
// Invariants: a slot is empty, reserved (a buffer is being made for it; it counts as occupied)
// or holds a buffer that the table owns. The table starts at 32 slots and doubles when no slot
// is empty; a new buffer takes the lowest empty slot, so indices are reused.
//
// Slot reservation and growth take "Buffer_Alloc"; lookups take no lock. "g_pBufferMutex" is
// the runner's main critical section: the main loop holds it for the whole of every frame, and
// code on another thread (the extension interface) takes it before it touches any buffer.

#include <cstdint>

#include "platform/Mutex.h"

class Buffer_Standard;
struct RValue;

extern Mutex g_BufferAllocMutex; // "Buffer_Alloc"
extern Mutex g_BufferMutex;      // "g_pBufferMutex"

// Creates both locks; RegisterBufferFunctions calls it, and so may anything that runs earlier.
void BufferTable_InitLocks();

// Reserves the lowest empty slot, growing the table when there is none; returns its index.
int32_t BufferTable_AllocSlot();
// Puts a buffer into a reserved slot (the table then owns it), or empties the slot for null.
void BufferTable_Store(int32_t index, Buffer_Standard* buffer);

// A new buffer of that size, kind and alignment in the lowest empty slot: kinds 0, 1, 2 and 4
// make a Buffer_Standard, kind 3 a Buffer_Fast. Another kind raises "Unknown buffer type, ..."
// and gives -1, leaving no slot taken.
int32_t CreateBuffer(int32_t size, int32_t kind, int32_t alignment);
// A buffer over the bytes (owned when owns is set) with used size = size and cursor 0; a fast
// buffer copies the bytes into a block of its own instead (its cursor then stands at the end)
// and frees them when it was given ownership. Returns the index, or -1 for an unknown kind.
int32_t CreateBufferFromData(uint8_t* bytes, int32_t size, bool owns, int32_t kind, int32_t alignment);

// The buffer at a valid index (0 <= index < slot count, slot holding a buffer), else null.
Buffer_Standard* GetIBuffer(int32_t index);
// Deletes the buffer in the slot, if any, and empties the slot.
void BufferTable_Free(int32_t index);
// Deletes every buffer; the slots become empty and the table keeps its size (runner shutdown).
void BufferTable_FreeAll();
// Deletes every buffer and gives the table back: the next buffer starts a fresh 32-slot table.
void BufferTable_Reset();
// Occupied slots; *lastIndex is the highest occupied slot (-1 for none), *slotCount the size.
int32_t BufferTable_CountLive(int32_t* lastIndex, int32_t* slotCount);

// What compiled scripts call instead of buffer_write and the array write: an invalid index
// raises "Illegal Buffer Index %d" and gives -1.
int BufferWrite_Fast(int32_t index, int dataType, const RValue* value);
int BufferWriteArray_ByIndex(int32_t index, const uint8_t* bytes, int32_t count);
