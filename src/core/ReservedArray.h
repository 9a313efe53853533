#pragma once
// A run of plain values in address space reserved up front for as many as it can ever hold, made
// usable as it grows. Growing neither moves nor copies it, and what was touched once stays ready:
// the collector's large tables grow and refill without the copies and fresh page faults of a
// vector, which landed whole in one frame or one collector step.

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

#include "platform/VirtualMemory.h"

template <class T>
class ReservedArray {
    static_assert(std::is_trivially_copyable_v<T>, "the run is moved with memcpy when it must move");

public:
    explicit ReservedArray(size_t most) : m_most(most) {}
    ~ReservedArray() { VirtualMemory_Release(m_data, m_reserved * sizeof(T)); }
    ReservedArray(const ReservedArray&) = delete;
    ReservedArray& operator=(const ReservedArray&) = delete;

    T* Data() const { return m_data; }
    size_t Committed() const { return m_committed; }
    T& operator[](size_t index) const { return m_data[index]; }

    // Makes at least count values usable; those never used before are zero bytes. Throws
    // std::bad_alloc when the system refuses, the run unchanged.
    void Commit(size_t count)
    {
        if (count <= m_committed) return;
        if (count > m_reserved) Relocate(count);
        if (!VirtualMemory_Commit(m_data, count * sizeof(T))) throw std::bad_alloc();
        m_committed = count;
    }

private:
    // Only where the system reserved less than asked (a limit on address space) does the run
    // outgrow its block and move to a larger one.
    void Relocate(size_t needed)
    {
        size_t count = needed > m_most ? needed : m_most;
        void* block = VirtualMemory_Reserve(count * sizeof(T));
        while (!block && count / 2 >= needed) {
            count /= 2;
            block = VirtualMemory_Reserve(count * sizeof(T));
        }
        if (!block) throw std::bad_alloc();
        if (m_committed > 0) {
            if (!VirtualMemory_Commit(block, m_committed * sizeof(T))) {
                VirtualMemory_Release(block, count * sizeof(T));
                throw std::bad_alloc();
            }
            std::memcpy(block, static_cast<const void*>(m_data), m_committed * sizeof(T));
        }
        VirtualMemory_Release(m_data, m_reserved * sizeof(T));
        m_data = static_cast<T*>(block);
        m_reserved = count;
    }

    T* m_data = nullptr;
    size_t m_committed = 0;
    size_t m_reserved = 0;
    size_t m_most;
};
