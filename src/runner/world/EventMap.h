#pragma once
// RobinHoodMap: the open-addressing map that holds an object's events (64-bit event key) and its
// children (object index), with Robin Hood placement and the bounded probe.
//
// Invariants:
// - capacity is a power of two, mask = capacity - 1, threshold = capacity x 0.6 in single
//   precision, truncated; a slot with hash 0 is empty. The one key hash that wraps to 0 is
//   stored as 1, so no key is ever mistaken for an empty slot.
// - Along a probe run the probe distances never drop by more than one from slot to slot, so
//   Find may stop as soon as its own distance passes the slot's.

#include <cstdint>
#include <vector>

// The 64-bit key hash of event maps.
inline uint32_t EventMap_Hash(uint64_t key)
{
    return uint32_t((((key * 0x9E3779B97F4A7C55ull) >> 32) + 1) & 0x7FFFFFFF);
}

// The key hash of children maps.
inline uint32_t ChildMap_Hash(uint64_t key)
{
    return (1u + uint32_t(key) * 0x9E3779B1u) & 0x7FFFFFFF;
}

template <class Value, uint32_t (*Hash)(uint64_t)>
class RobinHoodMap {
public:
    struct Slot {
        Value value{};
        uint64_t key = 0;
        uint32_t hash = 0;
    };

    explicit RobinHoodMap(uint32_t capacity) { Init(capacity); }

    uint32_t Capacity() const { return m_capacity; }
    uint32_t Count() const { return m_count; }
    uint32_t Threshold() const { return m_threshold; }
    const std::vector<Slot>& Slots() const { return m_slots; }

    // A cleared slot array of the current capacity.
    void Clear() { Init(m_capacity); }

    // The slot index, or -1.
    int32_t Find(uint64_t key) const
    {
        const uint32_t hash = HashOf(key);
        uint32_t index = hash & m_mask;
        for (uint32_t distance = 0;; ++distance) {
            const Slot& slot = m_slots[index];
            if (slot.hash == 0 || distance > Distance(slot.hash, index)) return -1;
            if (slot.hash == hash && slot.key == key) return int32_t(index);
            index = (index + 1) & m_mask;
        }
    }

    Value Get(uint64_t key) const
    {
        const int32_t index = Find(key);
        return index < 0 ? Value{} : m_slots[size_t(index)].value;
    }
    bool Contains(uint64_t key) const { return Find(key) >= 0; }

    void Insert(uint64_t key, Value value)
    {
        if (m_count > m_threshold) Grow();
        ++m_count;
        Slot entry{value, key, HashOf(key)};
        uint32_t index = entry.hash & m_mask;
        for (uint32_t distance = 0;; ++distance) {
            Slot& slot = m_slots[index];
            if (slot.hash == 0) {
                slot = entry;
                return;
            }
            const uint32_t own = Distance(slot.hash, index);
            if (own == distance && slot.hash == entry.hash && slot.key == entry.key) {
                slot.value = entry.value;
                --m_count;
                return;
            }
            if (own < distance) {
                std::swap(slot, entry);
                distance = own;
            }
            index = (index + 1) & m_mask;
        }
    }

    bool Remove(uint64_t key)
    {
        int32_t found = Find(key);
        if (found < 0) return false;
        uint32_t index = uint32_t(found);
        for (;;) {
            const uint32_t next = (index + 1) & m_mask;
            const Slot& following = m_slots[next];
            if (following.hash == 0 || Distance(following.hash, next) == 0) break;
            m_slots[index] = following;
            index = next;
        }
        m_slots[index] = Slot{};
        --m_count;
        return true;
    }

private:
    static uint32_t HashOf(uint64_t key)
    {
        const uint32_t hash = Hash(key);
        return hash != 0 ? hash : 1;
    }
    uint32_t Distance(uint32_t hash, uint32_t index) const { return (m_capacity - (hash & m_mask) + index) & m_mask; }

    void Init(uint32_t capacity)
    {
        m_capacity = capacity;
        m_mask = capacity - 1;
        m_threshold = uint32_t(float(capacity) * 0.6f);
        m_count = 0;
        m_slots.assign(capacity, Slot{});
    }

    void Grow()
    {
        std::vector<Slot> old;
        old.swap(m_slots);
        Init(m_capacity * 2);
        for (const Slot& slot : old)
            if (slot.hash != 0) Insert(slot.key, slot.value);
    }

    uint32_t m_capacity = 0;
    uint32_t m_count = 0;
    uint32_t m_mask = 0;
    uint32_t m_threshold = 0;
    std::vector<Slot> m_slots;
};
