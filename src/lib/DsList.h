#pragma once
// CDS_List: the ordered, growable list of script values behind the ds_list_* built-ins; the list
// table and the list calls of other subsystems and of the extension interface.
//
// Invariants: the elements are slots 0..m_count - 1 of m_items (m_capacity slots). A slot past
// the count holds the real 0 (never used, or emptied by a delete) or undefined (emptied by a
// clear); ds_list_set beyond the end makes such slots elements as they are. Elements may carry
// the list and map marks that make the list own nested containers (lib/DsTable.h).

#include <cstdint>
#include <string>

#include "lib/DsTable.h"

struct RValue;
template <class T>
class CDsTable;

class CDS_List {
public:
    CDS_List() = default;
    // Clears the list (nested destruction) and frees its elements.
    ~CDS_List();
    CDS_List(const CDS_List&) = delete;
    CDS_List& operator=(const CDS_List&) = delete;

    int32_t Size() const { return m_count; }
    // Element i, or null outside 0..count - 1.
    RValue* GetPtr(int32_t i) const;

    // Appends a copy; false after a raise (no room), the list unchanged.
    bool Add(const RValue* value);
    // 0 <= position <= count only; anything else does nothing.
    void Insert(int32_t position, const RValue* value);
    // position >= 0: the count grows to cover it. previous, when given, receives the element's
    // value before the write (without marks). False after a raise, the list unchanged.
    bool Set(int32_t position, const RValue* value, RValue* previous);
    // 0 <= position < count only.
    void Replace(int32_t position, const RValue* value);
    // 0 <= position < count only; a marked element's nested container stays alive.
    void Delete(int32_t position);
    // The first element equal within the precision, or -1.
    int32_t FindIndex(const RValue* value) const;
    void Sort(bool ascending);
    void Shuffle();
    // A copy of source's elements and spare slots, without marks.
    bool Assign(const CDS_List* source);
    // Nested destruction of every marked element; the capacity stays. Under "DsMutex".
    void Clear();
    void MarkValues(PTObjectBase* parent) const;

    std::string WriteToString() const;
    // False when the version is not a list's or the text is refused; the list is then unchanged.
    bool ReadFromString(const char* text, bool legacy);

    bool IsClearing() const { return m_clearing; }

    int32_t m_count = 0;
    int32_t m_capacity = 0;
    RValue* m_items = nullptr;

private:
    bool Grow(int64_t needed, int64_t wanted);

    bool m_clearing = false;
    CDsProxyHold m_proxy{DS_KIND_LIST, this};
};

CDsTable<CDS_List>& DsList_Table();
CDS_List* const* DsList_GetTable(int32_t* length);
// The number of live lists; highest becomes the highest live index (-1 for none).
int32_t DsList_GetStats(int32_t* highest, int32_t* length);

// The list at index; raises "Data structure with index does not exist." and gives null otherwise.
CDS_List* GetDsList(int32_t index);
// Reserves a list index for a list that the caller makes later (JSON conversion); no other
// create or reservation gets it meanwhile. -1 after a raise.
int32_t DsListReserveIndex();
// Makes a new empty list at a reserved index; null after a raise (the index stays reserved).
CDS_List* DsList_CreateAtReserved(int32_t index);
// Gives a reserved index back unused.
void DsList_CancelReserved(int32_t index);

void DsList_Register();

// The extension interface: plain integers; a bad list index raises the missing-index error.
int32_t DsListCreate();
void DsListAddInt64(int32_t list, int64_t value);
// Appends the map index as a real marked as a map.
void DsListAddMap(int32_t list, int32_t map);
void DsListClear(int32_t list);
