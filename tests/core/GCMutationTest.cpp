// Randomised mutation of object graphs under the collector: structs and arrays are made, linked,
// unlinked and dropped while collector steps (mostly incremental, some forced) run at random
// points. A model of the graph says what is reachable; the collector must never free a reachable
// object (the address sanitizer and the heap check after every step watch for that), and after a
// final complete collection the survivors must be exactly the reachable objects, with the
// collector thread off and on alike.

#include "core/GC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "GCTestSupport.h"
#include "core/Array.h"

namespace {

constexpr int kRoots = 8;
constexpr int kSlots = 4;
constexpr int kNoTarget = -1;

struct ModelObject {
    PTObjectBase* object;
    bool isArray;
    std::array<int, kSlots> slots;
};

class Mutator {
public:
    explicit Mutator(uint32_t seed) : m_random(seed) { m_roots.fill(kNoTarget); }

    void Run(int operations)
    {
        for (int i = 0; i < operations; ++i) {
            const int choice = Pick(100);
            if (choice < 45)
                Create();
            else if (choice < 65)
                Store(RandomReachable());
            else if (choice < 72)
                Store(kNoTarget);
            else if (choice < 98)
                CheckedStep();
            else
                CheckedStep(Pick(4));
        }
    }

    // Ids of the objects reachable from the roots, sorted.
    std::vector<int> Reachable() const
    {
        std::vector<char> seen(m_objects.size(), 0);
        std::vector<int> pending(m_roots.begin(), m_roots.end());
        while (!pending.empty()) {
            const int id = pending.back();
            pending.pop_back();
            if (id == kNoTarget || seen[size_t(id)]) continue;
            seen[size_t(id)] = 1;
            const ModelObject& object = m_objects[size_t(id)];
            pending.insert(pending.end(), object.slots.begin(), object.slots.end());
        }
        std::vector<int> found;
        for (size_t id = 0; id < seen.size(); ++id)
            if (seen[id]) found.push_back(int(id));
        return found;
    }

    // Every object it made, alive or not (a dead one's address may hold a later one).
    std::unordered_set<const PTObjectBase*> Made() const
    {
        std::unordered_set<const PTObjectBase*> made;
        for (const ModelObject& model : m_objects) made.insert(model.object);
        return made;
    }

private:
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

    // Stores change reachability; the set is worked out again only when it is asked for.
    int RandomReachable()
    {
        if (m_reachableStale) m_reachable = Reachable();
        m_reachableStale = false;
        return m_reachable.empty() ? kNoTarget : m_reachable[size_t(Pick(int(m_reachable.size())))];
    }

    void Create()
    {
        const bool isArray = Pick(3) == 0;
        const int id = int(m_objects.size());
        PTObjectBase* object;
        if (isArray) {
            RefDynamicArrayOfRValue* array = Array_Create();
            Array_Grow(array, kSlots + 1);
            RValue_MakeReal(&array->m_items[0], double(id));
            object = array;
        } else {
            object = NewCollectedStruct();
            object->AddReal("id", double(id), MEMBER_ATTRIBUTES_DEFAULT);
        }
        ModelObject model{object, isArray, {}};
        model.slots.fill(kNoTarget);
        m_objects.push_back(model);
        // Most new objects are stored at once, preferably where nothing is dropped, so that the
        // graph grows; the rest are garbage from birth.
        if (Pick(5) != 0) Store(id, true);
    }

    int& SlotOf(int holder, int slot)
    {
        return holder == kNoTarget ? m_roots[size_t(slot)] : m_objects[size_t(holder)].slots[size_t(slot)];
    }

    // Stores target (or a number, for kNoTarget) into a random slot of a reachable holder or of
    // the global object.
    void Store(int target, bool preferEmpty = false)
    {
        int holder = kNoTarget;
        int slot = 0;
        for (int attempt = 0; attempt < (preferEmpty ? 4 : 1); ++attempt) {
            holder = Pick(16) == 0 ? kNoTarget : RandomReachable();
            slot = Pick(holder == kNoTarget ? kRoots : kSlots);
            if (SlotOf(holder, slot) == kNoTarget) break;
        }
        RValue value;
        RValue_MakeReal(&value, 0.0);
        if (target != kNoTarget) value = ObjectValueOf(m_objects[size_t(target)].object);
        SlotOf(holder, slot) = target;
        m_reachableStale = true;
        if (holder == kNoTarget) {
            GlobalObject->AddValue(("root" + std::to_string(slot)).c_str(), &value, MEMBER_ATTRIBUTES_DEFAULT);
            return;
        }
        const ModelObject& model = m_objects[size_t(holder)];
        if (model.isArray) {
            RValue arrayValue = ObjectValueOf(model.object);
            RValue_ArraySetElement(&arrayValue, &value, nullptr, slot + 1);
        } else {
            model.object->AddValue(("slot" + std::to_string(slot)).c_str(), &value, MEMBER_ATTRIBUTES_DEFAULT);
        }
    }

    std::mt19937 m_random;
    std::array<int, kRoots> m_roots;
    std::vector<ModelObject> m_objects; // by id
    std::vector<int> m_reachable;
    bool m_reachableStale = true;
};

// The ids of the model's objects that are still in the object table. They are known by their
// addresses, each reading its own id: what earlier tests in the process left is in the table too,
// and a struct made before the variable names were numbered again (the exceptions that raised
// errors make) answers for "id" with a member of its own.
std::vector<int> Survivors(const std::unordered_set<const PTObjectBase*>& made)
{
    std::vector<int> ids;
    for (int32_t i = 0; i < ObjectTable_Capacity(); ++i) {
        PTObjectBase* object = ObjectTable_At(i);
        if (!object || !made.count(object)) continue;
        if (object->m_kind == OBJECT_KIND_ARRAY) {
            auto* array = static_cast<RefDynamicArrayOfRValue*>(object);
            if (array->m_length == kSlots + 1) ids.push_back(int(array->m_items[0].val));
        } else if (const RValue* id = PTObjectBase_FindMember(object, "id")) {
            ids.push_back(int(id->val));
        }
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Runs the mutation under one threading and answers the survivors of the final collection.
std::vector<int> SurvivorsOfARun(CollectorThreading threading, uint32_t seed, std::vector<int>* reachable)
{
    CollectorTestScope scope(threading);
    // No time budget: every step stops as soon as the clock has moved, so collections spread
    // over many steps and the program mutates the graph in the middle of them.
    GC_SetTargetFrameTime(0);
    Mutator mutator(seed);
    mutator.Run(4000);
    GCCollect();
    EXPECT_EQ(HeapFault(), "");
    *reachable = mutator.Reachable();
    GC_SetTargetFrameTime(100);
    return Survivors(mutator.Made());
}

} // namespace

TEST(GCMutationTest, SurvivorsAreTheReachableObjectsWithTheThreadOnAndOff)
{
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::vector<int> reachableOff;
        std::vector<int> reachableOn;
        const std::vector<int> off = SurvivorsOfARun(CollectorThreading::Off, seed, &reachableOff);
        const std::vector<int> on = SurvivorsOfARun(CollectorThreading::Thread, seed, &reachableOn);
        EXPECT_EQ(off, reachableOff);
        EXPECT_EQ(on, reachableOn);
        EXPECT_EQ(off, on);
        EXPECT_FALSE(off.empty());
    }
}
