#pragma once
// LayerFX: the effect value a room layer holds (an effect instance, or undefined) and the
// collector proxy through which that value stays reachable.
//
// Invariants: the proxy exists from the first object value stored until the slot dies, and sits
// in the root container all that time; its back pointer is cleared before the slot goes.
// Main thread only.

#include "core/ObjectBase.h"
#include "core/RValue.h"

struct LayerFXSlot;

class LayerFX_GCProxy : public PTObjectBase {
public:
    explicit LayerFX_GCProxy(LayerFXSlot* slot);

    bool Mark(uint32_t* bitmap, int32_t capacity) override;
    void Free(bool keepSmallMap) override;
    void FreeVariables(bool keepSmallMap, DeferredFreeLists* deferLists) override;

    LayerFXSlot* m_slot; // null once the slot has let it go
};

struct LayerFXSlot {
    LayerFXSlot() { RValue_MakeUndefined(&value); }
    ~LayerFXSlot();
    LayerFXSlot(const LayerFXSlot&) = delete;
    LayerFXSlot& operator=(const LayerFXSlot&) = delete;

    // Releases the old value and keeps a referenced copy of the new one.
    void Set(const RValue& newValue);
    const RValue& Get() const { return value; }

    RValue value;
    LayerFX_GCProxy* proxy = nullptr;
    // Whether the room effects were made for this layer already.
    bool created = false;
};
