// Repairs of the world model: faults found by fuzzing and by hand (what outlives the object table,
// parent cycles a data file names, numbers from a data file that no integer holds) and behaviours
// that were built short (the event's argument flag, timeline moments, the pair set, instance
// copies, room and game ends, the legacy backgrounds' scroll).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "LoaderTestSupport.h"
#include "Pack.h"
#include "asset/ObjectBuiltins.h"
#include "core/GC.h"
#include "core/InstanceProvider.h"
#include "core/Members.h"
#include "core/ObjectBase.h"
#include "core/ObjectTable.h"
#include "runner/data/GeneralInfo.h"
#include "runner/shell/MainLoop.h"
#include "runner/shell/RuntimeReset.h"
#include "runner/world/Event.h"
#include "runner/world/EventDispatch.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceCommands.h"
#include "runner/world/InstanceListChanges.h"
#include "runner/world/Object.h"
#include "runner/world/Room.h"
#include "runner/world/RoomChange.h"
#include "runner/world/RoomList.h"
#include "script/Kit.h"

namespace {

int g_roomCodeRuns = 0;
bool g_roomCodeOtherIsSelf = false;
int g_cursorsShown = 0;
// Names live as long as the program: the kit keeps them in its list of links.
const twl::Name n_shared("copy_shared");
const twl::Name n_onlyKept("copy_only_kept");
const twl::Name n_onlyCarried("copy_only_carried");
const twl::Name n_x("x");
const twl::Name n_y("y");
const twl::Name n_repairTag("repair_tag");
const twl::Function f_instanceFind("instance_find");
bool g_relativeSeen = true;

} // namespace

// 1 (what the event sees of the relative-argument flag)
TWL_OBJECT_EVENT(obj_fault_probe, Create, 0)
{
    frame.Line(1);
    g_relativeSeen = g_ArgumentRelative;
}

// 1 (room creation code: nothing but its run counted)
TWL_OBJECT_EVENT(obj_fault_probe, RoomCode, 0)
{
    frame.Line(1);
    ++g_roomCodeRuns;
    g_roomCodeOtherIsSelf = other != nullptr && other == self;
}

namespace {

class WorldRepairs : public LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        std::string error;
        ASSERT_TRUE(Pack_LoadManifest(TWL_CODE_MANIFEST_PATH, &m_manifest, &error)) << error;
    }

    uint32_t IndexOf(const std::string& name) const
    {
        for (const CodeManifestEntry& entry : m_manifest)
            if (entry.name == name) return uint32_t(entry.index);
        ADD_FAILURE() << name << " is not in the manifest";
        return 0;
    }

    // One object with a Create event; one room holding an instance of it.
    PackGame Game()
    {
        PackGame game;
        game.general.name = "faults";
        game.general.roomOrder = {0};
        PackObject probe;
        probe.name = "obj_fault_probe";
        probe.events = {{0, 0, IndexOf("twl_Object_obj_fault_probe_Create_0")}};
        game.objects = {probe};
        PackRoom room;
        room.name = "rm_faults";
        room.instances = {{10, 20, 0, 100001}};
        game.rooms = {room};
        return game;
    }

    bool Start(const PackGame& game)
    {
        if (!Load(Pack_Build(game, m_manifest)) || !PrepareGame()) return false;
        Game_Start();
        return true;
    }

    std::vector<CodeManifestEntry> m_manifest;
};

// The room's creation code runs on an instance of the internal object that no room holds; once the
// objects are freed, the collector still has it, and freeing it must not reach the freed object.
TEST_F(WorldRepairs, AnInstanceThatOutlivesTheObjectTableIsFreedWithoutIt)
{
    PackGame game = Game();
    game.rooms[0].creationCode = int32_t(IndexOf("twl_Object_obj_fault_probe_RoomCode_0"));
    g_roomCodeRuns = 0;
    ASSERT_TRUE(Start(game));
    EXPECT_EQ(g_roomCodeRuns, 1);
    // The run ends without a game end: the reset frees the objects, then collects what is left,
    // the holder among it.
    Runtime_Reset();
}

// Whether `object` is on the chain of parents from `first`, walked by index with a list of the
// objects seen, apart from the chain the runner walks.
bool OnChain(int32_t first, int32_t object)
{
    std::vector<int32_t> seen;
    for (const CObject* at = Object_Find(first); at != nullptr; at = Object_Find(at->m_parentIndex)) {
        if (std::find(seen.begin(), seen.end(), at->m_index) != seen.end()) return false;
        if (at->m_index == object) return true;
        seen.push_back(at->m_index);
    }
    return false;
}

// Each instance is on the family list of every object of its chain exactly once, and on no other.
void ExpectFamilyLists(const std::vector<CInstance*>& instances, int32_t objects)
{
    for (int32_t o = 0; o < objects; ++o) {
        const CInstanceList& family = Object_Find(o)->m_familyInstances;
        for (CInstance* instance : instances)
            EXPECT_EQ(std::count(family.begin(), family.end(), instance), OnChain(instance->m_objectIndex, o) ? 1 : 0)
                << "instance of object " << instance->m_objectIndex << " on the list of object " << o;
    }
}

// An object that is its own ancestor (a 4-byte edit of a data file) once hung the loader, whose
// inheritance walk stopped only at the object itself or at no parent: a cycle that the walk enters
// from outside never ended. Such a file loads: every walk up the parents ends at the first object
// it would meet twice, so inheritance ends, an instance is on each family list once and leaves the
// same lists, and the ancestor test answers.
TEST_F(WorldRepairs, AParentCycleInADataFileLoadsAndEveryWalkEnds)
{
    const struct {
        const char* name;
        std::vector<int32_t> parents;      // by object index, -1: none
        std::vector<int32_t> ownAncestors; // the objects on a cycle
    } cases[] = {
        {"its own parent", {0}, {0}},
        {"two objects", {1, 0}, {0, 1}},
        {"a cycle entered from outside", {-1, 2, 1, 1}, {1, 2}},
        {"a cycle of three after a chain", {-1, 0, 3, 4, 2}, {2, 3, 4}},
        {"a chain of four", {-1, 0, 1, 2}, {}},
        {"a parent that is no object", {7, 99999, 100000}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime_Reset();
        PackGame game = Game();
        const int32_t count = int32_t(c.parents.size());
        game.objects.resize(c.parents.size(), game.objects[0]);
        for (int32_t i = 0; i < count; ++i) {
            game.objects[size_t(i)].name = "obj_" + std::to_string(i);
            game.objects[size_t(i)].parent = c.parents[size_t(i)];
            if (i > 0) game.objects[size_t(i)].events.clear(); // only object 0 defines Create
        }
        ASSERT_TRUE(Start(game)) << Errors();
        for (int32_t i = 0; i < count; ++i) {
            const CObject& object = *Object_Find(i);
            EXPECT_EQ(object.GetEvent(0, 0) != nullptr, OnChain(i, 0)) << "object " << i << " inherits Create";
            const bool cyclic = std::find(c.ownAncestors.begin(), c.ownAncestors.end(), i) != c.ownAncestors.end();
            EXPECT_EQ(Object_IsAncestor(object, i), cyclic) << "object " << i;
            for (int32_t j = 0; j < count; ++j)
                EXPECT_EQ(Object_IsAncestor(object, j), object.HasAncestor(j)) << i << " " << j;
        }

        std::vector<CInstance*> instances;
        for (int32_t i = 0; i < count; ++i) {
            CInstance* made = Command_InstanceCreateDepth(i, 0.0f, 0.0f, 0, nullptr);
            ASSERT_NE(made, nullptr);
            instances.push_back(made);
        }
        ExpectFamilyLists(instances, count);
        for (CInstance* instance : instances) instance->m_object->RemoveInstance(instance);
        for (int32_t o = 0; o < count; ++o)
            for (CInstance* instance : instances) EXPECT_FALSE(Object_Find(o)->m_familyInstances.Contains(instance));
        for (CInstance* instance : instances) instance->m_object->AddInstance(instance);

        // Taking the first object of the cycle out of it moves the families between the lists.
        if (!c.ownAncestors.empty()) {
            Object_SetParent(c.ownAncestors[0], -1);
            ExpectFamilyLists(instances, count);
        }
        for (CInstance* instance : instances) Command_InstanceDestroy(instance);
    }
    Runtime_Reset();
}

// A real from the data file that no integer holds is clamped in floating point first, NaN to 0
// (the bare conversion is undefined; the test build's float-cast-overflow check stops on it).
TEST_F(WorldRepairs, RoomGravityBeyondAnIntegerIsClamped)
{
    const struct {
        const char* name;
        float gravity;
        int32_t expected;
    } cases[] = {
        {"NaN", std::numeric_limits<float>::quiet_NaN(), 0},
        {"1e10", 1e10f, INT32_MAX},
        {"-1e10", -1e10f, INT32_MIN},
        {"infinity", std::numeric_limits<float>::infinity(), INT32_MAX},
        {"-2.5", -2.5f, -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime_Reset();
        PackGame game = Game();
        game.rooms[0].gravityX = c.gravity;
        game.rooms[0].gravityY = c.gravity;
        ASSERT_TRUE(Load(Pack_Build(game, m_manifest)));
        const CRoom* room = Room_GetByIndex(0);
        ASSERT_NE(room, nullptr);
        EXPECT_EQ(room->m_gravityX, c.expected);
        EXPECT_EQ(room->m_gravityY, c.expected);
    }
}

// A failed read of a global names its target by the object's id; the global object and structs
// have none (the hook once read an instance's field out of them).
TEST_F(WorldRepairs, ObjectsThatAreNoInstancesHaveNoInstanceId)
{
    ASSERT_TRUE(Start(Game()));
    ASSERT_NE(GlobalObject, nullptr);
    EXPECT_EQ(Instance_IdOf(GlobalObject), TARGET_NOONE);
    const twl::Value made = twl::Struct({});
    EXPECT_EQ(Instance_IdOf(made.Raw()->AsObject()), TARGET_NOONE);
    EXPECT_EQ(Instance_IdOf(Run_Room->m_activeFirst), 100001);
}

// An instance named by a reference, an id or its object index (a unit a collision query found, the
// argument of a sort's comparator) reads and writes its built-in variables through the kit as
// self does: the runtime's number path holds members only.
TEST_F(WorldRepairs, TheKitReachesBuiltinVariablesThroughInstanceValues)
{
    using namespace twl;
    ASSERT_TRUE(Start(Game()));
    const Value reference = Call(f_instanceFind, nullptr, nullptr, Real(0), Real(0));
    const struct {
        const char* what;
        Value target;
    } cases[] = {{"a reference", reference}, {"an id", Real(100001)}, {"an object index", Real(0)}};
    double next = 30;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Set(c.target, n_x, Real(next));
        EXPECT_TRUE(Get(c.target, n_x) == Real(next));
        EXPECT_EQ(Run_Room->m_activeFirst->m_x, float(next));
        EXPECT_TRUE(Get(c.target, n_y) == Real(20));
        Set(c.target, n_repairTag, Real(next + 1));
        EXPECT_TRUE(Get(c.target, n_repairTag) == Real(next + 1)) << "plain members as before";
        next += 10;
    }
}

// The collision pair set is kept when an object is managed, or when bit 57 of the general
// information's feature mask asks for it; otherwise collision events leave it empty.
TEST_F(WorldRepairs, FeatureBit57MakesTheCollisionPairSetNeeded)
{
    const struct {
        const char* name;
        uint64_t featureMask;
        bool managed;
        size_t pairs;
    } cases[] = {
        {"no bit, unmanaged", 0, false, 0},
        {"bit 57", uint64_t(1) << 57, false, 1},
        {"every bit (formats before the mask)", ~uint64_t(0), false, 1},
        {"other bits", ~(uint64_t(1) << 57), false, 0},
        {"managed", 0, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime_Reset();
        PackGame game = Game();
        game.general.featureMask = c.featureMask;
        PackObject other = game.objects[0];
        other.name = "obj_other";
        other.managed = c.managed;
        game.objects[0].events.push_back({EVENT_COLLISION, 1, IndexOf("twl_Object_obj_fault_probe_Create_0")});
        game.objects.push_back(other);
        ASSERT_TRUE(Load(Pack_Build(game, m_manifest)) && PrepareGame());
        EXPECT_EQ(Event_CollisionPairs().size(), c.pairs);
    }
}

// The room's creation code runs with other standing for its self (target -1), and the game's end
// shows the cursor again.
TEST_F(WorldRepairs, RoomCreationCodeReadsOtherAsItselfAndTheGameEndShowsTheCursor)
{
    PackGame game = Game();
    game.rooms[0].creationCode = int32_t(IndexOf("twl_Object_obj_fault_probe_RoomCode_0"));
    g_roomCodeOtherIsSelf = false;
    g_cursorsShown = 0;
    RoomChange_Services().showCursor = [] { ++g_cursorsShown; };
    ASSERT_TRUE(Start(game));
    EXPECT_TRUE(g_roomCodeOtherIsSelf);
    EXPECT_EQ(g_cursorsShown, 0);
    Game_End();
    EXPECT_EQ(g_cursorsShown, 1);
    EXPECT_TRUE(Instance_ActivationChanges().empty());
}

// An instance that takes another's state (a persistent room keeping the id of a carried instance)
// gets a new member map with a copy of every member of the other: it keeps none of its own.
TEST_F(WorldRepairs, CopyFromTakesTheMembersWholeAndKeepsNoneOfItsOwn)
{
    ASSERT_TRUE(Start(Game()));
    auto* kept = new CInstance(0.0f, 0.0f, 100101, 0, false);
    auto* carried = new CInstance(5.0f, 6.0f, 100102, 0, false);
    const twl::Value holdKept = twl::Object(kept);
    const twl::Value holdCarried = twl::Object(carried);
    twl::Set(kept, n_shared, twl::Real(1));
    twl::Set(kept, n_onlyKept, twl::String("mine"));
    twl::Set(carried, n_shared, twl::Real(2));
    twl::Set(carried, n_onlyCarried, twl::String("theirs"));
    kept->CopyFrom(*carried, false);
    EXPECT_EQ(twl::Get(kept, n_shared).ToReal(), 2.0);
    EXPECT_EQ(PTObjectBase_FindMember(kept, "copy_only_kept"), nullptr);
    const RValue* theirs = PTObjectBase_FindMember(kept, "copy_only_carried");
    ASSERT_NE(theirs, nullptr);
    EXPECT_EQ(theirs->Kind(), VALUE_STRING);
    EXPECT_EQ(kept->m_x, 5.0f);
}

// The room order follows the last field of the general information's format: older data files
// keep it earlier in the record than format 14 does.
TEST_F(WorldRepairs, TheRoomOrderOfEveryFormatIsRead)
{
    // Where each format keeps the room order's count in the record.
    const struct {
        uint8_t format;
        size_t countAt;
    } cases[] = {{7, 44}, {8, 100}, {9, 100}, {10, 104}, {11, 112}, {12, 120}, {13, 124}, {15, 128}};
    for (const auto& [format, countAt] : cases) {
        SCOPED_TRACE(int(format));
        Runtime_Reset();
        PackGame game = Game();
        game.general.formatVersion = format;
        game.rooms.push_back(game.rooms[0]);
        game.rooms[1].name = "rm_second";
        game.general.roomOrder = {1, 0};
        const std::vector<uint8_t> image = Pack_Build(game, m_manifest);
        const std::string tag = "GEN8";
        const auto chunk = std::search(image.begin(), image.end(), tag.begin(), tag.end());
        ASSERT_NE(chunk, image.end());
        const size_t record = size_t(chunk - image.begin()) + 8;
        ASSERT_LT(record + countAt + 12, image.size());
        uint32_t words[3];
        std::memcpy(words, &image[record + countAt], sizeof words);
        EXPECT_EQ(words[0], 2u) << "the count";
        EXPECT_EQ(words[1], 1u);
        EXPECT_EQ(words[2], 0u);
        ASSERT_TRUE(Load(image));
        EXPECT_EQ(g_GeneralInfo.roomOrder, (std::vector<uint32_t>{1, 0}));
        EXPECT_EQ(Room_GetFirstInOrder(), 1);
    }
}

// An event runs with the caller's relative-argument flag cleared, and the caller gets it back.
TEST_F(WorldRepairs, AnEventRunsWithArgumentRelativeClearedAndRestoresIt)
{
    ASSERT_TRUE(Start(Game()));
    CInstance* instance = Run_Room->m_activeFirst;
    ASSERT_NE(instance, nullptr);
    for (const bool caller : {true, false}) {
        SCOPED_TRACE(caller);
        g_ArgumentRelative = caller;
        g_relativeSeen = true;
        PerformEvent(instance, instance, instance->m_objectIndex, EVENT_CREATE, 0);
        EXPECT_FALSE(g_relativeSeen);
        EXPECT_EQ(g_ArgumentRelative, caller);
    }
    g_ArgumentRelative = false;
}

// The legacy backgrounds move by their speeds once per frame, shown or not; a slot without
// speeds stays where the room put it.
TEST_F(WorldRepairs, LegacyBackgroundsScrollEveryFrameWhetherShownOrNot)
{
    PackGame game = Game();
    RoomBackgroundRecord shown;
    shown.visible = true;
    shown.x = 10;
    shown.y = 20;
    shown.hspeed = 2;
    shown.vspeed = -3;
    RoomBackgroundRecord hidden;
    hidden.hspeed = -1;
    hidden.vspeed = 4;
    RoomBackgroundRecord still;
    still.x = 5;
    game.rooms[0].backgrounds = {shown, hidden, still};
    ASSERT_TRUE(Start(game));
    for (int frame = 0; frame < 3; ++frame) FrameBody();
    ASSERT_NE(Run_Room, nullptr);
    const auto& backgrounds = Run_Room->m_backgrounds;
    EXPECT_EQ(backgrounds[0].x, 16.0f);
    EXPECT_EQ(backgrounds[0].y, 11.0f);
    EXPECT_EQ(backgrounds[1].x, -3.0f);
    EXPECT_EQ(backgrounds[1].y, 12.0f);
    EXPECT_EQ(backgrounds[2].x, 5.0f);
    EXPECT_EQ(backgrounds[2].y, 0.0f);
    EXPECT_EQ(backgrounds[7].x, 0.0f);
    Game_End();
}

// A room order naming a room far past the table (found by fuzzing: the live-room table was grown
// to that index, gigabytes) starts no room.
TEST_F(WorldRepairs, ARoomOrderPastTheRoomTableStartsNoRoom)
{
    PackGame game = Game();
    game.general.roomOrder = {0x7FFFFFF0u, 0};
    ASSERT_TRUE(Start(game));
    EXPECT_EQ(Run_Room, nullptr);
    EXPECT_LE(Room_LiveRooms().size(), size_t(Room_GetArraySize()));
    Game_End();
}

} // namespace
