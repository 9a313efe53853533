/*
 * Checks the table that gives collected objects their indices, together with the free lists that
 * park dead objects for reuse. The tests allocate, free, release and register objects, then read
 * back indices, counts and parked objects. That state is shared by the whole process, so tests
 * compare with values read beforehand, and the fixture frees what they leave registered. Settings
 * and counters that a test changes are put back or reset by hand. The last test covers a separate
 * pointer list.
 */
#include "core/ObjectTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "ObjectTestSupport.h"
#include "core/PointerList.h"
#include "core/ScriptRef.h"
#include "core/VariableMap.h"

namespace {

class ObjectTableTest : public ::testing::Test {
protected:
    // Built before the test body and destroyed after it, so objects a test leaves registered are
    // freed even when an ASSERT ends the body early.
    ObjectSweepScope m_sweep;
};

PTObjectBase* NewStruct()
{
    return AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
}

bool IsOnFreeList(PTObjectBase* object)
{
    for (PTObjectBase* p = ObjectTable_FreeListHead(object->m_kind); p; p = p->m_next)
        if (p == object) return true;
    return false;
}

int g_disposeCalls = 0;
PTObjectBase* g_disposeSelf = nullptr;
RValue* CountDispose(PTObjectBase* self, PTObjectBase*, RValue* result, int, RValue**)
{
    ++g_disposeCalls;
    g_disposeSelf = self;
    return result;
}

} // namespace

// Needs a process of its own: the indices depend on everything registered before.
TEST(ObjectTableDeathTest, AFreshTableHandsOutIndicesFromZero)
{
    // The threadsafe style starts the test binary afresh for the child, which runs only this test.
    // The fast style would fork the current process and inherit the table as earlier tests left
    // it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The parent sees only how the child ends, so each check that fails exits with a code of its
    // own, from 2 to 5, and 0 means that the run went through.
    auto run = [] {
        if (ObjectTable_Capacity() != 128 || ObjectTable_LiveCount() != 0) std::exit(2);
        PTObjectBase* a = NewStruct();
        PTObjectBase* b = NewStruct();
        PTObjectBase* c = NewStruct();
        if (a->m_objectSlot != 0 || b->m_objectSlot != 1 || c->m_objectSlot != 2) std::exit(3);
        FreeObject(b, false);
        PTObjectBase* d = NewStruct();
        if (d != b || d->m_objectSlot != 1) std::exit(4); // the parked object and its index return
        for (PTObjectBase* o : {a, c, d}) FreeObject(o, false);
        FreeObjectPools();
        std::exit(ObjectTable_LiveCount() == 0 ? 0 : 5);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

TEST_F(ObjectTableTest, ARegisteredObjectIsTheEntryAtItsIndex)
{
    PTObjectBase* object = NewStruct();
    const int32_t live = ObjectTable_LiveCount();
    ASSERT_GE(object->m_objectSlot, 0);
    EXPECT_EQ(ObjectTable_At(object->m_objectSlot), object);
    const int32_t slot = object->m_objectSlot;
    // Releasing takes away only the index; the object itself stays alive. Registering it again
    // below also puts it back where the fixture's sweep can find it.
    ReleaseObjectSlot(object);
    EXPECT_EQ(object->m_objectSlot, -1);
    EXPECT_EQ(ObjectTable_At(slot), nullptr);
    EXPECT_EQ(ObjectTable_LiveCount(), live - 1);
    EXPECT_EQ(RegisterObjectSlot(object), slot) << "a released index is the next one handed out";
}

TEST_F(ObjectTableTest, NextOccupiedFindsTheFirstEntryHeldAcrossRunsOfHoles)
{
    // Holes of every length around the groups the search tests at once: lone entries, pairs
    // and long empty stretches, with searches from every index and to limits inside a run.
    std::vector<PTObjectBase*> made;
    for (int i = 0; i < 300; ++i) made.push_back(NewStruct());
    std::vector<int32_t> slots;
    // Taken before the releases, which set m_objectSlot to -1.
    for (const PTObjectBase* object : made) slots.push_back(object->m_objectSlot);
    std::vector<PTObjectBase*> kept;
    for (size_t i = 0; i < made.size(); ++i) {
        // Keeps numbers 0 and 1 as a pair, 120 to 122 as a run of three, and lone ones such as 37,
        // 54 and 74. The longest gap is the 36 objects from 223 to 258.
        const bool keep = i % 37 == 0 || i % 53 == 1 || (i >= 120 && i < 123) || i == 299;
        if (keep)
            kept.push_back(made[i]);
        else
            ReleaseObjectSlot(made[i]);
    }
    // The answer for every index, from one walk down the table: searched from each index, the
    // reference cost a walk of its own, and earlier tests in the process may have grown the table
    // to millions of entries.
    const int32_t capacity = ObjectTable_Capacity();
    // The extra element at index capacity means that nothing was found, and lets the walk below
    // read i + 1 at the last entry.
    std::vector<int32_t> firstFrom(size_t(capacity) + 1, capacity);
    // An occupied entry answers for itself and an empty one copies the answer above it. With 8
    // entries and only 5 held, elements 0 to 5 become 5 and 6 to 8 stay 8.
    for (int32_t i = capacity - 1; i >= 0; --i) firstFrom[size_t(i)] = ObjectTable_At(i) ? i : firstFrom[size_t(i) + 1];
    // The rule the search must keep: a find counts only below both the limit and the capacity,
    // otherwise the larger of from and limit comes back. With 10 to 16 empty, a search from 10 to
    // limit 17 gives 17; from capacity + 2 with limit capacity gives capacity + 2.
    auto naive = [&](int32_t from, int32_t limit) {
        const int32_t first = firstFrom[size_t(std::clamp(from, 0, capacity))];
        return first < std::min(limit, capacity) ? first : std::max(from, limit);
    };
    // Searches from every index around the objects made (wherever the table put them), and from
    // both ends of the table.
    std::vector<int32_t> froms;
    for (int32_t from = -3; from <= 3; ++from) froms.push_back(from);
    for (int32_t from = capacity - 3; from <= capacity + 2; ++from) froms.push_back(from);
    for (const int32_t slot : slots)
        for (int32_t from = slot - 3; from <= slot + 3; ++from) froms.push_back(from);
    // Ranges around neighbouring indices overlap, and unique drops only adjacent duplicates, so
    // the starts are sorted first.
    std::sort(froms.begin(), froms.end());
    froms.erase(std::unique(froms.begin(), froms.end()), froms.end());
    for (const int32_t from : froms)
        for (int32_t limit : {from, from + 1, from + 7, from + 9, from + 64, capacity, capacity + 5}) {
            ASSERT_EQ(ObjectTable_NextOccupied(from, limit), naive(from, limit)) << "from " << from << " to " << limit;
        }
    for (PTObjectBase* object : made)
        if (std::find(kept.begin(), kept.end(), object) == kept.end()) RegisterObjectSlot(object);
    for (PTObjectBase* object : made) FreeObject(object, false);
}

TEST_F(ObjectTableTest, AFullTableGrowsByHalf)
{
    std::vector<PTObjectBase*> objects;
    while (ObjectTable_LiveCount() < ObjectTable_Capacity()) objects.push_back(NewStruct());
    const int32_t capacity = ObjectTable_Capacity();
    objects.push_back(NewStruct());
    // A table of 128 entries grows to 192; an odd capacity rounds the half down.
    EXPECT_EQ(ObjectTable_Capacity(), capacity * 3 / 2);
    EXPECT_EQ(objects.back()->m_objectSlot, capacity) << "the lowest new index comes first";
}

TEST_F(ObjectTableTest, ATableGrowsInPlaceWithEveryNewEntryEmpty)
{
    PTObjectBase* const* entries = g_objectTableView.entries;
    std::vector<PTObjectBase*> objects;
    for (int round = 0; round < 3; ++round) {
        while (ObjectTable_LiveCount() < ObjectTable_Capacity()) objects.push_back(NewStruct());
        const int32_t capacity = ObjectTable_Capacity();
        objects.push_back(NewStruct());
        ASSERT_GT(ObjectTable_Capacity(), capacity);
        EXPECT_EQ(g_objectTableView.entries, entries) << "no entry moved";
        // Starts one past the old capacity, because the object that forced the growth already
        // holds that entry.
        for (int32_t i = capacity + 1; i < ObjectTable_Capacity(); ++i) ASSERT_EQ(ObjectTable_At(i), nullptr) << i;
        // The new entries are handed out in order, after any released one.
        EXPECT_EQ(objects.back()->m_objectSlot, capacity);
        PTObjectBase* next = NewStruct();
        EXPECT_EQ(next->m_objectSlot, capacity + 1);
        // Index capacity + 1 is now free below the untouched ones. The new object must take it,
        // and next, still alive without an index, then gets capacity + 2.
        ReleaseObjectSlot(next);
        objects.push_back(NewStruct());
        EXPECT_EQ(objects.back()->m_objectSlot, capacity + 1) << "the released entry comes back first";
        EXPECT_EQ(RegisterObjectSlot(next), capacity + 2);
        objects.push_back(next);
    }
}

TEST_F(ObjectTableTest, AllocObjectSetsSlotKindsUnlessUndefined)
{
    struct Case {
        const char* name;
        uint32_t defaultKind;
        uint32_t slotKind;
    };
    // A zeroed slot already reads as the real 0, so with VALUE_UNDEFINED no kind is written and
    // the slot ends up as VALUE_REAL.
    const Case cases[] = {
        {"undefined leaves the zeroed real", VALUE_UNDEFINED, VALUE_REAL},
        {"unset", VALUE_UNSET, VALUE_UNSET},
        {"int32", VALUE_INT32, VALUE_INT32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool reused : {false, true}) {
            SCOPED_TRACE(reused);
            // Parks an accessor with three string slots, which the allocation below can take over;
            // its slots must show nothing of the old kind.
            if (reused) FreeObject(AllocObject(3, VALUE_STRING, OBJECT_KIND_ACCESSOR, true), true);
            PTObjectBase* object = AllocObject(3, c.defaultKind, OBJECT_KIND_ACCESSOR, true);
            ASSERT_NE(object->m_slots, nullptr);
            EXPECT_EQ(object->m_slotCount, 3);
            EXPECT_EQ(object->m_slotCapacity, 3u);
            EXPECT_EQ(object->m_kind, OBJECT_KIND_ACCESSOR);
            EXPECT_EQ(object->m_flags, 1u);
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(object->m_slots[i].kind, c.slotKind);
                EXPECT_EQ(object->m_slots[i].v64, 0);
            }
        }
    }
}

TEST_F(ObjectTableTest, FreedStructsAreParkedAndReborn)
{
    PTObjectBase* object = NewStruct();
    PTObjectBase prototype;
    object->m_prototype = &prototype;
    object->m_className = "Named";
    object->AddReal("parkedMember", 1, 7);
    FreeObject(object, true);
    EXPECT_EQ(object->m_objectSlot, -1);
    EXPECT_EQ(ObjectTable_FreeListHead(OBJECT_KIND_STRUCT), object);
    EXPECT_EQ(object->m_previous, nullptr);
    EXPECT_EQ(object->m_prototype, nullptr);
    EXPECT_EQ(object->m_className, nullptr);
    EXPECT_EQ(object->m_flags, 1u);
    ASSERT_NE(object->m_variables, nullptr) << "a small map is kept for reuse";
    EXPECT_EQ(object->m_variables->count, 0u);

    // The birth settings are shared by later allocations, so the generation goes back to 0 right
    // after the one object that needs 4.
    ObjectTable_Birth().generation = 4;
    PTObjectBase* reborn = NewStruct();
    ObjectTable_Birth().generation = 0;
    EXPECT_EQ(reborn, object);
    EXPECT_GE(reborn->m_objectSlot, 0);
    EXPECT_EQ(reborn->m_generation, 4);
    EXPECT_FALSE(IsOnFreeList(reborn));
    EXPECT_FALSE(reborn->HasMember("parkedMember"));
}

TEST_F(ObjectTableTest, EachKindHasItsOwnFreeListAndMethodsAreDeleted)
{
    PTObjectBase* accessor = AllocObject(2, VALUE_UNSET, OBJECT_KIND_ACCESSOR, true);
    PTObjectBase* property = AllocObject(3, VALUE_PTR, OBJECT_KIND_PROPERTY, true);
    FreeObject(accessor, false);
    FreeObject(property, false);
    EXPECT_TRUE(IsOnFreeList(accessor));
    EXPECT_TRUE(IsOnFreeList(property));
    EXPECT_EQ(NewStruct()->m_kind, OBJECT_KIND_STRUCT);
    EXPECT_TRUE(IsOnFreeList(accessor)) << "a struct does not take an accessor's place";

    auto* method = new CScriptRef();
    // Taken once the method exists: constructing it already registered it, so freeing must bring
    // the count to live - 1.
    const int32_t live = ObjectTable_LiveCount();
    PTObjectBase* methodsBefore = ObjectTable_FreeListHead(OBJECT_KIND_SCRIPTREF);
    FreeObject(method, false); // deleted at once: the leak checker sees it if not
    EXPECT_EQ(ObjectTable_LiveCount(), live - 1);
    EXPECT_EQ(ObjectTable_FreeListHead(OBJECT_KIND_SCRIPTREF), methodsBefore);
}

TEST_F(ObjectTableTest, FreeingAPlainStructCallsItsDisposeMember)
{
    g_disposeCalls = 0;
    PTObjectBase* prototype = NewStruct();
    auto* method = new CScriptRef();
    method->m_callCompiled = CountDispose;
    prototype->AddObject("dispose", method, 7);
    PTObjectBase* object = NewStruct();
    object->m_prototype = prototype;
    FreeObject(object, false);
    EXPECT_EQ(g_disposeCalls, 1) << "found through the prototype";
    EXPECT_EQ(g_disposeSelf, object);

    PTObjectBase* withSlots = AllocObject(1, VALUE_UNSET, OBJECT_KIND_STRUCT, true);
    withSlots->m_prototype = prototype;
    FreeObject(withSlots, false);
    EXPECT_EQ(g_disposeCalls, 1) << "objects with a slot array are not asked";
    // The prototype is itself a plain struct with a dispose member. Overwriting it with a number
    // leaves no method to call when the fixture frees the prototype.
    prototype->AddReal("dispose", 0, 7);
}

namespace {
struct Budget {
    int questions = 0;
    int answersYes = 0;
};
bool AskBudget(void* context)
{
    auto* budget = static_cast<Budget*>(context);
    ++budget->questions;
    return budget->questions <= budget->answersYes;
}
} // namespace

TEST_F(ObjectTableTest, DeferredDeletesStopWhenTheBudgetRunsOut)
{
    // Clears out objects parked earlier without asking a budget, so the run below starts with the
    // 20 structs parked here.
    ProcessDeferredDeletes(nullptr, nullptr);
    std::vector<PTObjectBase*> parked;
    for (int i = 0; i < 20; ++i) parked.push_back(NewStruct());
    for (PTObjectBase* object : parked) FreeObject(object, false);

    Budget budget{0, 1};
    // Deletion goes in groups of 8 between questions: the first yes allows one group, the second
    // answer is no, and 12 of the 20 stay parked.
    EXPECT_EQ(ProcessDeferredDeletes(AskBudget, &budget), 8);
    EXPECT_EQ(budget.questions, 2) << "asked before the first and after the eighth";
    PTObjectBase* head = ObjectTable_FreeListHead(OBJECT_KIND_STRUCT);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->m_previous, nullptr);

    FreeObjectPools();
    EXPECT_EQ(ObjectTable_FreeListHead(OBJECT_KIND_STRUCT), nullptr);
}

TEST_F(ObjectTableTest, GenerationalBirthWidensTheGenerationsRange)
{
    ObjectTable_Birth().generational = true;
    const GenerationSlotRange before = ObjectTable_GenerationRange(0);
    PTObjectBase* object = NewStruct();
    ObjectTable_Birth().generational = false;
    const GenerationSlotRange after = ObjectTable_GenerationRange(0);
    // Both ends are inclusive: a range of 10 to 20 and an index of 25 give 10 to 25, while an
    // index of 15 changes nothing.
    EXPECT_EQ(after.lo, std::min(before.lo, object->m_objectSlot));
    EXPECT_EQ(after.hi, std::max(before.hi, object->m_objectSlot));
}

TEST(PointerList, AddUniqueDoublesItsCapacity)
{
    PointerList list;
    int items[5];
    for (int& item : items) PointerList_AddUnique(&list, &item);
    // Already in the list, so the count stays at 5. Five pointers do not fit in 4 places, and
    // doubling once more gives 8.
    PointerList_AddUnique(&list, &items[0]);
    EXPECT_EQ(list.count, 5);
    EXPECT_EQ(list.capacity, 8);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(list.items[i], &items[i]);
    PointerList_Free(&list);
    EXPECT_EQ(list.items, nullptr);
}
