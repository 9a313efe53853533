// The saved state read back: the restore into the room (destruction, overwriting, resurrection,
// the pending references), the round trip, records read outside the room, the reference check,
// and buffers that are not what the writer makes.

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "RollbackTestValues.h"
#include "WorldTestSupport.h"
#include "core/Array.h"
#include "core/Console.h"
#include "core/GC.h"
#include "core/ObjectContainer.h"
#include "core/ObjectTable.h"
#include "core/RValue.h"
#include "core/ScriptRef.h"
#include "lib/AnimCurve.h"
#include "layer/LayerInstances.h"
#include "lib/Buffer.h"
#include "rollback/RollbackStateReader.h"
#include "rollback/RollbackStateWriter.h"
#include "runner/data/GeneralInfo.h"
#include "runner/world/Event.h"
#include "runner/world/RollbackFrame.h"

namespace {

constexpr int32_t kScore = 3, kList = 4, kStats = 5, kFriend = 6, kLater = 9;

// Gives the tests a room with two objects, and Save and Restore to take its state and write it
// back. Object 0 counts its clean-up and destroy events, so a test can tell how an instance was
// removed.
class RollbackStateReading : public WorldTest, protected RollbackTestValues {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        // The runtime's reset frees the shared prototypes without forgetting them.
        RootHeldObjects_Forget();
        // The frame is shared beyond one test: Save passes it to the writer and the restore weighs
        // destroy frames against it, so each test here starts from 0.
        Run_SetRollbackFrame(0);
        CObject& player = AddObject(0, -1, "obj_player");
        AddEvent(player, EVENT_CLEANUP, 0, [this](PTObjectBase*, PTObjectBase*) { ++m_cleanUps; });
        AddEvent(player, EVENT_DESTROY, 0, [this](PTObjectBase*, PTObjectBase*) { ++m_destroys; });
        AddObject(1, -1, "obj_scenery");
    }
    void TearDown() override
    {
        // Instances made by a restore are deleted here and not by the base fixture. They leave the
        // id table first, so a lookup can't hand out a freed one.
        for (CInstance* instance : m_made) {
            InstanceHash_Remove(instance);
            delete instance;
        }
        Run_SetRollbackFrame(0);
        WorldTest::TearDown();
    }

    // The restore destroys, overwrites and remakes managed instances and leaves others alone, so a
    // plain MakeInstance gives one that stays outside the state.
    CInstance* Managed(int32_t id, int32_t object = 0)
    {
        CInstance* instance = MakeInstance(object, id);
        instance->SetFlag(INSTANCE_MANAGED, true);
        return instance;
    }
    // The id sits in the low 32 bits under a fixed upper half: 100009 is 0x186A9, so the payload
    // is 0x7FF80000000186A9. The cast to uint32_t keeps the sign of a negative id out of the upper
    // half. Tests read an id back by cutting the payload to 32 bits.
    static RValue Reference(int32_t id)
    {
        RValue v;
        v.flags = 0;
        v.kind = VALUE_REF;
        v.SetRawPayload(int64_t(0x7FF8000000000000 | uint32_t(id)));
        return v;
    }
    // Adds a holder: the caller's value keeps its own count, so an array set this way is counted
    // for the member and for that value until the caller frees it. The old content is released
    // before the copy, so value must not be the slot itself.
    static void Set(PTObjectBase* object, int32_t id, const RValue& value)
    {
        RValue* slot = object->FindOrCreateVariable(id);
        RValue_Free(slot);
        RValue_CopyWithRef(slot, &value);
    }
    static RValue* Get(PTObjectBase* object, int32_t id) { return object->FindVariable(id); }

    // What one save makes: the state, whose records start at byte 8, and the id list, a 32-bit
    // count followed by 32-bit ids.
    struct Saved {
        std::vector<uint8_t> state, ids;
    };
    Saved Save()
    {
        Saved saved;
        EXPECT_TRUE(RollbackState_SaveGame(Run_GetRollbackFrame(), nullptr, 0, &saved.state, &saved.ids));
        return saved;
    }
    // The records of a state back into the room; the errors raised.
    std::vector<std::string> Restore(const Saved& saved)
    {
        std::vector<uint8_t> copy = saved.state;
        Buffer_Standard buffer(copy.data(), int32_t(copy.size()), BUFFER_FIXED, 1, false);
        buffer.Seek(0, 8);
        std::vector<std::string> errors;
        // True is expected for every state given here, cut ones and ones that raise errors
        // included: trouble in the bytes shows in the error list and not in the result.
        EXPECT_TRUE(RollbackState_Restore(buffer, saved.ids.data(), saved.ids.size(), &errors));
        return errors;
    }
    // Instances the restore made again are the test's to delete.
    void Adopt(int32_t id)
    {
        // Does nothing when the id isn't found, so a test can call it ahead of its own checks;
        // what is found is then deleted by TearDown even if one of those checks ends the test.
        if (CInstance* instance = FindInstanceById(id)) m_made.push_back(instance);
    }

    int m_cleanUps = 0;
    int m_destroys = 0;
    std::vector<CInstance*> m_made;
};

TEST_F(RollbackStateReading, AnEmptyIdListDestroysEveryManagedInstanceButThoseDueByTheFrame)
{
    CInstance* plain = Managed(100001);
    CInstance* dueEarlier = Managed(100002);
    CInstance* dueLater = Managed(100003);
    CInstance* unmanaged = MakeInstance(1, 100004);
    dueEarlier->SetFlag(INSTANCE_DESTROY_PENDING, true);
    // Frame 4 is already past when the restore runs at frame 5, so this instance must be left
    // alone; the one due at frame 9 is still to come and goes with the rest.
    dueEarlier->m_destroyFrame = 4;
    dueLater->SetFlag(INSTANCE_DESTROY_PENDING, true);
    dueLater->m_destroyFrame = 9;
    Saved empty;
    // The first 8 bytes are the ones Restore skips; the 76 zero bytes after them read as a state
    // without instances, and the 4 zero bytes of the id list as a count of 0.
    empty.state.assign(8 + 4 + 72, 0);
    empty.ids.assign(4, 0);
    Run_SetRollbackFrame(5);
    EXPECT_TRUE(Restore(empty).empty());
    EXPECT_NE(plain->m_instanceFlags & INSTANCE_DESTROYED, 0u);
    EXPECT_NE(dueLater->m_instanceFlags & INSTANCE_DESTROYED, 0u);
    // The two are plain and dueLater. The destroy count stays at 0 because a restore removes an
    // instance with its clean-up event alone.
    EXPECT_EQ(m_cleanUps, 2);
    EXPECT_EQ(m_destroys, 0);
    EXPECT_EQ(dueEarlier->m_instanceFlags & INSTANCE_DESTROYED, 0u);
    EXPECT_EQ(unmanaged->m_instanceFlags & INSTANCE_DESTROYED, 0u);
}

TEST_F(RollbackStateReading, SavedInstancesAreOverwrittenAndThoseMadeLaterDestroyed)
{
    CInstance* kept = Managed(100001);
    CInstance* pending = Managed(100002);
    kept->SetPosition(10.0f, 20.0f);
    Set(kept, kScore, Real(7));
    PTObjectBase* shared = Struct();
    Set(shared, 1, Real(1));
    Set(kept, kStats, Object(shared));
    Set(pending, kStats, Object(shared));
    Set(kept, kFriend, Object(kept));
    const Saved saved = Save();

    CInstance* later = Managed(100003);
    kept->SetPosition(50.0f, 60.0f);
    Set(kept, kScore, Real(8));
    Set(kept, kLater, Real(99));
    kept->PathRecord().pathIndex = 4;
    pending->SetFlag(INSTANCE_DESTROY_PENDING, true);
    pending->m_destroyFrame = 3;
    Run_SetRollbackFrame(1);

    EXPECT_TRUE(Restore(saved).empty());
    EXPECT_NE(later->m_instanceFlags & INSTANCE_DESTROYED, 0u);
    EXPECT_EQ(m_cleanUps, 1);
    EXPECT_EQ(m_destroys, 0);
    EXPECT_EQ(pending->m_instanceFlags & INSTANCE_DESTROY_PENDING, 0u);
    EXPECT_FLOAT_EQ(kept->m_x, 10.0f);
    EXPECT_FLOAT_EQ(kept->m_y, 20.0f);
    EXPECT_EQ(Get(kept, kScore)->AsReal(), 7.0);
    // Saved members are written over the live ones and the rest stay, so kLater keeps its 99. The
    // path record, absent at the save, keeps its index 4 in the same way.
    EXPECT_EQ(Get(kept, kLater)->AsReal(), 99.0);
    ASSERT_NE(kept->PathRecordIfAny(), nullptr);
    EXPECT_EQ(kept->PathRecordIfAny()->pathIndex, 4);
    PTObjectBase* restored = Get(kept, kStats)->AsObject();
    // The struct is made new once for the whole state: both instances get the same new object, not
    // one each.
    EXPECT_NE(restored, shared);
    EXPECT_EQ(Get(pending, kStats)->AsObject(), restored);
    EXPECT_EQ(Get(restored, 1)->AsReal(), 1.0);
    EXPECT_EQ(Get(kept, kFriend)->AsObject(), kept);
}

TEST_F(RollbackStateReading, AReferenceByPositionReadsBackAsTheIdAtThatPosition)
{
    CInstance* first = Managed(100005);
    Managed(100007);
    Managed(100009);
    // The state holds the position of 100009 in the id list, and the restore must turn it back
    // into the id. The member is set to 0 after the save, so the check can't pass on the old
    // value.
    Set(first, kFriend, Reference(100009));
    const Saved saved = Save();
    uint32_t listed[3];
    std::memcpy(listed, saved.ids.data() + 4, 12);
    Set(first, kFriend, Real(0));
    EXPECT_TRUE(Restore(saved).empty());
    EXPECT_EQ(Get(first, kFriend)->Kind(), VALUE_REF);
    EXPECT_EQ(int32_t(uint32_t(Get(first, kFriend)->RawPayload())), 100009);
}

TEST_F(RollbackStateReading, ASavedInstanceThatIsGoneIsMadeAgainAndLateReferencesAreFilled)
{
    CInstance* holder = Managed(100001);
    CInstance* gone = Managed(100002);
    gone->m_depth = 5.0f;
    Set(gone, kScore, Real(3));
    Set(holder, kFriend, Object(gone));
    const Saved saved = Save();
    // Out of the id table and flagged destroyed, the instance can't be found, though its memory
    // stays in use: the new one is then sure to have another address.
    InstanceHash_Remove(gone);
    gone->SetFlag(INSTANCE_DESTROYED, true);

    const std::vector<std::string> errors = Restore(saved);
    Adopt(100002);
    EXPECT_EQ(errors, std::vector<std::string>{"Trying to resurrect an instance which has been deleted!"});
    CInstance* again = FindInstanceById(100002);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, gone);
    EXPECT_EQ(again->m_objectIndex, 0);
    EXPECT_EQ(again->m_sortDepth, 5.0f);
    EXPECT_EQ(Get(again, kScore)->AsReal(), 3.0);
    const RValue* link = Get(holder, kFriend);
    ASSERT_EQ(link->Kind(), VALUE_OBJECT);
    // The link was saved while the old instance lived; it must point to the new one, whichever of
    // the two records is read first.
    EXPECT_EQ(link->AsObject(), again);
    m_room.RemoveInstance(again);
}

// A record's depth comes from the bytes: whatever it is, the instance made again finds a layer.
TEST_F(RollbackStateReading, AnInstanceMadeAgainFindsALayerWhateverItsSavedDepth)
{
    const uint32_t major = g_GeneralInfo.majorVersion;
    g_GeneralInfo.majorVersion = GENERAL_CURRENT_RUNTIME_MAJOR; // rooms of layers
    // NaN, the infinities and 3000000000 (above 2147483647) have no value as a 32-bit integer, so
    // a plain conversion of the depth would not do; -7.5 is an ordinary depth with a fraction.
    const float depths[] = {std::nanf(""), INFINITY, -INFINITY, 3e9f, -7.5f};
    int32_t id = 100010;
    for (const float depth : depths) {
        SCOPED_TRACE(depth);
        CInstance* gone = Managed(++id);
        gone->m_depth = depth;
        const Saved saved = Save();
        InstanceHash_Remove(gone);
        gone->SetFlag(INSTANCE_DESTROYED, true);
        Restore(saved);
        Adopt(id);
        CInstance* again = FindInstanceById(id);
        ASSERT_NE(again, nullptr);
        EXPECT_NE(again->m_layer, -1);
        // A later depth change (a script may set any real) moves it by the same rule.
        again->m_depth = -depth;
        // The same values with the sign turned: 3e9 becomes a depth below the 32-bit range, while
        // NaN stays NaN.
        Room_UpdateInstanceDepth(&m_room, again);
        EXPECT_NE(again->m_layer, -1);
        m_room.RemoveInstance(again);
    }
    g_GeneralInfo.majorVersion = major;
}

TEST_F(RollbackStateReading, AReferencedInstanceThatNeverAppearsIsReportedAndLeftEmpty)
{
    CInstance* holder = Managed(100001);
    // Not managed, so it has no record of its own in the state, which holds just the reference to
    // it.
    CInstance* elsewhere = MakeInstance(1, 100050);
    Set(holder, kFriend, Object(elsewhere));
    const Saved saved = Save();
    InstanceHash_Remove(elsewhere);
    EXPECT_EQ(Restore(saved), std::vector<std::string>{"Couldn't find instance 100050 of object 1 (obj_scenery) "
                                                       "referenced in rollback data."});
    // The member keeps the object kind with a null pointer, so code that reads it after a restore
    // must check the pointer as well as the kind.
    const RValue* link = Get(holder, kFriend);
    ASSERT_EQ(link->Kind(), VALUE_OBJECT);
    EXPECT_EQ(link->AsObject(), nullptr);
    InstanceHash_Add(elsewhere); // the fixture takes it out again
}

TEST_F(RollbackStateReading, ARoomSavedRestoredAfterEveryChangeSavesTheSameBytes)
{
    std::vector<CInstance*> all;
    for (int32_t i = 0; i < 200; ++i) all.push_back(Managed(100001 + i));
    CAnimCurve* curve = AnimCurve_Create();
    auto* channel = new CAnimCurveChannel();
    auto* point = new CCurvePoint();
    point->m_value = 2.0f;
    channel->SetPoints({point});
    curve->SetChannels({channel});
    for (int32_t i = 0; i < 200; ++i) {
        CInstance* instance = all[size_t(i)];
        instance->SetPosition(float(i), float(2 * i));
        PTObjectBase* stats = Struct();
        Set(stats, 1, Real(i));
        Set(stats, 2, Object(stats)); // a cycle
        Set(instance, kStats, Object(stats));
        RefDynamicArrayOfRValue* list = Array_Create();
        Array_Grow(list, 3);
        RValue_MakeReal(&list->m_items[0], i);
        RValue_CopyWithRef(&list->m_items[2], &list->m_items[0]);
        RValue ref = Reference(all[size_t((i + 1) % 200)]->m_id);
        RValue_CopyWithRef(&list->m_items[1], &ref);
        RValue listValue;
        RValue_MakeArray(&listValue, list);
        Set(instance, kList, listValue);
        auto* method = new CScriptRef();
        RValue_MakeObject(&method->m_boundSelf, instance);
        Set(instance, kFriend, Object(method));
        if (i % 50 == 0) Set(instance, kScore, Object(curve));
    }
    const Saved saved = Save();
    for (CInstance* instance : all) {
        instance->SetPosition(-1.0f, -1.0f);
        Set(instance, kStats, Real(0));
        Set(instance, kList, Real(0));
    }
    EXPECT_TRUE(Restore(saved).empty());
    const Saved again = Save();
    EXPECT_EQ(again.ids, saved.ids);
    // The restored structs are new objects, so equal bytes also show that no address of theirs
    // gets into the state.
    EXPECT_EQ(again.state, saved.state);
}

// An array that only its member holds is read into in place; one that another value holds, and
// every struct, is made new, so that no holder outside the state sees the restore.
TEST_F(RollbackStateReading, ARestoreReadsIntoArraysOnlyTheirMemberHoldsAndMakesTheRestNew)
{
    // Hands its one count straight to the slot, so the array starts with a single holder. Set
    // would add a count beside the caller's, and the array would no longer qualify for being read
    // into.
    const auto loneArray = [](PTObjectBase* object, int32_t id, std::initializer_list<double> items) {
        RefDynamicArrayOfRValue* array = Array_Create();
        Array_Grow(array, int64_t(items.size()));
        int32_t i = 0;
        for (double item : items) RValue_MakeReal(&array->m_items[i++], item);
        RValue* slot = object->FindOrCreateVariable(id);
        RValue_Free(slot);
        RValue_MakeArray(slot, array);
        return array;
    };
    const auto arrayOf = [](PTObjectBase* object, int32_t id) {
        const RValue* value = object->FindVariable(id);
        return value && value->Kind() == VALUE_ARRAY ? value->pArray : nullptr;
    };
    CInstance* grown = Managed(100001);
    CInstance* shrunk = Managed(100002);
    CInstance* emptied = Managed(100006);
    CInstance* replaced = Managed(100003);
    CInstance* copied = Managed(100004);
    CInstance* nested = Managed(100005);
    RefDynamicArrayOfRValue* grownArray = loneArray(grown, kList, {1, 2, 3});
    RefDynamicArrayOfRValue* shrunkArray = loneArray(shrunk, kList, {4, 5, 6});
    RefDynamicArrayOfRValue* emptiedArray = loneArray(emptied, kList, {});
    loneArray(replaced, kList, {5, 6});
    RefDynamicArrayOfRValue* copiedArray = loneArray(copied, kList, {7, 8});
    RefDynamicArrayOfRValue* outer = loneArray(nested, kList, {0});
    RefDynamicArrayOfRValue* inner = loneArray(nested, kLater, {9, 10});
    RValue_CopyWithRef(&outer->m_items[0], Get(nested, kLater));
    Set(nested, kLater, Real(0)); // the inner array's one holder is now the outer's element
    PTObjectBase* stats = Struct();
    Set(stats, 1, Real(11));
    Set(grown, kStats, Object(stats));
    const Saved saved = Save();

    // The room moves on: arrays grow, shrink, give way to other values or gain a second holder.
    Array_Grow(grownArray, 5);
    RValue_MakeString(&grownArray->m_items[3], "later");
    RValue_MakeObject(&grownArray->m_items[4], Struct());
    shrunkArray->m_length = 1; // reals: nothing to release
    RValue_MakeReal(&shrunkArray->m_items[0], 40);
    Array_Grow(emptiedArray, 2);
    RValue_MakeString(&emptiedArray->m_items[1], "later");
    Set(replaced, kList, Text("no array"));
    RValue held;
    // This second holder is what makes the array unfit for reuse: its count is now 2, and reading
    // into it would change the copy held here.
    RValue_CopyWithRef(&held, Get(copied, kList));
    RValue_MakeReal(&copiedArray->m_items[0], 70);
    RValue_MakeReal(&inner->m_items[1], 100);
    Set(stats, 1, Real(12));
    Set(stats, 2, Real(13));
    PTObjectBase* keptStats = stats;

    EXPECT_TRUE(Restore(saved).empty());
    const struct Case {
        CInstance* instance;
        RefDynamicArrayOfRValue* before; // the array read into in place, or null for a new one
        std::vector<double> items;
    } cases[] = {
        {grown, grownArray, {1, 2, 3}},
        {shrunk, shrunkArray, {4, 5, 6}},
        {emptied, emptiedArray, {}},
        {replaced, nullptr, {5, 6}},
        {copied, nullptr, {7, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instance->m_id);
        RefDynamicArrayOfRValue* array = arrayOf(c.instance, kList);
        ASSERT_NE(array, nullptr);
        // With an array in before, this check asks for that very array and the next one passes by
        // itself. With null it is the other way round: this one compares array with itself, and
        // the next asks for one other than copiedArray.
        EXPECT_EQ(array, c.before ? c.before : array);
        EXPECT_NE(array, c.before ? nullptr : copiedArray);
        EXPECT_EQ(array->m_refCount, 1);
        ASSERT_EQ(array->m_length, int32_t(c.items.size()));
        for (size_t i = 0; i < c.items.size(); ++i) {
            ASSERT_EQ(array->m_items[i].Kind(), VALUE_REAL);
            EXPECT_EQ(array->m_items[i].val, c.items[i]);
        }
    }
    // The copy held outside the room keeps what it saw.
    ASSERT_EQ(held.Kind(), VALUE_ARRAY);
    EXPECT_EQ(held.pArray, copiedArray);
    EXPECT_EQ(copiedArray->m_items[0].val, 70);
    // An array inside a reused one is reused in turn.
    EXPECT_EQ(arrayOf(nested, kList), outer);
    ASSERT_EQ(outer->m_items[0].Kind(), VALUE_ARRAY);
    EXPECT_EQ(outer->m_items[0].pArray, inner);
    EXPECT_EQ(inner->m_items[1].val, 10);
    // The struct is new, with the saved members only; the old one is as the room left it.
    const RValue* restoredStats = Get(grown, kStats);
    ASSERT_EQ(restoredStats->Kind(), VALUE_OBJECT);
    EXPECT_NE(restoredStats->pObj, keptStats);
    EXPECT_EQ(Get(restoredStats->pObj, 1)->val, 11);
    // Either answer means that the member added after the save is gone. An instance would have
    // kept it, since it is overwritten in place, but a struct is made new.
    const RValue* extra = restoredStats->pObj->FindVariable(2);
    EXPECT_TRUE(extra == nullptr || extra->Kind() == VALUE_UNSET);
    EXPECT_EQ(Get(keptStats, 1)->val, 12);
    EXPECT_EQ(Get(keptStats, 2)->val, 13);

    const Saved again = Save();
    EXPECT_EQ(again.state, saved.state);
    RValue_Free(&held);

    // Cut short at every length, a restore over arrays it may reuse still reads nothing past the
    // end and leaves every member a value.
    for (size_t cut = 8; cut < saved.state.size(); cut += 3) {
        SCOPED_TRACE(cut);
        Saved shorter = saved;
        shorter.state.resize(cut);
        Restore(shorter);
        Restore(saved);
    }
    EXPECT_EQ(Save().state, saved.state);
}

// An array two members share reads back shared, counted once for each holder: a later restore
// makes it new rather than reading into it under the other holder.
TEST_F(RollbackStateReading, AnArraySharedInTheStateIsCountedForEachHolder)
{
    CInstance* a = Managed(100001);
    CInstance* b = Managed(100002);
    RefDynamicArrayOfRValue* shared = Array_Create();
    Array_Grow(shared, 2);
    RValue_MakeReal(&shared->m_items[0], 1);
    // value has a count of its own, so there are three until it is freed and two after that, one
    // for each member.
    RValue value;
    RValue_MakeArray(&value, shared);
    Set(a, kList, value);
    Set(b, kList, value);
    RValue_Free(&value);
    ASSERT_EQ(shared->m_refCount, 2);
    const Saved saved = Save();
    // The second round is the one that matters, as it meets the array the first one made. Had that
    // been counted once, the restore would read into it in place while b still held it.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_TRUE(Restore(saved).empty());
        const RValue* first = Get(a, kList);
        const RValue* second = Get(b, kList);
        ASSERT_EQ(first->Kind(), VALUE_ARRAY);
        ASSERT_EQ(second->Kind(), VALUE_ARRAY);
        EXPECT_EQ(first->pArray, second->pArray);
        EXPECT_EQ(first->pArray->m_refCount, 2);
        EXPECT_EQ(first->pArray->m_items[0].val, 1);
        EXPECT_EQ(Save().state, saved.state);
    }
}

TEST_F(RollbackStateReading, AStringOverTheSameTextKeepsItsHolderAndAnyOtherIsMadeAnew)
{
    const auto setText = [](RValue* slot, const char* text) {
        RValue_Free(slot);
        RValue_MakeString(slot, text);
    };
    // The prefix pairs go both ways, so a comparison that stops at the end of either text and
    // calls that a match would be caught.
    const struct Case {
        const char* saved;
        const char* live; // null: a real
        bool kept;
    } cases[] = {
        {"same", "same", true},        {"saved", "changed", false},    {"", "", true},
        {"", "not empty", false},      {"was a real", nullptr, false}, {"prefix", "prefixed", false},
        {"prefixed", "prefix", false},
    };
    std::vector<CInstance*> instances;
    for (size_t i = 0; i < std::size(cases); ++i) {
        instances.push_back(Managed(100001 + int32_t(i)));
        setText(instances[i]->FindOrCreateVariable(kScore), cases[i].saved);
    }
    // Elements of an array read in place go the same way.
    RefDynamicArrayOfRValue* list = Array_Create();
    Array_Grow(list, 2);
    setText(&list->m_items[0], "kept");
    setText(&list->m_items[1], "saved");
    RValue_MakeArray(instances[0]->FindOrCreateVariable(kList), list);
    const Saved saved = Save();

    // Each live value is also held outside the room, so that no holder let go can come back at
    // the same address and pass for one kept; the outside copies keep what they saw.
    std::vector<RValue> outside(std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        RValue* slot = instances[i]->FindOrCreateVariable(kScore);
        if (cases[i].live) {
            setText(slot, cases[i].live);
        } else {
            RValue_Free(slot);
            RValue_MakeReal(slot, 1);
        }
        RValue_CopyWithRef(&outside[i], slot);
    }
    RValue_CopyWithRef(&outside.back(), &list->m_items[0]);
    setText(&list->m_items[1], "changed");

    EXPECT_TRUE(Restore(saved).empty());
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].saved);
        const RValue* value = Get(instances[i], kScore);
        ASSERT_EQ(value->Kind(), VALUE_STRING);
        EXPECT_STREQ(value->AsRefString()->m_text, cases[i].saved);
        // A live real has no string holder to compare, so the kind is tested before the address.
        const bool kept = outside[i].Kind() == VALUE_STRING && value->AsRefString() == outside[i].AsRefString();
        EXPECT_EQ(kept, cases[i].kept);
        // A kept holder is counted for the member and the outside copy, which makes 2; a new one
        // has the member alone, which makes 1.
        EXPECT_EQ(value->AsRefString()->m_refCount, cases[i].kept ? 2 : 1);
        if (cases[i].live) {
            EXPECT_STREQ(outside[i].AsRefString()->m_text, cases[i].live);
        }
    }
    ASSERT_EQ(Get(instances[0], kList)->pArray, list);
    EXPECT_EQ(list->m_items[0].AsRefString(), outside.back().AsRefString());
    EXPECT_STREQ(list->m_items[1].AsRefString()->m_text, "saved");
    EXPECT_EQ(Save().state, saved.state);
    // Released at the end, since the address comparisons above mean something just as long as the
    // old holders live.
    for (RValue& value : outside) RValue_Free(&value);
}

TEST_F(RollbackStateReading, DetachedRecordsKeepTheirObjectAndStoredPositions)
{
    CInstance* a = Managed(100001);
    Managed(100002, 1);
    Set(a, kFriend, Reference(100002));
    const Saved saved = Save();
    std::vector<uint8_t> copy = saved.state;
    Buffer_Standard buffer(copy.data(), int32_t(copy.size()), BUFFER_FIXED, 1, false);
    buffer.Seek(0, 8);
    std::vector<CInstance*> read;
    ASSERT_TRUE(RollbackState_ReadDetachedInstances(buffer, &read));
    ASSERT_EQ(read.size(), 2u);
    int32_t objects = 0;
    // The objects are 0 and 1, so a sum of 1 shows that both kept theirs without relying on the
    // order of the records.
    for (CInstance* instance : read) objects += instance->m_objectIndex;
    EXPECT_EQ(objects, 1);
    for (CInstance* instance : read) {
        // One of the two has the member. With two instances a position is 0 or 1, while an id left
        // in place would be 100002.
        if (const RValue* link = Get(instance, kFriend)) {
            EXPECT_EQ(link->Kind(), VALUE_REF);
            EXPECT_LE(int32_t(uint32_t(link->RawPayload())), 1); // a position, not an id
        }
        delete instance;
    }
}

TEST_F(RollbackStateReading, TheReferenceCheckWarnsOnceForAnInstanceOutsideTheKnownOnes)
{
    CInstance* a = Managed(100001);
    RefDynamicArrayOfRValue* list = Array_Create();
    Array_Grow(list, 2);
    RValue outside = Reference(100777), inside = Reference(100001);
    RValue_CopyWithRef(&list->m_items[0], &outside);
    RValue_CopyWithRef(&list->m_items[1], &inside);
    RValue listValue;
    RValue_MakeArray(&listValue, list);
    Set(a, kList, listValue);
    testing::internal::CaptureStdout();
    // The instance a is the one known to the check: 100777 lies outside that set and must warn,
    // while 100001 is a itself and must not.
    RollbackRefCheck check({a});
    check.CheckInstance(a);
    const std::string out = testing::internal::GetCapturedStdout();
    size_t count = 0;
    for (size_t at = out.find("Warning! Object referenced"); at != std::string::npos;
         at = out.find("Warning! Object referenced", at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << out;
}

// Bytes that are not what the writer makes: a record cut anywhere, counts larger than what is
// left, nesting past the limit, unknown references and kinds.
TEST_F(RollbackStateReading, BadBytesReadNothingPastTheEndAndMakeNothingTheyCannotHold)
{
    CInstance* a = Managed(100001);
    Set(a, kScore, Real(2));
    const Saved saved = Save();
    // The id list stays whole, so the instance is expected but its record ends early. The errors
    // depend on where the cut falls and are ignored; Restore itself still checks the result.
    for (size_t cut = 8; cut < saved.state.size(); cut += 7) {
        SCOPED_TRACE(cut);
        Saved shorter = saved;
        shorter.state.resize(cut);
        Restore(shorter);
    }
    // Each case gets a fresh reader, so RefIDs and errors don't carry over. The bytes come by
    // value because the buffer takes memory it may write to.
    auto readValue = [](std::vector<uint8_t> bytes, std::vector<std::string>* errors) {
        Buffer_Standard buffer(bytes.data(), int32_t(bytes.size()), BUFFER_FIXED, 1, false);
        RollbackStateReader reader;
        RValue value;
        RValue_MakeUndefined(&value);
        reader.ReadValue(buffer, nullptr, nullptr, &value);
        *errors = reader.Errors();
        const RValue result = value;
        return result;
    };
    // Lays the words down as 4 bytes each in the machine's order, then the tail. A reference kind
    // is a single byte, so the cases add it with push_back between two runs of words.
    auto bytes = [](std::initializer_list<int32_t> words, std::vector<uint8_t> tail = {}) {
        std::vector<uint8_t> out(words.size() * 4);
        size_t i = 0;
        for (int32_t w : words) std::memcpy(&out[4 * i++], &w, 4);
        out.insert(out.end(), tail.begin(), tail.end());
        return out;
    };
    // The outer struct has reference kind 0, which gives it the RefID, and one member. That member
    // is again of kind 6, with reference kind 1, which names the RefID just given: 12 + 1 + 24 + 1
    // + 4 = 42 bytes. It can be resolved if the struct is registered before its members are read.
    auto selfReferringStruct = [&](int32_t refId) {
        auto b = bytes({6, 0, 0});
        b.push_back(0);
        auto rest = bytes({refId, 1, 0, 6, 0, 0});
        b.insert(b.end(), rest.begin(), rest.end());
        b.push_back(1);
        auto n = bytes({refId});
        b.insert(b.end(), n.begin(), n.end());
        return b;
    };
    std::vector<uint8_t> deep;
    // Each level is 9 bytes that promise one element, and the next level is that element, so 2700
    // bytes ask for a nesting of 300. The limit must end this with a single error, not with one
    // for each level.
    for (int i = 0; i < 300; ++i) {
        const std::vector<uint8_t> level = {2, 0, 0, 0, 3, 1, 0, 0, 0}; // an array of one element
        deep.insert(deep.end(), level.begin(), level.end());
    }
    // The errors must match exactly. An empty list doesn't mean that the input was sound: data
    // that ends too soon is given up without a message, while a wrong kind or RefID is named.
    const struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<std::string> errors;
    } cases[] = {
        {"a huge array length",
         [&] {
             // Reference kind 3 carries no RefID, so the length follows directly: 2147483647
             // elements are announced and no byte is left for them. Making room for them first
             // would ask for gigabytes.
             auto b = bytes({2});
             b.push_back(3);
             auto n = bytes({0x7FFFFFFF});
             b.insert(b.end(), n.begin(), n.end());
             return b;
         }(),
         {}},
        {"a huge member count",
         [&] {
             auto b = bytes({6, 0, 0});
             b.push_back(3);
             auto n = bytes({0x7FFFFFFF});
             b.insert(b.end(), n.begin(), n.end());
             return b;
         }(),
         {}},
        {"nesting past the limit", deep, {"Invalid RValue in deserialisation."}},
        {"an unknown RefID",
         [&] {
             auto b = bytes({6, 0, 0});
             b.push_back(1);
             auto n = bytes({77});
             b.insert(b.end(), n.begin(), n.end());
             return b;
         }(),
         {"RefID 77 has no object (malformed input?)."}},
        {"a reference kind above 3",
         [&] {
             auto b = bytes({2});
             b.push_back(9);
             return b;
         }(),
         {"Invalid ReferenceKind 9 (malformed input?)."}},
        {"a kind without an encoding", bytes({4}), {"Invalid RValue in deserialisation."}},
        {"an object kind that cannot be made",
         [&] {
             auto b = bytes({6, 0, 7});
             b.push_back(0);
             auto n = bytes({0, 0});
             b.insert(b.end(), n.begin(), n.end());
             return b;
         }(),
         {"No idea how to create OBJECT_KIND=7."}},
        {"a text without its end", bytes({1}, {'a', 'b'}), {}},
        {"an array referring to a struct",
         [&] {
             // RefID 5 is given to the struct, and its member with id 3 then claims an array under
             // the same number. Without a check of the kinds, a struct would be used as an array.
             auto b = bytes({6, 0, 0});
             b.push_back(0);
             auto rest = bytes({5, 1, 3, 2});
             b.insert(b.end(), rest.begin(), rest.end());
             b.push_back(1);
             auto n = bytes({5});
             b.insert(b.end(), n.begin(), n.end());
             return b;
         }(),
         {"RefID 5 refers to a value of another kind (malformed input?)."}},
        {"a struct referring to an array",
         [&] {
             auto b = bytes({2});
             b.push_back(0);
             auto rest = bytes({5, 1, 6, 0, 0});
             b.insert(b.end(), rest.begin(), rest.end());
             b.push_back(1);
             auto n = bytes({5});
             b.insert(b.end(), n.begin(), n.end());
             return b;
         }(),
         {"RefID 5 refers to a value of another kind (malformed input?)."}},
        // A struct whose member refers back to it, under RefIDs no writer gives (past the bytes
        // of the state, and below 0): found all the same.
        {"a RefID past the state's size", [&] { return selfReferringStruct(0x7FFFFFF0); }(), {}},
        {"a RefID below 0", [&] { return selfReferringStruct(-3); }(), {}},
        {"an array that is the writing instance",
         [&] {
             // Reference kind 2 stands for the writing instance, which is an object and so can't
             // be what an array refers to.
             auto b = bytes({2});
             b.push_back(2);
             return b;
         }(),
         {"An array refers to the writing instance (malformed input?)."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> errors;
        readValue(c.bytes, &errors);
        EXPECT_EQ(errors, c.errors);
    }
}

} // namespace
