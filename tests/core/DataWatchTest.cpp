#include "core/DataWatch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

class DataWatchTest : public ::testing::Test {
protected:
    void SetUp() override { VM_Init(); }
    void TearDown() override { VM_Init(); }
};

uint64_t AddressOf(const uint32_t* word)
{
    return uint64_t(reinterpret_cast<uintptr_t>(word));
}

int UsedEntries()
{
    int used = 0;
    for (int i = 0; i < DEBUG_WATCH_ENTRIES; ++i) used += DebugWatch_Entries()[i].address != DEBUG_WATCH_FREE;
    return used;
}

} // namespace

TEST_F(DataWatchTest, AWatchSnapshotsItsWordAndTheSameAddressIsWatchedOnce)
{
    uint32_t word = 0xCAFEF00D;
    EXPECT_TRUE(DebugWatch_Add(AddressOf(&word), 4, 7));
    word = 1;
    EXPECT_FALSE(DebugWatch_Add(AddressOf(&word), 8, 9));
    const DebugWatchEntry& entry = DebugWatch_Entries()[0];
    EXPECT_EQ(entry.address, AddressOf(&word));
    EXPECT_EQ(entry.snapshot, 0xCAFEF00Du);
    EXPECT_EQ(entry.size, 4u) << "the first size and extra stay";
    EXPECT_EQ(entry.extra, 7u);
    EXPECT_EQ(UsedEntries(), 1);
}

TEST_F(DataWatchTest, OnlyTheFirst255EntriesAreUsed)
{
    std::vector<uint32_t> words(DEBUG_WATCH_ENTRIES);
    for (int i = 0; i < DEBUG_WATCH_USABLE; ++i) EXPECT_TRUE(DebugWatch_Add(AddressOf(&words[size_t(i)]), 4, 0));
    EXPECT_FALSE(DebugWatch_Add(AddressOf(&words[DEBUG_WATCH_USABLE]), 4, 0)) << "the 256th address is ignored";
    EXPECT_EQ(UsedEntries(), DEBUG_WATCH_USABLE);
    EXPECT_EQ(DebugWatch_Entries()[DEBUG_WATCH_USABLE].address, DEBUG_WATCH_FREE);
}

TEST_F(DataWatchTest, AnAddressThatCannotBeReadIsNotWatched)
{
    uint32_t word = 0;
    EXPECT_FALSE(DebugWatch_ReadWord(16, &word));
    EXPECT_FALSE(DebugWatch_Add(16, 4, 0));
    EXPECT_EQ(UsedEntries(), 0);
}

TEST_F(DataWatchTest, ClearingFreesEveryEntryAndOnlyInitResetsTheCounter)
{
    uint32_t word = 5;
    DebugWatch_Add(AddressOf(&word), 4, 0);
    VM_InstructionCounter = 123;
    DebugWatch_Clear();
    EXPECT_EQ(UsedEntries(), 0);
    EXPECT_EQ(VM_InstructionCounter, 123);
    VM_Init();
    EXPECT_EQ(VM_InstructionCounter, 0);
    for (int i = 0; i < DEBUG_WATCH_ENTRIES; ++i) EXPECT_EQ(DebugWatch_Entries()[i].snapshot, 0u);
}
