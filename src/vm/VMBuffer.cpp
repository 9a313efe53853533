/*
 * Turns a buffer's bytecode into two lookup tables, one handler pointer per instruction and one
 * instruction index per code word, and shares them between buffers over the same code.
 * VMBuffer_Prepare looks the code pointer up in a process-wide hash map; a hit of the same length
 * lends its tables, otherwise the code is scanned and new ones are built. The map probes linearly,
 * and its lookups rely on the entry order that insertion and erasure both keep. Destroying a
 * buffer that built its tables removes its registry entry and frees them.
 */
#include "vm/VMBuffer.h"

#include <cstring>
#include <utility>
#include "core/FunctionTable.h"

#include "vm/VMHandlers.h"
#include "vm/VMVerify.h"

namespace {

uint32_t DistanceFromHome(const VMBufferMap* map, uint32_t hash, uint32_t slot)
{
    // Adding the capacity first keeps the subtraction from going below zero when the probe has
    // wrapped: with capacity 8, home slot 7 and slot 1, (8 - 7 + 1) & 7 gives 2.
    return (map->capacity - (hash & map->mask) + slot) & map->mask;
}

// Neither frees the previous array nor touches count; callers do both. The capacity must be a
// power of two, since the mask replaces a modulo.
void SetCapacity(VMBufferMap* map, uint32_t capacity)
{
    map->capacity = capacity;
    map->mask = capacity - 1;
    // Rounds down: capacity 8 gives 4, capacity 16 gives 9.
    map->threshold = uint32_t(double(capacity) * 0.6);
    map->entries = new VMBufferMapEntry[capacity]();
}

// Robin Hood insertion of an entry known to be absent, or a replacement of its value.
void Insert(VMBufferMap* map, VMBufferMapEntry entry)
{
    uint32_t slot = entry.hash & map->mask;
    uint32_t distance = 0;
    // Counted up front and taken back if the key turns out to be present. The loop ends only at an
    // empty slot or a match, so the table must never be full.
    ++map->count;
    for (;;) {
        VMBufferMapEntry& resident = map->entries[slot];
        if (resident.hash == 0) {
            resident = entry;
            return;
        }
        const uint32_t residentDistance = DistanceFromHome(map, resident.hash, slot);
        if (residentDistance == distance && resident.hash == entry.hash && resident.key == entry.key) {
            resident.value = entry.value;
            --map->count;
            return;
        }
        // The resident is nearer its home than the carried entry, so it yields the slot and is
        // carried on from its own distance.
        if (residentDistance < distance) {
            std::swap(resident, entry);
            distance = residentDistance;
        }
        slot = (slot + 1) & map->mask;
        ++distance;
    }
}

int64_t FindSlot(const VMBufferMap* map, uint64_t key)
{
    if (map->entries == nullptr) return -1;
    const uint32_t hash = VMBufferMap_Hash(key);
    uint32_t slot = hash & map->mask;
    for (uint32_t distance = 0; distance <= map->capacity; ++distance) {
        const VMBufferMapEntry& resident = map->entries[slot];
        // Insertion would have displaced a resident this close to home, so meeting one proves the
        // key absent without probing on to an empty slot.
        if (resident.hash == 0 || DistanceFromHome(map, resident.hash, slot) < distance) return -1;
        if (resident.hash == hash && resident.key == key) return slot;
        slot = (slot + 1) & map->mask;
    }
    return -1;
}

// The handler of one instruction: a fast path where the word allows one.
VMHandler HandlerFor(uint32_t word, const uint8_t* operand)
{
    const uint32_t index = VM_HandlerIndexOf(word);
    if (index == VM_OP_POP && VM_FirstType(word) == VM_TYPE_VARIABLE && VM_SecondType(word) == VM_TYPE_VARIABLE &&
        VM_Immediate(word) == VM_TARGET_LOCAL && VM_HasOperand(word))
        return VM_PopLocalFast;
    if (index == VM_OP_CONV && VM_OperatorMode(word) == 0 && ((word >> 16) & 0xFF) == 0x52)
        return VM_ConvIntToValueFast;
    if (index == VM_OP_CALL && VM_FirstType(word) == VM_TYPE_INT && VM_HasOperand(word)) {
        int32_t id;
        std::memcpy(&id, operand, 4);
        if (id >= 0 && id < FUNCTION_ID_FIRST_SCRIPT) return VM_CallBuiltinFast;
        // 499999 is the call by index; 500000 and up are extension functions, which the general
        // call reaches through the extension tables.
        if (id >= FUNCTION_ID_FIRST_SCRIPT && id < FUNCTION_ID_FIRST_EXTENSION && id != VM_FUNCTION_CALL_BY_INDEX)
            return VM_CallScriptFast;
        // Negative ids, the call by index and extension ids are sorted out at run time by the
        // general handler.
        return DoCall;
    }
    return g_VMOpcodeTable[index];
}

void BuildTables(VMBuffer* buffer)
{
    // Two passes: the first only counts instructions to size the tables. For an 8-byte instruction
    // followed by a 4-byte one, length is 12, count is 2 and the offsets become 0, -1, 1, 2.
    const uint32_t length = uint32_t(buffer->m_length);
    uint32_t count = 0;
    for (uint32_t position = 0; position + 4 <= length; ++count) {
        uint32_t word;
        std::memcpy(&word, buffer->m_code + position, 4);
        position += VM_InstructionLength(word);
    }
    // The extra zeroed element is the null handler that ends the table.
    buffer->m_handlers = new VMHandler[count + 1]();
    buffer->m_offsets = new int32_t[length / 4 + 1]();
    for (uint32_t i = 0; i < length / 4; ++i) buffer->m_offsets[i] = -1;
    buffer->m_offsets[length / 4] = int32_t(count);
    uint32_t position = 0;
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t word;
        std::memcpy(&word, buffer->m_code + position, 4);
        const uint32_t next = position + VM_InstructionLength(word);
        buffer->m_offsets[position / 4] = int32_t(k);
        // A word whose operand would run past the end is refused by the verifier; never read past it.
        static const uint8_t kNoOperand[8] = {};
        buffer->m_handlers[k] = HandlerFor(word, next <= length ? buffer->m_code + position + 4 : kNoOperand);
        position = next;
    }
    buffer->m_ownsTables = true;
}

} // namespace

// The code is borrowed: m_owned stays empty, so the bytes must outlive the buffer.
VMBuffer::VMBuffer(const uint8_t* code, int32_t length, int32_t locals, int32_t arguments)
    : m_length(length), m_locals(locals), m_arguments(arguments), m_code(const_cast<uint8_t*>(code))
{}

// Reading owned.get() before the move depends on m_code being declared ahead of m_owned in the
// class, as members are initialised in declaration order.
VMBuffer::VMBuffer(std::unique_ptr<uint8_t[]> owned, int32_t length, int32_t locals, int32_t arguments)
    : m_length(length), m_locals(locals), m_arguments(arguments), m_code(owned.get()), m_owned(std::move(owned))
{}

VMBuffer::~VMBuffer()
{
    VMBufferMap_Remove(this);
}

uint32_t VMBufferMap_Hash(uint64_t key)
{
    // Only the low 32 bits of the key count, so different keys can share a hash and lookups
    // compare the full key too. Key 0x7FFFFFFF wraps to 0 here and becomes 1.
    const uint32_t hash = (uint32_t(key) + 1) & 0x7FFFFFFFu;
    // 0 marks an empty slot: a key hashing to it would be stored and never found again.
    return hash == 0 ? 1 : hash;
}

void VMBufferMap_Init(VMBufferMap* map)
{
    // Drops whatever the map held, so the map must already be zeroed or initialised; the buffers
    // it pointed to are not deleted.
    VMBufferMap_Free(map);
    SetCapacity(map, VM_BUFFER_MAP_START_CAPACITY);
    map->count = 0;
}

void VMBufferMap_Free(VMBufferMap* map)
{
    delete[] map->entries;
    *map = VMBufferMap{};
}

void VMBufferMap_Grow(VMBufferMap* map, uint64_t key, VMBuffer* value)
{
    if (map->entries == nullptr) VMBufferMap_Init(map);
    // Tested before the insertion: at capacity 8 the sixth entry, arriving with count 5 above
    // threshold 4, doubles the table. Entries are reinserted because the wider mask changes their
    // home slots.
    if (map->count > map->threshold) {
        VMBufferMapEntry* old = map->entries;
        const uint32_t oldCapacity = map->capacity;
        SetCapacity(map, oldCapacity * 2);
        map->count = 0;
        for (uint32_t i = 0; i < oldCapacity; ++i)
            if (old[i].hash != 0) Insert(map, old[i]);
        delete[] old;
    }
    Insert(map, VMBufferMapEntry{value, key, VMBufferMap_Hash(key)});
}

VMBuffer* VMBufferMap_Find(const VMBufferMap* map, uint64_t key)
{
    const int64_t slot = FindSlot(map, key);
    return slot < 0 ? nullptr : map->entries[slot].value;
}

bool VMBufferMap_Erase(VMBufferMap* map, uint64_t key)
{
    int64_t found = FindSlot(map, key);
    if (found < 0) return false;
    // Backward shift: the entries after it that are away from home move one slot nearer.
    uint32_t slot = uint32_t(found);
    for (;;) {
        const uint32_t next = (slot + 1) & map->mask;
        VMBufferMapEntry& following = map->entries[next];
        // An empty slot or an entry already at home ends the run. If A sits in its home 3, B in 4
        // with home 3 and C in its home 5, erasing A moves B to 3, clears 4 and leaves C.
        if (following.hash == 0 || DistanceFromHome(map, following.hash, next) == 0) break;
        map->entries[slot] = following;
        slot = next;
    }
    map->entries[slot] = VMBufferMapEntry{};
    --map->count;
    return true;
}

VMBufferMap* VMBuffer_Registry()
{
    static VMBufferMap registry;
    if (registry.entries == nullptr) VMBufferMap_Init(&registry);
    return &registry;
}

void VMBuffer_Prepare(VMBuffer* buffer)
{
    if (buffer->m_handlers != nullptr) return;
    VMBufferMap* registry = VMBuffer_Registry();
    const uint64_t key = reinterpret_cast<uintptr_t>(buffer->m_code);
    if (VMBuffer* shared = VMBufferMap_Find(registry, key)) {
        // The length must match as well, because the offset table's size and its end entry depend
        // on it.
        if (shared->m_length == buffer->m_length && shared->m_handlers != nullptr) {
            // Borrowed pointers: m_ownsTables stays false, so this buffer's destructor leaves them
            // alone.
            buffer->m_handlers = shared->m_handlers;
            buffer->m_offsets = shared->m_offsets;
            return;
        }
        BuildTables(buffer); // code of another length at the same place: tables of its own
        return;
    }
    VMBufferMap_Grow(registry, key, buffer);
    BuildTables(buffer);
}

void VMBufferMap_Remove(VMBuffer* buffer)
{
    // Buffers that borrowed tables or were never prepared stop here.
    if (!buffer->m_ownsTables) return;
    VMBufferMap* registry = VMBuffer_Registry();
    const uint64_t key = reinterpret_cast<uintptr_t>(buffer->m_code);
    // A buffer whose length differed from the registered one owns tables while the entry belongs
    // to another buffer, which must stay findable.
    if (VMBufferMap_Find(registry, key) == buffer) VMBufferMap_Erase(registry, key);
    delete[] buffer->m_handlers;
    delete[] buffer->m_offsets;
    // Cleared so that a second call does nothing and a later VMBuffer_Prepare would build the
    // tables again.
    buffer->m_handlers = nullptr;
    buffer->m_offsets = nullptr;
    buffer->m_ownsTables = false;
}
