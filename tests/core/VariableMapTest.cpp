#include "core/VariableMap.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/ObjectBase.h"
#include "core/RValue.h"

namespace {

// Owns the map and plain nodes for one test.
class MapFixture : public ::testing::Test {
protected:
    void TearDown() override { VariableMap_Destroy(m_map); }

    RValue* Node(double value)
    {
        m_nodes.push_back(RValue{});
        RValue_MakeReal(&m_nodes.back(), value);
        return &m_nodes.back();
    }

    std::vector<int32_t> TableOrder() const
    {
        std::vector<int32_t> ids;
        VariableMap_ForEach(m_map, [&](int32_t id, RValue*) { ids.push_back(id); });
        return ids;
    }

    VariableMap* m_map = VariableMap_Create();
    std::vector<RValue> m_nodes = [] {
        std::vector<RValue> nodes;
        nodes.reserve(4096); // node addresses must stay put, as pool nodes do
        return nodes;
    }();
};

} // namespace

TEST(VariableMapHash, MatchesTheRuntimeHash)
{
    struct Case {
        int32_t id;
        uint32_t hash;
    };
    const Case cases[] = {
        {0, 0x1},
        {1, 0x1E3779B2},
        {100000, 0x660FB4A1},
        {100001, 0x4472E52},
        {100002, 0x227EA803},
        {100005, 0x7D251516},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(VariableMap_Hash(c.id), c.hash);
        EXPECT_EQ(VariableMap_Hash(c.id), Hash_Int(uint32_t(c.id)) & 0x7FFFFFFFu);
    }
}

TEST(VariableMapHash, ThresholdIsSixTenthsTruncated)
{
    const uint32_t cases[][2] = {{8, 4}, {16, 9}, {32, 19}, {64, 38}, {128, 76}, {1024, 614}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        EXPECT_EQ(VariableMap_Threshold(c[0]), c[1]);
    }
}

// The one id whose runtime hash is 0 (the empty mark) still stores and finds its member.
TEST_F(MapFixture, TheIdThatHashesToZeroIsKept)
{
    constexpr int32_t kZeroHashId = 1903481007;
    ASSERT_EQ(Hash_Int(uint32_t(kZeroHashId)) & 0x7FFFFFFFu, 0u);
    EXPECT_NE(VariableMap_Hash(kZeroHashId), 0u);
    RValue* node = Node(7);
    VariableMap_Insert(m_map, kZeroHashId, node);
    RValue** found = VariableMap_Find(m_map, kZeroHashId);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(*found, node);
}

TEST_F(MapFixture, GrowsOnTheSixthInsertionKeepingEveryMember)
{
    EXPECT_EQ(m_map->capacity, 8u);
    EXPECT_EQ(m_map->growThreshold, 4u);
    std::vector<RValue*> nodes;
    for (int32_t i = 0; i < 5; ++i) {
        nodes.push_back(Node(i));
        VariableMap_Insert(m_map, 100000 + i, nodes.back());
    }
    // Five members exceed the threshold of 4, but growth waits for the next insertion.
    EXPECT_EQ(m_map->capacity, 8u);
    EXPECT_EQ(m_map->count, 5u);

    nodes.push_back(Node(5));
    VariableMap_Insert(m_map, 100005, nodes.back());
    EXPECT_EQ(m_map->capacity, 16u);
    EXPECT_EQ(m_map->mask, 15u);
    EXPECT_EQ(m_map->growThreshold, 9u);
    EXPECT_EQ(m_map->count, 6u);
    for (int32_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        RValue** found = VariableMap_Find(m_map, 100000 + i);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(*found, nodes[size_t(i)]); // the node itself, not a moved copy
        EXPECT_EQ((*found)->val, i);
    }
}

TEST_F(MapFixture, ManyMembersAreAllFoundAndAbsentOnesAreNot)
{
    std::vector<RValue*> nodes;
    for (int32_t i = 0; i < 3000; ++i) {
        // Ids eight apart share a home in small tables and collide often.
        nodes.push_back(Node(i));
        VariableMap_Insert(m_map, 100000 + i * 8, nodes.back());
    }
    EXPECT_EQ(m_map->count, 3000u);
    EXPECT_LE(m_map->count, m_map->growThreshold + 1);
    for (int32_t i = 0; i < 3000; ++i) {
        RValue** found = VariableMap_Find(m_map, 100000 + i * 8);
        ASSERT_NE(found, nullptr) << i;
        EXPECT_EQ(*found, nodes[size_t(i)]);
        EXPECT_EQ(VariableMap_Find(m_map, 100001 + i * 8), nullptr) << i;
    }
}

TEST_F(MapFixture, MembersAreListedInTableOrderNotInsertionOrder)
{
    struct Case {
        const char* name;
        std::vector<int32_t> inserted;
        std::vector<int32_t> listed;
    };
    // Homes in a table of 8: 100000 -> 1, 100001 -> 2, 100002 -> 3, 100003 -> 4, 100008 -> 1.
    const Case cases[] = {
        {"by home index", {100003, 100001, 100002}, {100001, 100002, 100003}},
        {"a collision displaces the later id", {100000, 100008}, {100000, 100008}},
        {"a poorer entry takes the place of a richer one", {100000, 100001, 100008}, {100000, 100008, 100001}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VariableMap_Destroy(m_map);
        m_map = VariableMap_Create();
        for (int32_t id : c.inserted) VariableMap_Insert(m_map, id, Node(id));
        EXPECT_EQ(TableOrder(), c.listed);
        for (int32_t id : c.inserted) EXPECT_NE(VariableMap_Find(m_map, id), nullptr) << id;
    }
}

namespace {
std::vector<RValue*> g_hookSaw;
void RecordOverwrite(RValue** valueField, VariableMapEntry* entry)
{
    EXPECT_EQ(valueField, &entry->node);
    g_hookSaw.push_back(*valueField);
}
} // namespace

TEST_F(MapFixture, InsertingAPresentIdReplacesItsNodeAndTellsTheHook)
{
    m_map->deleteHook = RecordOverwrite;
    g_hookSaw.clear();
    RValue* first = Node(1);
    RValue* second = Node(2);
    VariableMap_Insert(m_map, 100000, first);
    VariableMap_Insert(m_map, 100008, Node(8));
    VariableMap_Insert(m_map, 100000, second);
    EXPECT_EQ(m_map->count, 2u);
    EXPECT_EQ(*VariableMap_Find(m_map, 100000), second);
    EXPECT_EQ(g_hookSaw, std::vector<RValue*>{first});
}

TEST_F(MapFixture, ReservingRoomRegrowsInPlaceAsAMapMadeLargerWouldHoldTheEntries)
{
    // Ids whose homes collide in a table of 8 and spread out in one of 32.
    const std::vector<int32_t> ids = {100000, 100008, 100001, 100016, 100002};
    for (int32_t id : ids) VariableMap_Insert(m_map, id, Node(id));
    const std::vector<int32_t> before = TableOrder();
    std::vector<RValue*> nodes;
    for (int32_t id : ids) nodes.push_back(*VariableMap_Find(m_map, id));
    VariableMap* header = m_map;
    VariableMap_Reserve(m_map, 32);
    EXPECT_EQ(m_map, header) << "the header and its slots stay where they are";
    EXPECT_EQ(m_map->capacity, 32u);
    EXPECT_EQ(m_map->count, uint32_t(ids.size()));
    for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(*VariableMap_Find(m_map, ids[i]), nodes[i]) << ids[i];

    // What a new map of that size gets from the old entries in their table order.
    VariableMap* made = VariableMap_Create(32);
    for (int32_t id : before) VariableMap_Insert(made, id, *VariableMap_Find(m_map, id));
    std::vector<int32_t> expected;
    VariableMap_ForEach(made, [&](int32_t id, RValue*) { expected.push_back(id); });
    EXPECT_EQ(TableOrder(), expected);
    VariableMap_Reserve(m_map, 16);
    EXPECT_EQ(m_map->capacity, 32u) << "a map never shrinks";
    VariableMap_Destroy(made);
}

TEST_F(MapFixture, SlotsAreDeadUntilHandedOutAndAfterTheirMemberLeaves)
{
    EXPECT_GE(m_map->slotRoom, VARIABLE_MAP_DEFAULT_SLOTS);
    for (uint32_t k = 0; k < m_map->slotRoom; ++k) EXPECT_EQ(m_map->Slots()[k].id, VARIABLE_MAP_DEAD_SLOT) << k;
    RValue* taken = VariableMap_TakeSlot(m_map, 100005);
    ASSERT_NE(taken, nullptr);
    RValue_MakeReal(taken, 5);
    VariableMap_Insert(m_map, 100005, taken);
    EXPECT_EQ(VariableMap_FindInSlot(m_map, 100005, 0), taken);
    EXPECT_EQ(VariableMap_FindInSlot(m_map, 100005, 1), nullptr);
    VariableMap_ForgetNode(m_map, taken);
    EXPECT_EQ(VariableMap_FindInSlot(m_map, 100005, 0), nullptr);
    EXPECT_TRUE(VariableMap_OwnsNode(m_map, taken));
    VariableMap_ForgetNode(m_map, Node(1)); // a node of its own is not the map's: nothing happens
    while (VariableMap_TakeSlot(m_map, 100006)) {}
    EXPECT_EQ(m_map->slotUsed, m_map->slotRoom) << "no slot past the block";
    VariableMap_ResetSlots(m_map);
    EXPECT_EQ(VariableMap_FindInSlot(m_map, 100006, 1), nullptr) << "emptied slots find nothing";
    EXPECT_EQ(VariableMap_TakeSlot(m_map, 100007), taken) << "the first slot is handed out again";
}

// A hint names a slot of the block or an entry of the table; whatever the map went through since
// it was taken, it finds the member it was taken for or nothing, never another member.
TEST_F(MapFixture, AHintFindsItsOwnMemberOrNothing)
{
    struct Case {
        const char* what;
        int32_t added; // members entered after the hints were taken
    };
    const Case kCases[] = {
        {"the map unchanged", 0},
        {"entries carried along by insertions", 3},
        {"the table regrown under the hints", 200},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        VariableMap_Destroy(m_map);
        m_map = VariableMap_Create();
        std::vector<int32_t> ids;
        std::vector<RValue*> nodes;
        for (int32_t i = 0; i < 12; ++i) {
            ids.push_back(100000 + i * 8);
            RValue* node = i < 4 ? VariableMap_TakeSlot(m_map, ids.back()) : Node(i);
            RValue_MakeReal(node, i);
            nodes.push_back(node);
            VariableMap_Insert(m_map, ids.back(), node);
        }
        std::vector<uint32_t> hints;
        for (int32_t id : ids) hints.push_back(VariableMap_HintOf(m_map, VariableMap_Find(m_map, id)));
        EXPECT_EQ(hints[0] & VARIABLE_MAP_ENTRY_HINT, 0u) << "a member of the block is hinted by its slot";
        EXPECT_NE(hints[11] & VARIABLE_MAP_ENTRY_HINT, 0u) << "a pooled member by its entry";
        for (int32_t i = 0; i < c.added; ++i) VariableMap_Insert(m_map, 300000 + i, Node(-i));
        for (size_t i = 0; i < ids.size(); ++i) {
            for (size_t h = 0; h < hints.size(); ++h) {
                RValue* found = VariableMap_FindAtHint(m_map, ids[i], hints[h]);
                if (found) {
                    EXPECT_EQ(found, nodes[i]) << "member " << i << " through the hint of " << h;
                }
                if (h == i && c.added == 0) {
                    EXPECT_EQ(found, nodes[i]) << "its own hint finds member " << i;
                }
            }
        }
    }
}

// The id filter answers "maybe" for every id the map holds, through growth and replacement.
TEST_F(MapFixture, TheIdFilterNeverHidesAMemberTheMapHolds)
{
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < 40; ++i) {
        ids.push_back(100000 + i * 37);
        VariableMap_Insert(m_map, ids.back(), Node(i));
        VariableMap_Insert(m_map, ids.back(), Node(i + 1000)); // the node replaced
    }
    int absentFound = 0;
    for (int32_t id : ids) EXPECT_NE(VariableMap_Find(m_map, id), nullptr) << id;
    for (int32_t id = 500000; id < 500400; ++id) absentFound += VariableMap_Find(m_map, id) != nullptr;
    EXPECT_EQ(absentFound, 0);
    EXPECT_EQ(m_map->count, 40u);
}

// The shape changes with what the map holds (a member in or out, a node replaced, the entries
// moved), never with a value written or a member looked up; an emptied map is back to 0.
TEST_F(MapFixture, TheShapeChangesWhenMembersComeOrGoNotWhenValuesAreWritten)
{
    enum class Shape { Changes, Stays, Zero };
    struct Case {
        const char* what;
        std::function<void(VariableMap* map)> change;
        Shape expected;
    };
    const Case kCases[] = {
        {"a new member", [this](VariableMap* map) { VariableMap_Insert(map, 100900, Node(9)); },
         Shape::Changes},
        {"a member given a new node",
         [this](VariableMap* map) { VariableMap_Insert(map, 100001, Node(9)); }, Shape::Changes},
        {"a member removed",
         [](VariableMap* map) {
             // The node is the fixture's, not the pool's: a hook keeps the removal from recycling
             // it into the pool, which would hand it out after the fixture has freed it.
             map->deleteHook = [](RValue**, VariableMapEntry*) {};
             const auto* field = reinterpret_cast<VariableMapEntry*>(VariableMap_Find(map, 100002));
             VariableMap_RemoveAt(map, uint32_t(field - map->entries));
         },
         Shape::Changes},
        {"the entries grown", [](VariableMap* map) { VariableMap_Reserve(map, 64); }, Shape::Changes},
        {"a value written", [](VariableMap* map) { RValue_MakeReal(*VariableMap_Find(map, 100001), 7); },
         Shape::Stays},
        {"lookups, present and absent, and a reservation the map already has",
         [](VariableMap* map) {
             VariableMap_Find(map, 100001);
             VariableMap_Find(map, 555555);
             VariableMap_Reserve(map, 8);
         },
         Shape::Stays},
        {"every member released", [](VariableMap* map) { VariableMap_ResetSlots(map); }, Shape::Zero},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        VariableMap_Destroy(m_map);
        m_map = VariableMap_Create();
        EXPECT_EQ(VariableMap_Shape(m_map), 0u) << "a new map has no member";
        for (int32_t id = 100000; id < 100004; ++id) VariableMap_Insert(m_map, id, Node(double(id)));
        const uint64_t before = VariableMap_Shape(m_map);
        EXPECT_NE(before, 0u);
        c.change(m_map);
        const uint64_t after = VariableMap_Shape(m_map);
        switch (c.expected) {
        case Shape::Changes: EXPECT_NE(after, before); break;
        case Shape::Stays: EXPECT_EQ(after, before); break;
        case Shape::Zero: EXPECT_EQ(after, 0u); break;
        }
    }
}

// Two maps never show one shape but 0: a shape seen again is the same map with the same members.
TEST_F(MapFixture, NoTwoMapsShareAShape)
{
    VariableMap* other = VariableMap_Create();
    for (int32_t id = 100000; id < 100004; ++id) {
        VariableMap_Insert(m_map, id, Node(1));
        VariableMap_Insert(other, id, Node(1));
        EXPECT_NE(VariableMap_Shape(m_map), VariableMap_Shape(other)) << "the same members in the same order";
    }
    const uint64_t seen = VariableMap_Shape(m_map);
    VariableMap_ResetSlots(m_map);
    VariableMap_Insert(m_map, 100000, Node(1));
    EXPECT_NE(VariableMap_Shape(m_map), seen) << "refilled after emptying";
    VariableMap_Destroy(other);
}
