#pragma once
// CDS_Priority: the priority queue behind the ds_priority_* built-ins (pairs of a value and a
// priority, taken out by lowest or highest priority), and the priority-queue table.
//
// Invariant: pair i is m_values[i] with m_priorities[i], for i below m_count; both arrays have
// m_capacity slots and are never sorted. Removing a pair moves the last pair into its place.

#include <cstdint>
#include <string>

#include "core/RValue.h"
#include "lib/DsTable.h"

template <class T>
class CDsTable;

class CDS_Priority {
public:
    CDS_Priority() = default;
    ~CDS_Priority();
    CDS_Priority(const CDS_Priority&) = delete;
    CDS_Priority& operator=(const CDS_Priority&) = delete;

    int32_t Size() const { return m_count; }
    // False after a raise (no room), the priority queue unchanged.
    bool Add(const RValue* value, const RValue* priority);
    // The first pair whose value compares equal within the precision, or -1.
    int32_t FindValue(const RValue* value) const;
    // The pair with the lowest (highest) priority, the lowest index among equals; -1 when empty.
    int32_t FindMin() const { return FindBest(-1); }
    int32_t FindMax() const { return FindBest(1); }
    const RValue* ValueAt(int32_t i) const { return &m_values[i]; }
    const RValue* PriorityAt(int32_t i) const { return &m_priorities[i]; }
    // The debugger writes a pair's value in place, through the proxy.
    RValue* MutableValueAt(int32_t i) { return &m_values[i]; }
    CDsProxyHold& Proxy() { return m_proxy; }
    void SetPriority(int32_t i, const RValue* priority);
    // Moves pair i's value into taken (when given) and removes the pair.
    void DeleteAt(int32_t i, RValue* taken);
    void Clear();
    bool Assign(const CDS_Priority* source);
    void MarkValues(PTObjectBase* parent) const;

    std::string WriteToString() const;
    // False when the version is not a priority queue's or the text is refused; the priority
    // queue is then unchanged.
    bool ReadFromString(const char* text, bool legacy);

private:
    int32_t FindBest(int direction) const;

    int32_t m_count = 0;
    int32_t m_capacity = 0;
    RValue* m_values = nullptr;
    int32_t m_priorityCapacity = 0;
    RValue* m_priorities = nullptr;
    CDsProxyHold m_proxy{DS_KIND_PRIORITY, this};
};

CDsTable<CDS_Priority>& DsPriority_Table();
CDS_Priority* const* DsPriority_GetTable(int32_t* length);
// The number of live priority queues; highest becomes the highest live index (-1 for none).
int32_t DsPriority_GetStats(int32_t* highest, int32_t* length);

void DsPriority_Register();
