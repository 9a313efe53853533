/*
 * Keeps distinct pointers in a growable array; adding searches it linearly, so its cost rises with
 * the count, and freeing leaves an empty list.
 */
#include "core/PointerList.h"

#include <algorithm>

#include "core/MemoryManager.h"

void PointerList_AddUnique(PointerList* list, void* p)
{
    if (std::find(list->items, list->items + list->count, p) != list->items + list->count) return;
    if (list->count == list->capacity) {
        // Capacities run 1, 2, 4, 8.
        const int32_t capacity = list->capacity ? list->capacity * 2 : 1;
        list->items = static_cast<void**>(MemoryManager_ReAlloc(list->items, size_t(capacity) * sizeof(void*)));
        list->capacity = capacity;
    }
    list->items[list->count++] = p;
}

void PointerList_Free(PointerList* list)
{
    MemoryManager::Free(list->items);
    *list = PointerList{};
}
