/*
 * Maps integer indices to heap-allocated buffers. CreateBuffer reserves a slot under the
 * allocation lock, builds the buffer with that lock released, then stores the pointer;
 * CreateBufferFromData builds first and reserves afterwards. Lookups, frees and the indexed writes
 * go through GetIBuffer, which answers null for empty, reserved and out-of-range indices alike, so
 * callers need one test.
 */
#include "lib/BufferTable.h"

#include <algorithm>
#include <vector>

#include "core/Assert.h"
#include "core/Error.h"
#include "core/MemoryManager.h"
#include "lib/Buffer.h"

Mutex g_BufferAllocMutex;
Mutex g_BufferMutex;

namespace {

constexpr size_t kFirstSlotCount = 32;

// The table's slots. A reserved slot holds the placeholder, which is never dereferenced.
// Initialised as a constant, so the lookups of every buffer call test no first-use guard; made
// before any other object of the program, it is the last to go at exit.
constinit std::vector<Buffer_Standard*> s_slots;

std::vector<Buffer_Standard*>& Slots()
{
    return s_slots;
}

Buffer_Standard* Placeholder()
{
    // The address of this private byte is neither null nor that of a buffer, so one pointer
    // comparison recognises a reserved slot.
    static char s_reserved;
    return reinterpret_cast<Buffer_Standard*>(&s_reserved);
}

bool IsKnownKind(int32_t kind)
{
    // Relies on the kinds being consecutive, 0 to 4; a kind added outside these ends would be
    // refused by both creators.
    return kind >= BUFFER_FIXED && kind <= BUFFER_VBUFFER;
}

void RaiseUnknownKind()
{
    Error_RaiseMessage(
        "Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, buffer_vbuffer");
}

} // namespace

void BufferTable_InitLocks()
{
    g_BufferAllocMutex.Init("Buffer_Alloc");
    g_BufferMutex.Init("g_pBufferMutex");
}

int32_t BufferTable_AllocSlot()
{
    // Runs on every allocation, so Init has to tolerate repeated calls.
    BufferTable_InitLocks();
    // Held across search, growth and marking, so two threads cannot pick the same slot.
    MutexGuard guard(g_BufferAllocMutex);
    std::vector<Buffer_Standard*>& slots = Slots();
    auto empty = std::find(slots.begin(), slots.end(), nullptr);
    if (empty == slots.end()) {
        size_t oldCount = slots.size();
        slots.resize(oldCount == 0 ? kFirstSlotCount : 2 * oldCount, nullptr);
        // resize may move the storage and invalidate the iterator, so it is rebuilt at the first
        // new slot: a full table of 32 grows to 64 and gives index 32.
        empty = slots.begin() + long(oldCount);
    }
    *empty = Placeholder();
    return int32_t(empty - slots.begin());
}

void BufferTable_Store(int32_t index, Buffer_Standard* buffer)
{
    TWL_ASSERT(index >= 0 && size_t(index) < Slots().size() && Slots()[size_t(index)] == Placeholder(),
               "a buffer goes into the slot reserved for it");
    Slots()[size_t(index)] = buffer;
}

int32_t CreateBuffer(int32_t size, int32_t kind, int32_t alignment)
{
    int32_t index = BufferTable_AllocSlot();
    if (!IsKnownKind(kind)) {
        // The slot is already reserved here and must be handed back; BufferTable_Free could not do
        // it, since GetIBuffer hides the placeholder.
        BufferTable_Store(index, nullptr);
        RaiseUnknownKind();
        return -1;
    }
    Buffer_Standard* buffer = kind == BUFFER_FAST ? new Buffer_Fast(size, kind, alignment)
                                                  : new Buffer_Standard(size, kind, alignment);
    BufferTable_Store(index, buffer);
    return index;
}

int32_t CreateBufferFromData(uint8_t* bytes, int32_t size, bool owns, int32_t kind, int32_t alignment)
{
    if (!IsKnownKind(kind)) {
        RaiseUnknownKind();
        return -1;
    }
    Buffer_Standard* buffer;
    if (kind == BUFFER_FAST) {
        buffer = new Buffer_Fast(size, kind, alignment);
        // The copy stops at the smaller of the two sizes, so it cannot run past the block the new
        // buffer reports.
        buffer->WriteArray(BUFFER_U8, bytes, std::min(size, buffer->m_size));
        if (owns) MemoryManager::Free(bytes);
    } else {
        buffer = new Buffer_Standard(bytes, size, kind, alignment, owns);
    }
    buffer->m_usedSize = buffer->m_size;
    int32_t index = BufferTable_AllocSlot();
    BufferTable_Store(index, buffer);
    return index;
}

Buffer_Standard* GetIBuffer(int32_t index)
{
    const std::vector<Buffer_Standard*>& slots = Slots();
    if (index < 0 || size_t(index) >= slots.size()) return nullptr;
    Buffer_Standard* buffer = slots[size_t(index)];
    if (buffer == Placeholder()) return nullptr;
    if (buffer) buffer->AssertInvariants();
    return buffer;
}

void BufferTable_Free(int32_t index)
{
    Buffer_Standard* buffer = GetIBuffer(index);
    if (!buffer) return;
    // Emptied before the delete, so a lookup made during destruction finds null rather than a
    // half-destroyed buffer.
    Slots()[size_t(index)] = nullptr;
    delete buffer;
}

void BufferTable_FreeAll()
{
    for (int32_t i = 0; i < int32_t(Slots().size()); ++i) BufferTable_Free(i);
}

void BufferTable_Reset()
{
    BufferTable_FreeAll();
    // Swapping with an empty temporary releases the storage, which clear() would keep.
    std::vector<Buffer_Standard*>().swap(Slots());
}

int32_t BufferTable_CountLive(int32_t* lastIndex, int32_t* slotCount)
{
    const std::vector<Buffer_Standard*>& slots = Slots();
    int32_t live = 0;
    *lastIndex = -1;
    for (size_t i = 0; i < slots.size(); ++i) {
        // The placeholder is not null, so reserved slots are counted too. With slots 0 and 5 taken
        // out of 32, the results are 2 live, last index 5 and slot count 32.
        if (!slots[i]) continue;
        ++live;
        *lastIndex = int32_t(i);
    }
    *slotCount = int32_t(slots.size());
    return live;
}

int BufferWrite_Fast(int32_t index, int dataType, const RValue* value)
{
    Buffer_Standard* buffer = GetIBuffer(index);
    if (!buffer) {
        PTError("Illegal Buffer Index %d", index);
        return -1;
    }
    return buffer->Write(dataType, value);
}

int BufferWriteArray_ByIndex(int32_t index, const uint8_t* bytes, int32_t count)
{
    Buffer_Standard* buffer = GetIBuffer(index);
    if (!buffer) {
        PTError("Illegal Buffer Index %d", index);
        return -1;
    }
    return buffer->WriteArray(BUFFER_U8, bytes, count);
}
