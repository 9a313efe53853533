#pragma once
// SelfDeletingObject: the base of the collected objects that nothing owns but the collector
// (proxies, weak references, the root container, filters and effects, skins, nine-slice
// settings, sequence objects). Freeing one, on the main thread or on the collector thread,
// empties its members and deletes it; it is never parked for reuse.

#include "core/ObjectBase.h"

class SelfDeletingObject : public PTObjectBase {
public:
    void Free(bool keepSmallMap) override;
    void FreeVariables(bool keepSmallMap, DeferredFreeLists* deferLists) override;

protected:
    // No slot array; members live in the member map.
    SelfDeletingObject();
};
