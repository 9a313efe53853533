#pragma once
// RollbackRefTable: the objects a state writer has met, each with its RefID. A save meets every
// struct and array its instances reach, so the table is one open-addressed array of pointer and
// id rather than a node allocated per object.

#include <cstddef>
#include <cstdint>
#include <vector>

class PTObjectBase;

class RollbackRefTable {
public:
    // The id already entered for the object, or -1 after entering it with id.
    int32_t FindOrAdd(const PTObjectBase* object, int32_t id)
    {
        if ((m_count + 1) * 2 > m_slots.size()) Grow();
        const size_t mask = m_slots.size() - 1;
        for (size_t at = Hash(object) & mask;; at = (at + 1) & mask) {
            Slot& slot = m_slots[at];
            if (slot.object == object) return slot.id;
            if (slot.object == nullptr) {
                slot = {object, id};
                ++m_count;
                return -1;
            }
        }
    }

    // Room for objects entries without growing on the way (a state of one game meets about as
    // many objects as the last one did).
    void Reserve(size_t objects)
    {
        size_t size = m_slots.empty() ? 256 : m_slots.size();
        while ((objects + 1) * 2 > size) size *= 2;
        if (size > m_slots.size()) Rehash(size);
    }
    size_t Count() const { return m_count; }

private:
    struct Slot {
        const PTObjectBase* object = nullptr;
        int32_t id = 0;
    };

    static size_t Hash(const PTObjectBase* object)
    {
        // Objects lie at least 16 bytes apart: the low bits say nothing; the multiply spreads the rest.
        return size_t((uint64_t(reinterpret_cast<uintptr_t>(object)) >> 4) * 0x9E3779B97F4A7C15ull >> 20);
    }

    void Grow() { Rehash(m_slots.empty() ? 256 : m_slots.size() * 2); }

    void Rehash(size_t size)
    {
        std::vector<Slot> old;
        old.swap(m_slots);
        m_slots.assign(size, Slot{});
        m_count = 0;
        for (const Slot& slot : old)
            if (slot.object != nullptr) FindOrAdd(slot.object, slot.id);
    }

    std::vector<Slot> m_slots;
    size_t m_count = 0;
};
