#pragma once
// CDS_Queue: the first-in, first-out queue of script values behind the ds_queue_* built-ins, and
// the queue table.
//
// Invariant: 0 <= m_head <= m_tail <= m_capacity; the items are slots m_head to m_tail - 1 of
// m_items. Every other slot holds the real 0 or undefined (a text may bring other values there;
// they are kept, written back and released, but never handed out).

#include <cstdint>
#include <string>

#include "core/RValue.h"
#include "lib/DsTable.h"

template <class T>
class CDsTable;

class CDS_Queue {
public:
    CDS_Queue() = default;
    ~CDS_Queue();
    CDS_Queue(const CDS_Queue&) = delete;
    CDS_Queue& operator=(const CDS_Queue&) = delete;

    int32_t Size() const { return m_tail - m_head; }
    int32_t HeadIndex() const { return m_head; }
    // False after a raise (no room), the queue unchanged.
    bool Enqueue(const RValue* value);
    // Moves the first item into result (released first); undefined when empty. Once more than
    // half of the slots before the tail are spent (and at least 17), the items move to the front.
    void Dequeue(RValue* result);
    // The first and last items, or null when empty.
    const RValue* Head() const { return m_head < m_tail ? &m_items[m_head] : nullptr; }
    const RValue* Tail() const { return m_head < m_tail ? &m_items[m_tail - 1] : nullptr; }
    // Item i after the head (0 <= i < Size()) and the proxy a store into it goes through: the
    // debugger reads and writes items in place.
    RValue* At(int32_t i) const { return &m_items[m_head + i]; }
    CDsProxyHold& Proxy() { return m_proxy; }
    void Clear();
    bool Assign(const CDS_Queue* source);
    void MarkValues(PTObjectBase* parent) const;

    std::string WriteToString() const;
    // False when the version is not a queue's or the text is refused (also when its head, tail
    // and capacity do not fit each other); the queue is then unchanged.
    bool ReadFromString(const char* text, bool legacy);

private:
    int32_t m_tail = 0;
    int32_t m_head = 0;
    int32_t m_capacity = 0;
    RValue* m_items = nullptr;
    CDsProxyHold m_proxy{DS_KIND_QUEUE, this};
};

CDsTable<CDS_Queue>& DsQueue_Table();
CDS_Queue* const* DsQueue_GetTable(int32_t* length);
// The number of live queues; highest becomes the highest live index (-1 for none).
int32_t DsQueue_GetStats(int32_t* highest, int32_t* length);

void DsQueue_Register();
