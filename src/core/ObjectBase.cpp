#include "core/ObjectBase.h"

#include <algorithm>
#include <cstring>

#include "core/Array.h"
#include "core/GC.h"
#include "core/GCMark.h"
#include "core/GCThread.h"
#include "core/MemoryManager.h"
#include "core/ObjectContainer.h"
#include "core/ObjectTable.h"
#include "core/RValue.h"
#include "core/ScriptRef.h"
#include "core/TempValueArena.h"
#include "core/ValueNodePool.h"
#include "core/VariableMap.h"
#include "core/VariableNames.h"
#include "core/WeakRef.h"

// Members are values that never move rather than values stored in the map's entries: a member
// pointer handed to compiled code or to a caller stays valid while the map grows under a later
// insertion, which entry storage could not promise. The first members of a map live in its own
// block (core/VariableMap.h), the rest in pooled 16-byte nodes.

PTObjectBase* GlobalObject = nullptr;

namespace {

ObjectModelHooks s_hooks;

// The value of a new member of id in the map: a slot of the map's block, else a pooled node.
RValue* NewNode(VariableMap* map, int32_t id, uint32_t kind)
{
    RValue* node = VariableMap_TakeSlot(map, id);
    if (!node) node = ValueNodePool_Alloc();
    node->SetRawPayload(0);
    node->flags = MEMBER_ATTRIBUTES_DEFAULT;
    node->kind = kind;
    return node;
}

VariableMap* EnsureMap(PTObjectBase* object)
{
    if (!object->m_variables) object->m_variables = VariableMap_Create();
    return object->m_variables;
}

RValue* FindInMap(const VariableMap* map, int32_t id)
{
    if (!map) return nullptr;
    RValue** field = VariableMap_Find(map, id);
    return field ? *field : nullptr;
}

bool HasSlot(const PTObjectBase* object, int32_t id)
{
    return object->m_slots && id >= 0 && id < object->m_slotCount;
}

RValue* OwnMember(PTObjectBase* object, int32_t id)
{
    return HasSlot(object, id) ? &object->m_slots[id] : FindInMap(object->m_variables, id);
}

// The member an adder writes, released and ready for its new content; null when the object
// takes no new members.
RValue* AdderTarget(PTObjectBase* object, const char* name)
{
    if (!object->IsExtensible()) return nullptr;
    const int32_t id = Code_Variable_FindOrAdd(name);
    if (id < 0) return nullptr;
    RValue* member = object->GetOrCreateSlot(id);
    RValue_Free(member);
    return member;
}

void Store(RValue* member, uint32_t kind, uint64_t bits, uint32_t propertyFlags)
{
    member->SetRawPayload(int64_t(bits)); // the caller's payload for that kind
    member->kind = kind;
    member->flags = propertyFlags;
}

void ReleaseNodeValue(RValue* node)
{
    RValue_Free(node);
    RValue_MakeUndefined(node);
}

// A released member's node goes back to the pool unless the map's block holds it.
void RecycleNode(const VariableMap* map, RValue* node)
{
    if (!VariableMap_OwnsNode(map, node)) ValueNodePool_Recycle(node);
}

void MarkMembersOneLevel(PTObjectBase* object, uint32_t* bitmap, int32_t capacity)
{
    auto markValue = [&](const RValue* value) {
        const RValueKind kind = value->Kind();
        if ((kind == VALUE_OBJECT || kind == VALUE_ACCESSOR) && value->AsCollected())
            value->AsCollected()->MarkSelf(bitmap, capacity);
    };
    VariableMap_ForEach(object->m_variables, [&](int32_t, RValue* node) { markValue(node); });
    if (object->m_slots)
        for (int32_t i = 0; i < object->m_slotCount; ++i) markValue(&object->m_slots[i]);
}

} // namespace

ObjectModelHooks& ObjectModel_Hooks()
{
    return s_hooks;
}

PTObjectBase::PTObjectBase(int32_t slotCount, uint32_t defaultKind)
    : m_slotCount(slotCount), m_slotCapacity(uint32_t(slotCount)), m_defaultKind(defaultKind)
{
    ValueNodePool_Init();
    m_creationEpoch = ObjectTable_Birth().epoch;
}

PTObjectBase::~PTObjectBase()
{
    // The collector thread deletes only objects that the sweep has already forgotten, and it
    // must not touch the remembered sets the main thread owns.
    if (!GCThread_IsCurrent()) GC_ForgetObject(this);
    if (m_objectSlot >= 0) ReleaseObjectSlot(this);
    if (m_variables) {
        const VariableMap* map = m_variables;
        VariableMap_ForEach(map, [map](int32_t, RValue* node) {
            ReleaseNodeValue(node);
            RecycleNode(map, node);
        });
        VariableMap_Destroy(m_variables);
        m_variables = nullptr;
    }
    if (m_slots) {
        for (int32_t i = 0; i < m_slotCount; ++i) RValue_Free(&m_slots[i]);
        MemoryManager::Free(m_slots);
        m_slots = nullptr;
    }
    // Normally already dropped by Free; clearing here keeps a weak reference from pointing at
    // freed memory when an object is deleted some other way.
    DropWeakRefs();
    m_prototype = nullptr;
}

void* PTObjectBase::operator new(size_t size)
{
    return MemoryManager::Alloc(size, __FILE__, __LINE__, true);
}

void PTObjectBase::operator delete(void* block)
{
    MemoryManager::Free(block);
}

RValue* PTObjectBase::GetVariable(int32_t id)
{
    VariableMap* map = EnsureMap(this);
    RValue* value = FindInMap(map, id);
    if (!value && m_prototype) value = FindInMap(m_prototype->m_variables, id);
    if (!value) {
        value = NewNode(map, id, m_defaultKind);
        VariableMap_Insert(map, id, value);
    }
    if (RValue_IsAccessor(value)) {
        auto* read = static_cast<RValue*>(TempValueArena_Alloc(sizeof(RValue)));
        RValue_MakeUndefined(read);
        RValue_GetElement(read, value, this, ARRAY_INDEX_NONE, false, false);
        return read;
    }
    return value;
}

RValue* PTObjectBase::GetOrCreateVariable(int32_t id)
{
    VariableMap* map = EnsureMap(this);
    if (RValue* own = FindInMap(map, id)) return own;
    RValue* node = NewNode(map, id, m_defaultKind);
    if (m_prototype)
        if (const RValue* inherited = FindInMap(m_prototype->m_variables, id)) RValue_CopyWithBarrier(node, inherited);
    VariableMap_Insert(map, id, node);
    return node;
}

bool PTObjectBase::MarkSelf(uint32_t* bitmap, int32_t capacity)
{
    const uint32_t epoch = ObjectTable_Birth().epoch;
    if (m_markEpoch >= epoch) return false;
    m_markEpoch = epoch;
    m_flags &= ~OBJECT_FLAG_DISPOSED;
    if (bitmap && m_objectSlot >= 0 && m_objectSlot < capacity) bitmap[m_objectSlot >> 5] |= 1u << (m_objectSlot & 31);
    return true;
}

bool PTObjectBase::Mark(uint32_t* bitmap, int32_t capacity)
{
    if (!GCMark_TakePermission(this) || !MarkSelf(bitmap, capacity)) return false;
    if (m_kind == OBJECT_KIND_SCRIPTREF) {
        auto* method = static_cast<CScriptRef*>(this);
        GC_MarkValue(&method->m_enclosingScope, this);
        GC_MarkValue(&method->m_boundSelf, this);
        GC_MarkObject(method->m_static, false, this);
    }
    GC_MarkObject(m_prototype, false, this);
    GCMark_QueueMembers(this);
    if (m_slots)
        for (int32_t i = 0; i < m_slotCount; ++i) GC_MarkValue(&m_slots[i], this);
    for (uint32_t i = 0; i < m_weakRefCount; ++i) GC_MarkObject(m_weakRefs[i], false, this);
    return true;
}

void PTObjectBase::MarkChildren(uint32_t* bitmap, int32_t capacity)
{
    if (m_prototype) m_prototype->MarkSelf(bitmap, capacity);
    MarkMembersOneLevel(this, bitmap, capacity);
}

void PTObjectBase::Free(bool keepSmallMap)
{
    DropWeakRefs();
    FreeVariableStorage(keepSmallMap, nullptr);
}

void PTObjectBase::FreeVariables(bool keepSmallMap, DeferredFreeLists* deferLists)
{
    FreeVariableStorage(keepSmallMap, deferLists);
}

void PTObjectBase::DropWeakRefs()
{
    for (uint32_t i = 0; i < m_weakRefCount; ++i) m_weakRefs[i]->m_target = nullptr;
    MemoryManager::Free(m_weakRefs);
    m_weakRefs = nullptr;
    m_weakRefCount = 0;
}

void PTObjectBase::GetDisposeMethod(RValue* result)
{
    RValue_MakeUnset(result);
    if (!s_hooks.gameRunning || !s_hooks.gameRunning()) return;
    if (const RValue* method = PTObjectBase_FindMember(this, DISPOSE_MEMBER_NAME))
        RValue_CopyWithBarrier(result, method);
}

RValue* PTObjectBase::GetOrCreateSlot(int32_t id)
{
    // A global made at run time has an id past the flat array; it lives in the map instead.
    if (HasSlot(this, id)) return &m_slots[id];
    return FindOrCreateVariable(id);
}

RValue* PTObjectBase::FindVariable(int32_t id)
{
    return FindInMap(EnsureMap(this), id);
}

RValue* PTObjectBase::FindOrCreateVariable(int32_t id)
{
    VariableMap* map = EnsureMap(this);
    if (RValue* value = FindInMap(map, id)) return value;
    return AddNewVariable(id);
}

RValue* PTObjectBase::AddNewVariable(int32_t id)
{
    VariableMap* map = EnsureMap(this);
    RValue* node = NewNode(map, id, m_defaultKind);
    VariableMap_Insert(map, id, node);
    return node;
}

namespace {
thread_local MemberReservationScope* t_reservationScope = nullptr;
} // namespace

MemberReservationScope::MemberReservationScope(PTObjectBase* object) : m_outer(t_reservationScope), m_object(object)
{
    t_reservationScope = this;
}

MemberReservationScope::~MemberReservationScope()
{
    t_reservationScope = m_outer;
}

uint32_t MemberReservationScope::Reserved() const
{
    return m_reserved;
}

void PTObjectBase_ReserveMembers(PTObjectBase* object, int32_t count)
{
    if (!object || count <= 0) return;
    if (MemberReservationScope* scope = t_reservationScope; scope && scope->m_object == object)
        scope->m_reserved = std::max(scope->m_reserved, uint32_t(count));
    // An insertion grows the map once count has passed the threshold: threshold + 1 members fit.
    uint32_t capacity = VARIABLE_MAP_INITIAL_CAPACITY;
    while (VariableMap_Threshold(capacity) + 1 < uint32_t(count)) capacity *= 2;
    VariableMap* old = object->m_variables;
    // The members there stay where they are (members read before keep pointing at their values):
    // only the entries grow.
    if (old && old->count > 0) return VariableMap_Reserve(old, capacity);
    // An empty map with slots enough (a constructor's, PTObjectBase_ReserveSlots) only grows its
    // table, as a map made at that size would start.
    if (old && old->slotRoom >= uint32_t(count)) return VariableMap_Reserve(old, capacity);
    // Else it is made anew with a slot of its block for every member to come.
    VariableMap* map = VariableMap_Create(capacity, uint32_t(count));
    if (old) {
        map->deleteHook = old->deleteHook;
        VariableMap_Destroy(old);
    }
    object->m_variables = map;
}

void PTObjectBase_ReserveSlots(PTObjectBase* object, uint32_t count)
{
    VariableMap* old = object->m_variables;
    if (count <= VARIABLE_MAP_DEFAULT_SLOTS || (old && (old->count > 0 || old->slotRoom >= count))) return;
    VariableMap* map = VariableMap_Create(VARIABLE_MAP_INITIAL_CAPACITY, count);
    if (old) {
        map->deleteHook = old->deleteHook;
        VariableMap_Destroy(old);
    }
    object->m_variables = map;
}

RValue* PTObjectBase::FindValueByName(const char* name)
{
    const int32_t id = Code_Variable_Find(this, name);
    return id < 0 ? nullptr : GetOrCreateSlot(id);
}

RValue* PTObjectBase::FindOrCreateValueByName(const char* name)
{
    const int32_t id = Code_Variable_FindOrAdd(name);
    return id < 0 ? nullptr : GetOrCreateSlot(id);
}

bool PTObjectBase::HasMember(const char* name)
{
    if (!m_variables) return false;
    const int32_t id = Code_Variable_Find(this, name);
    if (id < 0) return false;
    const RValue* value = FindInMap(m_variables, id);
    return value && value->Kind() != VALUE_UNSET;
}

void PTObjectBase::AddString(const char* name, const char* text, uint32_t propertyFlags)
{
    if (RValue* member = AdderTarget(this, name)) {
        RValue_MakeString(member, text);
        member->flags = propertyFlags;
    }
}

void PTObjectBase::AddValue(const char* name, const RValue* value, uint32_t propertyFlags)
{
    if (!IsExtensible()) return;
    AddValueById(Code_Variable_FindOrAdd(name), value, propertyFlags);
}

void PTObjectBase::AddValueById(int32_t id, const RValue* value, uint32_t propertyFlags)
{
    if (!IsExtensible() || id < 0) return;
    // The value may be the member itself or live inside what the member owns: take the new
    // references before the old content goes.
    RValue copy;
    {
        GCParentScope parent(this);
        RValue_CopyWithBarrier(&copy, value);
    }
    RValue* member = GetOrCreateSlot(id);
    RValue_Free(member);
    *member = copy;
    member->flags = propertyFlags;
}

void PTObjectBase::AddInt(const char* name, int32_t value, uint32_t propertyFlags)
{
    AddReal(name, double(value), propertyFlags);
}

void PTObjectBase::AddReal(const char* name, double value, uint32_t propertyFlags)
{
    if (RValue* member = AdderTarget(this, name)) {
        RValue_MakeReal(member, value);
        member->flags = propertyFlags;
    }
}

void PTObjectBase::AddObject(const char* name, PTObjectBase* object, uint32_t propertyFlags)
{
    if (RValue* member = AdderTarget(this, name)) {
        member->SetObject(object);
        member->flags = propertyFlags;
        GCWriteBarrier(this, object);
    }
}

void PTObjectBase::AddPtr(const char* name, void* pointer, uint32_t propertyFlags)
{
    if (RValue* member = AdderTarget(this, name)) {
        RValue_MakePtr(member, pointer);
        member->flags = propertyFlags;
    }
}

void PTObjectBase::AddInt64(const char* name, int64_t value, uint32_t propertyFlags)
{
    if (RValue* member = AdderTarget(this, name)) Store(member, VALUE_INT64, uint64_t(value), propertyFlags);
}

void PTObjectBase::AddBool(const char* name, bool value, uint32_t propertyFlags)
{
    if (RValue* member = AdderTarget(this, name)) {
        RValue_MakeBool(member, value);
        member->flags = propertyFlags;
    }
}

void PTObjectBase::AddWeakRef(CWeakRef* weakRef)
{
    TWL_ASSERT(weakRef->m_target == this, "a weak reference joins the list of its own target");
    TWL_ASSERT(std::find(m_weakRefs, m_weakRefs + m_weakRefCount, weakRef) == m_weakRefs + m_weakRefCount,
               "a weak reference is in its target's list once");
    const size_t bytes = size_t(m_weakRefCount + 1) * sizeof(CWeakRef*);
    m_weakRefs = static_cast<CWeakRef**>(MemoryManager_ReAlloc(m_weakRefs, bytes));
    m_weakRefs[m_weakRefCount++] = weakRef;
    GCWriteBarrier(this, weakRef);
}

void PTObjectBase::FreeVariableStorage(bool keepSmallMap, DeferredFreeLists* deferLists)
{
    if (m_slots) {
        for (int32_t i = 0; i < m_slotCount; ++i) ReleaseNodeValue(&m_slots[i]);
        MemoryManager::Free(m_slots);
        m_slots = nullptr;
        m_slotCount = 0;
        m_slotCapacity = 0;
    }
    if (m_variables) {
        VariableMap* map = m_variables;
        for (uint32_t i = 0; i < map->capacity; ++i) {
            VariableMapEntry& entry = map->entries[i];
            if (entry.hash == 0) continue;
            RValue* node = entry.node;
            entry = VariableMapEntry{};
            const RValueKind kind = node->Kind();
            const bool inBlock = VariableMap_OwnsNode(map, node);
            if (deferLists && (kind == VALUE_STRING || kind == VALUE_ARRAY)) {
                // A slot of the block is handed out again as soon as the object is: the main
                // thread releases a copy of its value instead.
                if (inBlock) {
                    deferLists->values.push_back(*node);
                    RValue_MakeUndefined(node);
                } else {
                    deferLists->releases.push_back({node, 1});
                }
                continue;
            }
            ReleaseNodeValue(node);
            if (inBlock) continue;
            if (deferLists)
                deferLists->nodes.push_back(node);
            else
                ValueNodePool_Recycle(node);
        }
        map->count = 0;
        VariableMap_ResetSlots(map);
        if (!keepSmallMap || map->capacity > VARIABLE_MAP_INITIAL_CAPACITY) {
            VariableMap_Destroy(map);
            m_variables = nullptr;
        }
    }
    m_prototype = nullptr;
}

void RValue_CopyWithBarrier(RValue* dest, const RValue* src)
{
    RValue_CopyWithRef(dest, src);
}

void Struct_SetClassName(PTObjectBase* object, const char* name)
{
    if (!object || (object->m_flags & OBJECT_FLAG_CLASS_NAME_SET)) return;
    object->m_className = name;
    object->m_flags |= OBJECT_FLAG_CLASS_NAME_SET;
}

RValue* PTObjectBase_FindMember(PTObjectBase* object, const char* name, bool* found)
{
    RValue* member = PTObjectBase_FindMemberById(object, object ? Code_Variable_Find(object, name) : -1);
    if (found) *found = member != nullptr;
    return member;
}

RValue* PTObjectBase_FindMemberById(PTObjectBase* object, int32_t id)
{
    if (!object || id < 0) return nullptr;
    RValue* member = OwnMember(object, id);
    if (!member && object->m_prototype) member = OwnMember(object->m_prototype, id);
    return member;
}

RValue PTObjectBase_GetDisposeMethod(PTObjectBase* object)
{
    RValue method;
    object->GetDisposeMethod(&method);
    return method;
}

void PTObjectBase_DropWeakRefs(PTObjectBase* object)
{
    object->DropWeakRefs();
}

PTObjectBase* SharedPrototype(RootHeldObject* held, const char* className, BuiltinFunction toString)
{
    PTObjectBase* prototype = held->Get();
    if (prototype) return prototype;
    prototype = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    prototype->m_className = className;
    // Held first: the toString method below is a method, and methods ask for their prototype.
    held->Hold(prototype);
    if (BuiltinFunction text = toString ? toString : ObjectModel_Hooks().structToString.get()) {
        auto* method = new CScriptRef();
        method->m_callBuiltin = text;
        method->m_functionName = "toString";
        prototype->AddObject("toString", method, 6);
    }
    return prototype;
}

PTObjectBase* PTObjectBase_PlainPrototype()
{
    static RootHeldObject s_held;
    return SharedPrototype(&s_held, "[[Object]]");
}

void PTObjectBase_MakePlainObject(PTObjectBase* object)
{
    const ObjectModelHooks& hooks = ObjectModel_Hooks();
    PTObjectBase* prototype = PTObjectBase_PlainPrototype();
    object->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    object->m_className = "Object";
    object->m_getOwnProperty = hooks.getOwnProperty.get();
    object->m_deleteProperty = hooks.deleteProperty.get();
    object->m_put = hooks.put.get();
    object->m_prototype = prototype;
    GCWriteBarrier(object, prototype);
}
