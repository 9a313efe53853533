#pragma once
// GCObjectContainer: the root set of runner-owned objects that the collector treats as
// reachable (object kind 7).
//
// Invariant: there is one root container, stored in the global object as "ObjectContainer";
// before it exists, adding and removing do nothing.

#include "core/PointerSet.h"
#include "core/SelfDeletingObject.h"

class GCObjectContainer : public SelfDeletingObject {
public:
    // Registered, kind 7, an empty set of capacity 8.
    GCObjectContainer();
    ~GCObjectContainer() override;

    bool Mark(uint32_t* bitmap, int32_t capacity) override;

    PointerSet m_set;
};

// The root container, or null before the data file's main pass made it.
GCObjectContainer* ObjectContainer_Root();
// Makes the root container and stores it in the global object (which must exist).
GCObjectContainer* ObjectContainer_CreateRoot();
// Forgets the root container (the global roots are cleared at shutdown).
void ObjectContainer_ClearRoot();

void ObjectContainer_Add(PTObjectBase* object);
// Makes room for count objects about to be added (a room's instances read from a saved game).
void ObjectContainer_Reserve(uint32_t count);

// An object made once, on first use, and kept alive by the root container (the shared
// prototypes). Once the roots are released or replaced the collector may free it, so it counts
// as missing and is made again rather than used after it was freed.
class RootHeldObject {
public:
    // The object, or null when it was not made under the current root container.
    PTObjectBase* Get() const;
    // Adds object to the root container and remembers it under the current root.
    void Hold(PTObjectBase* object);

private:
    PTObjectBase* m_object = nullptr;
    uint64_t m_rootEpoch = 0;
};

// Forgets every held object, so that each is made again on its next use: the root container
// does this itself when it is made or released; a test does it after freeing what it made.
void RootHeldObjects_Forget();
// Shrinks the set when its capacity exceeds 4 x count.
void ObjectContainer_Remove(PTObjectBase* object);
