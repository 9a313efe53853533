#include "lib/DsTable.h"

// Nested destruction. Marked values make lists and maps own each other by index, and nothing
// stops scripts from building cycles (a list marked inside itself, two maps marked inside each
// other). A stamp-and-epoch scheme was considered and dropped: it only protects the container
// whose destruction started last, so a cycle through two containers destroyed one of them twice.
// Instead a container leaves its slot before it is destroyed (a second visit finds the slot
// free) and carries a flag while it is cleared in place (a visit from inside its own clear
// leaves it alone). Each container is thus destroyed at most once and never touched afterwards.

#include <cmath>

#include "core/ArgumentGetters.h"
#include "core/Assert.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/GC.h"
#include "core/ObjectContainer.h"
#include "core/ObjectTable.h"
#include "lib/DsGrid.h"
#include "lib/DsList.h"
#include "lib/DsMap.h"
#include "lib/DsPriority.h"
#include "lib/DsQueue.h"
#include "lib/DsStack.h"
#include "lib/DsTableInternal.h"
#include "platform/Mutex.h"

namespace {

constexpr int32_t kTableGrowth = 16;

double s_precision = 1e-8;

#ifdef RUNNER_TEST_BUILD
int32_t s_failAllocations = 0;
#endif

bool InjectedFailure()
{
#ifdef RUNNER_TEST_BUILD
    if (s_failAllocations > 0) {
        --s_failAllocations;
        return true;
    }
#endif
    return false;
}

void RaiseAllocationFailed(size_t bytes)
{
    PTError("Data structure allocation failed: Attempting to allocate %llu bytes",
            static_cast<unsigned long long>(bytes));
}

// The mask over kinds below 12 of the values that can hold a collected object: array (2),
// struct or method (6), accessor (11).
constexpr uint32_t kCollectableKinds = 0x844;

// ds_exists (index, kind)
TWL_BUILTIN(F_DsExists)
{
    RValue_MakeReal(result, 0.0);
    if (!Ds_HasArgs(argc, 2)) return;
    const int32_t index = PTGetInt32(args, 0);
    const int32_t kind = PTGetInt32(args, 1);
    MutexGuard lock(DsMutex_Get());
    const void* found = nullptr;
    switch (kind) {
    case DS_KIND_MAP:
        found = DsMap_Table().Get(index);
        break;
    case DS_KIND_LIST:
        found = DsList_Table().Get(index);
        break;
    case DS_KIND_STACK:
        found = DsStack_Table().Get(index);
        break;
    case DS_KIND_QUEUE:
        found = DsQueue_Table().Get(index);
        break;
    case DS_KIND_GRID:
        found = DsGrid_Table().Get(index);
        break;
    case DS_KIND_PRIORITY:
        found = DsPriority_Table().Get(index);
        break;
    default:
        break;
    }
    RValue_MakeReal(result, found ? 1.0 : 0.0);
}

// ds_set_precision (precision)
TWL_BUILTIN(F_DsSetPrecision)
{
    if (!Ds_HasArgs(argc, 1)) return;
    Ds_SetPrecision(PTGetReal(args, 0));
}

constexpr BuiltinFunctionRow kFunctions[] = {
    {"ds_set_precision", F_DsSetPrecision, 1, 1},
    {"ds_exists", F_DsExists, 2, 1},
};

template <class T>
void DeleteAll(CDsTable<T>& table)
{
    for (int32_t i = 0; i < table.Length(); ++i) Ds_Delete(table.Take(i));
}

} // namespace

Mutex& DsMutex_Get()
{
    // Made on first use by whichever thread gets there first; never destroyed, since producer
    // threads may still hold it while statics are torn down. Biased to the main thread, which
    // takes it on every map built-in (RegisterDsFunctions makes it the favoured one); producer
    // threads take it once a request.
    static Mutex* mutex = new Mutex("DsMutex", MutexBias::FirstLocker);
    return *mutex;
}

void DsMutex_Lock()
{
    DsMutex_Get().Lock();
}

void DsMutex_Unlock()
{
    DsMutex_Get().Unlock();
}

double Ds_Precision()
{
    return s_precision;
}

void Ds_SetPrecision(double precision)
{
    s_precision = std::fabs(precision);
}

// ---------------------------------------------------------------------------------------------
// The collector proxy

DS_GCProxy::DS_GCProxy(DsKind kind, void* container) : m_containerKind(kind), m_container(container)
{}

bool DS_GCProxy::Mark(uint32_t* bitmap, int32_t capacity)
{
    if (!PTObjectBase::Mark(bitmap, capacity)) return false;
    switch (m_containerKind) {
    case DS_KIND_MAP:
        static_cast<const CDS_Map*>(m_container)->MarkValues(this);
        break;
    case DS_KIND_LIST:
        static_cast<const CDS_List*>(m_container)->MarkValues(this);
        break;
    case DS_KIND_STACK:
        static_cast<const CDS_Stack*>(m_container)->MarkValues(this);
        break;
    case DS_KIND_QUEUE:
        static_cast<const CDS_Queue*>(m_container)->MarkValues(this);
        break;
    case DS_KIND_GRID:
        static_cast<const CDS_Grid*>(m_container)->MarkValues(this);
        break;
    case DS_KIND_PRIORITY:
        static_cast<const CDS_Priority*>(m_container)->MarkValues(this);
        break;
    default:
        break;
    }
    return true;
}

DS_GCProxy* CDsProxyHold::Ensure()
{
    if (!m_proxy) m_proxy = new DS_GCProxy(m_kind, m_container);
    return m_proxy;
}

void CDsProxyHold::Release()
{
    if (!m_proxy) return;
    m_proxy->m_containerKind = -1;
    m_proxy->m_container = nullptr;
    ObjectContainer_Remove(m_proxy);
    m_proxy = nullptr;
}

bool DsValue_NeedsProxy(const RValue* value)
{
    const uint32_t kind = value->Kind();
    return kind < 12 && ((kCollectableKinds >> kind) & 1) != 0;
}

void Ds_StoreCopy(CDsProxyHold& proxy, RValue* slot, const RValue* value)
{
    // Strings and numbers never reach the collector's parent stack, which belongs to the main
    // thread: the producers of asynchronous result maps store exactly those from their own
    // threads.
    if (DsValue_NeedsProxy(value)) {
        GCParentScope parent(proxy.Ensure());
        RValue_Assign(slot, value);
    } else {
        RValue_Assign(slot, value);
    }
    slot->kind &= KIND_MASK;
}

// ---------------------------------------------------------------------------------------------
// Shared helpers

void Ds_RaiseNoIndex()
{
    Error_RaiseMessage(DS_ERROR_NO_INDEX);
}

bool Ds_RaiseArgumentCount()
{
    PTError("%s() - wrong number of arguments", Function_CurrentName());
    return false;
}

bool Ds_CheckSize(int64_t count)
{
    if (count >= 0 && count <= DS_MAX_ELEMENTS) return true;
    PTError("Data structure size out of range (%lld elements)", static_cast<long long>(count));
    return false;
}

void* DsMemory_Alloc(size_t bytes)
{
    void* block = InjectedFailure() ? nullptr : MemoryManager_Alloc(bytes);
    if (!block) RaiseAllocationFailed(bytes);
    return block;
}

bool DsMemory_ReAlloc(void** block, size_t bytes)
{
    void* grown = InjectedFailure() ? nullptr : MemoryManager_ReAlloc(*block, bytes);
    if (!grown && bytes > 0) {
        RaiseAllocationFailed(bytes);
        return false;
    }
    *block = grown;
    return true;
}

#ifdef RUNNER_TEST_BUILD
void DsTable_FailAllocationsForTests(int32_t n)
{
    s_failAllocations = n;
}
#endif

int32_t CDsIndexTable::Reserve()
{
    for (int32_t i = 0; i < m_length; ++i)
        if (!m_slots[i] && !m_reserved[i]) {
            m_reserved[i] = 1;
            return i;
        }
    if (m_length == m_capacity) {
        if (m_capacity > INT32_MAX - kTableGrowth) {
            Ds_CheckSize(int64_t(m_capacity) + kTableGrowth);
            return -1;
        }
        const int32_t capacity = m_capacity + kTableGrowth;
        void* slots = m_slots;
        void* reserved = m_reserved;
        if (!DsMemory_ReAlloc(&slots, sizeof(void*) * size_t(capacity))) return -1;
        m_slots = static_cast<void**>(slots);
        if (!DsMemory_ReAlloc(&reserved, size_t(capacity))) return -1; // the slots stay grown: harmless
        m_reserved = static_cast<uint8_t*>(reserved);
        m_capacity = capacity;
    }
    m_reserved[m_length] = 1;
    return m_length++;
}

void CDsIndexTable::Store(int32_t index, void* container)
{
    TWL_ASSERT(index >= 0 && index < m_length && !m_slots[index], "a container goes into a reserved or free slot");
    if (index < 0 || index >= m_length) return;
    m_slots[index] = container;
    m_reserved[index] = 0;
}

void* CDsIndexTable::Take(int32_t index)
{
    if (index < 0 || index >= m_length) return nullptr;
    void* container = m_slots[index];
    m_slots[index] = nullptr;
    return container;
}

int32_t CDsIndexTable::Stats(int32_t* highest, int32_t* length) const
{
    int32_t live = 0;
    int32_t top = -1;
    for (int32_t i = 0; i < m_length; ++i)
        if (m_slots[i]) {
            ++live;
            top = i;
        }
    if (highest) *highest = top;
    if (length) *length = m_length;
    return live;
}

bool DsValues_Grow(RValue** items, int32_t* capacity, int64_t wanted)
{
    if (wanted <= *capacity) return true;
    if (!Ds_CheckSize(wanted)) return false;
    void* block = *items;
    if (!DsMemory_ReAlloc(&block, sizeof(RValue) * size_t(wanted))) return false;
    *items = static_cast<RValue*>(block);
    *capacity = int32_t(wanted);
    return true;
}

void DsValues_Release(RValue* items, int32_t from, int32_t to)
{
    for (int32_t i = from; i < to; ++i) {
        RValue_Free(&items[i]);
        RValue_MakeUndefined(&items[i]);
    }
}

void DsValues_Free(RValue** items, int32_t* capacity)
{
    if (*items) DsValues_Release(*items, 0, *capacity);
    MemoryManager::Free(*items);
    *items = nullptr;
    *capacity = 0;
}

bool DsValues_Assign(RValue** dst, int32_t* dstCapacity, CDsProxyHold& dstProxy, const RValue* src, int32_t srcCapacity,
                     const CDsProxyHold& srcProxy)
{
    if (*dst == src) return true;
    if (srcCapacity > *dstCapacity) {
        if (!DsValues_Grow(dst, dstCapacity, srcCapacity)) return false;
    } else if (srcCapacity < *dstCapacity) {
        DsValues_Release(*dst, srcCapacity, *dstCapacity);
        void* block = *dst;
        if (srcCapacity == 0) {
            MemoryManager::Free(block);
            block = nullptr;
        } else if (!DsMemory_ReAlloc(&block, sizeof(RValue) * size_t(srcCapacity))) {
            return false; // the tail is undefined now, the size unchanged
        }
        *dst = static_cast<RValue*>(block);
        *dstCapacity = srcCapacity;
    }
    if (srcProxy.Get()) dstProxy.Ensure();
    for (int32_t i = 0; i < srcCapacity; ++i) Ds_StoreCopy(dstProxy, &(*dst)[i], &src[i]);
    return true;
}

void Ds_TakeValues(CDsProxyHold& proxy, const RValue* values, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        if (!DsValue_NeedsProxy(&values[i])) continue;
        GCWriteBarrier(proxy.Ensure(), values[i].AsCollected());
    }
}

void Ds_DestroyNested(const RValue* value)
{
    if ((value->kind & DS_MARKS) == 0) return;
    int32_t index = 0;
    {
        // A mark on a value without a number (a string mark set by a script) owns nothing; the
        // conversion must not raise half-way through a clear.
        ErrorSuppressionScope quiet;
        index = RValue_ToInt32(value);
        if (quiet.Seen()) return;
    }
    if (value->kind & DS_MARK_MAP)
        DsMap_DestroyIndex(index);
    else
        DsList_DestroyIndex(index);
}

// ---------------------------------------------------------------------------------------------
// Whole-subsystem operations

DsTableHooks& DsTable_Hooks()
{
    static DsTableHooks hooks;
    return hooks;
}

void DS_FreeAll()
{
    MutexGuard lock(DsMutex_Get());
    for (int32_t i = 0; i < DsMap_Table().Length(); ++i) DsMap_DestroyIndex(i);
    for (int32_t i = 0; i < DsList_Table().Length(); ++i) DsList_DestroyIndex(i);
    DeleteAll(DsStack_Table());
    DeleteAll(DsQueue_Table());
    DeleteAll(DsGrid_Table());
    DeleteAll(DsPriority_Table());
    // Last: the destruction above may have sent maps back to their stocks.
    DsMap_EmptyStocks();
    if (DsTable_Hooks().resetAsyncLoad) DsTable_Hooks().resetAsyncLoad();
}

void RegisterDsFunctions()
{
    // The thread that registers the built-ins is the one that runs them.
    DsMutex_Get().Favour();
    Function_AddTable(kFunctions);
    DsStack_Register();
    DsQueue_Register();
    DsList_Register();
    DsMap_Register();
    DsPriority_Register();
    DsGrid_Register();
}
