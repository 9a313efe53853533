#include "core/WeakRef.h"

#include "core/Array.h"
#include "core/Error.h"
#include "core/GC.h"
#include "core/MemoryManager.h"
#include "core/ObjectContainer.h"
#include "core/ObjectTable.h"
#include "core/RValue.h"

namespace {

// The getter's index argument when the member is read as a whole.
constexpr int64_t kNoIndex = int64_t(ARRAY_INDEX_NONE);

// Takes weakRef out of target's list; the last entry fills the hole.
void LeaveList(PTObjectBase* target, CWeakRef* weakRef)
{
    for (uint32_t i = 0; i < target->m_weakRefCount; ++i) {
        if (target->m_weakRefs[i] != weakRef) continue;
        target->m_weakRefs[i] = target->m_weakRefs[--target->m_weakRefCount];
        return;
    }
}

// Every weak reference's "ref" is the same getter with nothing bound, which nothing can change,
// so they share one accessor that the root container holds. Without a root container each gets
// its own: nothing would keep a shared one alive once its weak references were gone.
PTObjectBase* RefAccessor()
{
    static RootHeldObject s_shared;
    if (PTObjectBase* shared = s_shared.Get()) return shared;
    PTObjectBase* accessor = MakePropertyObject(nullptr, WeakRef_GetRef, nullptr);
    if (ObjectContainer_Root()) s_shared.Hold(accessor);
    return accessor;
}

} // namespace

CWeakRef::CWeakRef()
{
    ObjectTable_Enter(this);
    m_kind = OBJECT_KIND_WEAKREF;
    PTObjectBase_MakePlainObject(this);
    m_className = "WeakRef";
    if (IsExtensible()) AddObject("ref", RefAccessor(), 0);
}

CWeakRef::~CWeakRef()
{
    // Freeing drops the target first; this covers a weak reference deleted any other way, which
    // would otherwise stay in its target's list.
    if (m_target) LeaveList(m_target, this);
    m_target = nullptr;
}

void CWeakRef::Free(bool keepSmallMap)
{
    DropWeakRefs();
    SelfDeletingObject::Free(keepSmallMap);
}

void CWeakRef::DropWeakRefs()
{
    if (m_target) {
        LeaveList(m_target, this);
        m_target = nullptr;
    }
    PTObjectBase::DropWeakRefs();
}

void CWeakRef::SetTarget(CWeakRef* weakRef, PTObjectBase* target)
{
    // Also when the target stays the same: the caller adds the weak reference again, and a
    // second entry would outlive the weak reference in the target's list.
    if (weakRef->m_target) LeaveList(weakRef->m_target, weakRef);
    weakRef->m_target = target;
}

RValue* WeakRef_GetRef(PTObjectBase* self, PTObjectBase* /*other*/, RValue* result, int argc, RValue** args)
{
    RValue_Free(result);
    RValue_MakeUndefined(result);
    if (argc >= 1 && args[0]->Kind() == VALUE_INT64 && args[0]->AsInt64() != kNoIndex) {
        Error_RaiseMessage("trying to index a property which is not an array");
        return result;
    }
    auto* weakRef = self && self->m_kind == OBJECT_KIND_WEAKREF ? static_cast<CWeakRef*>(self) : nullptr;
    if (PTObjectBase* target = weakRef ? weakRef->LiveTarget() : nullptr) RValue_MakeObject(result, target);
    return result;
}

PTObjectBase* CWeakRef::LiveTarget() const
{
    return m_target && !GC_IsCondemned(m_target) ? m_target : nullptr;
}
