/*
 * Exercises resizing of two array families: `cArray` with an unsigned length and an overridable
 * release step, and `cARRAY_MEMORY` with a signed length. Growth must give null slots, shrinking
 * must release just the dropped elements, and a refused resize must leave the array as it was.
 * Releases are observed through a recording subclass or through a count of live objects.
 */
#include "core/cArray.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Counts live instances so tests see exactly which elements were deleted.
struct Tracked {
    // The count is shared by all tests in the file, so a test that leaked an element would upset
    // the absolute counts checked in later ones.
    static inline int live = 0;
    int value;
    explicit Tracked(int v) : value(v) { ++live; }
    ~Tracked() { --live; }
};

// Records which elements a shrink released, in order.
class RecordingArray : public cArray<int*> {
public:
    void ReleaseElement(uint64_t index) override { released.push_back(index); }
    std::vector<uint64_t> released;
};

} // namespace

TEST(cArray, ResizeClearsNewSlotsAndReleasesFromTheEnd)
{
    RecordingArray array;
    cArray_Resize(array, 4);
    ASSERT_EQ(array.m_length, 4u);
    for (uint64_t i = 0; i < 4; ++i) EXPECT_EQ(array.m_pArray[i], nullptr);

    cArray_Resize(array, 4); // same length: nothing released
    EXPECT_TRUE(array.released.empty());

    cArray_Resize(array, 1);
    // Going from 4 to 1 releases the dropped indices in ascending order, starting at the new
    // length.
    EXPECT_EQ(array.released, (std::vector<uint64_t>{1, 2, 3}));
    EXPECT_EQ(array.m_length, 1u);

    array.released.clear();
    cArray_Resize(array, 0);
    EXPECT_EQ(array.released, (std::vector<uint64_t>{0}));
    EXPECT_EQ(array.m_pArray, nullptr);
    EXPECT_EQ(array.m_length, 0u);
}

TEST(cArray, OwningArrayDeletesReleasedAndRemainingElements)
{
    {
        cOwningArrayDelete<Tracked> array;
        cArray_Resize(array, 3);
        for (int i = 0; i < 3; ++i) array.m_pArray[i] = new Tracked(i);
        cArray_Resize(array, 5);
        EXPECT_EQ(array.m_pArray[0]->value, 0);
        EXPECT_EQ(array.m_pArray[4], nullptr);
        // Drops slots 2, 3 and 4, of which only slot 2 holds an object, so the live count goes
        // from 3 to 2. The other two are deleted when the block ends.
        cArray_Resize(array, 2);
        EXPECT_EQ(Tracked::live, 2);
    }
    EXPECT_EQ(Tracked::live, 0);
}

TEST(cArray, ImpossibleGrowthThrowsAndLeavesTheArray)
{
    cArray<int*> array;
    cArray_Resize(array, 2);
    // This many pointers needs more bytes than 64 bits can count, so the request must fail before
    // length or storage change.
    EXPECT_THROW(cArray_Resize(array, UINT64_MAX / 2), std::bad_alloc);
    EXPECT_EQ(array.m_length, 2u);
    EXPECT_NE(array.m_pArray, nullptr);
}

TEST(cArrayMemory, EmptyingDeletesEveryElement)
{
    {
        cARRAY_MEMORY<Tracked*> array;
        cArrayMemory_Resize(array, 3);
        ASSERT_EQ(array.m_length, 3);
        // New slots are null, so a partly filled array empties safely.
        EXPECT_EQ(array.m_pArray[2], nullptr);
        array.m_pArray[0] = new Tracked(1);
        array.m_pArray[1] = new Tracked(2);
        cArrayMemory_Resize(array, 0);
        EXPECT_EQ(Tracked::live, 0);
        EXPECT_EQ(array.m_pArray, nullptr);
        EXPECT_EQ(array.m_length, 0);

        cArrayMemory_Resize(array, 0); // already empty
        cArrayMemory_Resize(array, 1);
        array.m_pArray[0] = new Tracked(3);
    }
    EXPECT_EQ(Tracked::live, 0);
}

TEST(cArrayMemory, ShrinkKeepsTheFirstElements)
{
    cARRAY_MEMORY<Tracked*> array;
    cArrayMemory_Resize(array, 2);
    array.m_pArray[0] = new Tracked(10);
    cArrayMemory_Resize(array, 1);
    EXPECT_EQ(array.m_length, 1);
    EXPECT_EQ(array.m_pArray[0]->value, 10);
}

TEST(cArrayMemory, NegativeLengthIsRefused)
{
    cARRAY_MEMORY<Tracked*> array;
    cArrayMemory_Resize(array, 1);
    // The length is signed here, so -1 arrives as a negative value and is rejected rather than
    // read as a huge size.
    EXPECT_THROW(cArrayMemory_Resize(array, -1), std::length_error);
    EXPECT_EQ(array.m_length, 1);
}
