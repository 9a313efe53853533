// Kerning pairs: the amount of an ordered pair read (0 for none) and set, alone or added to what
// is stored (from 0 when nothing is); characters as code points or their text's first character,
// cut to their low 16 bits in an int64 key; a duplicate's pairs are the source's.

#include "TypesetTestSupport.h"

#include <functional>

using namespace twl;
using namespace typeset;
using namespace typeset_tests;

namespace {

class KerningPairs : public TypesetFontTest {
protected:
    void SetUp() override
    {
        TypesetFontTest::SetUp();
        m_font = MakeFont("Body", {32, 65, 86});
    }
    static Value Pair(const Value& first, const Value& second, const char* font = "Body")
    {
        return Run(twl_Script_typeset_kerning_pair_get, String(font), first, second);
    }
    static Value SetPair(const Value& first, const Value& second, const Value& amount,
                         const Value& relative = Undefined(), const char* font = "Body")
    {
        return Run(twl_Script_typeset_kerning_pair_set, String(font), first, second, amount, relative);
    }

    Value m_font;
};

TEST_F(KerningPairs, APairIsOrderedAndReadsZeroWhenNeverStored)
{
    EXPECT_TRUE(Pair("A"_s, "V"_s) == Real(0));
    EXPECT_TRUE(SetPair("A"_s, "V"_s, Real(-3)) == Real(-3));
    struct Row {
        const char* name;
        Value first, second;
        double amount;
    };
    const Row rows[] = {
        {"A then V", "A"_s, "V"_s, -3},
        {"V then A", "V"_s, "A"_s, 0},
        {"code points", Real(65), Real(86), -3},
        {"mixed", Real(65), "V"_s, -3},
        {"mixed the other way", "A"_s, Real(86), -3},
        {"texts of several characters", "AB"_s, "VW"_s, -3},
        {"no glyph needed", "x"_s, "y"_s, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(Pair(row.first, row.second) == Real(row.amount));
    }
    // The key: the following character high, the preceding one low, an int64.
    const Value keys = Run(f_ds_map_keys_to_array, Get(m_font, n___kerning_map));
    ASSERT_EQ(Length(keys), 1);
    EXPECT_EQ(KindAndText(keys.At(0)), "int64 " + std::to_string((86 << 16) | 65));
}

TEST_F(KerningPairs, SettingReplacesOrAdds)
{
    SetPair("A"_s, "V"_s, Real(-3));
    EXPECT_TRUE(SetPair("A"_s, "V"_s, Real(1), Bool(true)) == Real(-2));
    EXPECT_TRUE(Pair("A"_s, "V"_s) == Real(-2));
    EXPECT_TRUE(SetPair("A"_s, "V"_s, Real(5)) == Real(5));
    EXPECT_TRUE(SetPair("A"_s, "V"_s, Real(1), Bool(false)) == Real(1));
    // A pair without an entry adds to the 0 it reads as.
    EXPECT_TRUE(SetPair("V"_s, "A"_s, Real(2), Bool(true)) == Real(2));
    EXPECT_TRUE(Pair("V"_s, "A"_s) == Real(2));
    // Any amount is stored as it is.
    EXPECT_TRUE(SetPair("A"_s, "A"_s, "wide"_s) == "wide"_s);
    EXPECT_TRUE(Pair("A"_s, "A"_s) == "wide"_s);
}

TEST_F(KerningPairs, CodePointsShareKeysByTheirLow16Bits)
{
    SetPair(Real(0x1F600), "A"_s, Real(-4));
    EXPECT_TRUE(Pair(Real(0xF600), "A"_s) == Real(-4));
    EXPECT_TRUE(Pair(String("\xF0\x9F\x98\x80"), "A"_s) == Real(-4)) << "U+1F600 as text";
    EXPECT_TRUE(Pair("A"_s, Real(0xF600)) == Real(0)) << "but only in the same position";
    SetPair(Real(65.7), Real(86.2), Real(-1));
    EXPECT_TRUE(Pair("A"_s, "V"_s) == Real(-1)) << "a real is cut toward zero";
}

TEST_F(KerningPairs, ADuplicatesPairsAreTheSources)
{
    Run(twl_Script_typeset_font_duplicate, "Body"_s, "Copy"_s);
    SetPair("A"_s, "V"_s, Real(-3), Undefined(), "Copy");
    EXPECT_TRUE(Pair("A"_s, "V"_s) == Real(-3));
    SetPair("V"_s, "A"_s, Real(-1));
    EXPECT_TRUE(Pair("V"_s, "A"_s, "Copy") == Real(-1));
}

TEST_F(KerningPairs, UnknownFontsRaiseAfterOrBeforeTheCharacters)
{
    const std::string text = "Font \"Nowhere\" not recognised";
    EXPECT_EQ(ErrorOf([] { Pair("A"_s, "V"_s, "Nowhere"); }), TypesetError(text));
    EXPECT_EQ(NewLines(), TypesetErrorLog(text));
    EXPECT_EQ(ErrorOf([] { SetPair("A"_s, "V"_s, Real(1), Undefined(), "Nowhere"); }), TypesetError(text));
    EXPECT_EQ(NewLines(), TypesetErrorLog(text));
    // The getter looks the font up first; the setter takes the characters first.
    EXPECT_EQ(ErrorOf([] { Pair(Undefined(), "V"_s, "Nowhere"); }), TypesetError(text));
    NewLines();
    const std::string ord = ErrorOf([] { SetPair(Undefined(), "V"_s, Real(1), Undefined(), "Nowhere"); });
    EXPECT_EQ(ord.find("ord argument 1 incorrect type"), 0u) << ord;
}

} // namespace
