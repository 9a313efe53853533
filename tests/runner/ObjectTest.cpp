// Objects: the objects chunk through the packer and back, event inheritance through parents and
// the collision-descendant rule, the object table and the instance lists.

#include "LoaderTestSupport.h"
#include "ObjectWriter.h"
#include "WorldTestSupport.h"

namespace {

// Builds the smallest useful object: a name, a parent given by its index in the same list, or -1
// for none, and events as type, subtype and code index. Everything else keeps the defaults of
// PackObject.
PackObject Spec(const std::string& name, int32_t parent = -1, std::vector<PackObjectEvent> events = {})
{
    PackObject spec;
    spec.name = name;
    spec.parent = parent;
    spec.events = std::move(events);
    return spec;
}

class Objects : public WorldTest {
protected:
    // Packs the objects, finds the chunk in the finished image and loads it, without going through
    // the whole loader. The event lists are built only after a successful load, since a failed one
    // leaves no objects to list.
    bool LoadObjects(const std::vector<PackObject>& specs, uint8_t dataVersion = 15)
    {
        DataFileWriter file;
        Pack_WriteObjects(file, specs, dataVersion);
        m_image = file.Finish();
        // The reader takes the record layout from this global, so it must equal the version the
        // writer used and must be set before OBJT_Load. The tests for old versions rely on the two
        // moving together.
        g_GeneralInfo.formatVersion = dataVersion;
        DataReader chunk = World_ChunkOf(m_image, "OBJT");
        const bool loaded = OBJT_Load(chunk);
        if (loaded) BuildObjectEventLists();
        return loaded;
    }

    // The index of the object that defines the event the object runs, or -1.
    static int32_t OwnerOf(int32_t object, int32_t type, int32_t subtype)
    {
        // The object must exist, as the result of the lookup is used directly. GetEvent also finds
        // inherited events, and m_owner then still names the ancestor that defined the event,
        // which is how the tables tell the two apart.
        const CEvent* event = Object_Find(object)->GetEvent(type, subtype);
        return event != nullptr ? int32_t(event->m_owner) : -1;
    }

    std::vector<uint8_t> m_image;
};

TEST_F(Objects, ChunkRoundTripsEveryFieldAndLeavesAbsentSlotsUnused)
{
    // Nearly every field is given a value that is easy to tell from an unset one, so a field that
    // is skipped or read out of order shows up. The last event has no code index, which packs an
    // event without any action.
    PackObject full = Spec("obj_tower", -1, {{3, 0, 7u}, {8, 64, 9u}, {5, 160, 11u}, {7, 10, std::nullopt}});
    full.sprite = 4;
    full.visible = false;
    full.solid = true;
    full.persistent = true;
    full.depth = -20;
    full.mask = 2;
    full.usesPhysics = true;
    full.sensor = true;
    full.shape = 2;
    full.density = 0.75f;
    full.group = -3;
    full.friction = 0.5f;
    full.awake = false;
    full.kinematic = true;
    full.points = {{1.0f, 2.0f}, {3.5f, -4.0f}};
    PackObject absent;
    // An absent object still takes up its slot, so obj_lane, the third in the list, gets index 2
    // and not 1.
    absent.present = false;
    ASSERT_TRUE(LoadObjects({full, absent, Spec("obj_lane")}));

    const CObject* tower = Object_Find(0);
    ASSERT_NE(tower, nullptr);
    EXPECT_STREQ(tower->Name(), "obj_tower");
    EXPECT_EQ(tower->m_spriteIndex, 4);
    // The mask includes the two flags that must be clear, so the comparison also proves that the
    // object is neither visible nor managed.
    EXPECT_EQ(tower->m_flags & (OBJECT_SOLID | OBJECT_VISIBLE | OBJECT_PERSISTENT | OBJECT_MANAGED),
              OBJECT_SOLID | OBJECT_PERSISTENT);
    EXPECT_EQ(tower->m_depth, -20);
    EXPECT_EQ(tower->m_maskIndex, 2);
    EXPECT_TRUE(tower->m_usesPhysics);
    EXPECT_TRUE(tower->m_sensor);
    EXPECT_EQ(tower->m_shape, 2);
    EXPECT_FLOAT_EQ(tower->m_density, 0.75f);
    EXPECT_EQ(tower->m_group, -3);
    EXPECT_FLOAT_EQ(tower->m_friction, 0.5f);
    EXPECT_FALSE(tower->m_awake);
    EXPECT_TRUE(tower->m_kinematic);
    ASSERT_EQ(tower->m_shapePoints.size(), 2u);
    EXPECT_FLOAT_EQ(tower->m_shapePoints[1].y, -4.0f);
    ASSERT_NE(tower->GetEvent(3, 0), nullptr);
    EXPECT_EQ(tower->GetEvent(3, 0)->Code()->m_index, 7);
    EXPECT_EQ(tower->GetEvent(8, 64)->Code()->m_index, 9);
    EXPECT_EQ(tower->GetEvent(5, 160)->Code()->m_index, 11);
    ASSERT_NE(tower->GetEvent(7, 10), nullptr);
    EXPECT_EQ(tower->GetEvent(7, 10)->Code(), nullptr); // no action records: no code
    // The event without code counts as well. It is a real event of the object and would hide an
    // inherited one of the same type and subtype.
    EXPECT_EQ(tower->m_events.Count(), 4u);

    EXPECT_FALSE(Object_Exists(1));
    EXPECT_STREQ(Object_GetName(1), "<undefined>");
    EXPECT_STREQ(Object_GetName(-1), "<undefined>");
    EXPECT_EQ(Object_FindByName("obj_lane"), 2);
    EXPECT_EQ(Object_FindByName("nothing"), -1);
    // The internal object follows the chunk's objects, and object_add follows it.
    EXPECT_EQ(Object_InternalIndex(), 3);
    EXPECT_STREQ(Object_GetName(3), "__PTInternalObject__3");
    EXPECT_EQ(Object_Add(), 4);
    // After the deletion the index answers like one that was never used, with the placeholder name
    // instead of a null.
    EXPECT_TRUE(Object_Delete(4));
    EXPECT_STREQ(Object_GetName(4), "<undefined>");
}

TEST_F(Objects, PhysicsBlockFollowsTheDataVersion)
{
    // The same object is written at two older versions. Version 8 has the physics fields up to the
    // shape points but not friction, awake and kinematic, so the 0.9 and true set here come back
    // as the defaults 0.2 and false.
    PackObject spec = Spec("obj", -1, {{0, 0, 3u}});
    spec.points = {{5.0f, 6.0f}};
    spec.friction = 0.9f;
    spec.kinematic = true;
    ASSERT_TRUE(LoadObjects({spec}, 8));
    const CObject* eight = Object_Find(0);
    EXPECT_FLOAT_EQ(eight->m_friction, 0.2f);
    EXPECT_TRUE(eight->m_awake);
    EXPECT_FALSE(eight->m_kinematic);
    EXPECT_FLOAT_EQ(eight->m_shapePoints.at(0).x, 5.0f);
    EXPECT_NE(eight->GetEvent(0, 0), nullptr);

    // Version 5 has no physics block at all. The event is looked up again because finding it shows
    // that the reader still gets the rest of the record right when the block is missing.
    ASSERT_TRUE(LoadObjects({spec}, 5));
    EXPECT_FALSE(Object_Find(0)->m_usesPhysics);
    EXPECT_TRUE(Object_Find(0)->m_shapePoints.empty());
    EXPECT_NE(Object_Find(0)->GetEvent(0, 0), nullptr);
}

TEST_F(Objects, MalformedChunksFailWithoutEnteringAnything)
{
    // The good load serves two ends: it leaves an intact image in m_image to damage, and it puts
    // object 0 in the table. Its absence after a bad load shows that the old objects are gone too.
    ASSERT_TRUE(LoadObjects({Spec("obj", -1, {{3, 0, 1u}})}));
    struct Case {
        const char* name;
        // The data begins with the object count at byte 0, and the offset of the first record
        // follows at byte 4. Both are 32 bits wide, so one 4-byte write covers either case.
        size_t at; // byte of the OBJT data to overwrite
        uint32_t value;
    };
    const Case cases[] = {
        {"object count past the chunk", 0, 1000000},
        {"record offset outside the image", 4, 0xFFFFFF00u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row damages its own copy, so only one field is wrong at a time.
        std::vector<uint8_t> image = m_image;
        // This reader only tells where the chunk's data starts within the image. The load below
        // gets a new reader, made after the bytes have been changed.
        DataReader probe = World_ChunkOf(image, "OBJT");
        std::memcpy(&image[probe.Begin() + c.at], &c.value, 4);
        DataReader chunk = World_ChunkOf(image, "OBJT");
        EXPECT_FALSE(OBJT_Load(chunk));
        EXPECT_FALSE(Object_Exists(0));
    }
}

TEST_F(Objects, EventsAreInheritedNearestAncestorFirst)
{
    // 0 grandparent (Create, Draw), 1 parent of 2 (Create, Step), 2 child (Step), 3 grandchild.
    ASSERT_TRUE(LoadObjects({Spec("g", -1, {{0, 0, 1u}, {8, 0, 2u}}), Spec("p", 0, {{0, 0, 3u}, {3, 0, 4u}}),
                             Spec("c", 1, {{3, 0, 5u}}), Spec("gc", 2)}));
    struct Case {
        int32_t object, type, subtype, owner;
    };
    // The child runs its own Step, takes Create from its parent although the grandparent has one
    // too, and reaches Draw two levels up. The last row asks the grandparent for Step and gets -1,
    // because events never pass from a child to its ancestors.
    const Case cases[] = {
        {2, 3, 0, 2}, {2, 8, 0, 0}, {2, 0, 0, 1}, {3, 0, 0, 1}, {3, 3, 0, 2}, {1, 8, 0, 0}, {0, 3, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "object " << c.object << " event " << c.type << "," << c.subtype);
        EXPECT_EQ(OwnerOf(c.object, c.type, c.subtype), c.owner);
    }
    // The own lookup ignores inheritance, so the Draw that GetEvent finds for this object through
    // its grandparent is absent here.
    EXPECT_EQ(Object_Find(2)->GetOwnEvent(8, 0), nullptr);
    EXPECT_TRUE(Object_Find(3)->HasAncestor(0));
    EXPECT_FALSE(Object_Find(0)->HasAncestor(3));
}

TEST_F(Objects, CollisionEventsApplyToDescendantsOfTheOtherObject)
{
    // A(0) collides with B(1); B has children C(2), D(3); C has E(4). A has its own event with
    // D. F(5) is a child of A and inherits all of it.
    ASSERT_TRUE(LoadObjects(
        {Spec("A", -1, {{4, 1, 1u}, {4, 3, 2u}}), Spec("B"), Spec("C", 1), Spec("D", 1), Spec("E", 2), Spec("F", 0)}));
    const CObject* a = Object_Find(0);
    // For collisions, type 4, the subtype is the index of the other object. When it has no event
    // of its own, the search goes up that object's parents: E(4) leads to C(2), then to B(1),
    // whose event applies.
    const CEvent* withB = a->GetEvent(4, 1);
    ASSERT_NE(withB, nullptr);
    EXPECT_EQ(a->GetEvent(4, 2), withB);
    EXPECT_EQ(a->GetEvent(4, 4), withB);
    // D is also a child of B, but the event that names D directly wins over the one for its
    // parent.
    EXPECT_EQ(a->GetEvent(4, 3)->Code()->m_index, 2);
    const CObject* f = Object_Find(5);
    EXPECT_EQ(f->GetEvent(4, 4), withB);
    EXPECT_EQ(f->GetEvent(4, 3), a->GetEvent(4, 3));
    // B defines no event itself. The flag is set because another object's collision event names
    // it.
    EXPECT_NE(Object_Find(1)->m_flags & OBJECT_IN_COLLISION_EVENTS, 0u);
}

TEST_F(Objects, EventListsCoverEveryKeyCodeAndNameObjectsInOrder)
{
    // Left Shift (160), the OEM keys (186...) and key 255 are in the key lists like any other.
    ASSERT_TRUE(LoadObjects({Spec("p", -1, {{3, 0, 1u}, {5, 160, 2u}, {9, 186, 3u}, {10, 255, 4u}}), Spec("c", 0),
                             Spec("alarm", -1, {{2, 12, 5u}, {6, 200, 6u}})}));
    struct Case {
        int32_t type, subtype;
        std::vector<int32_t> objects;
    };
    // Lists include objects that only inherit the event, in ascending order of index, hence 0 and
    // 1 for the parent and its child. The last two rows are empty for different reasons: object 2
    // does have event 6,200 but that subtype has no list, and collisions have none at all.
    const Case cases[] = {
        {3, 0, {0, 1}}, {5, 160, {0, 1}}, {9, 186, {0, 1}}, {10, 255, {0, 1}}, {2, 12, {2}}, {6, 200, {}}, {4, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "list " << c.type << "," << c.subtype);
        EXPECT_EQ(Event_ObjectList(c.type, c.subtype), c.objects);
    }
}

TEST_F(Objects, NoObjectHasAnEventOnlyWhileTheListsAreCurrentAndItsListIsEmpty)
{
    PackObject hud;
    hud.name = "hud";
    hud.parent = -1;
    hud.events = {{8, 73, 1u}};
    PackObject child;
    child.name = "child";
    child.parent = 0;
    ASSERT_TRUE(LoadObjects({hud, child}));
    // The answer is one-sided. False means that certainly no object has the event; true means that
    // one has it or that the lists cannot tell, so a caller may skip work only on false.
    struct Case {
        int32_t type, subtype;
        bool mayHave;
    };
    const Case loaded[] = {
        {8, 73, true},  // draw end, own and inherited
        {8, 72, false}, // draw begin: nobody
        {3, 0, false},  // step: nobody
        {12, 0, true},  // clean up has no list
        {8, 78, true},  // past the draw subtypes that have lists
        {4, 0, true},   // collisions keep no lists
    };
    for (const Case& c : loaded) {
        SCOPED_TRACE(testing::Message() << "event " << c.type << "," << c.subtype);
        EXPECT_EQ(Event_AnyObjectMayHave(c.type, c.subtype), c.mayHave);
    }

    // An event added, or an object put in the table, is not in the lists until they are rebuilt.
    Object_Find(1)->AddOwnEvent(8, 72, std::make_unique<CEvent>());
    // One added event makes every list out of date, so even Step, which nobody has, goes back to
    // true until the rebuild. After it, 8,72 stays true because object 1 really has it, and Step
    // is false again.
    EXPECT_TRUE(Event_AnyObjectMayHave(8, 72));
    EXPECT_TRUE(Event_AnyObjectMayHave(3, 0));
    BuildObjectEventLists();
    EXPECT_TRUE(Event_AnyObjectMayHave(8, 72));
    EXPECT_FALSE(Event_AnyObjectMayHave(3, 0));
    // The new object has no events, but its arrival alone is enough to make the lists out of date.
    Object_Add();
    EXPECT_TRUE(Event_AnyObjectMayHave(3, 0));
    BuildObjectEventLists();
    EXPECT_FALSE(Event_AnyObjectMayHave(3, 0));
    // Freed lists count as not current, not as empty, so the answer falls back to true.
    ObjectEventLists_Free();
    EXPECT_TRUE(Event_AnyObjectMayHave(3, 0));
}

TEST_F(Objects, MutualCollisionsMakeOnePairAndParentChangesDropInheritedEvents)
{
    PackObject a = Spec("A", -1, {{4, 1, 1u}});
    a.managed = true; // keeps the pair set
    ASSERT_TRUE(LoadObjects({a, Spec("B", -1, {{4, 0, 2u}, {3, 0, 3u}}), Spec("C", 1)}));
    // A names B and B names A, yet both events share one entry. Its key holds index 1 in the upper
    // 32 bits and index 0 in the lower, so the pair must be looked up in that order.
    EXPECT_EQ(Event_CollisionPairs().count((uint64_t(1) << 32) | 0), 1u);

    CObject* c = Object_Find(2);
    ASSERT_NE(c->GetEvent(3, 0), nullptr);
    // C defines nothing itself; its Step and its collision event both come from B. Dropping what
    // was inherited therefore leaves its event table empty, not just without Step.
    c->SetParentEvents();
    EXPECT_EQ(c->GetEvent(3, 0), nullptr);
    EXPECT_EQ(c->m_events.Count(), 0u);
}

TEST_F(Objects, InstanceListsFollowTheFamily)
{
    AddObject(0);
    CObject& child = AddObject(1, 0);
    // The objects are only entered so far. This links child and parent, and the family counts
    // below depend on that link.
    Object_ResolveInheritance();
    CInstance* first = MakeInstance(1, 100001);
    CInstance* second = MakeInstance(0, 100002);
    EXPECT_EQ(child.m_ownInstances.Count(), 1);
    EXPECT_EQ(Object_Find(0)->m_ownInstances.Count(), 1);
    // An object's own list holds only its direct instances, while the family list also holds those
    // of its descendants: the parent has one of its own plus the child's one, so 2.
    EXPECT_EQ(Object_Find(0)->m_familyInstances.Count(), 2);
    // Taking the instance out through the child must also take it out of the parent's family list,
    // though the parent is not mentioned. It is added back below so that the deletion has an
    // instance of this object to deal with.
    Object_Find(1)->RemoveInstance(first);
    EXPECT_EQ(Object_Find(0)->m_familyInstances.Count(), 1);
    EXPECT_TRUE(Object_Find(0)->m_familyInstances.Contains(second));
    Object_Find(1)->AddInstance(first);

    // Deleting an object leaves its instances without a definition rather than pointing at it.
    second->ChangeObject(1);
    EXPECT_TRUE(Object_Delete(1));
    EXPECT_EQ(second->m_object, nullptr);
    EXPECT_EQ(first->m_object, nullptr);
    EXPECT_EQ(Object_Find(0)->m_familyInstances.Count(), 1);
    EXPECT_EQ(Object_Find(0)->m_children.Count(), 0u);
}

using ObjectLoad = LoaderTest;

TEST_F(ObjectLoad, TheLoaderReadsTheObjectsChunk)
{
    DataFileWriter file;
    Pack_WriteGeneralInfo(file, TestGeneral());
    // Objects are written with the same format version that the general info announces, as the
    // loader picks the record layout from that chunk.
    Pack_WriteObjects(file, {Spec("obj_a"), Spec("obj_b", 0, {{0, 0, 2u}})}, TestGeneral().formatVersion);
    ASSERT_TRUE(Load(file.Finish())) << Errors();
    EXPECT_EQ(Object_FindByName("obj_b"), 1);
    // The file stores the parent as an index. After loading it is a pointer to the parent's entry
    // in the table.
    EXPECT_EQ(Object_Find(1)->m_parent, Object_Find(0));
    EXPECT_STREQ(Object_GetName(2), "__PTInternalObject__2");
    // The loader also reports a timing here, in the same text as the errors. Only the part before
    // the number is matched, because the time differs from run to run.
    EXPECT_NE(Errors().find("Collision Event time(microsecs)="), std::string::npos);
}

} // namespace
