#pragma once
// GCProxy: the base of the collected objects through which the collector sees values that a
// run-time object outside the collected heap holds (a data structure, a camera's scripts, a
// sprite's nine-slice settings, a layer's effect or method, a time source's callback). A proxy is
// entered in the object table and held by the root container from its construction; a subclass
// marks what its owner holds. Released by taking it out of the root container: the collector then
// frees it, and freeing deletes it.

#include "core/SelfDeletingObject.h"

class GCProxy : public SelfDeletingObject {
protected:
    GCProxy();
};
