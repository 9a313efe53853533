/*
 * Exercises script objects: how members are found, made, inherited, replaced and freed, how the
 * collector marks them, and how value nodes are recycled. An object keeps indexed slots in an
 * array and other members in a map created on demand, whose first nodes are its own slots and
 * whose later ones come from a shared pool. Reads and writes fall back to the prototype in
 * different ways, which the early tests pin down. Freeing can be direct or can go through deferred
 * lists that are processed later. The pool, the mark epoch, the mark queue and the hooks are
 * shared by the tests, so those that change them put them back or measure differences.
 */
#include "core/ObjectBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "ObjectTestSupport.h"
#include "ValueTestSupport.h"
#include "core/Array.h"
#include "core/ClassText.h"
#include "core/GC.h"
#include "core/GCMark.h"
#include "core/ValueNodePool.h"
#include "core/ValueText.h"
#include "core/VariableMap.h"
#include "core/VariableNames.h"

namespace {

// Registers the name if it has no id yet, so calling this is enough to make a name known. The test
// for names without an id must therefore avoid it.
int32_t Id(const char* name)
{
    return Code_Variable_FindOrAdd(name);
}

RValue Real(double d)
{
    RValue v;
    RValue_MakeReal(&v, d);
    return v;
}

// Derives its answer from the object passed as self, so the result shows which object the getter
// ran on: 2 slots give 42.
RValue* CountingGetter(PTObjectBase* self, PTObjectBase*, RValue* result, int, RValue**)
{
    RValue_MakeReal(result, self->m_slotCount + 40);
    return result;
}

class ObjectBaseTest : public ::testing::Test {
protected:
    // Covers the objects a test makes with AllocObject, which no test deletes itself. Objects
    // declared as locals end with their test.
    ObjectSweepScope m_sweep;
};

} // namespace

TEST_F(ObjectBaseTest, ConstructionSetsTheDocumentedFields)
{
    // The slot count and capacity are recorded although no array exists yet, so a non-zero count
    // does not prove that m_slots can be indexed.
    PTObjectBase object(3, VALUE_UNDEFINED);
    EXPECT_EQ(object.m_slots, nullptr);
    EXPECT_EQ(object.m_slotCount, 3);
    EXPECT_EQ(object.m_slotCapacity, 3u);
    EXPECT_EQ(object.m_defaultKind, uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(object.m_flags, 1u);
    // -1 means the object has no place in the object table. MarkSelf uses this number to pick a
    // bit in the mark bitmap.
    EXPECT_EQ(object.m_objectSlot, -1);
    EXPECT_EQ(object.m_kind, OBJECT_KIND_STRUCT);
    EXPECT_EQ(object.m_creationEpoch, ObjectTable_Birth().epoch);
    EXPECT_EQ(object.m_variables, nullptr);
    EXPECT_EQ(object.m_prototype, nullptr);
    EXPECT_TRUE(object.IsExtensible());
}

TEST_F(ObjectBaseTest, ReadingAnAbsentMemberMakesItWithTheDefaultKind)
{
    PTObjectBase object;
    const int32_t id = Id("absentMember");
    // GetVariable never answers null here: a miss creates the member, and with it the map. Code
    // that only wants to ask must use a Find call or HasMember.
    RValue* member = object.GetVariable(id);
    EXPECT_EQ(member->Kind(), VALUE_UNSET);
    EXPECT_EQ(member->v64, 0);
    ASSERT_NE(object.m_variables, nullptr);
    EXPECT_EQ(object.FindVariable(id), member);
    EXPECT_EQ(object.GetVariable(id), member);

    PTObjectBase undefinedByDefault(0, VALUE_UNDEFINED);
    EXPECT_EQ(undefinedByDefault.GetVariable(id)->Kind(), VALUE_UNDEFINED);
}

TEST_F(ObjectBaseTest, PrototypeReadsGoOneLevelOnly)
{
    PTObjectBase grand, prototype, object;
    object.m_prototype = &prototype;
    prototype.m_prototype = &grand;
    const int32_t inherited = Id("fromPrototype");
    const int32_t tooFar = Id("fromGrandPrototype");
    RValue* prototypeMember = prototype.FindOrCreateVariable(inherited);
    RValue_MakeReal(prototypeMember, 5);
    RValue_MakeReal(grand.FindOrCreateVariable(tooFar), 9);

    // Pointer equality shows that the read hands out the prototype's own node. Writing through
    // that pointer would change the member for every object that shares the prototype.
    EXPECT_EQ(object.GetVariable(inherited), prototypeMember);
    EXPECT_EQ(VariableMap_Find(object.m_variables, inherited), nullptr) << "a read makes no own copy";

    // The search stops after the direct prototype, so the 9 held two levels up is not seen and the
    // object gets a fresh unset member of its own.
    RValue* notInherited = object.GetVariable(tooFar);
    EXPECT_EQ(notInherited->Kind(), VALUE_UNSET);
    EXPECT_NE(VariableMap_Find(object.m_variables, tooFar), nullptr);
}

TEST_F(ObjectBaseTest, WritingAnInheritedMemberStartsFromItsValueAndLeavesThePrototype)
{
    PTObjectBase prototype, object;
    object.m_prototype = &prototype;
    const int32_t id = Id("inheritedText");
    RValue* inherited = prototype.FindOrCreateVariable(id);
    RValue_MakeString(inherited, "shared");
    EXPECT_EQ(inherited->pRefString->m_refCount, 1);

    // The variant for writing gives the object its own node first, filled from the inherited
    // value. The string is shared rather than duplicated, so its count goes from 1 to 2.
    RValue* own = object.GetOrCreateVariable(id);
    ASSERT_NE(own, inherited);
    EXPECT_EQ(own->Kind(), VALUE_STRING);
    EXPECT_EQ(own->pRefString, inherited->pRefString);
    EXPECT_EQ(inherited->pRefString->m_refCount, 2);

    RValue replacement = Real(3);
    // Assigning over the own member gives up its share of the string, which brings the count back
    // to 1 and leaves the prototype's text as it was.
    RValue_Assign(own, &replacement);
    EXPECT_EQ(object.GetOrCreateVariable(id), own);
    EXPECT_EQ(object.GetVariable(id)->val, 3);
    EXPECT_STREQ(inherited->pRefString->m_text, "shared");
    EXPECT_EQ(inherited->pRefString->m_refCount, 1);
}

TEST_F(ObjectBaseTest, ReadingAnAccessorMemberRunsItsGetterOnTheObject)
{
    PTObjectBase object(2);
    const int32_t id = Id("accessorMember");
    RValue accessor = ObjectValueOf(MakePropertyObject(nullptr, CountingGetter, nullptr));
    *object.FindOrCreateVariable(id) = accessor;
    // An accessor member holds a property object, and GetVariable returns what its getter
    // computes. FindVariable returns the stored accessor without running it.
    RValue* read = object.GetVariable(id);
    EXPECT_NE(read, object.FindVariable(id)) << "a temporary, not the member";
    EXPECT_EQ(read->Kind(), VALUE_REAL);
    EXPECT_EQ(read->val, 42);
}

TEST_F(ObjectBaseTest, MemberPointersStayValidWhileTheMapGrows)
{
    PTObjectBase object;
    RValue* first = object.FindOrCreateVariable(Id("m0"));
    RValue_MakeReal(first, 17);
    // Forty members force the map to at least 64 entries. Growth may move the entries but not the
    // nodes they refer to, so callers can hold a member pointer across later additions.
    for (int i = 1; i < 40; ++i) object.FindOrCreateVariable(Id(("m" + std::to_string(i)).c_str()));
    EXPECT_GE(object.m_variables->capacity, 64u);
    EXPECT_EQ(object.FindVariable(Id("m0")), first);
    EXPECT_EQ(first->val, 17);
}

TEST_F(ObjectBaseTest, SlotAccessFallsBackToTheMapPastTheSlotArray)
{
    PTObjectBase* object = AllocObject(2, VALUE_REAL, OBJECT_KIND_STRUCT, true);
    EXPECT_EQ(object->GetOrCreateSlot(1), &object->m_slots[1]);
    // A global made at run time has an id past the array: it must land in the map.
    for (int32_t id : {Id("lateGlobal"), 2, -1}) {
        SCOPED_TRACE(id);
        // 2 is the first index past a two-slot array and -1 lies before it. Both must be treated
        // as map ids, since indexing the array with either would touch memory outside it. The new
        // member still takes the object's default kind, real.
        RValue* member = object->GetOrCreateSlot(id);
        EXPECT_EQ(member, object->FindVariable(id));
        EXPECT_EQ(member->Kind(), VALUE_REAL);
    }
}

TEST_F(ObjectBaseTest, AddersStoreKindPayloadAndFlags)
{
    PTObjectBase* object = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    PTObjectBase* child = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    int pointee = 0;
    RValue text;
    RValue_MakeString(&text, "copied");
    // The flags differ from row to row, so an adder that ignored its argument and stored a
    // constant would be caught.
    object->AddString("aString", "hello", 7);
    object->AddValue("aValue", &text, 5);
    object->AddInt("anInt", -4, 1);
    object->AddReal("aReal", 2.5, 2);
    object->AddObject("anObject", child, 0);
    object->AddPtr("aPtr", &pointee, 4);
    // 1 << 40 does not fit in 32 bits, so a payload cut down to an int on the way would show up as
    // 0.
    object->AddInt64("anInt64", int64_t(1) << 40, 6);
    object->AddBool("aTrue", true, 3);
    object->AddBool("aFalse", false, 3);

    struct Case {
        const char* name;
        RValueKind kind;
        uint32_t flags;
    };
    const Case cases[] = {
        {"aString", VALUE_STRING, 7}, {"aValue", VALUE_STRING, 5},   {"anInt", VALUE_REAL, 1},
        {"aReal", VALUE_REAL, 2},     {"anObject", VALUE_OBJECT, 0}, {"aPtr", VALUE_PTR, 4},
        {"anInt64", VALUE_INT64, 6},  {"aTrue", VALUE_BOOL, 3},      {"aFalse", VALUE_BOOL, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RValue* member = object->FindValueByName(c.name);
        ASSERT_NE(member, nullptr);
        EXPECT_EQ(member->Kind(), c.kind);
        EXPECT_EQ(member->flags, c.flags);
        EXPECT_TRUE(object->HasMember(c.name));
    }
    EXPECT_STREQ(object->FindValueByName("aString")->pRefString->m_text, "hello");
    // AddValue shares the string by reference: the local and the member point to one holder with a
    // count of 2.
    EXPECT_EQ(object->FindValueByName("aValue")->pRefString, text.pRefString);
    EXPECT_EQ(text.pRefString->m_refCount, 2);
    // AddInt stores a real, so the integer comes back as the double -4.0. Booleans keep a kind of
    // their own but carry their payload as 1.0 or 0.0 in the same field.
    EXPECT_EQ(object->FindValueByName("anInt")->val, -4.0);
    EXPECT_EQ(object->FindValueByName("aReal")->val, 2.5);
    EXPECT_EQ(object->FindValueByName("anObject")->pObj, child);
    EXPECT_EQ(object->FindValueByName("aPtr")->ptr, &pointee);
    EXPECT_EQ(object->FindValueByName("anInt64")->v64, int64_t(1) << 40);
    EXPECT_EQ(object->FindValueByName("aTrue")->val, 1.0);
    EXPECT_EQ(object->FindValueByName("aFalse")->val, 0.0);

    // Replacing a member releases what it held.
    object->AddReal("aValue", 1, 7);
    EXPECT_EQ(text.pRefString->m_refCount, 1);
    RValue_Free(&text);
}

TEST_F(ObjectBaseTest, AddValueOfTheMemberItselfKeepsIt)
{
    PTObjectBase object;
    object.AddString("selfCopy", "kept", 7);
    RValue* member = object.FindValueByName("selfCopy");
    // Source and destination are the same node. If the old value were released before the new one
    // was taken, the count would fall from 1 to 0 and the text would be gone before it was copied.
    // Only the flags may change.
    object.AddValue("selfCopy", member, 1);
    EXPECT_STREQ(member->pRefString->m_text, "kept");
    EXPECT_EQ(member->pRefString->m_refCount, 1);
    EXPECT_EQ(member->flags, 1u);
}

TEST_F(ObjectBaseTest, AddValueRecordsTheObjectAsParent)
{
    PTObjectBase object;
    TestArrays arrays;
    TestValue array = arrays.Make({});
    object.AddValue("anArray", array.get(), 7);
    // One reference belongs to the test's own value and one to the new member.
    EXPECT_EQ(array.get()->pArray->m_refCount, 2);
    EXPECT_EQ(TopGCParent(), nullptr) << "the push is popped again";
    // Locals are destroyed in reverse order, so the array helpers go before the object. Freeing
    // the members here drops the object's reference while the helpers still exist.
    object.FreeVariableStorage(false, nullptr);
}

TEST_F(ObjectBaseTest, ObjectsThatAreNotExtensibleTakeNoNamedMembers)
{
    PTObjectBase object;
    object.m_flags &= ~OBJECT_FLAG_EXTENSIBLE;
    object.AddReal("refused", 1, 7);
    object.AddString("refusedText", "x", 7);
    EXPECT_FALSE(object.HasMember("refused"));
    EXPECT_FALSE(object.HasMember("refusedText"));
    // The refusal comes before any storage is made: not even an empty map is left behind.
    EXPECT_EQ(object.m_variables, nullptr);
}

TEST_F(ObjectBaseTest, NamesWithoutAnIdFindNothing)
{
    PTObjectBase object;
    EXPECT_EQ(object.FindValueByName("neverNamedAnywhere"), nullptr);
    EXPECT_FALSE(object.HasMember("neverNamedAnywhere"));
    // Creating by name registers the name as well. The new member has the default kind, unset, so
    // FindValueByName returns its node while HasMember still says no. The two calls are not
    // interchangeable.
    RValue* made = object.FindOrCreateValueByName("namedHereFirst");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(object.FindValueByName("namedHereFirst"), made);
    EXPECT_FALSE(object.HasMember("namedHereFirst")) << "an unset member is not a member";
}

TEST_F(ObjectBaseTest, FreeingMembersRecyclesNodesAndKeepsOnlySmallMaps)
{
    struct Case {
        const char* name;
        int members;
        bool keepSmallMap;
        bool mapKept;
    };
    // The map survives only when the caller asks for it and it has not grown: 3 members with the
    // flag keep it, the same 3 without the flag lose it, and 12 lose it despite the flag.
    const Case cases[] = {
        {"small map kept", 3, true, true},
        {"small map dropped", 3, false, false},
        {"grown map dropped", 12, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PTObjectBase prototype;
        PTObjectBase* object = AllocObject(2, VALUE_REAL, OBJECT_KIND_STRUCT, true);
        object->m_prototype = &prototype;
        for (int i = 0; i < c.members; ++i) object->AddString(("free" + std::to_string(i)).c_str(), "text", 7);
        // Earlier tests leave nodes in the shared pool, so only the difference from this count
        // means anything.
        const uint32_t recycledBefore = ValueNodePool_RecycleCount();
        object->FreeVariableStorage(c.keepSmallMap, nullptr);
        // The first members live in the map's own slots, which go with the map, not to the pool.
        const int pooled = std::max(0, c.members - int(VARIABLE_MAP_DEFAULT_SLOTS));
        EXPECT_EQ(ValueNodePool_RecycleCount(), recycledBefore + uint32_t(pooled));
        EXPECT_EQ(object->m_slots, nullptr);
        EXPECT_EQ(object->m_slotCount, 0);
        EXPECT_EQ(object->m_slotCapacity, 0u);
        // The object also lets go of its prototype, so it keeps no pointer to the local declared
        // above once that goes out of scope.
        EXPECT_EQ(object->m_prototype, nullptr);
        EXPECT_EQ(object->m_variables != nullptr, c.mapKept);
        if (c.mapKept) {
            EXPECT_EQ(object->m_variables->count, 0u);
        }
        // Shape 0 stands for having no members, whether the map is gone or merely empty.
        EXPECT_EQ(VariableMap_ShapeOf(object), 0u) << "no member is left";
    }
}

// The shape an object's members show: a member made changes it, a member written does not.
TEST_F(ObjectBaseTest, TheMemberShapeFollowsMembersMadeNotValuesWritten)
{
    PTObjectBase object;
    EXPECT_EQ(VariableMap_ShapeOf(&object), 0u) << "no map";
    object.AddReal("shape_a", 1, 7);
    const uint64_t one = VariableMap_ShapeOf(&object);
    EXPECT_NE(one, 0u);
    object.AddReal("shape_a", 2, 7);
    // Even a change of kind, from real to string, keeps the shape, because the member's place in
    // the map is unchanged.
    object.AddString("shape_a", "text", 7);
    EXPECT_EQ(VariableMap_ShapeOf(&object), one) << "values written";
    object.AddReal("shape_b", 1, 7);
    const uint64_t two = VariableMap_ShapeOf(&object);
    EXPECT_NE(two, one);
    // Reserving room adds no member, yet the shape must change: whoever remembered an entry's
    // position under the old shape would otherwise look in the wrong place.
    PTObjectBase_ReserveMembers(&object, 40);
    EXPECT_NE(VariableMap_ShapeOf(&object), two) << "the entries moved";
}

TEST_F(ObjectBaseTest, TheCollectorThreadDefersStringsAndArrays)
{
    PTObjectBase object;
    TestArrays arrays;
    TestValue array = arrays.Make({});
    // The map's own slots are taken first, so the members below get pooled nodes.
    for (uint32_t i = 0; i < VARIABLE_MAP_DEFAULT_SLOTS; ++i)
        object.AddReal(("inSlot" + std::to_string(i)).c_str(), 1, 7);
    object.AddString("deferredText", "t", 7);
    object.AddValue("deferredArray", array.get(), 7);
    object.AddReal("releasedAtOnce", 1, 7);
    DeferredFreeLists lists;
    // With lists given, values that hold counted references are queued instead of released. The
    // string and the array go to releases, while the real, which holds nothing, goes to nodes.
    object.FreeVariableStorage(false, &lists);
    ASSERT_EQ(lists.releases.size(), 2u);
    EXPECT_EQ(lists.nodes.size(), 1u);
    EXPECT_EQ(array.get()->pArray->m_refCount, 2) << "released on the main thread, not yet";
    const uint32_t recycledBefore = ValueNodePool_RecycleCount();
    // Processing does the postponed work: it drops the references and returns the nodes to the
    // pool, two from releases and one from nodes, hence 3 more than before.
    DeferredFreeLists_Process(&lists);
    EXPECT_EQ(array.get()->pArray->m_refCount, 1);
    EXPECT_EQ(ValueNodePool_RecycleCount(), recycledBefore + 3);
    EXPECT_TRUE(lists.releases.empty() && lists.nodes.empty());
}

TEST_F(ObjectBaseTest, TheCollectorThreadMovesStringsAndArraysOutOfMapSlots)
{
    // A slot is handed out again as soon as its object is, so what the main thread releases later
    // is a copy of the value, never the slot.
    PTObjectBase* object = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, true);
    TestArrays arrays;
    TestValue array = arrays.Make({});
    RValue text;
    RValue_MakeString(&text, "a text long enough to live in a block of its own");
    object->AddValue("slotText", &text, 7);
    object->AddValue("slotArray", array.get(), 7);
    object->AddReal("slotReal", 1, 7);
    RValue* slot = object->FindValueByName("slotText");
    ASSERT_TRUE(VariableMap_OwnsNode(object->m_variables, slot));
    // A second view of the string's holder, taken from the local value, so that the count can
    // still be read after the member is gone.
    const RefString* holder = text.AsRefString();
    EXPECT_EQ(holder->m_refCount, 2);
    DeferredFreeLists lists;
    // Keeping the small map matters here: its slots stay with the object and can be filled again
    // before the lists are processed.
    object->FreeVariableStorage(true, &lists);
    // Slots belong to the map and never enter the pool, so neither node list may receive them.
    // Only the string and the array need a later release, which makes two copied values; the real
    // needs none.
    EXPECT_TRUE(lists.releases.empty() && lists.nodes.empty());
    ASSERT_EQ(lists.values.size(), 2u);
    EXPECT_EQ(holder->m_refCount, 2);
    EXPECT_EQ(array.get()->pArray->m_refCount, 2) << "released on the main thread, not yet";
    ASSERT_NE(object->m_variables, nullptr);
    object->AddReal("nextLife", 5, 7);
    EXPECT_EQ(object->FindValueByName("nextLife"), slot) << "the slot serves the object's next life at once";
    // Runs after the slot has been reused on purpose. A release through the slot's address would
    // now hit the new member, which must still read 5.
    DeferredFreeLists_Process(&lists);
    EXPECT_EQ(holder->m_refCount, 1);
    EXPECT_EQ(array.get()->pArray->m_refCount, 1);
    EXPECT_EQ(object->FindValueByName("nextLife")->val, 5);
    EXPECT_TRUE(lists.values.empty());
    RValue_Free(&text);
}

TEST_F(ObjectBaseTest, MembersFillTheMapSlotsFirstThenPooledNodes)
{
    PTObjectBase object;
    std::vector<RValue*> members;
    for (int i = 0; i < 12; ++i)
        members.push_back(object.FindOrCreateVariable(Id(("slotted" + std::to_string(i)).c_str())));
    const VariableMap* map = object.m_variables;
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        // SlotOf gives a node's index within the map's own block, or -1 for a node from the pool.
        // The first members take the slots in order of creation.
        EXPECT_EQ(VariableMap_SlotOf(map, members[size_t(i)]), i < int(VARIABLE_MAP_DEFAULT_SLOTS) ? i : -1);
        EXPECT_EQ(object.FindVariable(Id(("slotted" + std::to_string(i)).c_str())), members[size_t(i)]);
    }
    // The slot number is only a hint: the id stored there is compared, so a stale hint yields null
    // rather than another variable's value.
    EXPECT_EQ(VariableMap_FindInSlot(object.m_variables, Id("slotted2"), 2), members[2]);
    EXPECT_EQ(VariableMap_FindInSlot(object.m_variables, Id("slotted2"), 3), nullptr) << "a wrong hint finds nothing";
    EXPECT_EQ(VariableMap_FindInSlot(object.m_variables, Id("slotted2"), 4000), nullptr) << "past the block";
}

TEST_F(ObjectBaseTest, ClassNameIsSetOnce)
{
    PTObjectBase object;
    Struct_SetClassName(&object, "First");
    // The second call has no effect, since the flag set by the first marks the name as final.
    Struct_SetClassName(&object, "Second");
    EXPECT_STREQ(object.m_className, "First");
    EXPECT_TRUE(object.m_flags & OBJECT_FLAG_CLASS_NAME_SET);
}

TEST_F(ObjectBaseTest, MarkSelfMarksOncePerEpoch)
{
    PTObjectBase* object = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    object->m_flags |= OBJECT_FLAG_DISPOSED;
    // One bit per table slot, rounded up to whole 32-bit words: a capacity of 33 gives (33 + 31) /
    // 32 = 2 words.
    std::vector<uint32_t> bitmap(size_t(ObjectTable_Capacity() + 31) / 32);
    // Marking returns true the first time in an epoch and also clears the disposed flag set above.
    EXPECT_TRUE(object->MarkSelf(bitmap.data(), ObjectTable_Capacity()));
    EXPECT_EQ(object->m_markEpoch, ObjectTable_Birth().epoch);
    EXPECT_FALSE(object->m_flags & OBJECT_FLAG_DISPOSED);
    const int32_t slot = object->m_objectSlot;
    // The word is slot / 32 and the bit slot % 32, so slot 37 is bit 5 of word 1.
    EXPECT_TRUE(bitmap[size_t(slot / 32)] & (1u << (slot % 32)));
    EXPECT_FALSE(object->MarkSelf(bitmap.data(), ObjectTable_Capacity()));
    EXPECT_FALSE(object->Mark(bitmap.data(), ObjectTable_Capacity()));
    // A capacity that does not cover the slot leaves the bitmap alone.
    ++ObjectTable_Birth().epoch;
    std::fill(bitmap.begin(), bitmap.end(), 0u);
    // A capacity equal to the slot is the first one too small for it. The object still counts as
    // newly marked, because the epoch records that and not the bitmap.
    EXPECT_TRUE(object->MarkSelf(bitmap.data(), slot));
    EXPECT_EQ(std::count(bitmap.begin(), bitmap.end(), 0u), std::ptrdiff_t(bitmap.size()));
    // The epoch is shared by the tests, so the step forward is undone.
    --ObjectTable_Birth().epoch;
}

TEST_F(ObjectBaseTest, MarkQueuesThePrototypeAndMemberObjects)
{
    PTObjectBase* object = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    PTObjectBase* prototype = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    PTObjectBase* member = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    object->m_prototype = prototype;
    object->AddObject("markedMember", member, 7);
    object->AddReal("notAnObject", 1, 7);
    // The queue is global and is compared as a whole below, so leftovers must go first.
    ObjectSweepScope::ClearMarkQueue();
    // Mark queues what the object refers to instead of descending into it: the prototype first,
    // then members that hold objects. The real adds nothing. A null bitmap with capacity 0 is
    // accepted.
    EXPECT_TRUE(object->Mark(nullptr, 0));
    const std::vector<PTObjectBase*> expected = {prototype, member};
    EXPECT_EQ(GC_MarkQueue(), expected);
    EXPECT_TRUE(member->m_flags & OBJECT_FLAG_ON_MARK_STACK);
    // Drops the queued pointers before the sweep frees the objects behind them.
    ObjectSweepScope::ClearMarkQueue();
    object->m_prototype = nullptr;
}

TEST_F(ObjectBaseTest, MarkChildrenMarksOneLevel)
{
    PTObjectBase* object = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    PTObjectBase* member = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    PTObjectBase* grandchild = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    object->AddObject("child", member, 7);
    member->AddObject("grandchild", grandchild, 7);
    // Children are marked directly, but neither the object itself nor anything below its children
    // is. A mark epoch of 0 here means never marked.
    object->MarkChildren(nullptr, 0);
    EXPECT_EQ(member->m_markEpoch, ObjectTable_Birth().epoch);
    EXPECT_EQ(grandchild->m_markEpoch, 0u);
    EXPECT_EQ(object->m_markEpoch, 0u);
}

namespace {
// GameRunning takes no arguments, so the test steers its answer through this variable.
bool g_running = false;
bool GameRunning()
{
    return g_running;
}
} // namespace

TEST_F(ObjectBaseTest, DisposeMethodIsReadOnlyWhileTheGameRuns)
{
    PTObjectBase* object = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    PTObjectBase* method = AllocObject(0, VALUE_UNSET, OBJECT_KIND_SCRIPTREF, false);
    object->AddObject(DISPOSE_MEMBER_NAME, method, 7);
    ObjectModel_Hooks().gameRunning = GameRunning;
    struct Case {
        bool running;
        RValueKind kind;
    };
    for (const Case& c : {Case{false, VALUE_UNSET}, Case{true, VALUE_OBJECT}}) {
        SCOPED_TRACE(c.running);
        g_running = c.running;
        // The member is present in both rounds, so the unset result in the first comes from the
        // hook alone.
        RValue found = PTObjectBase_GetDisposeMethod(object);
        EXPECT_EQ(found.Kind(), c.kind);
        if (c.kind == VALUE_OBJECT) {
            EXPECT_EQ(found.pObj, method);
        }
    }
    // The hook is global; left in place, it would go on answering for later tests.
    ObjectModel_Hooks().gameRunning = nullptr;
}

namespace {
RValue* PointX(PTObjectBase* self, PTObjectBase*, RValue* result, int, RValue**)
{
    // The weight is added to the point and not to the prototype, so a getter run on the prototype
    // would find no such member. With weight 3 the answer is 30.
    RValue_MakeReal(result, self->FindValueByName("weight")->val * 10);
    return result;
}
RValue* PointY(PTObjectBase*, PTObjectBase*, RValue* result, int, RValue**)
{
    RValue_MakeReal(result, 20);
    return result;
}
// Passed by address so that the first object of the class can store the prototype and later ones
// find it. It outlives the test body, so it must be cleared before the objects are swept.
PTObjectBase* g_pointPrototype = nullptr;
} // namespace

TEST_F(ObjectBaseTest, AccessorClassesShareOnePrototypeAndPrintTheirMembers)
{
    const AccessorClassRow rows[] = {{"x", PointX, nullptr}, {"y", PointY, nullptr}};
    PTObjectBase* point = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    PTObjectBase* other = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    point->InitAccessorClass(&g_pointPrototype, "Point", "[[Point]]", rows, 2);
    PTObjectBase* prototype = g_pointPrototype;
    ASSERT_NE(prototype, nullptr);
    other->InitAccessorClass(&g_pointPrototype, "Point", "[[Point]]", rows, 2);
    EXPECT_EQ(g_pointPrototype, prototype) << "built once";
    EXPECT_EQ(point->m_prototype, prototype);
    EXPECT_EQ(other->m_prototype, prototype);
    EXPECT_STREQ(point->m_className, "Point");
    EXPECT_STREQ(prototype->m_className, "[[Point]]");
    EXPECT_EQ(prototype->m_prototype, nullptr);
    EXPECT_EQ(prototype->FindValueByName("toString")->flags, 6u);
    EXPECT_EQ(prototype->FindValueByName("x")->flags, 0u);
    EXPECT_TRUE(RValue_IsAccessor(prototype->FindValueByName("y")));

    point->AddReal("weight", 3, 7);
    // An arbitrary depth, set on the object to show that conversion hands it on to the prototype.
    point->m_textDepth = 5;
    // The prototype's members follow in its map's order: toString, then what the getters give.
    std::string prototypeText;
    // The expected text is built by walking the same map, because the order of members depends on
    // the map and not on the order of the rows.
    VariableMap_ForEach(prototype->m_variables, [&](int32_t id, RValue* member) {
        const std::string name = Code_Variable_GetName(nullptr, id);
        std::string value = name == "x" ? "30" : name == "y" ? "20" : ValueText_Get(member);
        prototypeText += (prototypeText.empty() ? "" : ", ") + name + " : " + value;
    });
    RValue text;
    RValue_MakeUndefined(&text);
    ClassToString(point, point, &text, 0, nullptr);
    EXPECT_EQ(ValueText_Get(&text), "{ weight : 3, " + prototypeText + " }");
    EXPECT_EQ(prototype->m_textDepth, 5u);

    // A member that holds an object being converted is not followed.
    point->AddObject("self", point, 7);
    {
        ValueTextConversionScope conversion;
        // Enters the point as already being converted, as an outer conversion would. Its member
        // "self" must then print the warning instead of recursing without end.
        const int position = VisitedSet_Add(point);
        ClassToString(point, point, &text, 0, nullptr);
        VisitedSet_Remove(position, point);
    }
    EXPECT_NE(ValueText_Get(&text).find("self : \"Warning: recursive struct found\""), std::string::npos);
    RValue_Free(&text);
    g_pointPrototype = nullptr; // swept with the rest of the test's objects
}

TEST_F(ObjectBaseTest, NodesComeFromTheRecycleListFirst)
{
    RValue* node = ValueNodePool_Alloc();
    const int64_t freeBytes = ValueNodePool_FreeBytes();
    const uint32_t recycled = ValueNodePool_RecycleCount();
    // The node just returned is the next one handed out. It adds 16 to the free bytes and 1 to the
    // count, and the following allocation takes that 1 away again.
    ValueNodePool_Recycle(node);
    EXPECT_EQ(ValueNodePool_FreeBytes(), freeBytes + 16);
    EXPECT_EQ(ValueNodePool_RecycleCount(), recycled + 1);
    EXPECT_EQ(ValueNodePool_Alloc(), node);
    EXPECT_EQ(ValueNodePool_RecycleCount(), recycled);
    ValueNodePool_Recycle(node);
}

TEST_F(ObjectBaseTest, MoreRecycledNodesThanTheStackHoldsAreAllHandedOutAgainOnce)
{
    // Past a million recycled nodes the rest wait on a linked list; every one of them still comes
    // back exactly once, and the count of recycled nodes follows both.
    constexpr size_t kNodes = (size_t(1) << 20) + 1000;
    const uint32_t recycled = ValueNodePool_RecycleCount();
    std::vector<RValue*> nodes(kNodes);
    for (RValue*& node : nodes) node = ValueNodePool_Alloc();
    const uint32_t afterAlloc = ValueNodePool_RecycleCount();
    // Starting from an empty recycle list means that the second round can be served only by nodes
    // this test returned. It holds as long as earlier tests recycled no more than kNodes.
    ASSERT_EQ(afterAlloc, 0u) << "the first allocations take every node recycled before";
    for (RValue* node : nodes) ValueNodePool_Recycle(node);
    EXPECT_EQ(ValueNodePool_RecycleCount(), afterAlloc + kNodes);
    std::vector<RValue*> again(kNodes);
    for (RValue*& node : again) node = ValueNodePool_Alloc();
    EXPECT_EQ(ValueNodePool_RecycleCount(), afterAlloc);
    // Sorting puts equal addresses side by side, so one pass finds a duplicate. Comparing both
    // sorted lists then shows that no node was lost or replaced.
    std::sort(again.begin(), again.end());
    EXPECT_EQ(std::adjacent_find(again.begin(), again.end()), again.end()) << "a node was handed out twice";
    std::sort(nodes.begin(), nodes.end());
    EXPECT_EQ(again, nodes);
    for (RValue* node : again) ValueNodePool_Recycle(node);
    EXPECT_GE(ValueNodePool_RecycleCount(), recycled);
}

TEST_F(ObjectBaseTest, ArrayHelpers)
{
    TestArrays arrays;
    TestValue value = arrays.Make({});
    RefDynamicArrayOfRValue* array = value.get()->pArray;
    Array_Grow(array, 3);
    EXPECT_EQ(Array_Length(array), 3);
    EXPECT_EQ(Array_Element(array, 2), &array->m_items[2]);
    Array_AddRef(array);
    EXPECT_EQ(array->m_refCount, 2);
    Array_Release(array);
    EXPECT_EQ(array->m_refCount, 1);
    // The helper's address serves only as a recognisable pointer to compare with; no object lives
    // there. It is cleared right after the stamp so that later code does not take it for the
    // current object.
    CurrentSelf = reinterpret_cast<PTObjectBase*>(&arrays);
    Array_StampOwner(array);
    CurrentSelf = nullptr;
    EXPECT_EQ(array->m_owner, reinterpret_cast<PTObjectBase*>(&arrays));
}
