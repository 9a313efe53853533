#include "core/ObjectContainer.h"

#include <algorithm>
#include <bit>

#include "core/GC.h"
#include "core/GCMark.h"
#include "core/ObjectTable.h"
#include "core/RValue.h"

namespace {

constexpr uint32_t kInitialCapacity = 8;

GCObjectContainer* s_root = nullptr;
// Counts changes of the root container, so that an object held by an earlier root is known stale.
uint64_t s_rootEpoch = 1;

// The capacity a set of count entries shrinks to: load about 0.6, never below the start size.
uint32_t ShrunkCapacity(uint32_t count)
{
    const auto wanted = std::max(uint32_t(double(count) * 1.6666666), kInitialCapacity);
    return std::bit_ceil(wanted);
}

} // namespace

GCObjectContainer::GCObjectContainer()
{
    PointerSet_Init(&m_set, kInitialCapacity);
    ObjectTable_Enter(this);
    m_kind = OBJECT_KIND_CONTAINER;
}

GCObjectContainer::~GCObjectContainer()
{
    PointerSet_Destroy(&m_set);
    if (s_root == this) s_root = nullptr;
}

bool GCObjectContainer::Mark(uint32_t* bitmap, int32_t capacity)
{
    if (!PTObjectBase::Mark(bitmap, capacity)) return false;
    PointerSet_ForEach(&m_set,
                       [this](void* object) { GC_MarkObject(static_cast<PTObjectBase*>(object), false, this); });
    return true;
}

GCObjectContainer* ObjectContainer_Root()
{
    return s_root;
}

GCObjectContainer* ObjectContainer_CreateRoot()
{
    s_root = new GCObjectContainer();
    RootHeldObjects_Forget();
    if (GlobalObject) GlobalObject->AddObject("ObjectContainer", s_root, MEMBER_ATTRIBUTES_DEFAULT);
    return s_root;
}

void ObjectContainer_ClearRoot()
{
    s_root = nullptr;
    RootHeldObjects_Forget();
}

void ObjectContainer_Add(PTObjectBase* object)
{
    if (!s_root) return;
    PointerSet_InsertNonNull(&s_root->m_set, object);
    GCWriteBarrier(s_root, object);
}

void ObjectContainer_Reserve(uint32_t count)
{
    if (s_root) PointerSet_Reserve(&s_root->m_set, count);
}

void ObjectContainer_Remove(PTObjectBase* object)
{
    if (!s_root) return;
    // An instance's physics body goes with it; instances and physics arrive with the runner.
    PointerSet* set = &s_root->m_set;
    PointerSet_Remove(set, object);
    if (set->capacity > 4 * set->count) {
        const uint32_t capacity = ShrunkCapacity(set->count);
        if (capacity < set->capacity) PointerSet_Rebuild(set, capacity);
    }
}

void RootHeldObjects_Forget()
{
    ++s_rootEpoch;
}

PTObjectBase* RootHeldObject::Get() const
{
    return m_rootEpoch == s_rootEpoch ? m_object : nullptr;
}

void RootHeldObject::Hold(PTObjectBase* object)
{
    m_object = object;
    m_rootEpoch = s_rootEpoch;
    ObjectContainer_Add(object);
}
