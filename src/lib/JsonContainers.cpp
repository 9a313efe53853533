/*
 * Provides the storage beneath a JSON value: text grows in one contiguous buffer, object members
 * sit in open-addressed slots threaded by a linked list, and array elements fill a flat pointer
 * array. Creating functions return null after releasing whatever they had obtained, while failed
 * appends and inserts report -1 and leave the rejected element with the caller. Tables and arrays
 * release their contents through the callback given at creation; with a null callback they free
 * just their own storage.
 */
#include "lib/JsonContainers.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/MemoryManager.h"

namespace {

constexpr int32_t kPrintbufInitialSize = 32;
constexpr int32_t kArrayListInitialSize = 32;
constexpr double kLoadFactor = 0.66;

} // namespace

// ---- printbuf ----

printbuf* printbuf_new()
{
    auto* pb = static_cast<printbuf*>(MemoryManager_calloc(1, sizeof(printbuf)));
    if (!pb) return nullptr;
    pb->buf = static_cast<char*>(MemoryManager_calloc(1, kPrintbufInitialSize));
    if (!pb->buf) {
        MemoryManager::Free(pb);
        return nullptr;
    }
    pb->size = kPrintbufInitialSize;
    return pb;
}

void printbuf_reset(printbuf* pb)
{
    pb->buf[0] = 0;
    pb->bpos = 0;
}

void printbuf_free(printbuf* pb)
{
    if (!pb) return;
    MemoryManager::Free(pb->buf);
    MemoryManager::Free(pb);
}

int printbuf_memappend_grow(printbuf* pb, const char* bytes, int64_t n)
{
    // Computed in 64 bits and with 16 bytes held back, so that bpos + n + 8 below stays within
    // int32_t.
    if (n < 0 || n > INT32_MAX - 16 - int64_t(pb->bpos)) return -1;
    // An exact fit also grows, because the NUL needs a byte: with size 32 and bpos 30, n = 2
    // doubles the buffer to 64, while n = 100 takes 138.
    if (pb->size - pb->bpos <= n) {
        int64_t newSize = std::max<int64_t>(pb->bpos + n + 8, 2 * int64_t(pb->size));
        newSize = std::min<int64_t>(newSize, INT32_MAX);
        auto* grown = static_cast<char*>(MemoryManager_realloc(pb->buf, size_t(newSize)));
        if (!grown) return -1;
        pb->buf = grown;
        pb->size = int32_t(newSize);
    }
    if (n > 0) std::memcpy(pb->buf + pb->bpos, bytes, size_t(n));
    pb->bpos += int32_t(n);
    pb->buf[pb->bpos] = 0;
    return int(n);
}

// Formats on the stack first; text of 128 bytes or more costs an allocation and a second
// formatting pass.
int sprintbuf(printbuf* pb, const char* format, ...)
{
    char local[128];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(local, sizeof local, format, args);
    va_end(args);
    if (length < 0) return -1;
    if (length < int(sizeof local)) return printbuf_memappend(pb, local, length);
    auto* text = static_cast<char*>(MemoryManager_malloc(size_t(length) + 1));
    if (!text) return -1;
    // The first vsnprintf consumed the argument list, so it has to be started again.
    va_start(args, format);
    std::vsnprintf(text, size_t(length) + 1, format, args);
    va_end(args);
    int appended = printbuf_memappend(pb, text, length);
    MemoryManager::Free(text);
    return appended;
}

// ---- lh_table ----

uint32_t lh_char_hash(const void* key)
{
    // The empty key hashes to 0. "a" gives 97 + 0x9E370001 = 0x9E370062, which starts the probe at
    // slot 2 of 16.
    uint32_t h = 0;
    for (const auto* p = static_cast<const signed char*>(key); *p; ++p)
        h = h * 129 + uint32_t(int32_t(*p)) + 0x9E370001u;
    return h;
}

int lh_char_equal(const void* a, const void* b)
{
    return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b)) == 0;
}

namespace {

lh_entry* NewSlots(int32_t size)
{
    auto* slots = static_cast<lh_entry*>(MemoryManager_calloc(size_t(size), sizeof(lh_entry)));
    if (!slots) return nullptr;
    // A zeroed key is a null pointer, which matches neither marker, so the slots must be marked
    // empty one by one.
    for (int32_t i = 0; i < size; ++i) slots[i].k = LH_EMPTY;
    return slots;
}

// The slot where a new key goes: the first empty or freed one along the probe, or null.
lh_entry* FreeSlotFor(lh_table* t, uint32_t hash)
{
    int32_t n = int32_t(hash % uint32_t(t->size));
    for (int32_t step = 0; step < t->size; ++step) {
        lh_entry* slot = &t->table[n];
        if (slot->k == LH_EMPTY || slot->k == LH_FREED) return slot;
        if (++n == t->size) n = 0;
    }
    return nullptr;
}

void LinkAtTail(lh_table* t, lh_entry* entry)
{
    entry->next = nullptr;
    entry->prev = t->tail;
    if (t->tail)
        t->tail->next = entry;
    else
        t->head = entry;
    t->tail = entry;
}

// Rebuilds the slots at the new size, keeping the order; false (nothing changed) on failure.
bool Resize(lh_table* t, int32_t newSize)
{
    lh_entry* slots = NewSlots(newSize);
    if (!slots) return false;
    lh_table rebuilt = *t;
    rebuilt.size = newSize;
    rebuilt.table = slots;
    rebuilt.head = rebuilt.tail = nullptr;
    // Walking the list instead of the slots keeps insertion order and leaves freed slots behind.
    // The caller doubles the size, so a slot is always found.
    for (lh_entry* e = t->head; e; e = e->next) {
        lh_entry* slot = FreeSlotFor(&rebuilt, t->hash_fn(e->k));
        slot->k = e->k;
        slot->v = e->v;
        LinkAtTail(&rebuilt, slot);
    }
    // Keys and values have moved, not died, so free_fn is not called. An lh_entry pointer obtained
    // before the resize is now dangling.
    MemoryManager::Free(t->table);
    t->table = rebuilt.table;
    t->size = newSize;
    t->head = rebuilt.head;
    t->tail = rebuilt.tail;
    return true;
}

} // namespace

lh_table* lh_table_new(int32_t size, lh_entry_free_fn free_fn, lh_hash_fn hash_fn, lh_equal_fn equal_fn)
{
    auto* t = static_cast<lh_table*>(MemoryManager_calloc(1, sizeof(lh_table)));
    if (!t) return nullptr;
    t->size = std::max(size, 1);
    t->table = NewSlots(t->size);
    if (!t->table) {
        MemoryManager::Free(t);
        return nullptr;
    }
    t->free_fn = free_fn;
    t->hash_fn = hash_fn;
    t->equal_fn = equal_fn;
    return t;
}

lh_table* lh_kchar_table_new(int32_t size, lh_entry_free_fn free_fn)
{
    return lh_table_new(size, free_fn, lh_char_hash, lh_char_equal);
}

void lh_table_free(lh_table* t)
{
    if (!t) return;
    // The callback releases what the entry refers to, not the entry, which lies in the slot array
    // and is still read for its next link.
    if (t->free_fn)
        for (lh_entry* e = t->head; e; e = e->next) t->free_fn(e);
    MemoryManager::Free(t->table);
    MemoryManager::Free(t);
}

// With 16 slots the limit is 10.56, so the twelfth insert finds 11 entries and doubles to 32. The
// key pointer is stored as given and must stay valid as long as the entry.
int lh_table_insert(lh_table* t, const void* key, const void* value)
{
    // A failed doubling leaves the table as it was; it still takes the entry if a slot is free.
    if (double(t->count) > double(t->size) * kLoadFactor && t->size <= INT32_MAX / 2) Resize(t, t->size * 2);
    lh_entry* slot = FreeSlotFor(t, t->hash_fn(key));
    if (!slot) return -1;
    slot->k = key;
    slot->v = value;
    ++t->count;
    LinkAtTail(t, slot);
    return 0;
}

lh_entry* lh_table_lookup_entry(lh_table* t, const void* key)
{
    int32_t n = int32_t(t->hash_fn(key) % uint32_t(t->size));
    for (int32_t step = 0; step < t->size; ++step) {
        lh_entry* slot = &t->table[n];
        // An empty slot ends the search, but a freed one is stepped over, since a colliding key
        // may lie beyond it. The marker is tested before equal_fn because it points at no readable
        // key.
        if (slot->k == LH_EMPTY) return nullptr;
        if (slot->k != LH_FREED && t->equal_fn(slot->k, key)) return slot;
        if (++n == t->size) n = 0;
    }
    return nullptr;
}

const void* lh_table_lookup(lh_table* t, const void* key)
{
    lh_entry* entry = lh_table_lookup_entry(t, key);
    return entry ? entry->v : nullptr;
}

int lh_table_delete(lh_table* t, const void* key)
{
    lh_entry* e = lh_table_lookup_entry(t, key);
    if (!e) return -1;
    --t->count;
    // The callback needs k and v still in place. Afterwards the slot becomes LH_FREED, not
    // LH_EMPTY, so probes passing through it still reach later keys.
    if (t->free_fn) t->free_fn(e);
    e->k = LH_FREED;
    e->v = nullptr;
    if (e->prev)
        e->prev->next = e->next;
    else
        t->head = e->next;
    if (e->next)
        e->next->prev = e->prev;
    else
        t->tail = e->prev;
    e->next = e->prev = nullptr;
    return 0;
}

// ---- array_list ----

array_list* array_list_new(array_list_free_fn free_fn)
{
    auto* list = static_cast<array_list*>(MemoryManager_calloc(1, sizeof(array_list)));
    if (!list) return nullptr;
    list->array = static_cast<void**>(MemoryManager_calloc(kArrayListInitialSize, sizeof(void*)));
    if (!list->array) {
        MemoryManager::Free(list);
        return nullptr;
    }
    list->size = kArrayListInitialSize;
    list->free_fn = free_fn;
    return list;
}

void array_list_free(array_list* list)
{
    if (!list) return;
    if (list->free_fn)
        for (int32_t i = 0; i < list->length; ++i)
            if (list->array[i]) list->free_fn(list->array[i]);
    MemoryManager::Free(list->array);
    MemoryManager::Free(list);
}

int array_list_add(array_list* list, void* element)
{
    const int32_t index = list->length;
    if (index >= list->size) {
        if (list->size > INT32_MAX / 2) return -1;
        // Starting from 32 slots, the 33rd element grows the array to 64.
        int32_t newSize = std::max(2 * list->size, index);
        auto* grown = static_cast<void**>(MemoryManager_realloc(list->array, size_t(newSize) * sizeof(void*)));
        if (!grown) return -1;
        // realloc leaves the added part unset, and the check for an old element below reads it.
        std::fill(grown + list->size, grown + newSize, nullptr);
        list->array = grown;
        list->size = newSize;
    }
    if (list->array[index] && list->free_fn) list->free_fn(list->array[index]);
    list->array[index] = element;
    list->length = index + 1;
    return 0;
}

// Null means an index out of range or a stored null element; the length tells them apart.
void* array_list_get_idx(array_list* list, int32_t index)
{
    if (index < 0 || index >= list->length) return nullptr;
    return list->array[index];
}

int32_t array_list_length(const array_list* list)
{
    return list->length;
}
