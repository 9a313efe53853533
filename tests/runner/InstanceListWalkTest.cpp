// The walks the step makes: an object's instance list by position while instances leave and
// join it, and the room's active list through its array while the room's lists change.

#include "WorldTestSupport.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/RValue.h"
#include "core/WithIterator.h"
#include "runner/world/RoomWalk.h"

namespace {

constexpr int32_t kFirstId = 100001;

class InstanceListWalks : public WorldTest {
public:
    using WorldTest::m_room;

    // Instances A, B, C... of object 0 at depth 0, in that order on every list.
    std::vector<CInstance*> MakeLetters(int count)
    {
        if (Object_Find(0) == nullptr) AddObject(0);
        std::vector<CInstance*> made;
        for (int i = 0; i < count; ++i) made.push_back(MakeInstance(0, kFirstId + m_next++));
        return made;
    }

    // A for the first instance of the round (m_base), B for the next...
    std::string Letter(const CInstance* instance) const { return std::string(1, char('A' + instance->m_id - m_base)); }

protected:
    std::string Letters(const CInstanceList& list) const
    {
        std::string text;
        for (CInstance* instance : list) text += Letter(instance);
        return text;
    }

    int32_t m_next = 0;
    int32_t m_base = kFirstId;
};

// A walk by position visits what the linked list it replaces visited: the instance it stands on
// and those before it may go, those after it that go are not visited, those added are; the
// order of what stays is kept, and the holes close when the last walk closes.
TEST_F(InstanceListWalks, AWalkByPositionSurvivesInstancesLeavingAndJoining)
{
    struct Case {
        const char* name;
        int at; // the visit that acts (0 = A)
        std::function<void(CInstanceList&, std::vector<CInstance*>&, InstanceListWalks&)> act;
        const char* visited;
        const char* after;
    };
    const Case cases[] = {
        {"nothing", 1, {}, "ABCD", "ABCD"},
        {"the visited one leaves", 1, [](CInstanceList& l, auto& i, auto&) { l.Remove(i[1]); }, "ABCD", "ACD"},
        {"the next one leaves", 1, [](CInstanceList& l, auto& i, auto&) { l.Remove(i[2]); }, "ABD", "ABD"},
        {"an earlier one leaves", 2, [](CInstanceList& l, auto& i, auto&) { l.Remove(i[0]); }, "ABCD", "BCD"},
        {"all leave", 0,
         [](CInstanceList& l, auto& i, auto&) {
             for (CInstance* each : i) l.Remove(each);
         },
         "A", ""},
        {"one joins", 3, [](CInstanceList& l, auto& i, auto&) { l.Append(i[0]); }, "ABCDA", "ABCDA"},
        {"one leaves and joins again", 1,
         [](CInstanceList& l, auto& i, auto&) {
             l.Remove(i[0]);
             l.Append(i[0]);
         },
         "ABCDA", "BCDA"},
        {"a walk inside removes the rest", 0,
         [](CInstanceList& l, auto& i, auto&) {
             const InstanceListWalk inner;
             for (size_t k = 1; k < i.size(); ++k) l.Remove(i[k]);
         },
         "A", "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CInstanceList list;
        std::vector<CInstance*> instances = MakeLetters(4);
        m_base = instances[0]->m_id;
        for (CInstance* instance : instances) list.Append(instance);
        std::string visited;
        int visit = 0;
        {
            const InstanceListWalk walk;
            for (size_t at = 0; at < list.SlotCount(); ++at) {
                CInstance* instance = list.Slot(at);
                if (instance == nullptr) continue;
                visited += Letter(instance);
                if (visit++ == c.at && c.act) c.act(list, instances, *this);
            }
            EXPECT_EQ(Letters(list), c.after) << "the iteration skips the holes";
        }
        EXPECT_EQ(visited, c.visited);
        EXPECT_EQ(Letters(list), c.after);
        EXPECT_EQ(list.SlotCount(), size_t(list.Count())) << "no hole once the walk is closed";
        EXPECT_EQ(list.First() != nullptr ? Letter(list.First()) : "", std::string(c.after).substr(0, 1));
        for (CInstance* instance : instances)
            EXPECT_EQ(list.Contains(instance), std::string(c.after).find(Letter(instance)) != std::string::npos);
        // The instances' own object lists must not keep them for the next case's ids.
        for (CInstance* instance : instances) instance->m_object->RemoveInstance(instance);
    }
}

// Without a walk open a removal closes its own gap; a list destroyed with holes is forgotten by
// the walk that would have closed them.
TEST_F(InstanceListWalks, RemovalsOutsideAWalkAndListsThatGoWithHoles)
{
    std::vector<CInstance*> instances = MakeLetters(3);
    CInstanceList list;
    for (CInstance* instance : instances) list.Append(instance);
    list.Remove(instances[1]);
    EXPECT_EQ(list.SlotCount(), 2u);
    EXPECT_EQ(Letters(list), "AC");
    list.Remove(instances[1]); // not on it: nothing happens
    EXPECT_EQ(list.Count(), 2);
    {
        const InstanceListWalk walk;
        auto doomed = std::make_unique<CInstanceList>();
        doomed->Append(instances[0]);
        doomed->Append(instances[2]);
        doomed->Remove(instances[0]);
        doomed.reset();
        list.Remove(instances[0]);
    } // closing the walk closes list's hole and touches nothing of the destroyed list
    EXPECT_EQ(Letters(list), "C");
    EXPECT_EQ(list.SlotCount(), 1u);
}

// Outside a walk, removals in list order (as a room's end makes them) close the list from its
// front: what stays keeps its order from position 0, before and after the dead front is dropped,
// and a walk and appends made afterwards see the list as it is.
TEST_F(InstanceListWalks, RemovalsFromTheFrontOutsideAWalkKeepTheListWhole)
{
    struct Case {
        const char* name;
        int count;
        int removed;
    };
    const Case cases[] = {
        {"one of four", 4, 1},
        {"three of four, then the last", 4, 3},
        {"130 of 200, past the point where the front is dropped", 200, 130},
        {"199 of 200", 200, 199},
        {"all of 200", 200, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CInstance*> instances = MakeLetters(c.count);
        CInstanceList list;
        for (CInstance* instance : instances) list.Append(instance);
        for (int i = 0; i < c.removed; ++i) list.Remove(instances[size_t(i)]);
        const size_t kept = size_t(c.count - c.removed);
        ASSERT_EQ(list.Count(), int32_t(kept));
        ASSERT_EQ(list.SlotCount(), kept) << "no dead slot is a position";
        for (size_t at = 0; at < kept; ++at) EXPECT_EQ(list.Slot(at), instances[size_t(c.removed) + at]);
        EXPECT_EQ(list.First(), kept > 0 ? instances[size_t(c.removed)] : nullptr);
        for (int i = 0; i < c.count; ++i) EXPECT_EQ(list.Contains(instances[size_t(i)]), i >= c.removed);
        std::vector<CInstance*> iterated(list.begin(), list.end());
        EXPECT_EQ(iterated, std::vector<CInstance*>(instances.begin() + c.removed, instances.end()));
        // A walk by position that takes the first away and adds a removed one at the end.
        {
            const InstanceListWalk walk;
            if (kept > 0) list.Remove(instances[size_t(c.removed)]);
            list.Append(instances[0]);
            if (kept > 0) {
                EXPECT_EQ(list.Slot(0), nullptr) << "the walk keeps the hole";
            }
            EXPECT_EQ(list.Slot(list.SlotCount() - 1), instances[0]);
        }
        std::vector<CInstance*> expected(instances.begin() + std::min(c.removed + 1, c.count), instances.end());
        expected.push_back(instances[0]);
        EXPECT_EQ(std::vector<CInstance*>(list.begin(), list.end()), expected);
        EXPECT_EQ(list.SlotCount(), expected.size()) << "the holes close with the walk";
        EXPECT_EQ(list.Count(), int32_t(expected.size()));
        // The middle and the end still close their gaps at once.
        if (expected.size() >= 3) {
            list.Remove(expected[1]);
            list.Remove(expected.back());
            EXPECT_EQ(list.SlotCount(), expected.size() - 2);
            EXPECT_EQ(list.Slot(0), expected[0]);
            EXPECT_EQ(list.Slot(1), expected[2]);
        }
        for (CInstance* instance : instances) instance->m_object->RemoveInstance(instance);
    }
}

// A with over the object, started while a walk is open (an event of the pass runs it), takes
// the object's list as it stands: the instance that left is a hole, the deactivated one is
// passed over, the one made in the walk is visited first, as the last on the list.
TEST_F(InstanceListWalks, AWithStartedInsideAWalkSkipsItsHolesAndTheInactive)
{
    std::vector<CInstance*> instances = MakeLetters(4);
    RValue target;
    RValue_MakeReal(&target, 0);
    PTObjectBase* self = nullptr;
    PTObjectBase* other = nullptr;
    std::string visited;
    {
        const InstanceListWalk walk;
        Object_Find(0)->RemoveInstance(instances[1]);
        instances[2]->m_instanceFlags |= INSTANCE_DEACTIVATED;
        MakeLetters(1);
        ASSERT_EQ(Object_Find(0)->m_ownInstances.Slot(1), nullptr) << "the walk keeps the hole";
        for (WithLoop loop(&self, &other, &target); loop.Valid(); loop.Next())
            visited += Letter(static_cast<CInstance*>(self));
    }
    EXPECT_EQ(visited, "EDA");
    EXPECT_EQ(self, nullptr);
    instances[2]->m_instanceFlags &= ~uint32_t(INSTANCE_DEACTIVATED);
}

// The room walk follows the links (recording the array) or the array recorded by the walk before
// and, from the first visit that changes a room list, the links from the successor read before
// that visit: either way what the plain linked walk visits.
TEST_F(InstanceListWalks, TheRoomWalkVisitsWhatTheLinkedWalkVisits)
{
    struct Case {
        const char* name;
        int at; // the visit that acts
        std::function<void(InstanceListWalks&, std::vector<CInstance*>&)> act;
        const char* visited;
    };
    const Case cases[] = {
        {"nothing", 0, {}, "ABCD"},
        {"the visited one leaves", 1, [](auto& t, auto& i) { t.m_room.RemoveInstance(i[1]); }, "ABCD"},
        {"one joins at the end", 1, [](auto& t, auto&) { t.MakeLetters(1); }, "ABCDE"},
        {"one joins at the end on the last visit", 3, [](auto& t, auto&) { t.MakeLetters(1); }, "ABCD"},
        {"one joins in front", 1,
         [](auto& t, auto&) {
             CInstance* first = t.MakeLetters(1)[0];
             t.m_room.RemoveInstance(first);
             first->m_depth = -1.0f;
             t.m_room.InsertInstanceByDepth(first);
         },
         "ABCD"},
        {"a walk inside, then one joins", 0,
         [](auto& t, auto&) {
             t.MakeLetters(1);
             Room_ForEachActive(t.m_room, [](CInstance*) {});
         },
         "ABCDE"},
    };
    for (const bool recorded : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (recorded ? ", through the array" : ", through the links"));
            std::vector<CInstance*> instances = MakeLetters(4);
            m_base = instances[0]->m_id;
            if (recorded) {
                Room_ForEachActive(m_room, [](CInstance*) {});
                ASSERT_NE(m_room.ActiveOrder(), nullptr);
                EXPECT_EQ(m_room.ActiveOrder()->size(), 4u);
            } else {
                ASSERT_EQ(m_room.ActiveOrder(), nullptr) << "the instances just made changed the list";
            }
            std::string visited;
            int visit = 0;
            Room_ForEachActive(m_room, [&](CInstance* instance) {
                visited += Letter(instance);
                if (visit++ == c.at && c.act) c.act(*this, instances);
            });
            EXPECT_EQ(visited, c.visited);
            if (c.act == nullptr) {
                EXPECT_NE(m_room.ActiveOrder(), nullptr) << "a record survives a walk without changes";
            }
            if (const std::vector<CInstance*>* order = m_room.ActiveOrder()) {
                std::vector<CInstance*> linked;
                for (CInstance* at = m_room.m_activeFirst; at != nullptr; at = at->m_roomNext) linked.push_back(at);
                EXPECT_EQ(*order, linked) << "a record kept is the list";
            }
            // The room empties for the next case (the fixture frees the instances).
            for (CInstance* instance : instances) instance->m_object->RemoveInstance(instance);
            while (m_room.m_activeFirst != nullptr) m_room.RemoveInstance(m_room.m_activeFirst);
        }
}

} // namespace
