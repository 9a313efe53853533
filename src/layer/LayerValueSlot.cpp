#include "layer/LayerFX.h"

#include "core/GC.h"
#include "core/GCMark.h"
#include "core/ObjectContainer.h"
#include "core/ObjectTable.h"

LayerFX_GCProxy::LayerFX_GCProxy(LayerFXSlot* slot) : PTObjectBase(0, VALUE_UNSET), m_slot(slot)
{
    ObjectTable_Enter(this);
    m_kind = OBJECT_KIND_CONTAINER;
    ObjectContainer_Add(this);
}

bool LayerFX_GCProxy::Mark(uint32_t* bitmap, int32_t capacity)
{
    if (!PTObjectBase::Mark(bitmap, capacity)) return false;
    if (m_slot != nullptr) GC_MarkValue(&m_slot->value, this);
    return true;
}

void LayerFX_GCProxy::Free(bool keepSmallMap)
{
    FreeVariableStorage(keepSmallMap, nullptr);
    delete this;
}

void LayerFX_GCProxy::FreeVariables(bool keepSmallMap, DeferredFreeLists* deferLists)
{
    FreeVariableStorage(keepSmallMap, deferLists);
    delete this;
}

LayerFXSlot::~LayerFXSlot()
{
    if (proxy != nullptr) {
        proxy->m_slot = nullptr;
        ObjectContainer_Remove(proxy);
        proxy = nullptr;
    }
    RValue_Free(&value);
    RValue_MakeUndefined(&value);
}

void LayerFXSlot::Set(const RValue& newValue)
{
    if (newValue.Kind() == VALUE_OBJECT && proxy == nullptr) proxy = new LayerFX_GCProxy(this);
    GCParentScope parent(proxy != nullptr ? proxy : GlobalObject);
    RValue copy;
    RValue_CopyWithRef(&copy, &newValue);
    RValue_Free(&value);
    value = copy;
}
