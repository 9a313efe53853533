/*
 * Ties a stored script value to the collector through a proxy that marks it, made when the first
 * object arrives and detached by the destructor.
 */
#include "layer/LayerValueSlot.h"

#include "core/GC.h"
#include "core/GCMark.h"
#include "core/ObjectContainer.h"
#include "core/ObjectTable.h"

LayerValue_GCProxy::LayerValue_GCProxy(LayerValueSlot* slot) : m_slot(slot)
{}

bool LayerValue_GCProxy::Mark(uint32_t* bitmap, int32_t capacity)
{
    if (!PTObjectBase::Mark(bitmap, capacity)) return false;
    if (m_slot != nullptr) GC_MarkValue(&m_slot->value, this);
    return true;
}

LayerValueSlot::~LayerValueSlot()
{
    if (proxy != nullptr) {
        // The proxy can outlive the slot, and Mark skips a null slot.
        proxy->m_slot = nullptr;
        ObjectContainer_Remove(proxy);
        proxy = nullptr;
    }
    RValue_Free(&value);
    RValue_MakeUndefined(&value);
}

void LayerValueSlot::Set(const RValue& newValue)
{
    if (newValue.Kind() == VALUE_OBJECT && proxy == nullptr) proxy = new LayerValue_GCProxy(this);
    GCParentScope parent(proxy != nullptr ? proxy : GlobalObject);
    RValue copy;
    // Copying before the old value is freed keeps a call with the slot's own value working.
    RValue_CopyWithRef(&copy, &newValue);
    RValue_Free(&value);
    value = copy;
}
