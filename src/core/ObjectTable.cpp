#include "core/ObjectTable.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/GC.h"
#include "core/MemoryManager.h"
#include "core/ObjectBase.h"
#include "core/RValue.h"
#include "core/ScriptRef.h"
#include "core/VariableMap.h"
#include "core/VariableNames.h"

// The free stack is only a fast path: an index it yields is checked (still free, outside the
// running traversal), and when it runs dry a cursor scan finds what it missed. The cursor
// follows the lowest released index, so the scan starts where free entries are likeliest.
// The stack is a growable vector: an index found by the scan may still sit on the stack, and
// releasing it again pushes it a second time, so its depth can exceed the capacity.

namespace {

constexpr int32_t kInitialCapacity = 128;
constexpr int32_t kGenerations = 5;
constexpr int32_t kDeleteClockInterval = 8;

struct Table {
    std::vector<PTObjectBase*> entries;
    std::vector<int32_t> freeStack; // top at the back
    int32_t live = 0;
    int32_t cursor = 0;
    int32_t lo = 0;
    int32_t hi = 0;
    PTObjectBase* freeLists[OBJECT_KIND_LIST_COUNT] = {};
    PTObjectBase* pendingLists[OBJECT_KIND_LIST_COUNT] = {};
    PTObjectBase* pendingTails[OBJECT_KIND_LIST_COUNT] = {};
    ObjectBirth birth;
    GenerationSlotRange ranges[kGenerations];

    Table() { Reset(); }

    void Reset()
    {
        entries.assign(kInitialCapacity, nullptr);
        freeStack.clear();
        for (int32_t i = kInitialCapacity; i-- > 0;) freeStack.push_back(i);
        live = 0;
        cursor = 0;
    }

    int32_t Capacity() const { return int32_t(entries.size()); }
    bool InTraversal(int32_t index) const { return index >= lo && index < hi; }
};

Table& GetTable()
{
    static Table table;
    return table;
}

void Grow(Table& table, int32_t reserved)
{
    const int32_t oldCapacity = table.Capacity();
    const int32_t newCapacity = int32_t((int64_t(oldCapacity) + reserved) * 3 / 2);
    table.entries.resize(size_t(newCapacity), nullptr);
    for (int32_t i = newCapacity; i-- > oldCapacity;) table.freeStack.push_back(i);
}

int32_t PopFreeIndex(Table& table)
{
    while (!table.freeStack.empty()) {
        const int32_t index = table.freeStack.back();
        table.freeStack.pop_back();
        if (!table.InTraversal(index) && table.entries[size_t(index)] == nullptr) return index;
    }
    return -1;
}

int32_t ScanFreeIndex(const Table& table)
{
    const int32_t capacity = table.Capacity();
    for (int32_t step = 0; step < capacity; ++step) {
        const int32_t index = (table.cursor + step) % capacity;
        if (!table.InTraversal(index) && table.entries[size_t(index)] == nullptr) return index;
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

} // namespace

int32_t RegisterObjectSlot(PTObjectBase* object)
{
    Table& table = GetTable();
    const int32_t reserved = table.hi - table.lo;
    if (table.live >= table.Capacity() - reserved) Grow(table, reserved);
    int32_t index = PopFreeIndex(table);
    if (index < 0) index = ScanFreeIndex(table);
    TWL_ASSERT(index >= 0, "a grown table always has a free entry outside the traversal");
    TWL_ASSERT(table.entries[size_t(index)] == nullptr, "a free index names an empty entry");
    TWL_ASSERT(object->m_objectSlot < 0, "an object enters the table once");
    table.entries[size_t(index)] = object;
    ++table.live;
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
    object->m_generation = table.birth.generation;
    object->m_creationEpoch = table.birth.epoch;
    if (table.birth.generational && object->m_generation >= 0 && object->m_generation < kGenerations)
        WidenRange(table.ranges[object->m_generation], index);
}

PTObjectBase* AllocObject(int32_t slotCount, uint32_t defaultKind, int32_t objectKind, bool makeSlots)
{
    TWL_ASSERT(objectKind >= 0 && objectKind < OBJECT_KIND_LIST_COUNT, "an object kind the table keeps lists for");
    if (slotCount < 0) slotCount = 0;
    PTObjectBase* object = PopFreeList(objectKind);
    if (object) {
        if (uint32_t(slotCount) > object->m_slotCapacity) {
            if (makeSlots && object->m_slots) {
                object->m_slots = static_cast<RValue*>(
                    MemoryManager::ReAlloc(object->m_slots, size_t(slotCount) * sizeof(RValue), __FILE__, __LINE__, true));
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
    if (method->Kind() != VALUE_OBJECT || !method->AsObject() || method->AsObject()->m_kind != OBJECT_KIND_SCRIPTREF) return;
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

PTObjectBase* ObjectTable_At(int32_t index)
{
    Table& table = GetTable();
    return index >= 0 && index < table.Capacity() ? table.entries[size_t(index)] : nullptr;
}

PTObjectBase* ObjectTable_FreeListHead(int32_t kind)
{
    return kind >= 0 && kind < OBJECT_KIND_LIST_COUNT ? GetTable().freeLists[kind] : nullptr;
}

PTObjectBase** ObjectTable_PendingList(int32_t kind)
{
    TWL_ASSERT(kind >= 0 && kind < OBJECT_KIND_LIST_COUNT, "an object kind the table keeps lists for");
    return &GetTable().pendingLists[kind];
}

void ObjectTable_PushPending(PTObjectBase* object)
{
    Table& table = GetTable();
    const int32_t kind = object->m_kind;
    PTObjectBase*& head = table.pendingLists[kind];
    object->m_next = head;
    object->m_previous = nullptr;
    if (head)
        head->m_previous = object;
    else
        table.pendingTails[kind] = object;
    head = object;
}

void ObjectTable_SplicePendingLists()
{
    Table& table = GetTable();
    for (int32_t kind = 0; kind < OBJECT_KIND_LIST_COUNT; ++kind) {
        PTObjectBase* head = table.pendingLists[kind];
        if (!head) continue;
        PTObjectBase* tail = table.pendingTails[kind];
        PTObjectBase*& freeHead = table.freeLists[kind];
        tail->m_next = freeHead;
        if (freeHead) freeHead->m_previous = tail;
        freeHead = head;
        table.pendingLists[kind] = nullptr;
        table.pendingTails[kind] = nullptr;
    }
}

void ObjectTable_PromoteAndCompact(int32_t collected)
{
    Table& table = GetTable();
    GenerationSlotRange all;
    for (int32_t g = 0; g <= collected && g < kGenerations; ++g) {
        const GenerationSlotRange range = table.ranges[g];
        if (range.lo <= range.hi) {
            WidenRange(all, range.lo);
            WidenRange(all, range.hi);
        }
        table.ranges[g] = GenerationSlotRange{};
    }
    all.hi = std::min(all.hi, table.Capacity() - 1);
    int32_t hole = all.lo;
    for (int32_t index = all.lo; index <= all.hi; ++index) {
        PTObjectBase* object = table.entries[size_t(index)];
        if (!object) continue;
        if (object->m_generation < collected - 1) ++object->m_generation;
        while (hole < index && table.entries[size_t(hole)]) ++hole;
        if (hole < index) {
            table.entries[size_t(hole)] = object;
            table.entries[size_t(index)] = nullptr;
            object->m_objectSlot = hole;
        }
        if (object->m_generation >= 0 && object->m_generation < kGenerations)
            WidenRange(table.ranges[object->m_generation], object->m_objectSlot);
    }
    table.freeStack.clear();
    if (all.lo > all.hi) return;
    while (hole <= all.hi && table.entries[size_t(hole)]) ++hole;
    table.cursor = hole < table.Capacity() ? hole : 0;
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

void ObjectTable_SetTraversalRange(int32_t lo, int32_t hi)
{
    Table& table = GetTable();
    table.lo = lo;
    table.hi = std::max(lo, hi);
}

ObjectBirth& ObjectTable_Birth()
{
    return GetTable().birth;
}

GenerationSlotRange& ObjectTable_GenerationRange(int32_t generation)
{
    TWL_ASSERT(generation >= 0 && generation < kGenerations, "a generation the collector has");
    return GetTable().ranges[generation];
}

bool ObjectTable_ResetForTests()
{
    Table& table = GetTable();
    if (table.live != 0) return false;
    table.Reset();
    return true;
}
