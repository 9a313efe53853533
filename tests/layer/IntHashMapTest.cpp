// The rooms' id maps: growth at 60% load (the 78th insert of a fresh map doubles it), keys kept
// apart when their hashes meet (a hash of 0, keys 2^31 apart), removals that keep every other
// key found, held against a reference map over a long mixed run.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>

#include "layer/IntHashMap.h"

namespace {

int s_values[4096];

// The key whose mixed hash is 0 before the map makes it 1: key x 0x9E3779B1 = -1 modulo 2^31.
int32_t KeyHashingToZero()
{
    // The inverse of the odd multiplier modulo 2^32 by Newton's steps.
    uint32_t inverse = 0x9E3779B1u;
    for (int i = 0; i < 5; ++i) inverse *= 2u - 0x9E3779B1u * inverse;
    return int32_t((0xFFFFFFFFu * inverse) & 0x7FFFFFFFu);
}

TEST(IntHashMap, AFreshMapKeepsItsCapacityThroughThe77thInsertAndDoublesOnThe78th)
{
    IntHashMap<int> map;
    EXPECT_EQ(map.Capacity(), 128);
    for (int32_t key = 0; key < 77; ++key) map.Insert(key * 7, &s_values[key]);
    EXPECT_EQ(map.Capacity(), 128);
    EXPECT_EQ(map.Count(), 77);
    map.Insert(1000, &s_values[77]);
    EXPECT_EQ(map.Capacity(), 256);
    EXPECT_EQ(map.Count(), 78);
    for (int32_t key = 0; key < 77; ++key) EXPECT_EQ(map.Find(key * 7), &s_values[key]) << key;
    EXPECT_EQ(map.Find(1000), &s_values[77]);
    // Giving a key again replaces its value and adds nothing.
    map.Insert(1000, &s_values[78]);
    EXPECT_EQ(map.Find(1000), &s_values[78]);
    EXPECT_EQ(map.Count(), 78);
}

TEST(IntHashMap, KeysWhoseHashesMeetAreKeptApart)
{
    const int32_t zero = KeyHashingToZero();
    ASSERT_EQ((uint32_t(zero) * 0x9E3779B1u + 1u) & 0x7FFFFFFFu, 0u);
    struct Case {
        const char* name;
        int32_t first, second;
    };
    for (const Case& c : {Case{"a hash of 0 beside the key that hashes to 1", zero, 0},
                          Case{"keys 2^31 apart", 12345, int32_t(12345u ^ 0x80000000u)}}) {
        SCOPED_TRACE(c.name);
        IntHashMap<int> map;
        map.Insert(c.first, &s_values[0]);
        EXPECT_EQ(map.Find(c.first), &s_values[0]);
        EXPECT_EQ(map.Find(c.second), nullptr);
        map.Insert(c.second, &s_values[1]);
        EXPECT_EQ(map.Find(c.first), &s_values[0]);
        EXPECT_EQ(map.Find(c.second), &s_values[1]);
        EXPECT_EQ(map.Count(), 2);
        EXPECT_TRUE(map.Remove(c.first));
        EXPECT_EQ(map.Find(c.first), nullptr);
        EXPECT_EQ(map.Find(c.second), &s_values[1]);
    }
}

TEST(IntHashMap, AMixedRunAgreesWithAReferenceMap)
{
    IntHashMap<int> map;
    std::map<int32_t, int*> reference;
    std::mt19937 random(31);
    // Keys from a small range, so that inserts replace, removals hit and probe runs grow long.
    std::uniform_int_distribution<int32_t> key(-600, 600);
    for (int step = 0; step < 20000; ++step) {
        const int32_t k = key(random);
        if (random() % 3 == 0) {
            EXPECT_EQ(map.Remove(k), reference.erase(k) == 1) << step;
        } else {
            int* value = &s_values[random() % 4096];
            map.Insert(k, value);
            reference[k] = value;
        }
        if (step % 997 == 0) {
            for (int32_t probe = -600; probe <= 600; ++probe) {
                const auto found = reference.find(probe);
                ASSERT_EQ(map.Find(probe), found != reference.end() ? found->second : nullptr) << step << " " << probe;
            }
        }
    }
    EXPECT_EQ(map.Count(), int32_t(reference.size()));
    map.Clear();
    EXPECT_EQ(map.Count(), 0);
    EXPECT_EQ(map.Find(reference.begin()->first), nullptr);
}

} // namespace
