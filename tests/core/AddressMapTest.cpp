/*
 * Checks the address-keyed hash map in two ways: by hand-picked edge cases of each operation, and
 * by long random runs mirrored in a std::unordered_map. Both use made-up addresses as keys, which
 * are compared but never followed. In the random runs each change goes to the map and the model
 * alike, and ExpectSameAs then looks up the whole key range in both.
 */
#include "core/AddressMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>

namespace {

struct Record {
    int32_t value;
};

const void* Address(uint32_t i)
{
    // The added 1 keeps index 0 from becoming null, which the map refuses as a key; the shift
    // spaces keys 16 bytes apart, as aligned objects would be. Index 0 gives 0x10, index 48 gives
    // 0x310.
    return reinterpret_cast<const void*>(uintptr_t(i + 1) << 4);
}

// Every address of 0..range-1 is found with the model's record, or not found when the model has
// none.
void ExpectSameAs(const AddressMap<Record>& map, const std::unordered_map<const void*, int32_t>& model, uint32_t range)
{
    // The lookups below see only keys in the range; the count also shows an entry left over
    // elsewhere or held twice.
    ASSERT_EQ(map.Count(), model.size());
    for (uint32_t i = 0; i < range; ++i) {
        const Record* found = map.Find(Address(i));
        const auto expected = model.find(Address(i));
        if (expected == model.end()) {
            ASSERT_EQ(found, nullptr) << "address " << i;
        } else {
            ASSERT_NE(found, nullptr) << "address " << i;
            ASSERT_EQ(found->value, expected->second) << "address " << i;
        }
    }
}

} // namespace

TEST(AddressMap, EachOperationsEdgeCases)
{
    AddressMap<Record> map;
    EXPECT_EQ(map.Find(Address(0)), nullptr) << "an empty map finds nothing";
    EXPECT_FALSE(map.Erase(Address(0)));
    EXPECT_FALSE(map.Insert(nullptr, Record{1})) << "null is no key";
    EXPECT_EQ(map.Count(), 0u);

    ASSERT_TRUE(map.Insert(Address(1), Record{1}));
    ASSERT_TRUE(map.Insert(Address(1), Record{2}));
    EXPECT_EQ(map.Count(), 1u) << "a second insertion of a key gives it the new record";
    EXPECT_EQ(map.Find(Address(1))->value, 2);
    EXPECT_EQ(map.Find(nullptr), nullptr);
    EXPECT_FALSE(map.Erase(nullptr));
    EXPECT_FALSE(map.Erase(Address(2)));

    map.Rekey(Address(1), Address(1), Record{3});
    EXPECT_EQ(map.Find(Address(1))->value, 3) << "onto itself";
    map.Rekey(Address(1), Address(5), Record{4});
    EXPECT_FALSE(map.Contains(Address(1)));
    EXPECT_EQ(map.Find(Address(5))->value, 4);
    // Address 9 was never entered, so address 6 must not appear.
    map.Rekey(Address(9), Address(6), Record{5});
    EXPECT_FALSE(map.Contains(Address(6))) << "from a key not entered: nothing";
    ASSERT_TRUE(map.Insert(Address(7), Record{7}));
    // Both keys are present: two entries become one, and the moved record 8 replaces the 7 that
    // was there.
    map.Rekey(Address(5), Address(7), Record{8});
    EXPECT_EQ(map.Count(), 1u) << "onto a key entered already: one entry left";
    EXPECT_EQ(map.Find(Address(7))->value, 8);

    AddressMap<Record> grown;
    // 48 of 64 places is exactly three quarters, which is still allowed; the 49th entry doubles
    // the table to 128.
    for (uint32_t i = 0; i < 48; ++i) ASSERT_TRUE(grown.Insert(Address(i), Record{int32_t(i)}));
    EXPECT_EQ(grown.Capacity(), 64u) << "three quarters full";
    ASSERT_TRUE(grown.Insert(Address(48), Record{48}));
    EXPECT_EQ(grown.Capacity(), 128u);
    for (uint32_t i = 0; i <= 48; ++i) ASSERT_EQ(grown.Find(Address(i))->value, int32_t(i)) << i;
    const size_t capacity = grown.Capacity();
    // The new keys, 1000 to 1048, don't meet the old ones, so the count stays at 49 throughout.
    for (uint32_t i = 0; i <= 48; ++i) grown.Rekey(Address(i), Address(i + 1000), Record{-int32_t(i)});
    EXPECT_EQ(grown.Capacity(), capacity) << "re-keying never grows the table";
}

// Random insertions, erasures and re-keyings over few addresses, the table between half and
// three quarters full most of the time, so that runs are long, wrap past the table's end and
// lose entries from their middle: after every step the map holds what a std::unordered_map does.
TEST(AddressMap, AgreesWithAModelThroughLongRunsOfChanges)
{
    for (const uint32_t range : {40u, 90u, 400u}) {
        SCOPED_TRACE(range);
        AddressMap<Record> map;
        std::unordered_map<const void*, int32_t> model;
        // Seeded with the range, so a failing step number comes up again on the next run.
        std::mt19937 random(range);
        for (int32_t step = 0; step < 20000; ++step) {
            const void* key = Address(random() % range);
            const void* other = Address(random() % range);
            switch (random() % 4) {
            case 0:
            case 1:
                // The step serves as the record, so a stale record left by an earlier step is told
                // from the right one.
                ASSERT_TRUE(map.Insert(key, Record{step}));
                model[key] = step;
                break;
            case 2:
                ASSERT_EQ(map.Erase(key), model.erase(key) == 1) << "step " << step;
                break;
            default:
                map.Rekey(key, other, Record{step});
                // Erasing before writing covers the special cases: with equal keys the entry comes
                // back with the new record, and an entry already under the other key is
                // overwritten. An absent key changes nothing.
                if (model.erase(key) == 1) model[other] = step;
                break;
            }
            // The small ranges are compared after each step; 400 keys only every 97th, to keep the
            // run short.
            if (step % 97 == 0 || range < 100) ExpectSameAs(map, model, range);
        }
        // The last step, 19999, is no multiple of 97, so the large range needs this closing
        // comparison.
        ExpectSameAs(map, model, range);
    }
}
