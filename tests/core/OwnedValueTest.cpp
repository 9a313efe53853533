/*
 * Checks how a scoped value owner takes, gives back and hands on references, by reading the count
 * of one string holder. SetUp makes that holder with a count of 1, so 2 means the owner or its
 * successor holds another reference.
 */
#include "core/OwnedValue.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A string value whose holder the test keeps a reference of its own to, so the holder's count
// shows what an OwnedValue took and gave back.
class OwnedValueTest : public ::testing::Test {
protected:
    void SetUp() override { RValue_MakeString(&m_text, "kept"); }
    void TearDown() override { RValue_Free(&m_text); }

    int32_t Count() const { return m_text.AsRefString()->m_refCount; }

    RValue m_text;
};

TEST_F(OwnedValueTest, StartsUndefined)
{
    const OwnedValue value;
    EXPECT_EQ(value.get()->Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(value.get()->flags, 0u);
}

TEST_F(OwnedValueTest, ACopyTakesAReferenceThatTheScopeGivesBack)
{
    {
        const OwnedValue copy(&m_text);
        EXPECT_EQ(Count(), 2);
        EXPECT_STREQ(copy.get()->AsString(), "kept");
    }
    EXPECT_EQ(Count(), 1);
}

TEST_F(OwnedValueTest, WhatIsWrittenIntoItIsReleasedEvenWhenTheScopeRaises)
{
    EXPECT_THROW(
        {
            OwnedValue result;
            RValue_Assign(result.get(), &m_text);
            EXPECT_EQ(Count(), 2);
            throw std::runtime_error("raised");
        },
        std::runtime_error);
    EXPECT_EQ(Count(), 1);
}

TEST_F(OwnedValueTest, MoveToHandsTheReferenceOn)
{
    RValue taken;
    {
        OwnedValue copy(&m_text);
        copy.MoveTo(&taken);
        EXPECT_EQ(copy.get()->Kind(), VALUE_UNDEFINED);
    }
    // The scope has ended, yet the count stays 2: MoveTo left copy undefined, with nothing to
    // release.
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(taken.AsRefString(), m_text.AsRefString());
    RValue_Free(&taken);
    EXPECT_EQ(Count(), 1);
}

} // namespace
