#pragma once
// AddressMap: a map from non-null addresses to small records, an open-addressing table with
// linear probing and backward-shift deletion. Its entries live in C runtime memory, so the memory
// manager keeps its registry of blocks in it without re-entering itself; a std::unordered_map
// there allocated a node for every block and divided by a prime on every look-up.
//
// Invariants: the capacity is a power of two (none before the first insertion); a null key marks
// an empty entry; at most three quarters of the entries are full, so every probe run ends at an
// empty one; between an entry's home index and the entry itself no entry is empty. Not thread
// safe: its owner locks.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <type_traits>

template <class Record>
class AddressMap {
    static_assert(std::is_trivially_copyable_v<Record>, "records are moved as bytes");

public:
    AddressMap() = default;
    ~AddressMap() { std::free(m_entries); }
    AddressMap(const AddressMap&) = delete;
    AddressMap& operator=(const AddressMap&) = delete;

    // The record of key, or null. Valid until the map next changes.
    Record* Find(const void* key) const
    {
        if (!m_entries || !key) return nullptr;
        for (size_t i = Home(key);; i = (i + 1) & m_mask) {
            if (m_entries[i].key == key) return &m_entries[i].record;
            if (!m_entries[i].key) return nullptr;
        }
    }
    bool Contains(const void* key) const { return Find(key) != nullptr; }

    // Enters key with record, or gives a key already entered this record; false, with nothing
    // changed, for a null key or when the table could not grow.
    bool Insert(const void* key, const Record& record)
    {
        if (!key) return false;
        if (Record* found = Find(key)) {
            *found = record;
            return true;
        }
        if ((m_count + 1) * 4 > Capacity() * 3 && !Grow()) return false;
        Place(key, record);
        ++m_count;
        return true;
    }

    // True when key was entered.
    bool Erase(const void* key)
    {
        if (!m_entries || !key) return false;
        size_t hole = Home(key);
        while (m_entries[hole].key != key) {
            if (!m_entries[hole].key) return false;
            hole = (hole + 1) & m_mask;
        }
        // Close the gap: a follower in the run moves back into it unless its home lies after the
        // gap (cyclically), where a look-up starting there would no longer pass the gap.
        for (size_t next = (hole + 1) & m_mask; m_entries[next].key; next = (next + 1) & m_mask) {
            const size_t home = Home(m_entries[next].key);
            const bool staysPut = hole <= next ? hole < home && home <= next : hole < home || home <= next;
            if (staysPut) continue;
            m_entries[hole] = m_entries[next];
            hole = next;
        }
        m_entries[hole].key = nullptr;
        --m_count;
        return true;
    }

    // Moves the entry of from to the key to, with record: never more entries than before, so the
    // table never grows and the move cannot fail. Nothing happens when from is not entered.
    void Rekey(const void* from, const void* to, const Record& record)
    {
        if (!to || !Erase(from)) return;
        if (Record* found = Find(to)) {
            *found = record;
            return;
        }
        Place(to, record);
        ++m_count;
    }

    size_t Count() const { return m_count; }
    size_t Capacity() const { return m_entries ? m_mask + 1 : 0; }

private:
    struct Entry {
        const void* key;
        Record record;
    };

    static constexpr size_t kFirstCapacity = 64;

    // Fibonacci hashing: the product's top bits, which every bit of the address reaches (blocks
    // are 16-aligned, so the low bits alone would crowd a quarter of the table).
    size_t Home(const void* key) const
    {
        return size_t((uint64_t(reinterpret_cast<uintptr_t>(key)) * 0x9E3779B97F4A7C15ull) >> m_shift);
    }

    // Into the first empty entry of key's run; the key is not entered and there is room.
    void Place(const void* key, const Record& record)
    {
        size_t i = Home(key);
        while (m_entries[i].key) i = (i + 1) & m_mask;
        m_entries[i].key = key;
        m_entries[i].record = record;
    }

    bool Grow()
    {
        const size_t capacity = m_entries ? 2 * (m_mask + 1) : kFirstCapacity;
        auto* entries = static_cast<Entry*>(std::calloc(capacity, sizeof(Entry)));
        if (!entries) return false;
        Entry* old = m_entries;
        const size_t oldCapacity = Capacity();
        m_entries = entries;
        m_mask = capacity - 1;
        m_shift = 64 - __builtin_ctzll(uint64_t(capacity));
        for (size_t i = 0; i < oldCapacity; ++i)
            if (old[i].key) Place(old[i].key, old[i].record);
        std::free(old);
        return true;
    }

    Entry* m_entries = nullptr;
    size_t m_mask = 0;
    int m_shift = 64;
    size_t m_count = 0;
};
