#include "core/ObjectTable.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "core/GC.h"
#include "core/MemoryManager.h"
#include "core/ObjectBase.h"
#include "core/RValue.h"
#include "core/ReservedArray.h"
#include "core/ScriptRef.h"
#include "core/VariableMap.h"
#include "core/VariableNames.h"

// The free stack is only a fast path: an index it yields is checked (still free). Below it lie
// the entries never handed out since the table last grew, taken in order; when both run dry a
// cursor scan finds what they missed. The cursor follows the lowest released index, so the scan
// starts where free entries are likeliest. The table grows only when it is full.
// The stack is a growable vector: an index found by the scan may still sit on the stack, and
// releasing it again pushes it a second time, so its depth can exceed the capacity.

namespace {

constexpr int32_t kInitialCapacity = 128;
constexpr int32_t kGenerations = 5;
constexpr int32_t kDeleteClockInterval = 8;

} // namespace

ObjectTableView g_objectTableView;

namespace {

// The collector's pass over its range at the end of a collection (see ObjectTable_PassBegin).
struct CompactionPass {
    bool running = false;
    bool compact = false;
    int32_t collected = 0;
    int32_t lo = 0;
    int32_t hi = 0;
    int32_t hole = 0; // the lowest index the pass may still move a survivor down to
    // Where the objects of 0..collected sit once the pass is over: the survivors it has settled
    // and the objects born during it.
    GenerationSlotRange settled[kGenerations];
};

// The entries lie in address space reserved for every index there can be, and the table grows by
// committing more of it in place. A table of a million entries that grew as a copy took 10-30 ms
// inside one allocation, most of it faulting in the new block, and a game stalled for that frame;
// now nothing moves, and a page of new entries is faulted in when allocation first reaches it.
// Entries past the capacity are always null, ready for the next growth.
struct Table {
    ReservedArray<PTObjectBase*> entries{kObjectTableMostEntries};
    int32_t capacity = 0;
    std::vector<int32_t> freeStack; // top at the back
    int32_t fresh = 0;              // entries from here to the capacity have not been handed out
    int32_t live = 0;
    int64_t births = 0;
    int32_t cursor = 0;
    PTObjectBase* freeLists[OBJECT_KIND_LIST_COUNT] = {};
    GenerationSlotRange ranges[kGenerations];
    CompactionPass pass;

    Table() { Reset(); }

    void Reset()
    {
        if (capacity > 0) std::memset(static_cast<void*>(entries.Data()), 0, sizeof(PTObjectBase*) * size_t(capacity));
        Resize(kInitialCapacity);
        freeStack.clear();
        fresh = 0;
        live = 0;
        cursor = 0;
    }

    void Resize(int32_t newCapacity)
    {
        entries.Commit(size_t(newCapacity));
        capacity = newCapacity;
        Publish();
    }

    int32_t Capacity() const { return capacity; }
    // The entries as the inline reader sees them (ObjectTable_At), after every change of size.
    void Publish()
    {
        g_objectTableView.entries = entries.Data();
        g_objectTableView.capacity = capacity;
    }
};

// Never destroyed: objects freed by other statics' destructors at exit still leave the table.
Table& GetTable()
{
    static Table& table = *new Table;
    return table;
}

// Half as many entries again.
void Grow(Table& table)
{
    const int32_t oldCapacity = table.Capacity();
    if (oldCapacity >= INT32_MAX) throw std::bad_alloc();
    const int64_t wanted = int64_t(oldCapacity) * 3 / 2;
    table.Resize(int32_t(std::min<int64_t>(wanted, INT32_MAX)));
    table.fresh = oldCapacity;
    // The stack ran dry to get here: room for every entry costs no copy now, and the sweep, which
    // releases entries by the hundred thousand, never reallocates it inside a step.
    table.freeStack.reserve(size_t(table.capacity));
}

int32_t PopFreeIndex(Table& table)
{
    while (!table.freeStack.empty()) {
        const int32_t index = table.freeStack.back();
        table.freeStack.pop_back();
        if (table.entries[size_t(index)] == nullptr) return index;
    }
    // Nothing is handed out above fresh: the scan runs only once fresh has reached the capacity,
    // and compaction moves objects only down.
    if (table.fresh < table.capacity) return table.fresh++;
    return -1;
}

int32_t ScanFreeIndex(const Table& table)
{
    // From the cursor round to it again.
    const int32_t capacity = table.Capacity();
    int32_t index = table.cursor < capacity ? std::max(table.cursor, 0) : 0;
    for (int32_t seen = 0; seen < capacity; ++seen) {
        if (table.entries[size_t(index)] == nullptr) return index;
        if (++index >= capacity) index = 0;
    }
    return -1;
}

bool IsRecycledKind(int32_t kind)
{
    return kind == OBJECT_KIND_STRUCT || kind == OBJECT_KIND_ACCESSOR || kind == OBJECT_KIND_SCRIPTREF ||
           kind == OBJECT_KIND_PROPERTY;
}

void PushFreeList(PTObjectBase* object)
{
    PTObjectBase*& head = GetTable().freeLists[object->m_kind];
    object->m_next = head;
    object->m_previous = nullptr;
    if (head) head->m_previous = object;
    head = object;
}

PTObjectBase* PopFreeList(int32_t kind)
{
    PTObjectBase*& head = GetTable().freeLists[kind];
    PTObjectBase* object = head;
    if (!object) return nullptr;
    head = object->m_next;
    if (head) head->m_previous = nullptr;
    object->m_next = nullptr;
    return object;
}

void SetSlotKinds(PTObjectBase* object, uint32_t defaultKind)
{
    // Undefined needs no pass: zeroed slots already read as the real 0, which it keeps.
    if (defaultKind == VALUE_UNDEFINED || !object->m_slots) return;
    for (int32_t i = 0; i < object->m_slotCount; ++i) object->m_slots[i].kind = defaultKind;
}

// The plain struct's clean-up method, looked up through the prototype chain.
void CallStructDispose(PTObjectBase* object)
{
    const ObjectModelHooks& hooks = ObjectModel_Hooks();
    RValue method;
    RValue_MakeUnset(&method);
    // No member can hold a name the registry has never given an id: asking the hook would only
    // register it, and an id given afresh after the registry was made anew may be one that an
    // older struct still holds a member under.
    if (Code_Variable_Find(object, "dispose") < 0) return;
    if (hooks.getProperty) {
        hooks.getProperty(object, &method, "dispose");
    } else {
        const int32_t id = Code_Variable_Find(object, "dispose");
        for (PTObjectBase* holder = object; holder && id >= 0; holder = holder->m_prototype) {
            RValue** found = holder->m_variables ? VariableMap_Find(holder->m_variables, id) : nullptr;
            if (found) {
                method = **found; // borrowed: the struct keeps it alive through the call
                break;
            }
        }
    }
    ObjectTable_CallMethod(object, &method);
}

void WidenRange(GenerationSlotRange& range, int32_t index)
{
    range.lo = std::min(range.lo, index);
    range.hi = std::max(range.hi, index);
}

// An object of generation g now sits at index: the range of g widens to it, and while a pass runs
// so does what the pass will leave as g's range.
void NoteSlot(Table& table, int32_t generation, int32_t index)
{
    if (generation < 0 || generation >= kGenerations) return;
    WidenRange(table.ranges[generation], index);
    if (table.pass.running && generation <= table.pass.collected) WidenRange(table.pass.settled[generation], index);
}

} // namespace

ObjectBirth g_objectBirth;

int32_t RegisterObjectSlot(PTObjectBase* object)
{
    Table& table = GetTable();
    // A full table needs no search.
    int32_t index = -1;
    if (table.live < table.Capacity()) {
        index = PopFreeIndex(table);
        if (index < 0) index = ScanFreeIndex(table);
    }
    if (index < 0) {
        Grow(table);
        index = PopFreeIndex(table);
    }
    TWL_ASSERT(index >= 0, "a table that is not full has a free entry");
    TWL_ASSERT(table.entries[size_t(index)] == nullptr, "a free index names an empty entry");
    TWL_ASSERT(object->m_objectSlot < 0, "an object enters the table once");
    table.entries[size_t(index)] = object;
    ++table.live;
    ++table.births;
    table.cursor = index;
    object->m_objectSlot = index;
    return index;
}

void ReleaseObjectSlot(PTObjectBase* object)
{
    Table& table = GetTable();
    const int32_t index = object->m_objectSlot;
    if (index < 0 || index >= table.Capacity() || table.entries[size_t(index)] != object) return;
    table.entries[size_t(index)] = nullptr;
    table.freeStack.push_back(index);
    table.cursor = std::min(table.cursor, index);
    --table.live;
    object->m_objectSlot = -1;
}

void ObjectTable_Enter(PTObjectBase* object)
{
    Table& table = GetTable();
    const int32_t index = RegisterObjectSlot(object);
    object->m_generation = g_objectBirth.generation;
    object->m_creationEpoch = g_objectBirth.epoch;
    if (g_objectBirth.generational) NoteSlot(table, object->m_generation, index);
}

PTObjectBase* AllocObject(int32_t slotCount, uint32_t defaultKind, int32_t objectKind, bool makeSlots)
{
    TWL_ASSERT(objectKind >= 0 && objectKind < OBJECT_KIND_LIST_COUNT, "an object kind the table keeps lists for");
    if (slotCount < 0) slotCount = 0;
    PTObjectBase* object = PopFreeList(objectKind);
    if (object) {
        if (uint32_t(slotCount) > object->m_slotCapacity) {
            if (makeSlots && object->m_slots) {
                object->m_slots = static_cast<RValue*>(MemoryManager::ReAlloc(
                    object->m_slots, size_t(slotCount) * sizeof(RValue), __FILE__, __LINE__, true));
            }
            object->m_slotCapacity = uint32_t(slotCount);
        }
        object->m_slotCount = slotCount;
        object->m_defaultKind = defaultKind;
        object->m_kind = objectKind;
        object->m_next = nullptr;
        object->m_previous = nullptr;
        object->m_prototype = nullptr;
        SetSlotKinds(object, defaultKind);
    } else {
        object = new PTObjectBase(slotCount, defaultKind);
        object->m_kind = objectKind;
    }
    if (makeSlots && !object->m_slots && slotCount > 0) {
        object->m_slots = static_cast<RValue*>(MemoryManager_Alloc(size_t(slotCount) * sizeof(RValue)));
        object->m_slotCapacity = uint32_t(slotCount);
        SetSlotKinds(object, defaultKind);
    }
    ObjectTable_Enter(object);
    object->m_flags = OBJECT_FLAG_EXTENSIBLE;
    return object;
}

void FreeObject(PTObjectBase* object, bool keepSmallMap)
{
    if (!object) return;
    ObjectTable_CallStructDispose(object);
    ObjectTable_FreeWithoutDispose(object, keepSmallMap);
}

void ObjectTable_FreeWithoutDispose(PTObjectBase* object, bool keepSmallMap)
{
    if (!object) return;
    GC_ForgetObject(object);
    if (object->m_kind == OBJECT_KIND_SCRIPTREF) {
        ReleaseObjectSlot(object);
        object->DropWeakRefs();
        delete object;
        return;
    }
    ReleaseObjectSlot(object);
    object->m_objectSlot = -1;
    object->m_generation = 0;
    object->m_className = nullptr;
    object->m_prototype = nullptr;
    object->m_flags = OBJECT_FLAG_EXTENSIBLE;
    const bool recycled = IsRecycledKind(object->m_kind);
    object->Free(keepSmallMap);
    if (recycled) PushFreeList(object);
}

void ObjectTable_CallStructDispose(PTObjectBase* object)
{
    if (object->m_kind == OBJECT_KIND_STRUCT && !object->m_slots) CallStructDispose(object);
}

void ObjectTable_CallMethod(PTObjectBase* self, const RValue* method)
{
    if (method->Kind() != VALUE_OBJECT || !method->AsObject() || method->AsObject()->m_kind != OBJECT_KIND_SCRIPTREF)
        return;
    const ObjectModelHooks& hooks = ObjectModel_Hooks();
    RValue result;
    RValue_MakeUndefined(&result);
    if (hooks.callMethodIfFunction) {
        hooks.callMethodIfFunction(self, &result, method, 0, nullptr);
    } else if (CompiledFunction entry = static_cast<CScriptRef*>(method->AsObject())->m_callCompiled) {
        entry(self, self, &result, 0, nullptr);
    }
    RValue_Free(&result);
}

void FreeObjectPools()
{
    for (int32_t kind = 0; kind < OBJECT_KIND_LIST_COUNT; ++kind)
        while (PTObjectBase* object = PopFreeList(kind)) delete object;
}

int32_t ProcessDeferredDeletes(bool (*keepGoing)(void* context), void* context)
{
    int32_t deleted = 0;
    for (int32_t kind = 0; kind < OBJECT_KIND_LIST_COUNT; ++kind) {
        while (GetTable().freeLists[kind]) {
            if (deleted % kDeleteClockInterval == 0 && keepGoing && !keepGoing(context)) return deleted;
            delete PopFreeList(kind);
            ++deleted;
        }
    }
    return deleted;
}

int32_t ObjectTable_Capacity()
{
    return GetTable().Capacity();
}

int32_t ObjectTable_LiveCount()
{
    return GetTable().live;
}

int64_t ObjectTable_Births()
{
    return GetTable().births;
}

PTObjectBase* ObjectTable_FreeListHead(int32_t kind)
{
    return kind >= 0 && kind < OBJECT_KIND_LIST_COUNT ? GetTable().freeLists[kind] : nullptr;
}

void ObjectTable_PassBegin(int32_t lo, int32_t hi, int32_t collected, bool compact)
{
    Table& table = GetTable();
    CompactionPass& pass = table.pass;
    TWL_ASSERT(!pass.running, "one pass at a time");
    pass.running = true;
    pass.compact = compact;
    pass.collected = std::clamp(collected, 0, kGenerations - 1);
    pass.lo = std::max(lo, 0);
    pass.hi = std::min(hi, table.Capacity());
    pass.hole = pass.lo;
    for (GenerationSlotRange& range : pass.settled) range = GenerationSlotRange{};
}

void ObjectTable_PassSettle(PTObjectBase* object, int32_t index)
{
    Table& table = GetTable();
    CompactionPass& pass = table.pass;
    TWL_ASSERT(pass.running, "survivors are settled by a running pass");
    TWL_ASSERT(index >= pass.lo && index < pass.hi && table.entries[size_t(index)] == object,
               "a survivor is settled from its own entry inside the pass");
    if (pass.compact) {
        if (object->m_generation < pass.collected - 1) ++object->m_generation;
        while (pass.hole < index && table.entries[size_t(pass.hole)]) ++pass.hole;
        if (pass.hole < index) {
            table.entries[size_t(pass.hole)] = object;
            table.entries[size_t(index)] = nullptr;
            object->m_objectSlot = pass.hole;
        }
    }
    NoteSlot(table, object->m_generation, object->m_objectSlot);
}

void ObjectTable_PassSettleSpan(int32_t lo, int32_t hi)
{
    CompactionPass& pass = GetTable().pass;
    TWL_ASSERT(pass.running && !pass.compact, "only a pass that moves nothing settles entries unread");
    for (int32_t g = 0; g <= pass.collected; ++g) {
        WidenRange(pass.settled[g], lo);
        WidenRange(pass.settled[g], hi - 1);
    }
}

void ObjectTable_PassEnd()
{
    Table& table = GetTable();
    CompactionPass& pass = table.pass;
    if (!pass.running) return;
    pass.running = false;
    if (!pass.compact) {
        // Outside the pass's range nothing was read: what a range held there it still may.
        for (int32_t g = 0; g <= pass.collected; ++g) {
            const GenerationSlotRange old = table.ranges[g];
            GenerationSlotRange& range = table.ranges[g];
            range = pass.settled[g];
            if (old.lo > old.hi) continue;
            if (old.lo < pass.lo) {
                WidenRange(range, old.lo);
                WidenRange(range, std::min(old.hi, pass.lo - 1));
            }
            if (old.hi >= pass.hi) {
                WidenRange(range, std::max(old.lo, pass.hi));
                WidenRange(range, old.hi);
            }
        }
        return;
    }
    for (int32_t g = 0; g <= pass.collected; ++g) table.ranges[g] = pass.settled[g];
    table.freeStack.clear();
    if (pass.lo >= pass.hi) return;
    int32_t hole = pass.hole;
    while (hole < pass.hi && table.entries[size_t(hole)]) ++hole;
    table.cursor = hole < table.Capacity() ? hole : 0;
}

bool ObjectTable_PassRunning()
{
    return GetTable().pass.running;
}

void ObjectTable_RebuildGenerationRanges()
{
    Table& table = GetTable();
    for (GenerationSlotRange& range : table.ranges) range = GenerationSlotRange{};
    for (int32_t index = 0; index < table.Capacity(); ++index) {
        const PTObjectBase* object = table.entries[size_t(index)];
        if (object && object->m_generation >= 0 && object->m_generation < kGenerations)
            WidenRange(table.ranges[object->m_generation], index);
    }
}

GenerationSlotRange& ObjectTable_GenerationRange(int32_t generation)
{
    TWL_ASSERT(generation >= 0 && generation < kGenerations, "a generation the collector has");
    return GetTable().ranges[generation];
}

void ObjectTable_PackForTests()
{
    Table& table = GetTable();
    TWL_ASSERT(!table.pass.running, "the table is packed between collections");
    int32_t packed = 0;
    for (int32_t index = 0; index < table.capacity; ++index) {
        PTObjectBase* object = table.entries[size_t(index)];
        if (!object) continue;
        table.entries[size_t(index)] = nullptr;
        table.entries[size_t(packed)] = object;
        object->m_objectSlot = packed++;
    }
    // Every entry from packed up is null, as entries past the capacity must be.
    int32_t capacity = kInitialCapacity;
    while (capacity < packed) capacity = int32_t(std::min<int64_t>(int64_t(capacity) * 3 / 2, INT32_MAX));
    table.capacity = capacity;
    table.Publish();
    table.freeStack.clear();
    table.fresh = packed;
    table.cursor = packed < capacity ? packed : 0;
    ObjectTable_RebuildGenerationRanges();
}
