/*
 * Checks both ends of a weak reference: the target pointer held by the `CWeakRef`, and the list on
 * the target that records who points at it. Tests link the two through `PointAt`, then free one
 * side and look at what the other side still holds. Script-visible results go through `ReadRef`,
 * which runs the `ref` accessor rather than reading `m_target`, so a cleared link has to show up
 * as undefined there.
 */
#include "core/WeakRef.h"

#include <gtest/gtest.h>

#include "ObjectTestSupport.h"
#include "ValueTestSupport.h"
#include "core/Array.h"
#include "core/ValueNodePool.h"
#include "core/VariableNames.h"

namespace {

class WeakRefTest : public ::testing::Test {
protected:
    ObjectSweepScope m_sweep;

    // What a script reads as weak.ref.
    static RValue ReadRef(CWeakRef* weak) { return *weak->GetVariable(Code_Variable_FindOrAdd("ref")); }

    // Linking takes both calls: `SetTarget` gives the reference its target, and `AddWeakRef`
    // enters it in the target's list, which is what lets freeing the target clear `m_target`.
    static CWeakRef* PointAt(PTObjectBase* target)
    {
        auto* weak = new CWeakRef();
        CWeakRef::SetTarget(weak, target);
        target->AddWeakRef(weak);
        return weak;
    }
};

PTObjectBase* NewStruct()
{
    return AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
}

} // namespace

TEST_F(WeakRefTest, ANewWeakReferenceIsAPlainStructWithARefAccessor)
{
    auto* weak = new CWeakRef();
    EXPECT_EQ(weak->m_kind, OBJECT_KIND_WEAKREF);
    EXPECT_GE(weak->m_objectSlot, 0);
    EXPECT_STREQ(weak->m_className, "WeakRef");
    EXPECT_EQ(weak->m_defaultKind, uint32_t(VALUE_UNSET));
    EXPECT_TRUE(weak->IsExtensible());
    ASSERT_NE(weak->m_prototype, nullptr);
    EXPECT_STREQ(weak->m_prototype->m_className, "[[Object]]");
    const RValue* ref = weak->FindValueByName("ref");
    ASSERT_NE(ref, nullptr);
    EXPECT_TRUE(RValue_IsAccessor(ref));
    EXPECT_EQ(ref->flags, 0u);
    EXPECT_EQ(ReadRef(weak).Kind(), VALUE_UNDEFINED);
}

TEST_F(WeakRefTest, RefReadsTheTargetUntilTheTargetIsFreed)
{
    PTObjectBase* target = NewStruct();
    CWeakRef* weak = PointAt(target);
    const RValue alive = ReadRef(weak);
    EXPECT_EQ(alive.Kind(), VALUE_OBJECT);
    EXPECT_EQ(alive.pObj, target);
    EXPECT_EQ(alive.flags, 0u);

    FreeObject(target, false);
    EXPECT_EQ(weak->m_target, nullptr);
    EXPECT_EQ(ReadRef(weak).Kind(), VALUE_UNDEFINED);
}

TEST_F(WeakRefTest, PointingElsewhereLeavesTheFirstTargetsList)
{
    PTObjectBase* first = NewStruct();
    PTObjectBase* second = NewStruct();
    CWeakRef* other = PointAt(first);
    CWeakRef* weak = PointAt(first);
    // After this pair of calls the list of `first` must hold `other` alone. A stale entry would
    // make freeing `first` clear a reference that now points at `second`.
    CWeakRef::SetTarget(weak, second);
    second->AddWeakRef(weak);
    ASSERT_EQ(first->m_weakRefCount, 1u);
    EXPECT_EQ(first->m_weakRefs[0], other);

    FreeObject(first, false);
    EXPECT_EQ(weak->m_target, second) << "freeing the first target leaves it alone";
    EXPECT_EQ(other->m_target, nullptr);
}

TEST_F(WeakRefTest, PointingAtTheSameTargetAgainKeepsOneEntry)
{
    PTObjectBase* target = NewStruct();
    CWeakRef* weak = PointAt(target);
    CWeakRef::SetTarget(weak, target);
    target->AddWeakRef(weak);
    EXPECT_EQ(target->m_weakRefCount, 1u);
}

TEST_F(WeakRefTest, FreeingTheWeakReferenceFirstLeavesItsTargetsList)
{
    PTObjectBase* target = NewStruct();
    CWeakRef* kept = PointAt(target);
    CWeakRef* freed = PointAt(target);
    FreeObject(freed, false); // deletes it: the leak checker would see it otherwise
    ASSERT_EQ(target->m_weakRefCount, 1u);
    EXPECT_EQ(target->m_weakRefs[0], kept);

    // A weak reference that the collector thread frees leaves the list the same way.
    CWeakRef* threaded = PointAt(target);
    // Here the steps of a deferred free are made by hand: the target's list is left first, then
    // the variables go into `lists`, which is processed last. The count falls from 2 back to 1,
    // leaving `kept`.
    threaded->DropWeakRefs();
    DeferredFreeLists lists;
    threaded->FreeVariables(false, &lists);
    DeferredFreeLists_Process(&lists);
    EXPECT_EQ(target->m_weakRefCount, 1u);
}

TEST_F(WeakRefTest, IndexingRefRaises)
{
    PTObjectBase* target = NewStruct();
    CWeakRef* weak = PointAt(target);
    RValue* ref = weak->FindValueByName("ref");
    RValue result;
    RValue_MakeUndefined(&result);
    // Index 0 is refused as well, since the accessor yields one value and not an array.
    EXPECT_EQ(RaisedText([&] { RValue_GetElement(&result, ref, weak, 0, false, false); }),
              "trying to index a property which is not an array");
    {
        ErrorSuppressionScope suppress;
        RValue_GetElement(&result, ref, weak, 3, false, false);
        EXPECT_TRUE(suppress.Seen());
        EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
    }
    // `ARRAY_INDEX_NONE` marks a read without an index, so the accessor runs and gives the target.
    RValue_GetElement(&result, ref, weak, ARRAY_INDEX_NONE, false, false);
    EXPECT_EQ(result.pObj, target);
}
