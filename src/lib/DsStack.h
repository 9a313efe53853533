#pragma once
// CDS_Stack: the last-in, first-out stack of script values behind the ds_stack_* built-ins, and
// the stack table.
//
// Invariant: the items are slots 0 (bottom) to m_count - 1 (top) of m_items (m_capacity slots);
// slots above the top hold the real 0 or undefined.

#include <cstdint>
#include <string>

#include "core/RValue.h"
#include "lib/DsTable.h"

template <class T>
class CDsTable;

class CDS_Stack {
public:
    CDS_Stack() = default;
    ~CDS_Stack();
    CDS_Stack(const CDS_Stack&) = delete;
    CDS_Stack& operator=(const CDS_Stack&) = delete;

    int32_t Size() const { return m_count; }
    // False after a raise (no room), the stack unchanged.
    bool Push(const RValue* value);
    // Moves the top item into result (released first); undefined when empty.
    void Pop(RValue* result);
    // The top item, or null when empty.
    const RValue* Top() const { return m_count > 0 ? &m_items[m_count - 1] : nullptr; }
    // Item i from the bottom (0 <= i < Size()) and the proxy a store into it goes through: the
    // debugger reads and writes items in place.
    RValue* At(int32_t i) const { return &m_items[i]; }
    CDsProxyHold& Proxy() { return m_proxy; }
    // Releases the items and frees the item array.
    void Clear();
    bool Assign(const CDS_Stack* source);
    void MarkValues(PTObjectBase* parent) const;

    std::string WriteToString() const;
    // False when the version is not a stack's or the text is refused; the stack is then unchanged.
    bool ReadFromString(const char* text, bool legacy);

private:
    int32_t m_count = 0;
    int32_t m_capacity = 0;
    RValue* m_items = nullptr;
    CDsProxyHold m_proxy{DS_KIND_STACK, this};
};

CDsTable<CDS_Stack>& DsStack_Table();
CDS_Stack* const* DsStack_GetTable(int32_t* length);
// The number of live stacks; highest becomes the highest live index (-1 for none).
int32_t DsStack_GetStats(int32_t* highest, int32_t* length);

void DsStack_Register();
