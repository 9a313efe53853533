#pragma once
// TagMap: the open-addressing hash map with Robin Hood probing that the tag database keeps its
// interned tags and its asset entries in. Query results follow the slot order, so the layout is
// fixed: capacity a power of two starting at 128, grown (doubled) when an insertion finds more
// entries than the threshold (capacity x 0.6 in single precision, truncated), slots re-inserted
// in slot order.
//
// A slot's stored hash is the key's hash & 0x7FFFFFFF, 0 marking an empty slot; a key whose
// stored hash would be 0 is stored with 1, so it can never pass for an empty slot.

#include <cstdint>
#include <utility>
#include <vector>

template <class Key, class Value, class Traits>
class TagMap {
public:
    struct Slot {
        Value value{};
        Key key{};
        uint32_t hash = 0;
    };

    static constexpr int32_t kInitialCapacity = 128;

    explicit TagMap(int32_t capacity = kInitialCapacity) { Init(capacity); }

    void Init(int32_t capacity)
    {
        m_slots.assign(size_t(capacity), Slot{});
        m_capacity = capacity;
        m_mask = uint32_t(capacity - 1);
        m_count = 0;
        m_threshold = int32_t(float(capacity) * 0.6f);
    }

    // The slot holding the key, or null.
    Slot* FindSlot(const Key& key) { return const_cast<Slot*>(std::as_const(*this).FindSlot(key)); }
    const Slot* FindSlot(const Key& key) const
    {
        const uint32_t h = StoredHash(key);
        uint32_t i = h & m_mask;
        for (uint32_t d = 0;; ++d) {
            const Slot& slot = m_slots[i];
            if (slot.hash == 0) return nullptr;
            if (slot.hash == h && Traits::Equal(slot.key, key)) return &slot;
            if (d > ProbeDistance(slot, i)) return nullptr;
            i = (i + 1) & m_mask;
        }
    }

    Value* Find(const Key& key)
    {
        Slot* slot = FindSlot(key);
        return slot != nullptr ? &slot->value : nullptr;
    }
    const Value* Find(const Key& key) const
    {
        const Slot* slot = FindSlot(key);
        return slot != nullptr ? &slot->value : nullptr;
    }

    // A key already present has its value (and key) replaced.
    void Insert(Key key, Value value)
    {
        if (m_count > m_threshold) Grow();
        ++m_count;
        const uint32_t h = StoredHash(key);
        Slot entry{std::move(value), std::move(key), h};
        uint32_t i = entry.hash & m_mask;
        uint32_t d = 0;
        while (m_slots[i].hash != 0) {
            Slot& slot = m_slots[i];
            const uint32_t r = ProbeDistance(slot, i);
            if (r < d) {
                std::swap(entry, slot);
                d = r;
            } else if (r == d && slot.hash == entry.hash && Traits::Equal(slot.key, entry.key)) {
                slot.value = std::move(entry.value);
                slot.key = std::move(entry.key);
                --m_count;
                return;
            }
            i = (i + 1) & m_mask;
            ++d;
        }
        m_slots[i] = std::move(entry);
    }

    const std::vector<Slot>& Slots() const { return m_slots; }
    std::vector<Slot>& Slots() { return m_slots; }
    int32_t Capacity() const { return m_capacity; }
    int32_t Count() const { return m_count; }
    int32_t Threshold() const { return m_threshold; }

private:
    static uint32_t StoredHash(const Key& key)
    {
        const uint32_t h = Traits::Hash(key) & 0x7FFFFFFFu;
        return h != 0 ? h : 1;
    }

    uint32_t ProbeDistance(const Slot& slot, uint32_t i) const
    {
        return (uint32_t(m_capacity) - (slot.hash & m_mask) + i) & m_mask;
    }

    void Grow()
    {
        std::vector<Slot> old = std::move(m_slots);
        const int32_t count = m_count;
        Init(m_capacity * 2);
        for (Slot& slot : old)
            if (slot.hash != 0) Insert(std::move(slot.key), std::move(slot.value));
        m_count = count;
    }

    std::vector<Slot> m_slots;
    int32_t m_capacity = 0;
    int32_t m_count = 0;
    uint32_t m_mask = 0;
    int32_t m_threshold = 0;
};
