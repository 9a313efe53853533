#pragma once
// The three small containers of the JSON library: a growable text buffer (printbuf), an
// insertion-ordered open-addressing table of object members (lh_table) and a growable pointer
// array of array elements (array_list). All memory comes from the runner's allocator.
//
// Invariants:
// - printbuf: buf holds bpos bytes and a NUL after them, within size bytes.
// - lh_table: size slots, count live entries; a slot's key is LH_EMPTY, LH_FREED or a live
//   key; the live entries form the list head..tail in insertion order. Inserting keeps
//   count <= size * 0.66 + 1 by doubling first, so an empty slot always ends a probe, and
//   every probe is bounded by size steps even if freed slots pile up.
// - array_list: length elements in array, slots from length to size are null.

#include <cstddef>
#include <cstdint>
#include <cstring>

struct printbuf {
    char* buf;
    int32_t bpos; // bytes in use, not counting the NUL
    int32_t size; // capacity in bytes
};

printbuf* printbuf_new();
// Length 0, text "".
void printbuf_reset(printbuf* pb);
void printbuf_free(printbuf* pb);
// Appends n bytes and a NUL; n, or -1 (the buffer unchanged) when it cannot grow. Inline while
// the bytes fit: writers append a few bytes at a time.
int printbuf_memappend_grow(printbuf* pb, const char* bytes, int64_t n);
inline int printbuf_memappend(printbuf* pb, const char* bytes, int64_t n)
{
    if (n < 0 || pb->size - pb->bpos <= n) return printbuf_memappend_grow(pb, bytes, n);
    if (n > 0) std::memcpy(pb->buf + pb->bpos, bytes, size_t(n));
    pb->bpos += int32_t(n);
    pb->buf[pb->bpos] = 0;
    return int(n);
}
// printf into the buffer; the bytes appended, or -1.
int sprintbuf(printbuf* pb, const char* format, ...) __attribute__((format(printf, 2, 3)));

struct lh_entry {
    const void* k;
    const void* v;
    lh_entry* next; // insertion order
    lh_entry* prev;
};

using lh_entry_free_fn = void (*)(lh_entry* entry);
using lh_hash_fn = uint32_t (*)(const void* key);
using lh_equal_fn = int (*)(const void* a, const void* b);

struct lh_table {
    int32_t size;
    int32_t count;
    lh_entry* head;
    lh_entry* tail;
    lh_entry* table;
    lh_entry_free_fn free_fn;
    lh_hash_fn hash_fn;
    lh_equal_fn equal_fn;
};

// Slot key markers.
inline const void* const LH_EMPTY = reinterpret_cast<const void*>(intptr_t(-1));
inline const void* const LH_FREED = reinterpret_cast<const void*>(intptr_t(-2));

// h = h * 129 + b + 0x9E370001 over the key's bytes taken as signed, in 32 bits.
uint32_t lh_char_hash(const void* key);
int lh_char_equal(const void* a, const void* b);

// Null when the table or its slots cannot be allocated.
lh_table* lh_table_new(int32_t size, lh_entry_free_fn free_fn, lh_hash_fn hash_fn, lh_equal_fn equal_fn);
lh_table* lh_kchar_table_new(int32_t size, lh_entry_free_fn free_fn);
void lh_table_free(lh_table* table);
// Enters the pair at the end of the order (no test for an equal key); 0, or -1 when no slot can
// be had.
int lh_table_insert(lh_table* table, const void* key, const void* value);
lh_entry* lh_table_lookup_entry(lh_table* table, const void* key);
const void* lh_table_lookup(lh_table* table, const void* key);
// 0, or -1 when the key is absent.
int lh_table_delete(lh_table* table, const void* key);

using array_list_free_fn = void (*)(void* element);

struct array_list {
    void** array;
    int32_t length;
    int32_t size;
    array_list_free_fn free_fn;
};

array_list* array_list_new(array_list_free_fn free_fn);
void array_list_free(array_list* list);
// 0, or -1 (the list unchanged) when it cannot grow.
int array_list_add(array_list* list, void* element);
void* array_list_get_idx(array_list* list, int32_t index);
int32_t array_list_length(const array_list* list);
