#pragma once
// GCObjectContainer: the root set of runner-owned objects that the collector treats as
// reachable (object kind 7).
//
// Invariant: there is one root container, stored in the global object as "ObjectContainer";
// before it exists, adding and removing do nothing.

#include "core/ObjectBase.h"
#include "core/PointerSet.h"

class GCObjectContainer : public PTObjectBase {
public:
    // Registered, kind 7, an empty set of capacity 8.
    GCObjectContainer();
    ~GCObjectContainer() override;

    bool Mark(uint32_t* bitmap, int32_t capacity) override;
    void Free(bool keepSmallMap) override;
    void FreeVariables(bool keepSmallMap, DeferredFreeLists* deferLists) override;

    PointerSet m_set;
};

// The root container, or null before the data file's main pass made it.
GCObjectContainer* ObjectContainer_Root();
// Makes the root container and stores it in the global object (which must exist).
GCObjectContainer* ObjectContainer_CreateRoot();
// Forgets the root container (the global roots are cleared at shutdown).
void ObjectContainer_ClearRoot();

void ObjectContainer_Add(PTObjectBase* object);
// Shrinks the set when its capacity exceeds 4 x count.
void ObjectContainer_Remove(PTObjectBase* object);
