#pragma once
// The collector's entry points that value copies use: the parent stack and the write barrier.
//
// Until the generational collector exists the switch is off: the parent stack still pushes and
// pops so that stores are bracketed correctly, and the barrier records nothing.

#include <cstdint>

class PTObjectBase;

void PushGCParent(PTObjectBase* object);
int PopGCParent(int count);
PTObjectBase* TopGCParent();
void GCWriteBarrier(PTObjectBase* parent, PTObjectBase* child);

// Pushes an object for the life of a scope; the pop survives an exception.
class GCParentScope {
public:
    explicit GCParentScope(PTObjectBase* object) { PushGCParent(object); }
    ~GCParentScope() { PopGCParent(1); }
    GCParentScope(const GCParentScope&) = delete;
    GCParentScope& operator=(const GCParentScope&) = delete;
};
