#pragma once
// Code buffers: one code object's bytecode, its prepared handler and offset tables, and the
// registry through which buffers over the same code bytes share those tables.
//
// Invariants:
// - A buffer's code has been verified (vm/VMVerify.h) before it is prepared: every instruction
//   lies inside the code and every branch lands on an instruction start.
// - After preparation, handler[k] runs instruction k (a null entry ends the table),
//   offset[p / 4] is the index of the instruction at position p, -1 inside an operand, and the
//   instruction count at the end position (so the run loop's fetch at the end reads the null), and
//   ops[k] is instruction k's record for the run loops (ops[count] the end's).
// - Buffers over the same code pointer share the tables of the first one prepared, which owns
//   them and is registered under that pointer; a sharing buffer frees nothing. The owner goes
//   last (or all together, when the code objects are freed).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "vm/VMInstruction.h"

struct VMItemMap;
struct VMOp;

class VMBuffer {
public:
    // Over code that lives elsewhere (the data file's image), or, with owned, over a copy the
    // buffer keeps.
    VMBuffer(const uint8_t* code, int32_t length, int32_t locals, int32_t arguments);
    VMBuffer(std::unique_ptr<uint8_t[]> owned, int32_t length, int32_t locals, int32_t arguments);
    virtual ~VMBuffer();
    VMBuffer(const VMBuffer&) = delete;
    VMBuffer& operator=(const VMBuffer&) = delete;

    int32_t m_length;
    int32_t m_locals;
    int32_t m_arguments; // with its three flag bits
    uint8_t* m_code;
    VMHandler* m_handlers = nullptr;
    int32_t* m_offsets = nullptr;
    // The run loops' records, one a instruction and the end's (vm/VMOps.h); made and shared with
    // the tables.
    VMOp* m_ops = nullptr;
    // Some instruction of the code may reach the running function's locals object; until the
    // buffer is prepared, assumed so.
    bool m_readsLocals = true;

    // Set when this buffer made its tables: the registry's entry for its code, or tables of its
    // own when a buffer of another length holds that entry.
    bool m_ownsTables = false;

    // The maps of items a throw out of this code leaves, one per entry position, made at the
    // first throw through each (vm/VMTry.cpp).
    std::vector<std::unique_ptr<VMItemMap>> m_itemMaps;

private:
    std::unique_ptr<uint8_t[]> m_owned;
};

// The argument count's flag bits (bits 13 to 15 of the entry's argument word).
constexpr int32_t VM_ARGUMENTS_COUNT_MASK = 0x1FFF;
// Of those: a method call's locals object is kept (left to the collector), and the code uses no
// locals object at all.
constexpr int32_t VM_CODE_FLAG_KEEP_LOCALS = 2 << 13;
constexpr int32_t VM_CODE_FLAG_NO_LOCALS = 4 << 13;

struct VMBufferMapEntry {
    VMBuffer* value;
    uint64_t key;  // the code pointer
    uint32_t hash; // 0: an empty slot
};

// Open addressing with Robin Hood probing.
struct VMBufferMap {
    uint32_t capacity = 0;
    uint32_t count = 0;
    uint32_t mask = 0;
    uint32_t threshold = 0;
    VMBufferMapEntry* entries = nullptr;
};

constexpr uint32_t VM_BUFFER_MAP_START_CAPACITY = 8;

uint32_t VMBufferMap_Hash(uint64_t key);
void VMBufferMap_Init(VMBufferMap* map);
void VMBufferMap_Free(VMBufferMap* map);
// Insert or replace, growing first when the count is above the threshold.
void VMBufferMap_Grow(VMBufferMap* map, uint64_t key, VMBuffer* value);
VMBuffer* VMBufferMap_Find(const VMBufferMap* map, uint64_t key);
// Takes key out; false when it was not there.
bool VMBufferMap_Erase(VMBufferMap* map, uint64_t key);

// The registry of prepared buffers, made at first use.
VMBufferMap* VMBuffer_Registry();

// Makes the handler and offset tables available; idempotent.
void VMBuffer_Prepare(VMBuffer* buffer);
// Called by the destructor: the owner of a registered pair of tables frees them.
void VMBufferMap_Remove(VMBuffer* buffer);
