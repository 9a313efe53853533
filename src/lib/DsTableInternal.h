#pragma once
// What the data-structure files share: the typed index table, the messages, the argument and
// size checks, the element-array helpers and the nested destruction of marked values.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "core/ArgumentGetters.h"
#include "core/Compare.h"
#include "core/FunctionTable.h"
#include "core/MemoryManager.h"
#include "core/RValue.h"
#include "lib/DsTable.h"

constexpr const char* DS_ERROR_NO_INDEX = "Data structure with index does not exist.";

// Raises "Data structure with index does not exist.".
void Ds_RaiseNoIndex();
// Raises "<built-in>() - wrong number of arguments" and answers false.
bool Ds_RaiseArgumentCount();
// Raises "<built-in>() - wrong number of arguments" unless argc is at least needed.
inline bool Ds_HasArgs(int argc, int needed)
{
    if (argc >= needed) return true;
    Ds_RaiseArgumentCount();
    return false;
}
// Raises the size error unless 0 <= count <= DS_MAX_ELEMENTS.
bool Ds_CheckSize(int64_t count);

// Memory of containers, element arrays and tables. A failure raises; where the raise returns
// the result is null (or false) and nothing has changed.
void* DsMemory_Alloc(size_t bytes);
bool DsMemory_ReAlloc(void** block, size_t bytes);

template <class T, class... Args>
T* Ds_New(Args&&... args)
{
    void* block = DsMemory_Alloc(sizeof(T));
    return block ? new (block) T(std::forward<Args>(args)...) : nullptr;
}

template <class T>
void Ds_Delete(T* container)
{
    if (!container) return;
    container->~T();
    MemoryManager::Free(container);
}

struct DsDeleter {
    template <class T>
    void operator()(T* container) const
    {
        Ds_Delete(container);
    }
};

// An index table, untyped below the typed wrapper.
class CDsIndexTable {
public:
    CDsIndexTable() = default;
    CDsIndexTable(const CDsIndexTable&) = delete;
    CDsIndexTable& operator=(const CDsIndexTable&) = delete;

    void* Get(int32_t index) const { return index >= 0 && index < m_length ? m_slots[index] : nullptr; }
    // The lowest slot that is neither live nor reserved, appended when there is none; it is
    // reserved for the caller. -1 after a raise when the table cannot grow.
    int32_t Reserve();
    // index is a reserved or free slot below the length; null gives a reserved slot back.
    void Store(int32_t index, void* container);
    // Frees the slot and gives what it held.
    void* Take(int32_t index);
    // The number of live containers; highest becomes the highest live index (-1 for none).
    int32_t Stats(int32_t* highest, int32_t* length) const;

    void* const* Slots() const { return m_slots; }
    int32_t Length() const { return m_length; }
    int32_t Capacity() const { return m_capacity; }

private:
    void** m_slots = nullptr;
    uint8_t* m_reserved = nullptr;
    int32_t m_length = 0;
    int32_t m_capacity = 0;
};

template <class T>
class CDsTable : public CDsIndexTable {
public:
    T* Get(int32_t index) const { return static_cast<T*>(CDsIndexTable::Get(index)); }
    T* Take(int32_t index) { return static_cast<T*>(CDsIndexTable::Take(index)); }
    T* const* Slots() const { return reinterpret_cast<T* const*>(CDsIndexTable::Slots()); }

    // The container at index; raises the missing-index error when there is none.
    T* Find(int32_t index) const
    {
        T* container = Get(index);
        if (!container) Ds_RaiseNoIndex();
        return container;
    }

    // The container a built-in names by its first argument, after checking that it has at least
    // needed arguments; null after a raise.
    T* FindArg(int argc, const RValue* args, int needed) const
    {
        if (!Ds_HasArgs(argc, needed)) return nullptr;
        return Find(PTGetInt32(args, 0));
    }

    // The destroy built-ins of the kinds that own no nested containers: a free slot is an error
    // as well.
    void DestroyArg(int argc, const RValue* args)
    {
        if (!Ds_HasArgs(argc, 1)) return;
        const int32_t index = PTGetInt32(args, 0);
        if (Find(index)) Ds_Delete(Take(index));
    }

    // Makes a container and enters it at the lowest free index: the index, or -1 after a raise
    // (nothing is left behind then).
    template <class... Args>
    int32_t Create(Args&&... args)
    {
        std::unique_ptr<T, DsDeleter> container(Ds_New<T>(std::forward<Args>(args)...));
        if (!container) return -1;
        const int32_t index = Reserve();
        if (index < 0) return -1;
        Store(index, container.release());
        return index;
    }
};

// The clear, copy, size and empty built-ins are the same for lists, stacks, queues and priority
// queues; each kind instantiates them over its own table.
template <class T, CDsTable<T>& Table>
struct CDsCommonBuiltins {
    static TWL_BUILTIN(Clear)
    {
        if (T* container = Table.FindArg(argc, args, 1)) container->Clear();
    }

    static TWL_BUILTIN(Copy)
    {
        T* destination = Table.FindArg(argc, args, 2);
        if (!destination) return;
        if (const T* source = Table.Find(PTGetInt32(args, 1))) destination->Assign(source);
    }

    static TWL_BUILTIN(Size)
    {
        RValue_MakeReal(result, 0.0);
        if (const T* container = Table.FindArg(argc, args, 1)) RValue_MakeReal(result, container->Size());
    }

    static TWL_BUILTIN(Empty)
    {
        if (const T* container = Table.FindArg(argc, args, 1))
            RValue_MakeReal(result, container->Size() == 0 ? 1.0 : 0.0);
    }
};

// The element arrays of every container are memory-manager blocks of RValues, grown zero-filled,
// so a slot that was never written reads as the real 0.
// Grows the array to wanted slots (nothing when it is at least that big already); false after
// a raise (too many elements, or no memory), with the array unchanged.
bool DsValues_Grow(RValue** items, int32_t* capacity, int64_t wanted);
// Releases slots [from, to) and makes them undefined.
void DsValues_Release(RValue* items, int32_t from, int32_t to);
// Releases every slot and frees the array; capacity becomes 0.
void DsValues_Free(RValue** items, int32_t* capacity);
// dst takes src's capacity and a copy of each of its slots (dst's old values released, marks
// not copied); the proxy is made when src has one. False after a raise, dst unchanged.
bool DsValues_Assign(RValue** dst, int32_t* dstCapacity, CDsProxyHold& dstProxy, const RValue* src, int32_t srcCapacity,
                     const CDsProxyHold& srcProxy);

// The container takes count values made elsewhere (a text that was read): the proxy is made when
// one of them needs it, and the collector's barrier records each such value under it.
void Ds_TakeValues(CDsProxyHold& proxy, const RValue* values, int32_t count);

// A copy of value without marks, for handing to scripts; result's old value is released.
inline void Ds_CopyOut(RValue* result, const RValue* value)
{
    RValue_Assign(result, value);
    result->kind &= KIND_MASK;
}

// The order (positions 0..count - 1) that sorts the keys ascending or descending by PTCompareVal
// within the precision. A merge sort: it stays within bounds, and leaves the values untouched,
// when the comparison is not a consistent order (numbers mixed with undefined) or raises.
template <class KeyOf>
std::vector<int32_t> Ds_SortOrder(int32_t count, bool ascending, KeyOf keyOf)
{
    std::vector<int32_t> order(size_t(std::max(count, 0)));
    for (int32_t i = 0; i < count; ++i) order[size_t(i)] = i;
    const int direction = ascending ? 1 : -1;
    const double precision = Ds_Precision();
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        return PTCompareVal(keyOf(a), keyOf(b), precision, false) * direction < 0;
    });
    return order;
}

// Destroys the list or map that a marked value owns, unless it is gone already or being cleared.
// A marked value that holds no number owns nothing.
void Ds_DestroyNested(const RValue* value);

// The same for the two kinds, used by nested destruction and by the silent destroy built-ins.
void DsList_DestroyIndex(int32_t index);
void DsMap_DestroyIndex(int32_t index);
