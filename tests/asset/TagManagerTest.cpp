// The asset tag database: its two Robin Hood maps, the operations on an asset's tags, the
// listings, and the tags chunk through the packer and back.

#include "asset/TagManager.h"

#include <cstring>
#include <random>
#include <unordered_map>

#include "AssetGameSupport.h"
#include "DataFileWriter.h"
#include "TagWriter.h"
#include "asset/AssetKind.h"
#include "runner/data/Container.h"
#include "runner/data/DataReader.h"

namespace {

// Makes the hash equal to the key, so a test can choose the home slot of an entry by choosing its
// key.
struct IdentityTraits {
    static uint32_t Hash(uint32_t key) { return key; }
    static bool Equal(uint32_t a, uint32_t b) { return a == b; }
};

// The thresholds fit six tenths of the capacity, rounded down: 76.8 gives 76 and 153.6 gives 153.
// The map may go one past the threshold, so keys 0 to 76, which are 77 entries, still fit in 128
// slots and the next one doubles it.
TEST(TagMap, TheSeventyEighthEntryDoublesTheMapAndEveryEntryIsStillFound)
{
    AssetTagMap map;
    EXPECT_EQ(map.Capacity(), 128);
    EXPECT_EQ(map.Threshold(), 76);
    for (uint32_t key = 0; key < 77; ++key) map.Insert(key, TagList{});
    EXPECT_EQ(map.Capacity(), 128);
    map.Insert(77, TagList{});
    EXPECT_EQ(map.Capacity(), 256);
    EXPECT_EQ(map.Threshold(), 153);
    EXPECT_EQ(map.Count(), 78);
    // Growing changes the home slots, so each key is looked up again after it.
    for (uint32_t key = 0; key < 78; ++key) EXPECT_NE(map.Find(key), nullptr) << key;
    EXPECT_EQ(map.Find(78), nullptr);
}

TEST(TagMap, ProbingFollowsTheRobinHoodOrderAndAPresentKeyIsReplaced)
{
    // Keys whose hash is their value: 1 and 129 share home slot 1, 2 is pushed on by 129.
    TagMap<uint32_t, int, IdentityTraits> map;
    map.Insert(1, 10);
    map.Insert(129, 20);
    map.Insert(2, 30);
    const auto& slots = map.Slots();
    // With 128 slots, 129 has home slot 1 but sits in slot 2, one step away. Key 2 arrives at its
    // home slot 2 with a distance of 0, so the entry that is farther from home keeps the place and
    // 2 goes to slot 3.
    EXPECT_EQ(slots[1].key, 1u);
    EXPECT_EQ(slots[2].key, 129u);
    EXPECT_EQ(slots[3].key, 2u);
    map.Insert(129, 21);
    // The second insert of 129 replaced the value, so the count stays at 3.
    EXPECT_EQ(map.Count(), 3);
    EXPECT_EQ(*map.Find(129), 21);
    // A key whose stored hash would be 0 is kept all the same.
    map.Insert(0x80000000u, 5);
    ASSERT_NE(map.Find(0x80000000u), nullptr);
    EXPECT_EQ(*map.Find(0x80000000u), 5);
}

// Inserts and lookups are mixed about evenly over 20001 keys, so the run meets growth, replaced
// entries and absent keys. The fixed seed makes a failure repeatable.
TEST(TagMap, ARandomisedRunAgreesWithTheStandardMap)
{
    AssetTagMap map;
    std::unordered_map<uint32_t, size_t> reference;
    std::mt19937 random(1234);
    std::uniform_int_distribution<uint32_t> keys(0, 20000);
    for (int i = 0; i < 100000; ++i) {
        const uint32_t key = keys(random);
        if (random() % 2 == 0) {
            TagList list;
            // The length of the list serves as the value to compare. The new pointers are null and
            // are not read.
            list.tags.resize(size_t(i % 3));
            map.Insert(key, std::move(list));
            // The length is worked out again because the list has been moved from.
            reference[key] = size_t(i % 3);
        } else {
            const TagList* found = map.Find(key);
            const auto expected = reference.find(key);
            ASSERT_EQ(found != nullptr, expected != reference.end()) << key;
            if (found != nullptr) {
                ASSERT_EQ(found->tags.size(), expected->second) << key;
            }
        }
    }
    EXPECT_EQ(size_t(map.Count()), reference.size());
}

// The tests share one database through TagManager_Get, so it is reset after each of them. Without
// that, tags would leak into the next test, and the one that expects no database at its start
// would fail.
class Tags : public testing::Test {
protected:
    void TearDown() override { TagManager_Reset(); }

    // Adds texts to asset (index, kind); the database interns the array in place, so it is a copy.
    static bool Add(int32_t index, int32_t kind, std::vector<const char*> texts)
    {
        return TagManager_Get().AddTags(index, kind, texts.data(), int32_t(texts.size()));
    }
    static bool Has(int32_t index, int32_t kind, std::vector<const char*> texts, bool all)
    {
        return TagManager_Get().HasTags(index, kind, texts.data(), int32_t(texts.size()), all);
    }
    // Gives an empty list both for an asset without an entry and for an entry without tags. A test
    // that needs the difference calls GetTags.
    static std::vector<std::string> TagsOf(int32_t index, int32_t kind)
    {
        std::vector<std::string> texts;
        if (const TagList* list = TagManager_Get().GetTags(index, kind))
            for (const char* tag : list->tags) texts.emplace_back(tag);
        return texts;
    }
    // Gives the indices of assets with any of the texts. A kind of -1 takes in all kinds.
    static std::vector<uint32_t> Ids(std::vector<const char*> texts, int32_t kind)
    {
        return TagManager_Get().GetAssetIdsForTags(texts.data(), kind, int32_t(texts.size()));
    }

    TagManager& m_tags = TagManager_Get();
};

TEST_F(Tags, WithoutADatabaseNothingIsFoundAndTheFirstAdditionMakesIt)
{
    EXPECT_FALSE(m_tags.Exists());
    EXPECT_FALSE(Has(0, ASSET_SPRITE, {"hero"}, false));
    EXPECT_FALSE(m_tags.ClearTags(0, ASSET_SPRITE));
    EXPECT_TRUE(Ids({"hero"}, -1).empty());
    EXPECT_TRUE(Add(0, ASSET_SPRITE, {"hero"}));
    EXPECT_TRUE(m_tags.Exists());
    EXPECT_EQ(TagsOf(0, ASSET_SPRITE), (std::vector<std::string>{"hero"}));
}

TEST_F(Tags, AddingHasRemovingAndClearing)
{
    EXPECT_TRUE(Add(3, ASSET_SPRITE, {"a", "b", "c"}));
    // Adding answers false when it changes nothing.
    EXPECT_FALSE(Add(3, ASSET_SPRITE, {"a"})) << "a present tag";
    EXPECT_FALSE(Add(3, ASSET_SPRITE, {"", ""})) << "only empty texts";
    EXPECT_FALSE(Add(-1, ASSET_SPRITE, {"z"})) << "a negative index";
    EXPECT_TRUE(Add(4, ASSET_FONT, {"new"}));
    EXPECT_TRUE(Has(4, ASSET_FONT, {"new"}, false)) << "a tag added at run time is known";

    // The queries run against sprite 3, which holds a, b and c at this point. "new" is a known
    // text by now, but it belongs to font 4, so the last query must fail.
    const struct {
        std::vector<const char*> tags;
        bool all, expected;
    } queries[] = {
        {{"a", "never"}, true, false}, // an unknown tag: not all
        {{"a", "never"}, false, true}, // but any finds the known one
        {{}, true, true},              // an empty array: all holds
        {{}, false, false},            // and any does not
        {{"c", "b"}, true, true},
        {{"new"}, false, false},
    };
    for (const auto& q : queries) EXPECT_EQ(Has(3, ASSET_SPRITE, q.tags, q.all), q.expected);
    // The same empty query held for sprite 3 above, since that one has an entry.
    EXPECT_FALSE(Has(9, ASSET_SPRITE, {}, true)) << "an asset without an entry has nothing";

    std::vector<const char*> first{"a"};
    EXPECT_TRUE(m_tags.RemoveTags(3, ASSET_SPRITE, first.data(), 1));
    // Removing a from a, b, c puts c in place 0 and shortens the list, so the order is not kept.
    EXPECT_EQ(TagsOf(3, ASSET_SPRITE), (std::vector<std::string>{"c", "b"})) << "the last moves into the gap";
    // A new array is built, as the call before may have replaced the pointers in the first one.
    std::vector<const char*> absent{"a"};
    EXPECT_FALSE(m_tags.RemoveTags(3, ASSET_SPRITE, absent.data(), 1));
    EXPECT_TRUE(m_tags.ClearTags(3, ASSET_SPRITE));
    EXPECT_TRUE(TagsOf(3, ASSET_SPRITE).empty());
    EXPECT_NE(m_tags.GetTags(3, ASSET_SPRITE), nullptr) << "clearing keeps the entry";
    EXPECT_TRUE(Add(3, ASSET_SPRITE, {"b"}));
}

TEST_F(Tags, ListingsFollowTheSlotsAndFilterByKind)
{
    Add(0, ASSET_SPRITE, {"enemy"});
    Add(1, ASSET_SPRITE, {"enemy"});
    Add(0, ASSET_SOUND, {"enemy", "loud"});
    Add(2, ASSET_SPRITE, {"friend"});
    std::vector<uint32_t> sprites = Ids({"enemy"}, ASSET_SPRITE);
    std::sort(sprites.begin(), sprites.end());
    // Sound 0 has the tag too but is filtered out. The result holds bare indices, without the
    // kind.
    EXPECT_EQ(sprites, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(Ids({"enemy"}, -1).size(), 3u);
    // One matching tag is enough: sound 0 comes in through "loud" and sprite 2 through "friend".
    EXPECT_EQ(Ids({"loud", "friend"}, -1).size(), 2u);
    EXPECT_TRUE(Ids({"nobody"}, -1).empty());
    // The order is the asset map's slot order.
    std::vector<uint32_t> bySlot;
    // Builds the expected list by hand. A stored hash of 0 marks a free slot, and a key holds the
    // kind in its top 8 bits and the index in the low 24.
    for (const AssetTagMap::Slot& slot : m_tags.Assets()->Slots())
        if (slot.hash != 0 && (slot.key >> 24) == ASSET_SPRITE && !slot.value.tags.empty() &&
            std::string(slot.value.tags[0]) == "enemy")
            bySlot.push_back(slot.key & 0xFFFFFF);
    EXPECT_EQ(Ids({"enemy"}, ASSET_SPRITE), bySlot);
}

// The TAGS chunk of a packed image, read into the database.
bool ReadTags(std::vector<uint8_t>& bytes)
{
    // The image refers to the bytes without copying them, and loaded tags point into them, so the
    // vector must outlive any reading of those tags.
    const DataImage image{bytes.data(), bytes.size()};
    std::vector<ChunkHeader> chunks;
    std::string error;
    // False stands for an unreadable container, a missing chunk or a failed load, so true means
    // that the chunk was found and accepted.
    if (!Container_List(image, &chunks, &error)) return false;
    for (const ChunkHeader& header : chunks) {
        if (std::memcmp(header.name, "TAGS", 4) != 0) continue;
        DataReader chunk = Container_ChunkReader(image, header);
        return TAGS_Load(chunk);
    }
    return false;
}

// Gives the offset of the chunk's data within the whole image, which lets a test overwrite single
// fields of it. The result is 0 when no chunk has the name.
size_t ChunkData(std::vector<uint8_t>& bytes, const char* tag)
{
    std::vector<ChunkHeader> chunks;
    std::string error;
    EXPECT_TRUE(Container_List(DataImage{bytes.data(), bytes.size()}, &chunks, &error));
    for (const ChunkHeader& header : chunks)
        if (std::memcmp(header.name, tag, 4) == 0) return header.dataOffset;
    return 0;
}

std::vector<uint8_t> PackedTags(const std::vector<PackTaggedAsset>& assets)
{
    DataFileWriter file;
    Pack_WriteTags(file, assets);
    return file.Finish();
}

TEST_F(Tags, TheTagsChunkRoundTripsAndALaterEntryOfOneKeyWins)
{
    // Sprite 2 appears twice. The later entry replaces the first as a whole, so "hero" and "blue"
    // are gone from it.
    std::vector<uint8_t> bytes = PackedTags({{Asset_Key(2, ASSET_SPRITE), {"hero", "blue"}},
                                             {Asset_Key(0, ASSET_FONT), {"ui"}},
                                             {Asset_Key(2, ASSET_SPRITE), {"villain"}}});
    ASSERT_TRUE(ReadTags(bytes));
    EXPECT_EQ(TagsOf(2, ASSET_SPRITE), (std::vector<std::string>{"villain"}));
    EXPECT_EQ(TagsOf(0, ASSET_FONT), (std::vector<std::string>{"ui"}));
    // The four are hero, blue, ui and villain: the texts of the replaced entry stay in the string
    // table.
    EXPECT_EQ(m_tags.Strings()->Count(), 4) << "each distinct tag once";
    // Tags of the file are the file's own texts, interned once.
    const char* interned = *m_tags.Strings()->Find("ui");
    // This compares pointers, not texts, so it holds only if the asset's tag is the interned one.
    EXPECT_EQ(m_tags.GetTags(0, ASSET_FONT)->tags[0], interned);
    EXPECT_GE(interned, reinterpret_cast<const char*>(bytes.data()));
    EXPECT_LT(interned, reinterpret_cast<const char*>(bytes.data() + bytes.size()));
}

TEST_F(Tags, AZeroStringReferenceIsSkipped)
{
    std::vector<uint8_t> bytes = PackedTags({{Asset_Key(1, ASSET_SPRITE), {"a", "b"}}});
    const size_t data = ChunkData(bytes, "TAGS");
    // version, tag count, tag "a", tag "b", asset count, asset offset; the entry: key, count, a, b.
    const uint32_t zero = 0;
    // Each field takes 4 bytes, so the reference to "a" is at 8 and the asset offset at 20.
    std::memcpy(bytes.data() + data + 8, &zero, 4);
    uint32_t entry = 0;
    // The asset offset counts from the start of the image, not of the chunk, hence no data is
    // added when it is used.
    std::memcpy(&entry, bytes.data() + data + 20, 4);
    // The key and the count come first in the entry, so its reference to "a" is at 8.
    std::memcpy(bytes.data() + entry + 8, &zero, 4);
    ASSERT_TRUE(ReadTags(bytes));
    EXPECT_EQ(m_tags.Strings()->Count(), 1);
    // The entry's count still says two, but the zero reference adds no tag.
    EXPECT_EQ(TagsOf(1, ASSET_SPRITE), (std::vector<std::string>{"b"}));
}

TEST_F(Tags, AnotherVersionIsReportedAndLeavesBothMapsEmpty)
{
    std::vector<uint8_t> bytes = PackedTags({{Asset_Key(1, ASSET_SPRITE), {"a"}}});
    const uint32_t two = 2;
    // The version is the first field of the chunk.
    std::memcpy(bytes.data() + ChunkData(bytes, "TAGS"), &two, 4);
    TErrStreamConsole debug;
    ConsoleRedirect redirect(g_DebugConsole, &debug);
    // An unknown version is not a failed load: the database is made, but with nothing in it.
    EXPECT_TRUE(ReadTags(bytes));
    EXPECT_EQ(debug.GetText(), "unknown TAGS_VERSION:2 expected:1\n");
    EXPECT_EQ(m_tags.Strings()->Count(), 0);
    EXPECT_EQ(m_tags.Assets()->Count(), 0);
    EXPECT_FALSE(Has(1, ASSET_SPRITE, {"a"}, false));
}

TEST_F(Tags, CountsAndOffsetsThatLeaveTheImageFailTheLoad)
{
    const std::vector<uint8_t> good = PackedTags({{Asset_Key(1, ASSET_SPRITE), {"a"}}});
    std::vector<uint8_t> probe = good;
    const size_t data = ChunkData(probe, "TAGS");
    uint32_t entry = 0;
    // With a single tag the asset count moves up to 12 and the asset offset to 16.
    std::memcpy(&entry, probe.data() + data + 16, 4);
    // In order: tag count, tag reference, asset count, asset offset, then the entry's tag count
    // and tag reference.
    const size_t places[] = {data + 4, data + 8, data + 12, data + 16, entry + 4, entry + 8};
    for (size_t at : places) {
        // Each round starts from the good image, so exactly one field is bad.
        std::vector<uint8_t> bytes = good;
        // Close to the top of 32 bits, so a bounds check done in 32-bit sums would wrap: adding 16
        // gives 0.
        const uint32_t huge = 0xFFFFFFF0u;
        std::memcpy(bytes.data() + at, &huge, 4);
        EXPECT_FALSE(ReadTags(bytes)) << at - data;
        // There is no reset between the rounds, so a load that left something behind would show
        // here.
        EXPECT_FALSE(m_tags.Exists()) << "nothing applied";
    }
}

} // namespace
