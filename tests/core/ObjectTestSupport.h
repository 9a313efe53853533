#pragma once
// Test support for collected objects: frees what a test registered through the deletion path
// the collector uses, so that the leak checker sees nothing left behind.

#include <vector>

#include "core/GCMark.h"
#include "core/ObjectBase.h"
#include "core/ObjectTable.h"
#include "core/RValue.h"
#include "core/ScriptRef.h"

// Stands in for a full collection at the end of a test: every object registered after the
// scope began is freed with FreeObject, then the parked ones are deleted. Objects the runtime
// keeps for the whole run (the shared prototypes) are made before the scope looks.
class ObjectSweepScope {
public:
    ObjectSweepScope()
    {
        GetMethodPrototype();
        PTObjectBase plain;
        PTObjectBase_MakePlainObject(&plain);
        for (int32_t i = 0; i < ObjectTable_Capacity(); ++i)
            if (ObjectTable_At(i)) m_before.push_back(ObjectTable_At(i));
    }
    ~ObjectSweepScope()
    {
        ClearMarkQueue();
        std::vector<PTObjectBase*> dead;
        for (int32_t i = 0; i < ObjectTable_Capacity(); ++i) {
            PTObjectBase* object = ObjectTable_At(i);
            if (object && !Existed(object)) dead.push_back(object);
        }
        for (PTObjectBase* object : dead) FreeObject(object, false);
        ProcessDeferredDeletes(nullptr, nullptr);
    }
    ObjectSweepScope(const ObjectSweepScope&) = delete;
    ObjectSweepScope& operator=(const ObjectSweepScope&) = delete;

    static void ClearMarkQueue()
    {
        for (PTObjectBase* object : GC_MarkQueue()) object->m_flags &= ~OBJECT_FLAG_ON_MARK_STACK;
        GC_MarkQueue().clear();
    }

private:
    bool Existed(PTObjectBase* object) const
    {
        for (PTObjectBase* old : m_before)
            if (old == object) return true;
        return false;
    }
    std::vector<PTObjectBase*> m_before;
};

inline RValue ObjectValueOf(PTObjectBase* object)
{
    RValue v;
    v.pObj = object;
    v.flags = 0;
    v.kind = VALUE_OBJECT;
    return v;
}
