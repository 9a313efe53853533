// `with` loops: which instances or structs each kind of target visits, in which order, with
// which other, and self and other restored however the loop ends.

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "ServicesTestSupport.h"
#include "ValueTestSupport.h"
#include "core/WithIterator.h"

namespace {

using TV = TestValue;

// Objects 0 obj_a, 1 obj_b (child of obj_a), 2 obj_empty. The room holds A, B, C and a
// destroyed D; E (an obj_b) was created in this stage and is not in the room yet.
class WithIteratorTest : public ServicesFixture {
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        m_world.AddObject("obj_a");
        m_world.AddObject("obj_b", 0);
        m_world.AddObject("obj_empty");
        A = m_world.AddInstance(0, 100001);
        B = m_world.AddInstance(1, 100002);
        C = m_world.AddInstance(0, 100003);
        // D stays in the room's lists but carries the flag, so the expected visits for "all", for
        // object 0 and for its own id are without it.
        D = m_world.AddInstance(0, 100004, 0x100000);
        // E is only on the pending list: a loop over an object or its parent finds it, while "all"
        // does not.
        E = m_world.AddInstance(1, 100005, 0, InstanceList::PendingCreated);
        m_self = MakeStruct();
        m_other = MakeStruct();
    }

    // Identity is tested before kind because `m_self` and `m_other` are structs themselves and
    // would otherwise read as "struct". The null test has to come before `m_kind` is read.
    std::string NameOf(const PTObjectBase* object) const
    {
        if (object == m_self) return "self";
        if (object == m_other) return "other";
        if (object == nullptr) return "null";
        if (object->m_kind == OBJECT_KIND_INSTANCE) return std::to_string(m_world.IdOf(object));
        return "struct";
    }

    // The loop over target: the count, then each visit as "self/other".
    std::string Visits(const RValue* target)
    {
        PTObjectBase* self = m_self;
        PTObjectBase* other = m_other;
        std::string visits;
        {
            // The loop lives in its own block so that its destructor has run before `self` and
            // `other` are compared below.
            WithLoop loop(&self, &other, target);
            // The count is written even when nothing is visited, which keeps a result of -1 apart
            // from 0.
            visits = std::to_string(loop.Count()) + ":";
            for (; loop.Valid(); loop.Next()) visits += " " + NameOf(self) + "/" + NameOf(other);
        }
        EXPECT_EQ(self, m_self);
        EXPECT_EQ(other, m_other);
        return visits;
    }

    PTObjectBase* A = nullptr;
    PTObjectBase* B = nullptr;
    PTObjectBase* C = nullptr;
    PTObjectBase* D = nullptr;
    PTObjectBase* E = nullptr;
    PTObjectBase* m_self = nullptr;
    PTObjectBase* m_other = nullptr;
};

TEST_F(WithIteratorTest, EachTargetVisitsItsInstancesLastCollectedFirstWithTheCallerAsOther)
{
    PTObjectBase* some = MakeStruct();
    struct Case {
        const char* name;
        TV target;
        std::string visits;
    };
    // Both -1 and 0 mean the body never runs. Noone, global, -7 and undefined give -1, while a
    // target that is looked up without a match, or -8, gives 0. For object 0 the collection is A,
    // C, then the pending E, whose object is a child of obj_a; walked backwards that is 100005,
    // 100003, 100001. B is listed under object 1 and is not among them.
    const Case cases[] = {
        {"all", TV::Real(-3), "3: 100003/self 100002/self 100001/self"},
        {"self", TV::Real(-1), "1: self/self"},
        {"self (-6)", TV::Int32(-6), "1: self/self"},
        {"other", TV::Real(-2), "1: other/self"},
        {"noone", TV::Real(-4), "-1:"},
        {"global", TV::Real(-5), "-1:"},
        {"-7", TV::Int64(-7), "-1:"},
        {"another negative", TV::Real(-8), "0:"},
        {"object with pending child", TV::Real(0), "3: 100005/self 100003/self 100001/self"},
        {"child object", TV::Real(1), "2: 100005/self 100002/self"},
        {"object without instances", TV::Real(2), "0:"},
        {"no such object", TV::Real(9), "0:"},
        {"instance id", TV::Real(100002), "1: 100002/self"},
        {"destroyed instance", TV::Real(100004), "0:"},
        {"missing instance", TV::Real(100099), "0:"},
        {"id as a string", TV::String("100003"), "1: 100003/self"},
        {"id as a ref", TV::Ref(100001), "1: 100001/self"},
        {"undefined", TV::Undefined(), "-1:"},
        {"a struct", TV::Object(some), "1: struct/self"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Visits(c.target.get()), c.visits);
    }
}

TEST_F(WithIteratorTest, AnInstanceCollectedTwiceIsVisitedOnceAtItsLastPlace)
{
    // The collection becomes A, C, E, A, with pending created instances ahead of pending activated
    // ones. The earlier A is dropped, so the count is 3 and A comes first in the backward walk.
    m_world.ListOf(InstanceList::PendingActivated).push_back(A);
    EXPECT_EQ(Visits(TV::Real(0).get()), "3: 100001/self 100005/self 100003/self");
}

TEST_F(WithIteratorTest, ARepeatIsFoundInShortAndLongCollections)
{
    // obj_empty gets own instances, fresh ones on the pending activated list, and maybe the own one
    // at the middle again there, before or after the fresh ones.
    struct Case {
        // `own` must be at least 1, because the instance to repeat is taken from the middle of
        // that list.
        int own, fresh;
        const char* repeat; // "", "first" or "last" among the pending ones
    };
    // Sizes run from 2 entries to 202. With {2, 0, "first"} the collection is x0, x1, x1 and the
    // visits are x1, x0; with {70, 70, "last"} it has 141 entries and 140 visits.
    const Case cases[] = {{2, 0, ""},   {2, 0, "first"},  {33, 0, "last"},  {33, 2, "first"},
                          {70, 70, ""}, {70, 70, "first"}, {70, 70, "last"}, {1, 200, "last"}};
    // The id keeps counting across cases, so no two instances share a name in the expected
    // strings.
    int32_t id = 200000;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.own) + " own, " + std::to_string(c.fresh) + " fresh, repeat " + c.repeat);
        // These are references to the world's own lists: clearing them removes the previous case's
        // instances, and later `AddInstance` calls show through them.
        std::vector<PTObjectBase*>& own = m_world.ListOf(InstanceList::Object, 2);
        std::vector<PTObjectBase*>& pending = m_world.ListOf(InstanceList::PendingActivated);
        own.clear();
        pending.clear();
        for (int i = 0; i < c.own; ++i) m_world.AddInstance(2, id++);
        PTObjectBase* repeated = own[size_t(c.own / 2)];
        if (std::string(c.repeat) == "first") pending.push_back(repeated);
        for (int i = 0; i < c.fresh; ++i) m_world.AddInstance(2, id++, 0, InstanceList::PendingActivated);
        if (std::string(c.repeat) == "last") pending.push_back(repeated);

        // Each once at its last place, visited from the last.
        std::vector<PTObjectBase*> collected(own);
        collected.insert(collected.end(), pending.begin(), pending.end());
        std::vector<PTObjectBase*> order;
        // A plain reference model: walking backwards and keeping the first sighting of each
        // pointer is the same as keeping its last place.
        for (auto it = collected.rbegin(); it != collected.rend(); ++it)
            if (std::find(order.begin(), order.end(), *it) == order.end()) order.push_back(*it);
        std::string expected = std::to_string(order.size()) + ":";
        for (const PTObjectBase* instance : order) expected += " " + NameOf(instance) + "/self";
        EXPECT_EQ(Visits(TV::Real(2).get()), expected);
    }
}

TEST_F(WithIteratorTest, ALoopInsideALoopLeavesTheOuterOnesInstancesAlone)
{
    PTObjectBase* self = m_self;
    PTObjectBase* other = m_other;
    const TV objectA = TV::Real(0);
    const TV all = TV::Real(-3);
    std::string visits;
    for (WithLoop outer(&self, &other, objectA.get()); outer.Valid(); outer.Next()) {
        visits += NameOf(self) + "(";
        // The inner loop starts with `self` set to the outer loop's instance and overwrites it on
        // each visit. Its destructor has to put that instance back before `outer.Next()` runs, and
        // its collection must not disturb the outer one, or the outer sequence E, C, A would
        // break.
        for (WithLoop inner(&self, &other, all.get()); inner.Valid(); inner.Next()) visits += " " + NameOf(self);
        visits += ") ";
    }
    EXPECT_EQ(visits, "100005( 100003 100002 100001) 100003( 100003 100002 100001) 100001( 100003 100002 100001) ");
    EXPECT_EQ(self, m_self);
    EXPECT_EQ(other, m_other);
}

TEST_F(WithIteratorTest, KindsThatNameNoInstanceRaiseAndLeaveSelfAndOtherAlone)
{
    TestArrays arrays;
    const TV targets[] = {arrays.Make({}),        TV::Ptr(nullptr),           TV::OfKind(VALUE_NULL),
                          TV::OfKind(VALUE_VEC3), TV::OfKind(VALUE_ITERATOR), TV::OfKind(VALUE_ACCESSOR)};
    for (const TV& target : targets) {
        SCOPED_TRACE(DescribeValue(target.get()));
        std::string visits;
        // `Visits` is run inside the raise check, so its own comparisons of `self` and `other`
        // cover these targets too.
        EXPECT_EQ(RaisedText([&] { visits = Visits(target.get()); }), "invalid with reference");
    }
    ErrorSuppressionScope suppressed;
    // With the error suppressed the loop goes on as an empty one, with a count of 0 and not the -1
    // of noone.
    EXPECT_EQ(Visits(targets[0].get()), "0:");
}

TEST_F(WithIteratorTest, SelfAndOtherComeBackWhenTheBodyThrows)
{
    PTObjectBase* self = m_self;
    PTObjectBase* other = m_other;
    const TV all = TV::Real(-3);
    // The visits go C, B, A, so the throw comes on the second one, when `self` has already been
    // replaced. Only the destructor of `loop`, run during unwinding, can restore the pair.
    EXPECT_THROW(
        {
            for (WithLoop loop(&self, &other, all.get()); loop.Valid(); loop.Next())
                if (self == B) throw std::runtime_error("body");
        },
        std::runtime_error);
    EXPECT_EQ(self, m_self);
    EXPECT_EQ(other, m_other);
}

TEST_F(WithIteratorTest, TheRawStepsWalkFromTheEndTowardsTheSentinel)
{
    PTObjectBase* self = m_self;
    PTObjectBase* other = m_other;
    WithIterator it;
    const TV all = TV::Real(-3);
    ASSERT_EQ(WithIterator_Begin(&it, &self, &other, all.get()), 3);
    // Slot 0 holds a null that stops the backward walk; `Begin` has already placed `self` on the
    // last instance, so the first visit needs no `Next`.
    EXPECT_EQ(it.list[0], nullptr);
    EXPECT_EQ(self, C);
    EXPECT_TRUE(WithIterator_Next(&it, &self, &other));
    EXPECT_EQ(self, B);
    EXPECT_TRUE(WithIterator_Next(&it, &self, &other));
    EXPECT_EQ(self, A);
    EXPECT_FALSE(WithIterator_Next(&it, &self, &other));
    // A second call after the end must also return false, which means the position may not move
    // below the sentinel.
    EXPECT_FALSE(WithIterator_Next(&it, &self, &other));
    // The raw iterator is ended by hand here; this call restores `self` and `other` and clears
    // `list`.
    WithIterator_End(&it, &self, &other);
    EXPECT_EQ(it.list, nullptr);
    EXPECT_EQ(self, m_self);
    EXPECT_EQ(other, m_other);
}

} // namespace
