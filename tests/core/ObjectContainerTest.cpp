/*
 * Tests the root container, a set of objects that keeps its contents reachable for the collector,
 * and a holder that remembers one such object. Creating the root attaches it to the global object,
 * and adding or removing then works on whichever root is current. The set's capacity follows its
 * count both ways, and the tests pin the exact thresholds. A held object is valid only under the
 * root that was current when it was held, so replacing or clearing the root makes the holder
 * forget it.
 */
#include "core/ObjectContainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ObjectTestSupport.h"

namespace {

class ObjectContainerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before the root is made, since the root is stored as a member of the global
        // object.
        GlobalObject = &m_global;
        m_root = ObjectContainer_CreateRoot();
    }
    void TearDown() override
    {
        ObjectContainer_ClearRoot();
        GlobalObject = nullptr;
    }

    // Declared before the sweep scope and so destroyed after it: the global object still exists
    // while the swept objects are freed.
    PTObjectBase m_global;
    ObjectSweepScope m_sweep; // frees the root too: it was made after the scope looked
    GCObjectContainer* m_root = nullptr;
};

std::vector<PTObjectBase*> NewStructs(int n)
{
    std::vector<PTObjectBase*> objects;
    for (int i = 0; i < n; ++i) objects.push_back(AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false));
    return objects;
}

} // namespace

TEST_F(ObjectContainerTest, TheRootIsAGlobalMember)
{
    EXPECT_EQ(ObjectContainer_Root(), m_root);
    EXPECT_EQ(m_root->m_kind, OBJECT_KIND_CONTAINER);
    EXPECT_GE(m_root->m_objectSlot, 0);
    EXPECT_EQ(m_root->m_set.capacity, 8u);
    EXPECT_EQ(m_root->m_set.count, 0u);
    const RValue* member = m_global.FindValueByName("ObjectContainer");
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->Kind(), VALUE_OBJECT);
    EXPECT_EQ(member->pObj, m_root);
}

TEST_F(ObjectContainerTest, AddAndRemoveKeepEachObjectOnce)
{
    std::vector<PTObjectBase*> objects = NewStructs(3);
    for (PTObjectBase* object : objects) ObjectContainer_Add(object);
    // Adding an object twice or adding null changes nothing, and so does removing an object that
    // is no longer there. The count goes 3, 2, 2.
    ObjectContainer_Add(objects[0]);
    ObjectContainer_Add(nullptr);
    EXPECT_EQ(m_root->m_set.count, 3u);
    ObjectContainer_Remove(objects[1]);
    EXPECT_FALSE(PointerSet_Contains(&m_root->m_set, objects[1]));
    EXPECT_TRUE(PointerSet_Contains(&m_root->m_set, objects[0]));
    EXPECT_TRUE(PointerSet_Contains(&m_root->m_set, objects[2]));
    ObjectContainer_Remove(objects[1]);
    EXPECT_EQ(m_root->m_set.count, 2u);
}

TEST_F(ObjectContainerTest, NothingHappensBeforeTheRootExists)
{
    ObjectContainer_ClearRoot();
    PTObjectBase* object = NewStructs(1)[0];
    ObjectContainer_Add(object);
    ObjectContainer_Remove(object);
    // m_root still points to the old container, because clearing the root does not free it. Its
    // set stays untouched by the add and the remove.
    EXPECT_EQ(m_root->m_set.count, 0u);
}

TEST_F(ObjectContainerTest, RemovingMostObjectsShrinksTheTable)
{
    std::vector<PTObjectBase*> objects = NewStructs(160);
    for (PTObjectBase* object : objects) ObjectContainer_Add(object);
    EXPECT_EQ(m_root->m_set.capacity, 512u) << "grown while count exceeded 0.6 of the capacity";
    // Below 128 objects a table of 512 is more than four times too big: 127 x 1.6666666 is 211,
    // rebuilt at 256.
    while (m_root->m_set.count > 100) {
        ObjectContainer_Remove(objects.back());
        objects.pop_back();
    }
    EXPECT_EQ(m_root->m_set.capacity, 256u);
    // 100 objects in 256: 256 <= 400, nothing happens; nor until 63.
    while (m_root->m_set.count > 64) {
        ObjectContainer_Remove(objects.back());
        objects.pop_back();
        EXPECT_EQ(m_root->m_set.capacity, 256u) << m_root->m_set.count;
    }
    // Leaves 63, where 256 > 252 holds for the first time; at 64 both sides were 256.
    ObjectContainer_Remove(objects.back());
    objects.pop_back();
    EXPECT_EQ(m_root->m_set.count, 63u);
    EXPECT_EQ(m_root->m_set.capacity, 128u) << "63 x 1.6666666 truncates to 104";
    for (PTObjectBase* object : objects) EXPECT_TRUE(PointerSet_Contains(&m_root->m_set, object));
    while (!objects.empty()) {
        ObjectContainer_Remove(objects.back());
        objects.pop_back();
    }
    // An emptied table returns to 8, the capacity a new root starts with, and not to 0.
    EXPECT_EQ(m_root->m_set.capacity, 8u);
}

TEST_F(ObjectContainerTest, MarkingTheContainerQueuesItsObjects)
{
    std::vector<PTObjectBase*> objects = NewStructs(3);
    for (PTObjectBase* object : objects) ObjectContainer_Add(object);
    ObjectSweepScope::ClearMarkQueue();
    ASSERT_TRUE(m_root->Mark(nullptr, 0));
    std::vector<PTObjectBase*> queued = GC_MarkQueue();
    // The set's iteration order is not part of the contract, so both lists are sorted before they
    // are compared.
    std::sort(queued.begin(), queued.end());
    std::sort(objects.begin(), objects.end());
    EXPECT_EQ(queued, objects);
    ObjectSweepScope::ClearMarkQueue();
    EXPECT_FALSE(m_root->Mark(nullptr, 0)) << "once per epoch";
}

TEST_F(ObjectContainerTest, AHeldObjectIsForgottenWhenTheRootChanges)
{
    RootHeldObject held;
    EXPECT_EQ(held.Get(), nullptr);
    PTObjectBase* object = NewStructs(1)[0];
    held.Hold(object);
    EXPECT_EQ(held.Get(), object);
    EXPECT_TRUE(PointerSet_Contains(&m_root->m_set, object));
    // After the roots are released the collector may free the object: it must be made again.
    ObjectContainer_ClearRoot();
    EXPECT_EQ(held.Get(), nullptr);
    held.Hold(object);
    // A holder filled while there was no root is not adopted by the next one: the object was never
    // added to the new set, so handing it out could return freed memory.
    m_root = ObjectContainer_CreateRoot();
    EXPECT_EQ(held.Get(), nullptr) << "held before this root existed, so nothing keeps it alive";
}

TEST_F(ObjectContainerTest, ReservingReachesTheCapacityTheAddsWouldReach)
{
    // The threshold is capacity x 0.6 truncated, and a table grows when the count before an add
    // exceeds it: 5 fit in 8, 6 need 16, 10 in 16, 11 need 32, 160 need 512.
    const struct {
        int present, more;
        uint32_t capacity;
    } cases[] = {{0, 0, 8}, {0, 5, 8}, {0, 6, 16}, {4, 6, 16}, {4, 7, 32}, {0, 160, 512}, {100, 60, 512}};
    // Reserve takes the number of objects still to come, not the total. With 4 present, 6 more
    // make 10 and fit in 16. With 7 more, the last add would find 10, above the limit of 9, so 32
    // is needed at once.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.present << " + " << c.more);
        std::vector<PTObjectBase*> objects = NewStructs(c.present + c.more);
        for (int i = 0; i < c.present; ++i) ObjectContainer_Add(objects[i]);
        ObjectContainer_Reserve(uint32_t(c.more));
        EXPECT_EQ(m_root->m_set.capacity, c.capacity);
        for (int i = c.present; i < c.present + c.more; ++i) ObjectContainer_Add(objects[i]);
        EXPECT_EQ(m_root->m_set.capacity, c.capacity) << "no further growth";
        for (PTObjectBase* object : objects) EXPECT_TRUE(PointerSet_Contains(&m_root->m_set, object));
        for (PTObjectBase* object : objects) ObjectContainer_Remove(object);
        // The cases share one root, so each must start from the smallest table. An assert stops
        // the loop, because later capacities would mean nothing otherwise.
        ASSERT_EQ(m_root->m_set.capacity, 8u);
    }
}
