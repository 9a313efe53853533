#pragma once
// Test support for collected objects: frees what a test registered through the deletion path
// the collector's sweep uses, so that the leak checker sees nothing left behind.

#include <algorithm>
#include <vector>

#include "core/GC.h"
#include "core/GCMark.h"
#include "core/ObjectBase.h"
#include "core/ObjectContainer.h"
#include "core/ObjectTable.h"
#include "core/RValue.h"
#include "core/ScriptRef.h"

// What a sweep scope does with the arrays registered inside it: leave them to the test that
// made them (which deletes them itself), or free them with everything else.
enum class SweptArrays { LeftToTheirMaker, Collected };

// Stands in for a full collection at the end of a test: every object registered after the
// scope began is freed the way the sweep frees dead objects (arrays last, once every other
// object has released its counts on them), then the parked ones are deleted. Objects the
// runtime keeps for the whole run (the shared prototypes) are made before the scope looks.
class ObjectSweepScope {
public:
    explicit ObjectSweepScope(SweptArrays arrays = SweptArrays::LeftToTheirMaker) : m_arrays(arrays)
    {
        for (int32_t i = 0; i < ObjectTable_Capacity(); ++i)
            if (ObjectTable_At(i)) m_before.push_back(ObjectTable_At(i));
        // Searched for every entry of the table at the end: a table that earlier tests grew to
        // millions of entries, searched linearly, took minutes.
        std::sort(m_before.begin(), m_before.end());
    }
    ~ObjectSweepScope()
    {
        GC_Reset();
        std::vector<PTObjectBase*> dead;
        for (int32_t i = 0; i < ObjectTable_Capacity(); ++i) {
            PTObjectBase* object = ObjectTable_At(i);
            if (!object || Existed(object)) continue;
            if (object->m_kind == OBJECT_KIND_ARRAY && m_arrays == SweptArrays::LeftToTheirMaker) continue;
            dead.push_back(object);
        }
        for (PTObjectBase* object : dead) GC_FreeDeadObject(object);
        GC_ProcessDecrefLists();
        ProcessDeferredDeletes(nullptr, nullptr);
        // The shared prototypes may have been made, and so freed, in this scope.
        RootHeldObjects_Forget();
    }
    ObjectSweepScope(const ObjectSweepScope&) = delete;
    ObjectSweepScope& operator=(const ObjectSweepScope&) = delete;

    static void ClearMarkQueue() { GCMark_Reset(); }

    // The shared prototype of plain structs.
    static PTObjectBase* PlainPrototype()
    {
        PTObjectBase plain;
        PTObjectBase_MakePlainObject(&plain);
        return plain.m_prototype;
    }

private:
    bool Existed(PTObjectBase* object) const
    {
        return std::binary_search(m_before.begin(), m_before.end(), object);
    }
    SweptArrays m_arrays;
    std::vector<PTObjectBase*> m_before;
};

inline RValue ObjectValueOf(PTObjectBase* object)
{
    RValue v;
    v.pObj = object;
    v.flags = 0;
    v.kind = object && object->m_kind == OBJECT_KIND_ARRAY ? VALUE_ARRAY : VALUE_OBJECT;
    return v;
}
