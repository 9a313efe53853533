// Maps: adding, setting and replacing, key identity across kinds, illegal keys, iteration order,
// nested containers, arrays of keys and values, bucket counts and the services of other
// subsystems.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>

#include "DsTestSupport.h"
#include "core/Compare.h"
#include "core/Convert.h"
#include "lib/DsTableInternal.h"

namespace {

using DsMap = DsFixture;

// Follows one key through the writing functions, which differ in what they do to a present key and
// in what they return. Add leaves a present value alone and returns 0; set and replace overwrite
// it.
TEST_F(DsMap, AddSetAndReplaceOfPresentAndAbsentKeys)
{
    const double map = NewMap();
    EXPECT_EQ(Number(Call("ds_map_add", {R(map), S("k"), R(1)})), 1);
    EXPECT_EQ(Number(Call("ds_map_add", {R(map), S("k"), R(2)})), 0);
    EXPECT_EQ(Number(Call("ds_map_find_value", {R(map), S("k")})), 1);
    Call("ds_map_set", {R(map), S("k"), R(3)});
    EXPECT_EQ(Number(Call("ds_map_find_value", {R(map), S("k")})), 3);
    EXPECT_EQ(Number(Call("ds_map_replace", {R(map), S("k"), R(4)})), 1);
    // Replace also writes an absent key. Its result tells whether the key was there before, not
    // whether the value was stored.
    EXPECT_EQ(Number(Call("ds_map_replace", {R(map), S("new"), R(5)})), 0);
    EXPECT_EQ(Number(Call("ds_map_find_value", {R(map), S("new")})), 5);
    // The post form returns the value from before the write, 4 here, but for an absent key there
    // is none and the new value comes back. The pre form returns the new value.
    EXPECT_EQ(Number(Call("ds_map_set_post", {R(map), S("k"), R(6)})), 4);
    EXPECT_EQ(Number(Call("ds_map_set_post", {R(map), S("fresh"), R(7)})), 7);
    EXPECT_EQ(Number(Call("ds_map_set_pre", {R(map), S("k"), R(8)})), 8);
    // The keys are now "k", "new" and "fresh". Deleting "k" leaves 2, and deleting an absent key
    // changes nothing.
    EXPECT_EQ(Number(Call("ds_map_size", {R(map)})), 3);
    Call("ds_map_delete", {R(map), S("k")});
    Call("ds_map_delete", {R(map), S("absent")});
    EXPECT_EQ(Number(Call("ds_map_exists", {R(map), S("k")})), 0);
    EXPECT_TRUE(IsUndefined(Call("ds_map_find_value", {R(map), S("k")})));
    EXPECT_EQ(Number(Call("ds_map_size", {R(map)})), 2);
}

// A numeric key is matched by its value as a double, whatever its kind, but bit for bit. So 0 and
// -0 are two keys although they compare equal, and 0.1 + 0.2 does not find 0.3.
TEST_F(DsMap, KeysOfDifferentKindsMatchWhenTheirNumbersDo)
{
    const struct {
        const char* name;
        TV stored;
        TV looked;
        bool same;
    } cases[] = {
        {"real and int32", R(1), TV::Int32(1), true},
        {"real and bool", R(1), TV::Bool(1), true},
        {"int64 and real", TV::Int64(int64_t(1) << 40), R(double(int64_t(1) << 40)), true},
        {"real and int64", R(-12345), TV::Int64(-12345), true},
        {"int64 and int64", TV::Int64(7), TV::Int64(7), true},
        {"0 and -0", R(0.0), R(-0.0), false},
        {"string and real", S("1"), R(1), false},
        {"close reals with different bits", R(0.3), R(0.1 + 0.2), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double map = NewMap();
        Call("ds_map_add", {R(map), c.stored, S("found")});
        EXPECT_EQ(Number(Call("ds_map_exists", {R(map), c.looked})), c.same ? 1 : 0);
        // Add has to agree with exists: a matching key of another kind is refused and the first
        // value stays, while a different key goes in as a second entry.
        EXPECT_EQ(Number(Call("ds_map_add", {R(map), c.looked, S("second")})), c.same ? 0 : 1);
        if (c.same) {
            EXPECT_EQ(Text(Call("ds_map_find_value", {R(map), c.looked})), "found");
        }
    }
}

// The key check belongs to set and not to add: the same vec3 or null key that makes set raise an
// error is stored by add. An array passes both the check and the later lookup.
TEST_F(DsMap, SetRefusesKeyKindsThatAddAccepts)
{
    const double map = NewMap();
    const TV array = ArrayOf({R(1)});
    Call("ds_map_set", {R(map), array, R(1)});
    EXPECT_EQ(Number(Call("ds_map_find_value", {R(map), array})), 1);
    for (const uint32_t kind : {uint32_t(VALUE_VEC3), uint32_t(VALUE_NULL)}) {
        SCOPED_TRACE(kind);
        const TV key = TV::OfKind(kind);
        EXPECT_EQ(Raised("ds_map_set", {R(map), key, R(1)}), "Illegal key type for ds_map");
        EXPECT_EQ(Number(Call("ds_map_add", {R(map), key, R(2)})), 1);
    }
}

TEST_F(DsMap, IterationRunsInBucketOrderThenInsertionOrder)
{
    const double map = NewMap();
    std::vector<std::string> keys;
    for (int i = 0; i < 40; ++i) keys.push_back("key" + std::to_string(i));
    for (const std::string& key : keys) Call("ds_map_add", {R(map), S(key.c_str()), R(0)});
    std::vector<std::string> expected = keys;
    // The sort must be stable, since keys of one bucket compare equal here and have to keep their
    // insertion order. The mask 255 fits the 256 buckets of a map created without a count.
    std::stable_sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
        return (CDS_Map::KeyHash(S(a.c_str()).get()) & 255) < (CDS_Map::KeyHash(S(b.c_str()).get()) & 255);
    });

    std::vector<std::string> visited;
    // The walk ends at the first undefined result, which is unambiguous here because all keys are
    // strings.
    for (TV key = Call("ds_map_find_first", {R(map)}); !IsUndefined(key); key = Call("ds_map_find_next", {R(map), key}))
        visited.push_back(Text(key));
    EXPECT_EQ(visited, expected);
    EXPECT_EQ(Text(Call("ds_map_find_last", {R(map)})), expected.back());
    // Stepping back from the second key gives the first, and stepping back from the first gives
    // undefined, as do a step from an absent key and the first key of an empty map.
    EXPECT_EQ(Text(Call("ds_map_find_previous", {R(map), S(expected[1].c_str())})), expected[0]);
    EXPECT_TRUE(IsUndefined(Call("ds_map_find_previous", {R(map), S(expected[0].c_str())})));
    EXPECT_TRUE(IsUndefined(Call("ds_map_find_next", {R(map), S("absent")})));
    EXPECT_TRUE(IsUndefined(Call("ds_map_find_first", {R(NewMap())})));

    // One bucket: pure insertion order.
    const double single = Number(Call("ds_map_create", {R(1)}));
    // With one bucket the mask is 0, so every hash lands in bucket 0 and the keys come back as z,
    // a, m whatever their hashes are.
    for (const char* key : {"z", "a", "m"}) Call("ds_map_add", {R(single), S(key), R(0)});
    const TV all = Call("ds_map_keys_to_array", {R(single)});
    ASSERT_EQ(all.get()->Kind(), VALUE_ARRAY);
    ASSERT_EQ(all.get()->pArray->m_length, 3);
    const char* const order[] = {"z", "a", "m"};
    for (int i = 0; i < 3; ++i) EXPECT_STREQ(all.get()->pArray->m_items[i].pRefString->m_text, order[i]);
}

// The count is kept as asked and not rounded to a power of two; anything below 1 becomes 1.
// Masking with the count - 1 then leaves some buckets unused: for 257 the mask is 256, a single
// bit, so keys reach only buckets 0 and 256. Lookups must work all the same.
TEST_F(DsMap, BucketCountIsTheCountAskedForOfAtLeastOne)
{
    const struct {
        double asked;
        int32_t buckets;
    } cases[] = {{-5, 1}, {0, 1}, {1, 1}, {100, 100}, {256, 256}, {257, 257}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        const double map = Number(Call("ds_map_create", {R(c.asked)}));
        EXPECT_EQ(DsMap_Table().Get(int32_t(map))->BucketCount(), c.buckets);
        Call("ds_map_add", {R(map), S("a"), R(1)});
        Call("ds_map_add", {R(map), S("b"), R(2)});
        EXPECT_EQ(Number(Call("ds_map_find_value", {R(map), S("b")})), 2);
    }
    EXPECT_EQ(DsMap_Table().Get(int32_t(NewMap()))->BucketCount(), 256);
    // A count this large has to end in an error that names it, not in an attempt to allocate the
    // buckets.
    EXPECT_EQ(Raised("ds_map_create", {R(2147483647.0)}), "Data structure size out of range (2147483647 map buckets)");
}

// The order a game sees when it walks a map: by bucket (the key's hash, a CRC-32 without the final
// complement, AND the bucket count - 1), then by insertion. The expected orders were worked out
// apart from the runner, key by key; kinds without a text hash as their number.
TEST_F(DsMap, IterationOrderOfKeySetsFollowsTheHashAndTheBucketCount)
{
    // Counts that are no power of two are included on purpose for the order they give: with 3
    // buckets the mask is 2, so keys fall into bucket 0 or 2, and the expected order is two runs,
    // 0 2 4 and 1 3 5, each in insertion order.
    const struct {
        const char* name;
        double buckets; // 0: ds_map_create without a count
        std::vector<TV> keys;
        std::vector<int> order; // positions in keys
    } cases[] = {
        {"strings, 256 buckets",
         0,
         {S("apple"), S("banana"), S("cherry"), S("date"), S("elder"), S("fig"), S("grape")},
         {1, 4, 5, 3, 6, 0, 2}},
        {"reals, 100 buckets",
         100,
         {R(0), R(1), R(2), R(3), R(4), R(5), R(6), R(7), R(8), R(9)},
         {0, 1, 2, 3, 8, 9, 4, 5, 6, 7}},
        {"kinds, 7 buckets",
         7,
         {S("x"), R(3.5), TV::Int64(-7), TV::Bool(1), S(""), TV::Undefined()},
         {5, 1, 2, 0, 3, 4}},
        {"strings, 3 buckets", 3, {S("k0"), S("k1"), S("k2"), S("k3"), S("k4"), S("k5")}, {0, 2, 4, 1, 3, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double map = c.buckets > 0 ? Number(Call("ds_map_create", {R(c.buckets)})) : NewMap();
        for (const TV& key : c.keys) Call("ds_map_add", {R(map), key, R(0)});
        std::vector<int> visited;
        // One case holds undefined as a key, and it comes first in the walk. The test for an empty
        // result list lets that first key through; after it, undefined means the end. A case with
        // an undefined key at any later position would stop too early.
        for (TV key = Call("ds_map_find_first", {R(map)}); !IsUndefined(key) || visited.empty();
             key = Call("ds_map_find_next", {R(map), key})) {
            // The kind is compared as well as the value, so a key returned as another kind with an
            // equal number is not taken for the stored one.
            const auto at = std::find_if(c.keys.begin(), c.keys.end(), [&](const TV& k) {
                return k.get()->Kind() == key.get()->Kind() &&
                       PTCompareVal(k.get(), key.get(), 0, false) == COMPARE_EQUAL;
            });
            ASSERT_NE(at, c.keys.end());
            visited.push_back(int(at - c.keys.begin()));
            // A walk that runs in a circle would never return undefined; one visit too many stops
            // it, and the comparison below then fails.
            if (visited.size() > c.keys.size()) break;
        }
        EXPECT_EQ(visited, c.order);
    }
}

// A map with more than four nodes a bucket finds its keys through an index beside the buckets;
// the order a walk sees stays the buckets' (by hash, then by insertion), through additions,
// deletions and keys added again.
TEST_F(DsMap, ALargeMapsIndexLeavesItsOrderAndFindsEveryKey)
{
    // The keys of each case are all distinct, also across kinds: the reals run from 0 to 49.5 and
    // the int64 keys from 1000 to 1049. A number repeated in another kind would make Add refuse
    // it.
    const struct {
        const char* name;
        int32_t buckets;
        std::vector<TV> keys;
    } cases[] = {
        {"one bucket", 1,
         [] {
             std::vector<TV> keys;
             for (int i = 0; i < 100; ++i) keys.push_back(S(("k" + std::to_string(i)).c_str()));
             return keys;
         }()},
        {"mixed kinds, 3 buckets", 3,
         [] {
             std::vector<TV> keys;
             for (int i = 0; i < 100; ++i) keys.push_back(S(("s" + std::to_string(i)).c_str()));
             for (int i = 0; i < 100; ++i) keys.push_back(R(i * 0.5));
             for (int i = 0; i < 50; ++i) keys.push_back(TV::Int64(1000 + i));
             return keys;
         }()},
        {"strings, 256 buckets", 256,
         [] {
             std::vector<TV> keys;
             for (int i = 0; i < 3000; ++i) keys.push_back(S(("key" + std::to_string(i)).c_str()));
             return keys;
         }()},
        // 1,000 buckets: the mask 999 reaches 256 of them, so 1,500 keys make long chains.
        {"strings, 1000 buckets", 1000,
         [] {
             std::vector<TV> keys;
             for (int i = 0; i < 1500; ++i) keys.push_back(S(("key" + std::to_string(i)).c_str()));
             return keys;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDS_Map map(c.buckets);
        std::vector<size_t> inserted; // positions in keys, in insertion order
        // Stores the key's position as its value, so a walk can report which keys it met without
        // comparing them. Adding also moves the position to the end of the insertion order.
        auto add = [&](size_t i) {
            TV value = R(double(i));
            ASSERT_TRUE(map.Add(c.keys[i].get(), value.get()));
            inserted.push_back(i);
        };
        // Compares the walk with a stable sort of the insertion order by bucket, then looks up
        // every key, deleted ones included, so a stale index entry shows up as well as a lost one.
        auto check = [&](const std::vector<bool>& present) {
            std::vector<size_t> expected = inserted;
            std::stable_sort(expected.begin(), expected.end(), [&](size_t a, size_t b) {
                return (CDS_Map::KeyHash(c.keys[a].get()) & uint32_t(c.buckets - 1)) <
                       (CDS_Map::KeyHash(c.keys[b].get()) & uint32_t(c.buckets - 1));
            });
            std::vector<size_t> visited;
            for (const DsMapNode* node = map.First(); node; node = map.Next(node))
                visited.push_back(size_t(node->value.val));
            EXPECT_EQ(visited, expected);
            for (size_t i = 0; i < c.keys.size(); ++i) {
                const RValue* found = map.Find(c.keys[i].get());
                ASSERT_EQ(found != nullptr, bool(present[i])) << "key " << i;
                if (found) {
                    EXPECT_EQ(found->val, double(i));
                }
            }
        };
        std::vector<bool> present(c.keys.size(), true);
        for (size_t i = 0; i < c.keys.size(); ++i) add(i);
        // The set bits of the mask give the number of buckets that keys can reach, as a power of
        // two. For 1,000 buckets the mask 999 has 8 bits set, so 256 buckets are reachable and the
        // limit is 4 * 256 = 1024, which 1,500 keys exceed. Counting all 1,000 buckets would give
        // 4,000.
        ASSERT_GT(map.Size(), 4 << std::popcount(uint32_t(c.buckets - 1)));
        ASSERT_TRUE(map.HasIndex());
        check(present);
        // Removes every third key, which leaves gaps throughout the buckets and the index.
        for (size_t i = 0; i < c.keys.size(); i += 3) {
            map.Delete(c.keys[i].get());
            present[i] = false;
            std::erase(inserted, i);
        }
        check(present);
        // Brings back half of the deleted keys: 0, 6, 12 and so on. Each now belongs behind the
        // keys that stayed in its bucket, not in its former place.
        for (size_t i = 0; i < c.keys.size(); i += 6) {
            add(i);
            present[i] = true;
        }
        check(present);
    }
}

// The character form appends a key it already holds as a second entry. With the index on, a
// lookup still finds the entry a walk of the bucket finds first, through deletions that shift
// the index's runs, until the last entry of the key goes.
TEST_F(DsMap, AKeyHeldTwiceIsFoundInBucketOrderThroughTheIndex)
{
    // Two entries for each of 1,500 keys make 3,000, well above the 1,024 at which 256 buckets
    // still do without an index.
    constexpr int kKeys = 1500;
    // Writes each byte as two digits, high half first, so "key0" becomes 6B657930. Reading the
    // bytes as unsigned keeps the shifted value within the 16 digits.
    auto hex = [](const std::string& text) {
        std::string out;
        for (unsigned char c : text) {
            constexpr char kDigits[] = "0123456789ABCDEF";
            out += kDigits[c >> 4];
            out += kDigits[c & 15];
        }
        return out;
    };
    std::string text;
    // The value is the outer loop, so all the "first" entries come before any "second" one and
    // each key's two entries stand far apart in insertion order.
    for (const char* value : {"first", "second"})
        for (int i = 0; i < kKeys; ++i) text += "3:" + hex("key" + std::to_string(i)) + "," + hex(value) + ",";
    // The loop ends each entry with a comma; the last one has nothing after it and is dropped.
    text.pop_back();
    CDS_Map map;
    ASSERT_TRUE(map.ReadFromString(text.c_str()));
    // Had the reader merged repeated keys, the size would be 1,500.
    ASSERT_EQ(map.Size(), 2 * kKeys);
    ASSERT_TRUE(map.HasIndex());
    auto found = [&](int i) {
        const TV key = S(("key" + std::to_string(i)).c_str());
        const RValue* value = map.Find(key.get());
        return value ? std::string(Convert_StringText(value)) : std::string("(none)");
    };
    auto remove = [&](int i) {
        const TV key = S(("key" + std::to_string(i)).c_str());
        map.Delete(key.get());
    };
    for (int i = 0; i < kKeys; ++i) ASSERT_EQ(found(i), "first") << "key " << i;
    // One delete takes one entry, the earlier one, so the lookup must move on to "second". Keys
    // that were not deleted must still give "first", even where the index was rearranged around
    // them.
    for (int i = 0; i < kKeys; i += 3) remove(i);
    for (int i = 0; i < kKeys; ++i) ASSERT_EQ(found(i), i % 3 == 0 ? "second" : "first") << "key " << i;
    // The second delete of the same keys takes their last entries, and now the lookups must find
    // nothing.
    for (int i = 0; i < kKeys; i += 3) remove(i);
    for (int i = 0; i < kKeys; ++i) ASSERT_EQ(found(i), i % 3 == 0 ? "(none)" : "first") << "key " << i;
    // Of the positions 0 to 1,499, (1500 + 2) / 3 = 500 are multiples of three, and each lost two
    // entries: 3,000 - 1,000 = 2,000.
    EXPECT_EQ(map.Size(), 2 * kKeys - 2 * ((kKeys + 2) / 3));
}

TEST_F(DsMap, ReplacingWithAMarkLeavesOnlyThatMark)
{
    const double map = NewMap();
    const double list = Number(Call("ds_list_create"));
    Call("ds_map_add", {R(map), S("k"), R(0)});
    // An index whose kind word carries other top bits (the map mark, a flag), as an extension
    // may hand one over: the stored value keeps none of them.
    TV index = R(list);
    index.get()->kind |= DS_MARK_MAP | 0x10000000u;
    EXPECT_EQ(Number(Call("ds_map_replace_list", {R(map), S("k"), index})), 1);
    const DsMapNode* node = DsMap_Table().Get(int32_t(map))->First();
    ASSERT_NE(node, nullptr);
    // The whole kind word is compared, not just the kind, so one bit left over from the index or
    // from the replaced value would fail here.
    EXPECT_EQ(node->value.kind, VALUE_REAL | DS_MARK_LIST);
    EXPECT_EQ(Number(Call("ds_map_is_list", {R(map), S("k")})), 1);
    EXPECT_EQ(Number(Call("ds_map_is_map", {R(map), S("k")})), 0);
}

// A mark on the stored value tells a nested container from a plain number and makes the outer map
// its owner. An index that names no container is refused before it could be stored as one.
TEST_F(DsMap, NestedListsAndMapsAreOwnedThroughMarks)
{
    const double map = NewMap();
    const double list = NewList();
    const double inner = NewMap();
    EXPECT_EQ(Number(Call("ds_map_add_list", {R(map), S("list"), R(list)})), 1);
    // Adding a list takes a real index and refuses an int32, even when the number is right.
    // Replacing with a map, below, accepts an int32.
    EXPECT_EQ(Raised("ds_map_add_list", {R(map), S("int"), TV::Int32(int32_t(list))}), "Invalid list index for value");
    EXPECT_EQ(Raised("ds_map_add_map", {R(map), S("none"), R(9999)}), "Invalid map index for value");
    // Returns 0 because the key was absent, yet the map is stored, as the next checks show.
    EXPECT_EQ(Number(Call("ds_map_replace_map", {R(map), S("map"), TV::Int32(int32_t(inner))})), 0);
    EXPECT_EQ(Number(Call("ds_map_is_list", {R(map), S("list")})), 1);
    EXPECT_EQ(Number(Call("ds_map_is_map", {R(map), S("map")})), 1);
    EXPECT_EQ(Number(Call("ds_map_is_map", {R(map), S("list")})), 0);
    EXPECT_TRUE(IsUndefined(Call("ds_map_is_map", {R(map), S("absent")})));
    // The value handed to a script carries no mark: it is the plain real index, so copying it
    // elsewhere does not copy the ownership.
    const TV plain = Call("ds_map_find_value", {R(map), S("list")});
    EXPECT_EQ(plain.get()->kind, VALUE_REAL);
    EXPECT_EQ(plain.get()->val, list);

    // Destroying the outer map takes both nested containers with it, so their indexes no longer
    // exist.
    Call("ds_map_destroy", {R(map)});
    EXPECT_EQ(Number(Call("ds_exists", {R(list), R(DS_KIND_LIST)})), 0);
    EXPECT_EQ(Number(Call("ds_exists", {R(inner), R(DS_KIND_MAP)})), 0);
}

// Without an array to fill, an empty map gives undefined and not an empty array. With one, the
// results are appended to that same array, and an empty map leaves it as it was.
TEST_F(DsMap, KeysAndValuesToArray)
{
    const double empty = NewMap();
    EXPECT_TRUE(IsUndefined(Call("ds_map_keys_to_array", {R(empty)})));
    const TV three = ArrayOf({R(1), R(2), R(3)});
    const TV same = Call("ds_map_values_to_array", {R(empty), three});
    EXPECT_EQ(same.get()->pArray, three.get()->pArray);
    EXPECT_EQ(same.get()->pArray->m_length, 3);
    EXPECT_EQ(Raised("ds_map_keys_to_array", {R(empty), R(1)}), "expected array got number\n");

    const double map = Number(Call("ds_map_create", {R(1)}));
    Call("ds_map_add", {R(map), S("a"), R(10)});
    Call("ds_map_add", {R(map), S("b"), R(20)});
    const TV appended = Call("ds_map_values_to_array", {R(map), three});
    ASSERT_EQ(appended.get()->pArray, three.get()->pArray);
    // The three old items stay in front, so the two values land at positions 3 and 4. The single
    // bucket makes their order 10, 20.
    ASSERT_EQ(appended.get()->pArray->m_length, 5);
    EXPECT_EQ(appended.get()->pArray->m_items[3].val, 10);
    EXPECT_EQ(appended.get()->pArray->m_items[4].val, 20);
}

TEST_F(DsMap, CopyReplacesEntriesInTheSourceOrder)
{
    const double source = NewMap();
    Call("ds_map_add", {R(source), S("a"), R(1)});
    Call("ds_map_add", {R(source), R(2), S("two")});
    // The destination has 4 buckets and the source 256, so the copied keys must be findable
    // whatever bucket count the destination was created with.
    const double destination = Number(Call("ds_map_create", {R(4)}));
    Call("ds_map_add", {R(destination), S("old"), R(0)});
    Call("ds_map_copy", {R(destination), R(source)});
    EXPECT_EQ(Number(Call("ds_map_size", {R(destination)})), 2);
    EXPECT_EQ(Number(Call("ds_map_exists", {R(destination), S("old")})), 0);
    EXPECT_EQ(Text(Call("ds_map_find_value", {R(destination), R(2)})), "two");
    EXPECT_EQ(Number(Call("ds_map_empty", {R(destination)})), 0);
    Call("ds_map_clear", {R(destination)});
    EXPECT_EQ(Number(Call("ds_map_empty", {R(destination)})), 1);
}

TEST_F(DsMap, ServicesOfOtherSubsystems)
{
    // The key "id" is given twice and the first value wins, as with add. A null text selects the
    // number, so "status" becomes 200.
    const int32_t map = CreateDsMap(3, "id", 0.0, "first", "status", 200.0, static_cast<const char*>(nullptr), "id",
                                    0.0, "second");
    ASSERT_GE(map, 0);
    EXPECT_EQ(Text(Call("ds_map_find_value", {R(map), S("id")})), "first");
    EXPECT_EQ(Number(Call("ds_map_find_value", {R(map), S("status")})), 200);

    EXPECT_TRUE(DsMapAddStringString(map, "s", "text"));
    EXPECT_FALSE(DsMapAddStringString(map, "s", "again"));
    EXPECT_TRUE(DsMapAddStringReal(map, "r", 1.5));
    EXPECT_TRUE(DsMapAddStringInt64(map, "i", 42));
    EXPECT_EQ(Call("ds_map_find_value", {R(map), S("i")}).get()->kind, VALUE_INT64);
    EXPECT_TRUE(DsMapAddBool(map, "b", true));
    EXPECT_EQ(Call("ds_map_find_value", {R(map), S("b")}).get()->kind, VALUE_BOOL);
    // Returns true although "b" is already present, and the bool stays as it was; the result
    // therefore does not tell whether the value was stored. The string form returns false for a
    // present key.
    EXPECT_TRUE(DsMapAddReal(map, "b", 3.0));
    EXPECT_EQ(Call("ds_map_find_value", {R(map), S("b")}).get()->kind, VALUE_BOOL);
    EXPECT_FALSE(DsMapAddReal(map, nullptr, 3.0));
    // A map index that names nothing is refused rather than followed.
    EXPECT_FALSE(DsMapAddStringString(99999, "s", "text"));
    EXPECT_FALSE(DsMapAddBool(-1, "s", true));

    const double list = NewList();
    DsMapAddList(map, "list", int32_t(list));
    EXPECT_EQ(Number(Call("ds_map_is_list", {R(map), S("list")})), 1);
    EXPECT_EQ(RaisedText([&] { DsMapAddList(map, "bad", 99999); }), "Invalid list index for value");
    // A missing map raises the general index error here, while the string and bool forms only
    // return false.
    EXPECT_EQ(RaisedText([] { DsMapAddList(99999, "bad", 0); }), DS_ERROR_NO_INDEX);
    // Clearing frees the nested list as destroying would, but the map itself stays usable under
    // its index with size 0.
    DsMapClear(map);
    EXPECT_EQ(Number(Call("ds_exists", {R(list), R(DS_KIND_LIST)})), 0);
    EXPECT_EQ(GetDsMapByIndex(map)->Size(), 0);
    DsMapDestroyByIndex(map);
    EXPECT_EQ(GetDsMapByIndex(map), nullptr);
    EXPECT_EQ(RaisedText([] { DsMapDestroyByIndex(-1); }), DS_ERROR_NO_INDEX);
}

} // namespace
