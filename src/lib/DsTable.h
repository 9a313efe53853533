#pragma once
// Data-structure tables: the six container kinds, their index tables, "DsMutex", the comparison
// precision, the collector proxy, the list and map marks, and the registration of the ds_*
// built-ins.
//
// Invariants:
// - A container's index is its slot in its kind's table. A slot is free, reserved (handed out by
//   a reservation and not yet stored: every lookup still finds nothing there, and no other
//   reservation or create gets it) or live. A table's length (slots handed out so far) never
//   shrinks; its capacity grows in steps of 16.
// - A list element or map value whose kind word carries DS_MARK_LIST (bit 30) or DS_MARK_MAP
//   (bit 31) owns the list or map of that index. Only the mark built-ins, the map's list and map
//   variants and the extension interface set marks; copies and texts never carry them, so two
//   containers never own the same nested container through a copy.
// - Nested destruction takes a container out of its slot before destroying it and skips a
//   container that is being cleared, so every container is destroyed at most once whatever
//   cycles the marks form, and nothing is touched after it was destroyed.
// - A container holds a proxy from its first store of a collectable value until it is cleared
//   or destroyed; a proxy sits in the collector's root container exactly while its kind is 1..6.

#include <cstdint>

#include "core/GCProxy.h"
#include "core/ObjectBase.h"
#include "core/Hook.h"

struct RValue;
class Mutex;

enum DsKind : int32_t {
    DS_KIND_MAP = 1,
    DS_KIND_LIST = 2,
    DS_KIND_STACK = 3,
    DS_KIND_QUEUE = 4,
    DS_KIND_GRID = 5,
    DS_KIND_PRIORITY = 6,
};

constexpr uint32_t DS_MARK_LIST = 0x40000000u;
constexpr uint32_t DS_MARK_MAP = 0x80000000u;
constexpr uint32_t DS_MARKS = DS_MARK_LIST | DS_MARK_MAP;

// The largest element count of any container: positions, counts and grid cell numbers stay
// 32-bit, and every product that sizes a container is checked against it in 64 bits.
constexpr int64_t DS_MAX_ELEMENTS = INT32_MAX;

// The lock that guards the tables and every map; the threads that build asynchronous result
// maps take it too. Re-entrant.
Mutex& DsMutex_Get();
void DsMutex_Lock();
void DsMutex_Unlock();

// The epsilon of every data-structure comparison (1e-8 at start-up).
double Ds_Precision();
void Ds_SetPrecision(double precision);

// The collector's view of a container: marking it marks everything the container holds.
class DS_GCProxy : public GCProxy {
public:
    DS_GCProxy(DsKind kind, void* container);

    bool Mark(uint32_t* bitmap, int32_t capacity) override;

    int32_t m_containerKind; // 1..6, or -1 once the container has let it go
    void* m_container;
};

// A container's hold on its proxy, made on the first store that needs it.
class CDsProxyHold {
public:
    CDsProxyHold(DsKind kind, void* container) : m_kind(kind), m_container(container) {}
    ~CDsProxyHold() { Release(); }
    CDsProxyHold(const CDsProxyHold&) = delete;
    CDsProxyHold& operator=(const CDsProxyHold&) = delete;

    DS_GCProxy* Get() const { return m_proxy; }
    DS_GCProxy* Ensure();
    // The collector frees a proxy that was let go.
    void Release();

private:
    DsKind m_kind;
    void* m_container;
    DS_GCProxy* m_proxy = nullptr;
};

// True for an array, struct, method or accessor: a value through which a container can keep a
// collected object alive.
bool DsValue_NeedsProxy(const RValue* value);

// Stores a copy of value over slot (the slot's old value released) with the proxy as the
// collector's parent; marks are never copied.
void Ds_StoreCopy(CDsProxyHold& proxy, RValue* slot, const RValue* value);

// What the data structures need of the runner, which installs it. Null: nothing to do.
struct DsTableHooks {
    // Sets the value that async_load reads to -1 (the runner's shutdown, DS_FreeAll).
    Required<void()> resetAsyncLoad;

    TWL_HOOK_FIELDS(resetAsyncLoad)
};
DsTableHooks& DsTable_Hooks();

// Destroys every container: maps, then lists (each with nested destruction), then the other
// kinds. Table lengths stay as they are.
void DS_FreeAll();

// Registers the ds_* built-ins, in the order that fixes their function ids.
void RegisterDsFunctions();

#ifdef RUNNER_TEST_BUILD
// Tests only: the next n allocations of containers, element arrays and table slots fail as an
// exhausted memory manager's would.
void DsTable_FailAllocationsForTests(int32_t n);
#endif
