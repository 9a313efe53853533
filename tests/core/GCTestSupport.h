#pragma once
// Test support for the collector tests: a collector world (global object, root container,
// settings, thread), the checked frame step, and weak-reference probes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ObjectTestSupport.h"
#include "core/GC.h"
#include "core/GCThread.h"
#include "core/ObjectContainer.h"
#include "core/WeakRef.h"

// Where dead objects' members are freed: on the main thread (thread mode off), in thread mode
// by the main thread standing in for a thread that was never started, or on the real thread.
enum class CollectorThreading { Off, Inline, Thread };

inline const char* ThreadingName(CollectorThreading threading)
{
    switch (threading) {
    case CollectorThreading::Off:
        return "thread mode off";
    case CollectorThreading::Inline:
        return "thread mode, no thread";
    case CollectorThreading::Thread:
        return "collector thread";
    }
    return "?";
}

// The roots as the data file's load leaves them: a global object and a root container in
// generation 4, then births in generation 0.
// Declare it after an ObjectSweepScope, which frees the world's objects once it has gone
// (CollectorTestScope holds the pair).
class CollectorWorld {
public:
    explicit CollectorWorld(CollectorThreading threading = CollectorThreading::Off)
        : m_savedGlobal(GlobalObject), m_savedHooks(ObjectModel_Hooks()), m_savedThreadMode(GC_ThreadMode())
    {
        // Objects from before the world (the shared prototypes, and whatever earlier tests in
        // the process left, such as the structs their raised errors made) are kept: freeing them
        // would let new objects take their addresses, which the enclosing sweep scope takes for
        // old objects. They count as loaded with the game, in the oldest generation, so that
        // only the world's own births fill the young generations, their remembered sets and
        // their collections, whatever ran before.
        std::vector<PTObjectBase*> earlier;
        for (int32_t i = 0; i < ObjectTable_Capacity(); ++i)
            if (PTObjectBase* object = ObjectTable_At(i)) earlier.push_back(object);
        for (PTObjectBase* object : earlier) object->m_generation = GC_GENERATIONS - 1;
        m_earlier = int32_t(earlier.size());
        GC_Reset();
        // And they sit at the bottom of a table of the size a fresh process would have: the holes
        // earlier tests left (a table grown to a million entries and emptied, a free stack in any
        // order) spread the world's young objects across it, so that how far a sweep got in a
        // step, or how much work a young collection owed, depended on what ran before.
        ObjectTable_PackForTests(); // rebuilds the generations' ranges from the objects' generations
        GC_SetGenerational(true);
        GC_SetHeadless(false);
        GC_SetEnabled(true);
        GC_SetTargetFrameTime(100);
        GC_RequestThreadMode(threading == CollectorThreading::Thread);
        GC_SetAllocGeneration(4);
        GlobalObject = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        ObjectContainer_CreateRoot();
        for (PTObjectBase* object : earlier) ObjectContainer_Add(object);
        GC_SetAllocGeneration(0);
        // A fast frame keeps the thread's sleeps short, so forced steps do not wait long for it.
        GCThread_SetFrameRateSource([] { return 1000.0; });
        GC_Init();
        if (threading == CollectorThreading::Inline) GC_RequestThreadMode(true);
    }
    ~CollectorWorld()
    {
        GCThread_Stop();
        GC_ReleaseRoots();
        GC_RequestThreadMode(m_savedThreadMode);
        GC_RootHooks() = GCRootHooks{};
        GCThread_SetFrameRateSource(nullptr);
        ObjectModel_Hooks() = m_savedHooks;
        GlobalObject = m_savedGlobal;
    }
    CollectorWorld(const CollectorWorld&) = delete;
    CollectorWorld& operator=(const CollectorWorld&) = delete;

    // How many objects from before the world it keeps in the oldest generation.
    int32_t Earlier() const { return m_earlier; }

private:
    int32_t m_earlier = 0;
    PTObjectBase* m_savedGlobal;
    ObjectModelHooks m_savedHooks;
    bool m_savedThreadMode;
};

// A collector world inside a sweep scope that frees everything the world made, arrays too.
class CollectorTestScope {
public:
    explicit CollectorTestScope(CollectorThreading threading = CollectorThreading::Off) : m_world(threading) {}

    const CollectorWorld& World() const { return m_world; }

private:
    ObjectSweepScope m_sweep{SweptArrays::Collected};
    CollectorWorld m_world;
};

// The heap check, where the build has it (test builds); empty when the heap is sound.
inline std::string HeapFault()
{
#ifdef RUNNER_TEST_BUILD
    return GC_CheckHeap();
#else
    return {};
#endif
}

// One collector step as a frame runs it, followed by the heap check.
inline void CheckedStep(int32_t generation = -1)
{
    GCCollectStep(generation);
    EXPECT_EQ(HeapFault(), "") << "after a step of generation " << generation;
}

// Steps (as frames would) until the collection under way, or the next one, has completed.
// Answers the number of steps taken.
inline int32_t StepUntilCollected(int32_t limit = 100000)
{
    const int32_t before = GC_CollectionCount();
    int32_t steps = 0;
    while (GC_CollectionCount() == before && steps < limit) {
        CheckedStep();
        ++steps;
    }
    return steps;
}

inline PTObjectBase* NewCollectedStruct()
{
    return AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
}

// A chain of length young structs hung from holder under name, each the next one's "next";
// answers the last.
inline PTObjectBase* HangChain(PTObjectBase* holder, const char* name, int length)
{
    PTObjectBase* last = NewCollectedStruct();
    holder->AddObject(name, last, MEMBER_ATTRIBUTES_DEFAULT);
    for (int i = 1; i < length; ++i) {
        PTObjectBase* next = NewCollectedStruct();
        last->AddObject("next", next, MEMBER_ATTRIBUTES_DEFAULT);
        last = next;
    }
    return last;
}

// A struct at a higher table index than slot (indices come from a free stack, not in order);
// the structs skipped on the way are garbage.
inline PTObjectBase* NewCollectedStructAbove(int32_t slot)
{
    PTObjectBase* object = NewCollectedStruct();
    while (object->m_objectSlot <= slot) object = NewCollectedStruct();
    return object;
}

// Tells whether an object is still alive without keeping it so: a weak reference that the
// root container holds.
class Probe {
public:
    explicit Probe(PTObjectBase* target) : m_weak(new CWeakRef())
    {
        CWeakRef::SetTarget(m_weak, target);
        target->AddWeakRef(m_weak);
        ObjectContainer_Add(m_weak);
    }
    bool Alive() const { return m_weak->m_target != nullptr; }
    PTObjectBase* Target() const { return m_weak->m_target; }

private:
    CWeakRef* m_weak;
};
