#pragma once
// IntHashMap: a room's id maps (layer, element and instance ids to their records). Open
// addressing with Robin Hood probing in linear steps; the capacity is a power of two (128 to
// start) and doubles before an insert that finds more than 60% of it in use, so a fresh map
// keeps its capacity through the 77th insert and doubles on the 78th.
//
// Other owners (the sequences' channel, tag and track-id maps) start smaller: any power of two.
//
// Invariants: a stored hash is never 0 (0 marks an empty slot); every entry lies at most as far
// from its home slot as the entries it passed on the way; lookups compare keys as well as hashes.
// Main thread only.

#include <cstdint>
#include <utility>
#include <vector>

template <class T>
class IntHashMap {
public:
    static constexpr int32_t kInitialCapacity = 128;

    IntHashMap() { Allocate(kInitialCapacity); }
    explicit IntHashMap(int32_t capacity) { Allocate(capacity); }

    // The home of a key: the key mixed in 32 bits and held to 31; a result of 0 becomes 1 so that
    // the key is not taken for an empty slot.
    static uint32_t Hash(int32_t key)
    {
        const uint32_t hash = (uint32_t(key) * 0x9E3779B1u + 1u) & 0x7FFFFFFFu;
        return hash == 0 ? 1 : hash;
    }

    T* Find(int32_t key) const
    {
        const uint32_t hash = Hash(key);
        for (uint32_t slot = hash & m_mask, distance = 0;; slot = (slot + 1) & m_mask, ++distance) {
            const Entry& entry = m_entries[slot];
            if (entry.hash == 0 || distance > Distance(slot, entry.hash)) return nullptr;
            if (entry.hash == hash && entry.key == key) return entry.value;
        }
    }

    // Adds the key or gives it the new value.
    void Insert(int32_t key, T* value)
    {
        if (m_count > m_threshold) Grow();
        Place(Entry{value, key, Hash(key)});
    }

    bool Remove(int32_t key)
    {
        const uint32_t hash = Hash(key);
        uint32_t slot = hash & m_mask;
        for (uint32_t distance = 0;; slot = (slot + 1) & m_mask, ++distance) {
            const Entry& entry = m_entries[slot];
            if (entry.hash == 0 || distance > Distance(slot, entry.hash)) return false;
            if (entry.hash == hash && entry.key == key) break;
        }
        // The entries after it that are away from home move back one slot each.
        for (uint32_t next = (slot + 1) & m_mask; m_entries[next].hash != 0 && Distance(next, m_entries[next].hash) > 0;
             next = (next + 1) & m_mask) {
            m_entries[slot] = m_entries[next];
            slot = next;
        }
        m_entries[slot] = Entry{};
        --m_count;
        return true;
    }

    // Every entry gone; the capacity stays.
    void Clear()
    {
        m_entries.assign(m_entries.size(), Entry{});
        m_count = 0;
    }

    // Every entry in table order (not insertion order): visit(key, value).
    template <class Visit>
    void ForEach(Visit&& visit) const
    {
        for (const Entry& entry : m_entries)
            if (entry.hash != 0) visit(entry.key, entry.value);
    }

    // The value of the first entry in table order; null when empty.
    T* First() const
    {
        for (const Entry& entry : m_entries)
            if (entry.hash != 0) return entry.value;
        return nullptr;
    }

    int32_t Count() const { return m_count; }
    int32_t Capacity() const { return int32_t(m_entries.size()); }

private:
    struct Entry {
        T* value = nullptr;
        int32_t key = 0;
        uint32_t hash = 0;
    };

    void Allocate(int32_t capacity)
    {
        m_entries.assign(size_t(capacity), Entry{});
        m_mask = uint32_t(capacity) - 1;
        m_threshold = int32_t(double(capacity) * 0.6);
        m_count = 0;
    }

    uint32_t Distance(uint32_t slot, uint32_t hash) const
    {
        return (slot + uint32_t(m_entries.size()) - (hash & m_mask)) & m_mask;
    }

    void Grow()
    {
        std::vector<Entry> old = std::move(m_entries);
        Allocate(int32_t(old.size()) * 2);
        for (const Entry& entry : old)
            if (entry.hash != 0) Place(entry);
    }

    void Place(Entry carried)
    {
        for (uint32_t slot = carried.hash & m_mask, distance = 0;; slot = (slot + 1) & m_mask, ++distance) {
            Entry& resident = m_entries[slot];
            if (resident.hash == 0) {
                resident = carried;
                ++m_count;
                return;
            }
            if (resident.hash == carried.hash && resident.key == carried.key) {
                resident.value = carried.value;
                return;
            }
            // Robin Hood: the entry nearer its home gives its slot to the one carried farther.
            const uint32_t residentDistance = Distance(slot, resident.hash);
            if (residentDistance < distance) {
                std::swap(resident, carried);
                distance = residentDistance;
            }
        }
    }

    std::vector<Entry> m_entries;
    int32_t m_count = 0;
    uint32_t m_mask = 0;
    int32_t m_threshold = 0;
};
