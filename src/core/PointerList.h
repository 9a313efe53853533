#pragma once
// A growable list of pointers without duplicates, as the collector keeps them.

#include <cstdint>

struct PointerList {
    int32_t count = 0;
    int32_t capacity = 0;
    void** items = nullptr;
};

// Appends p unless present; the capacity doubles when full.
void PointerList_AddUnique(PointerList* list, void* p);
void PointerList_Free(PointerList* list);
