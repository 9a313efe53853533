#include "core/PointerSetCursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr uint32_t kCapacity = 16;

// Distinct fake pointers (never read) whose home in a table of kCapacity entries is `home`.
void* PointerWithHome(uint32_t home, std::vector<void*>& used)
{
    for (uintptr_t k = 1;; ++k) {
        void* p = reinterpret_cast<void*>(k << 6);
        if ((PointerSet_Hash(p) & (kCapacity - 1)) == home && std::find(used.begin(), used.end(), p) == used.end()) {
            used.push_back(p);
            return p;
        }
    }
}

struct CursorCase {
    const char* name;
    std::vector<uint32_t> homes; // of the entries present, in the order entered
    uint32_t cursor;             // the entries before it have been read
    uint32_t insertedHome;
};

} // namespace

// Whatever the reader read before the insertion, what behind() took and what it reads from the
// cursor on must together hold every entry but the one entered (whose caller takes it itself).
TEST(PointerSetCursorTest, AnInsertionMissesNoEntryOfASetReadFromACursor)
{
    const CursorCase cases[] = {
        {"no run wraps", {3, 4}, 8, 3},
        {"an entry carried into index 0", {14, 15}, 1, 14},
        // The entry carried from index 15 passes over index 0, whose entry is as far from home.
        {"an entry carried past index 0", {14, 15, 15}, 2, 14},
        {"an entry carried past two", {13, 14, 15, 15, 15}, 3, 13},
    };
    for (const CursorCase& test : cases) {
        SCOPED_TRACE(test.name);
        PointerSet set;
        PointerSet_Init(&set, kCapacity);
        std::vector<void*> used;
        for (uint32_t home : test.homes) PointerSet_InsertNonNull(&set, PointerWithHome(home, used));
        std::vector<void*> seen;
        for (uint32_t i = 0; i < test.cursor; ++i)
            if (set.entries[i].hash != 0) seen.push_back(set.entries[i].key);
        uint32_t cursor = test.cursor;
        void* inserted = PointerWithHome(test.insertedHome, used);
        InsertAheadOfCursor(set, cursor, inserted, [&](void* behind) { seen.push_back(behind); });
        ASSERT_EQ(set.capacity, kCapacity) << "no growth";
        for (uint32_t i = cursor; i < set.capacity; ++i)
            if (set.entries[i].hash != 0) seen.push_back(set.entries[i].key);
        for (void* p : used)
            if (p != inserted) {
                EXPECT_NE(std::find(seen.begin(), seen.end(), p), seen.end()) << "entry " << p;
            }
        PointerSet_Destroy(&set);
    }
}
