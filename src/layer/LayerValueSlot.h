#pragma once
// LayerValueSlot: a value a room layer holds that the collector must see (its effect instance, a
// method given as its begin or end script), and the collector proxy through which it stays
// reachable.
//
// Invariants: the proxy exists from the first object value stored until the slot dies, and sits
// in the root container all that time; its back pointer is cleared before the slot goes.
// Main thread only.

#include "core/GCProxy.h"
#include "core/ObjectBase.h"
#include "core/RValue.h"

struct LayerValueSlot;

class LayerValue_GCProxy : public GCProxy {
public:
    explicit LayerValue_GCProxy(LayerValueSlot* slot);

    bool Mark(uint32_t* bitmap, int32_t capacity) override;

    LayerValueSlot* m_slot; // null once the slot has let it go
};

struct LayerValueSlot {
    LayerValueSlot() { RValue_MakeUndefined(&value); }
    ~LayerValueSlot();
    LayerValueSlot(const LayerValueSlot&) = delete;
    LayerValueSlot& operator=(const LayerValueSlot&) = delete;

    // Releases the old value and keeps a referenced copy of the new one.
    void Set(const RValue& newValue);
    const RValue& Get() const { return value; }

    RValue value;
    LayerValue_GCProxy* proxy = nullptr;
};
