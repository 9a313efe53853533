#include "core/DataWatch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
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

std::unique_ptr<uint8_t[]> Condition(uint8_t first)
{
    auto bytes = std::make_unique<uint8_t[]>(4);
    bytes[0] = first;
    return bytes;
}

} // namespace

TEST_F(DataWatchTest, ASlotSavesItsWordAndTheSameAddressKeepsItsFirstCondition)
{
    uint32_t word = 0xCAFEF00D;
    EXPECT_TRUE(DebugWatch_Add(AddressOf(&word), 4, Condition(7)));
    word = 1;
    EXPECT_FALSE(DebugWatch_Add(AddressOf(&word), 4, Condition(9)));
    const DebugWatchEntry& entry = DebugWatch_Entries()[0];
    EXPECT_EQ(entry.address, AddressOf(&word));
    EXPECT_EQ(entry.savedWord, 0xCAFEF00Du);
    EXPECT_EQ(entry.conditionSize, 4u);
    ASSERT_NE(entry.condition, nullptr);
    EXPECT_EQ(entry.condition[0], 7) << "the first condition stays";
    EXPECT_EQ(DebugWatch_Find(AddressOf(&word)), 0);
    EXPECT_EQ(UsedEntries(), 1);
}

TEST_F(DataWatchTest, OnlyTheFirst255SlotsAreUsedAndAnEmptiedSlotIsTakenAgain)
{
    std::vector<uint32_t> words(DEBUG_WATCH_ENTRIES + 1);
    for (int i = 0; i < DEBUG_WATCH_USABLE; ++i) EXPECT_TRUE(DebugWatch_Add(AddressOf(&words[size_t(i)]), 0, nullptr));
    EXPECT_FALSE(DebugWatch_Add(AddressOf(&words[DEBUG_WATCH_USABLE]), 0, nullptr)) << "the 256th address is ignored";
    EXPECT_EQ(UsedEntries(), DEBUG_WATCH_USABLE);
    EXPECT_EQ(DebugWatch_Entries()[DEBUG_WATCH_USABLE].address, DEBUG_WATCH_FREE);
    DebugWatch_Empty(DebugWatch_Find(AddressOf(&words[17])));
    EXPECT_TRUE(DebugWatch_Add(AddressOf(&words[DEBUG_WATCH_USABLE]), 0, nullptr));
    EXPECT_EQ(DebugWatch_Find(AddressOf(&words[DEBUG_WATCH_USABLE])), 17) << "the freed slot";
}

TEST_F(DataWatchTest, AnAddressThatCannotBeReadIsNotEntered)
{
    uint32_t word = 0;
    EXPECT_FALSE(DebugWatch_ReadWord(16, &word));
    EXPECT_FALSE(DebugWatch_Add(16, 0, nullptr));
    EXPECT_FALSE(DebugWatch_Add(DEBUG_WATCH_FREE, 0, nullptr)) << "the empty mark is no address";
    EXPECT_EQ(UsedEntries(), 0);
}

TEST_F(DataWatchTest, ClearingEmptiesEverySlotAndOnlyInitResetsTheCounter)
{
    uint32_t word = 5;
    DebugWatch_Add(AddressOf(&word), 4, Condition(1));
    VM_InstructionCounter = 123;
    DebugWatch_Clear();
    EXPECT_EQ(UsedEntries(), 0);
    EXPECT_EQ(DebugWatch_Entries()[0].condition, nullptr) << "the condition bytes are freed";
    EXPECT_EQ(VM_InstructionCounter, 123);
    VM_Init();
    EXPECT_EQ(VM_InstructionCounter, 0);
    for (int i = 0; i < DEBUG_WATCH_ENTRIES; ++i) EXPECT_EQ(DebugWatch_Entries()[i].savedWord, 0u);
}
