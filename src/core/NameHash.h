#pragma once
// NameHash: the string-keyed maps of variable names, open addressing with Robin Hood probing.
//
// Invariants: capacity is a power of two (128 when made) and mask = capacity - 1; an entry with
// hash 0 is empty, every other entry holds hash = NameHash_Hash(key) (bit 31 clear, never 0) and
// a key the map borrows (its owner keeps the text for the map's life). Along a probe run no entry
// lies further from its home (hash & mask) than the one before it was when it went in, so a
// lookup stops once it has probed further than the resident it looks at. The map doubles only
// when count already exceeds the threshold (capacity x 0.6, truncated) at an insertion.

#include <cstdint>

struct NameHashEntry {
    uint32_t value;
    const char* key;
    uint32_t hash;
};

// Called on an entry whose key and value an insertion of an equal key replaces.
using NameHashFreeHook = void (*)(NameHashEntry* entry);

struct NameHashMap {
    uint32_t capacity = 0;
    uint32_t mask = 0;
    uint32_t count = 0;
    uint32_t growThreshold = 0;
    NameHashEntry* entries = nullptr;
    NameHashFreeHook freeHook = nullptr;
};

constexpr uint32_t NAME_HASH_INITIAL_CAPACITY = 128;

// MurmurHash3 of the text's bytes with bit 31 cleared; an empty text hashes to 1, since 0 marks
// an empty entry.
uint32_t NameHash_Hash(const char* key);
bool CStringEqual(const char* a, const char* b);

// Empties the map (freeing its entries) and gives it a fresh capacity of 128.
void NameHash_Init(NameHashMap* map);
void NameHash_Free(NameHashMap* map);
// Enters key -> value; an equal key already present takes the new key and value.
void BuiltinVariableHash_Insert(NameHashMap* map, const char* key, uint32_t value);
// The value stored under key, or null.
uint32_t* NameHash_Find(const NameHashMap* map, const char* key);
// The first entry in table order whose value is value, or null (reverse lookups for messages).
const NameHashEntry* NameHash_FindValue(const NameHashMap* map, uint32_t value);
