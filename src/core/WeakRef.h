#pragma once
// CWeakRef: a reference that does not keep its target alive (object kind 6).
//
// Invariant: m_target is null or an object whose weak-reference list holds this weak reference
// exactly once; the pair changes only through SetTarget, AddWeakRef and the DropWeakRefs
// operations.

#include "core/SelfDeletingObject.h"

class CWeakRef : public SelfDeletingObject {
public:
    // Registered, kind 6, a plain struct of class "WeakRef" with the accessor member "ref".
    CWeakRef();
    ~CWeakRef() override;

    void Free(bool keepSmallMap) override;
    void DropWeakRefs() override;

    // Leaves the list of the old target, if any; the caller then adds it to the new target's
    // list with AddWeakRef.
    static void SetTarget(CWeakRef* weakRef, PTObjectBase* target);

    // The target while it lives: null once it is gone, and already while the collector sweeping
    // it has found it unreachable (so scripts can never reach it again).
    PTObjectBase* LiveTarget() const;

    PTObjectBase* m_target = nullptr;
};

// The getter behind "ref": the target as an object value, or undefined once it is gone.
RValue* WeakRef_GetRef(PTObjectBase* self, PTObjectBase* other, RValue* result, int argc, RValue** args);
