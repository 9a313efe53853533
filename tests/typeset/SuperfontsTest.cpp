// Superfonts on records filled by hand: a new superfont's one empty slot, the MSDF states a copy
// accepts and takes on, the glyph selectors (strings, numbers, ranges; a range that is not two
// numbers refused before anything changes), overwriting, the line heights a copy and a copy-all
// leave, deleting and copying back, and clearing.

#include <cmath>

#include "TypesetTestSupport.h"

using namespace twl;
using namespace typeset;
using namespace typeset_tests;

namespace {

namespace Column = TypesetGlyphColumn;

// Wraps the superfont functions so that tests name fonts by their registered names. Creating a
// font under a name in use registers a new record, and a value fetched earlier goes on naming the
// old one; tests therefore call FontOf again after each Create that reuses a name.
class Superfonts : public TypesetFontTest {
protected:
    static Value FontOf(const char* name) { return Run(f_ds_map_find_value, FontMap(), String(name)); }
    static void Create(const char* name) { Run(twl_Script_typeset_super_create, String(name)); }
    // The selectors follow the overwrite flag as separate trailing arguments, and there may be
    // none: such a copy adds no glyph but still takes on the source's MSDF state.
    template <class... A>
    static void Copy(const char* target, const char* source, bool overwrite, const A&... selectors)
    {
        Run(twl_Script_typeset_super_glyph_copy, String(target), String(source), Bool(overwrite), selectors...);
    }
    static void CopyAll(const char* target, const char* source, bool overwrite)
    {
        Run(twl_Script_typeset_super_glyph_copy_all, String(target), String(source), Bool(overwrite));
    }
    template <class... A>
    static void Delete(const char* font, const A&... selectors)
    {
        Run(twl_Script_typeset_super_glyph_delete, String(font), selectors...);
    }
    static Value Range(double first, double last)
    {
        // Both elements start as the first code and the second is then replaced. The ends are not
        // sorted, so Range(122, 97) reaches the library reversed.
        Value range = Run(f_array_create, Real(2), Real(first));
        range.SetAt(1, Real(last));
        return range;
    }
    // Lists the codes a range should pick, both ends included: Span(97, 122) gives 26 codes. A
    // last code below the first gives an empty list.
    static std::vector<double> Span(double first, double last)
    {
        std::vector<double> codes;
        for (double c = first; c <= last; ++c) codes.push_back(c);
        return codes;
    }
    // Counts the codes that can be looked up, which is not the number of slots: the grid of a
    // superfont also holds the empty slot 0 and the slots of deleted glyphs.
    static int32_t MapSize(const Value& font) { return Run(f_ds_map_size, Get(font, n___glyphs_map)).ToInt32(); }
    // An MSDF record with the pxrange given and the glyphs of codes.
    static Value MsdfFont(const char* name, const std::vector<double>& codes, const Value& pxrange)
    {
        const Value font = MakeFont(name, codes);
        Set(font, n___msdf, Bool(true));
        // The pxrange is passed as a Value rather than a double so that a test can leave it
        // undefined.
        Set(font, n___msdf_pxrange, pxrange);
        return font;
    }
};

TEST_F(Superfonts, ANewSuperfontHasOneEmptySlotAndTheFirstGlyphTakesSlotOne)
{
    Create("super");
    const Value font = FontOf("super");
    EXPECT_EQ(GridWidth(font), 1);
    EXPECT_EQ(MapSize(font), 0);
    EXPECT_TRUE(Get(font, n___superfont) == Bool(true));
    EXPECT_TRUE(Get(font, n___runtime) == Bool(true));
    // Undefined means undecided: neither standard nor MSDF until a copy takes the state from its
    // source. A new superfont can thus accept either kind first.
    EXPECT_TRUE(Get(font, n___msdf).IsUndefined());
    EXPECT_TRUE(Get(font, n___height) == Real(0));
    MakeFont("body", {32, 65, 66});
    Copy("super", "body", false, "B"_s);
    EXPECT_EQ(SlotOf(font, 66), 1);
    EXPECT_EQ(GridWidth(font), 2);
    // The copied glyph sits in slot 1, after the empty slot, but in slot 2 of the source, where
    // 32, 65 and 66 fill slots 0 to 2. The line height column is skipped because a copy sets it
    // for the whole target from the source font's height, which has its own test.
    for (int column = 0; column < Column::COUNT; ++column) {
        SCOPED_TRACE(column);
        if (column == Column::FONT_HEIGHT) continue;
        EXPECT_EQ(KindAndText(Cell(font, 1, column)), KindAndText(Cell(FontOf("body"), 2, column)));
    }
}

TEST_F(Superfonts, ACopyAcceptsOnlyAMatchingMsdfStateAndTakesTheSources)
{
    MakeFont("standard", {32, 65});
    MsdfFont("msdf4", {32, 65}, Real(4));
    MsdfFont("msdf8", {32, 65}, Real(8));
    // Differs from 4 by 0.000005, small enough to count as a match. The target must then hold
    // 4.000005 and not its old 4, which shows that the value is taken over and not merely
    // compared.
    MsdfFont("msdf4e", {32, 65}, Real(4.000005));
    MsdfFont("msdfnone", {32, 65}, Undefined());
    Create("undecided");
    const struct {
        std::vector<const char*> sources;
        std::string error;
        const char* why;
    } cases[] = {
        {{"undecided"},
         "Cannot determine if the source font is an MSDF font. Please add glyphs to it",
         "an undecided source"},
        {{"standard", "msdf4"},
         "Cannot mix standard/sprite fonts with MSDF fonts (target is not an MSDF font)",
         "standard, then MSDF"},
        {{"msdf4", "standard"},
         "Cannot mix standard/sprite fonts with MSDF fonts (source is not an MSDF font)",
         "MSDF, then standard"},
        {{"msdf4", "msdfnone"}, "Source font's MSDF pxrange must be defined before copying glyphs", "no pxrange"},
        {{"msdf4", "msdf8"}, "MSDF font pxrange must match (target = 4 vs. source = 8)", "4 against 8"},
        {{"msdf4", "msdf4e"}, "", "within the epsilon"},
    };
    for (const auto& [sources, error, why] : cases) {
        SCOPED_TRACE(why);
        Create("super");
        const Value font = FontOf("super");
        // All sources but the last are set-up copies that give the target its state; the last is
        // the copy under test. With standard and msdf4, the first copy makes the target standard
        // and the second must be refused. A single source leaves the target undecided.
        for (size_t i = 0; i + 1 < sources.size(); ++i) Copy("super", sources[i], false, "A"_s);
        // Read after the set-up copies and before the tested one, since these are the values a
        // refused copy has to leave in place.
        const Value msdf = Get(font, n___msdf), pxrange = Get(font, n___msdf_pxrange);
        const int32_t width = GridWidth(font);
        // The set-up copies bring only A, so code 32 would add a slot if a refused copy got
        // through; the unchanged grid width rules that out.
        const auto last = [&] { Copy("super", sources.back(), false, "A"_s, Real(32)); };
        if (error.empty()) {
            last();
            EXPECT_TRUE(Get(font, n___msdf) == Bool(true));
            EXPECT_EQ(Get(font, n___msdf_pxrange).ToReal(), 4.000005) << "the source's exact value";
            continue;
        }
        EXPECT_EQ(ErrorOf(last), TypesetError(error));
        EXPECT_EQ(KindAndText(Get(font, n___msdf)), KindAndText(msdf)) << "unchanged";
        EXPECT_EQ(KindAndText(Get(font, n___msdf_pxrange)), KindAndText(pxrange));
        EXPECT_EQ(GridWidth(font), width);
    }
    // A copy with no selectors still takes the source's state.
    Create("super");
    Copy("super", "msdf8", false);
    EXPECT_TRUE(Get(FontOf("super"), n___msdf_pxrange) == Real(8));
    EXPECT_EQ(GridWidth(FontOf("super")), 1);
}

TEST_F(Superfonts, SelectorsPickCharactersCodePointsAndRanges)
{
    std::vector<double> codes = {32, 65, 66, 67};
    for (double c = 97; c <= 122; ++c) codes.push_back(c);
    MakeFont("body", codes);
    const struct {
        Value selector;
        std::vector<double> codes;
        const char* why;
    } cases[] = {
        {"AB"_s, {65, 66}, "a string's characters"},
        {Real(67), {67}, "a number"},
        {Int64(67), {67}, "an integer"},
        {Range(97, 122), Span(97, 122), "a range, both ends"},
        {Range(122, 97), {}, "a reversed range"},
        {Undefined(), {}, "undefined, skipped"},
        {"AA"_s, {65}, "a character twice"},
    };
    for (const auto& [selector, expected, why] : cases) {
        SCOPED_TRACE(why);
        Create("super");
        Copy("super", "body", false, selector);
        const Value font = FontOf("super");
        EXPECT_EQ(MapSize(font), int32_t(expected.size()));
        for (const double code : expected) EXPECT_GE(SlotOf(font, code), 1) << code;
        // Repeated characters must not take a second slot. For "AA" the second visit finds the
        // glyph present, so the map holds 1 code and the grid is 2 wide.
        EXPECT_EQ(GridWidth(font), 1 + MapSize(font)) << "one new slot a new glyph";
    }
    // Several selectors: slots in the order of the selectors, duplicates visited again.
    Create("super");
    Copy("super", "body", false, "BA"_s, Real(67), Range(97, 98), "A"_s);
    // B and A take slots 1 and 2, the number 67 takes 3 and the range takes 4 and 5. The final A
    // is already in slot 2 and adds nothing, so five glyphs and the empty slot make a width of 6.
    const Value font = FontOf("super");
    const std::pair<double, int32_t> slots[] = {{66, 1}, {65, 2}, {67, 3}, {97, 4}, {98, 5}};
    for (const auto& [code, slot] : slots) EXPECT_EQ(SlotOf(font, code), slot) << code;
    EXPECT_EQ(GridWidth(font), 6);
}

TEST_F(Superfonts, AMissingCodePointIsTracedAndTheRestCopied)
{
    MakeFont("body", {32, 65, 67});
    Create("super");
    // Drops the lines logged so far, so that the comparison below sees only what the copy writes.
    NewLines();
    Copy("super", "body", false, "ABC"_s);
    EXPECT_EQ(NewLines(), Lines{TypesetTrace("Warning! Glyph 66.0000 (B) not found in source font")});
    EXPECT_EQ(SlotOf(FontOf("super"), 65), 1);
    // The missing B reserves no slot: C follows A directly in slot 2, and the width is the empty
    // slot plus two glyphs.
    EXPECT_EQ(SlotOf(FontOf("super"), 67), 2);
    EXPECT_EQ(GridWidth(FontOf("super")), 3);
}

// A range that cannot be walked raises naming it before anything changes, wherever it stands
// among the selectors.
TEST_F(Superfonts, ARangeThatIsNotTwoNumbersIsRefusedWithNothingChanged)
{
    MakeFont("body", {32, 65, 66});
    MsdfFont("msdf", {32, 65}, Real(4));
    // Three ways to be malformed: too few elements, a string as the second element, and a NaN,
    // which is of the number kind but cannot bound a walk.
    Value one = Run(f_array_create, Real(1), Real(65));
    Value text = Range(65, 66);
    text.SetAt(1, "B"_s);
    Value nan = Range(65, 66);
    nan.SetAt(0, Real(std::nan("")));
    const struct {
        Value range;
        const char* text;
    } cases[] = {{one, "[ 65 ]"}, {text, "[ 65,\"B\" ]"}, {nan, "[ NaN,66 ]"}};
    for (const auto& [range, rangeText] : cases) {
        SCOPED_TRACE(rangeText);
        Create("super");
        Copy("super", "body", false, "A"_s);
        const Value font = FontOf("super");
        const std::string error = TypesetError(std::string("Glyph range ") + rangeText +
                                               " should hold two numbers, the first and the last code point");
        // The target is standard and the source MSDF, a mix that has an error of its own.
        // Expecting the range's error shows that the selectors are checked before the MSDF states
        // are compared. The valid selector in front must have no effect either.
        EXPECT_EQ(ErrorOf([&] { Copy("super", "msdf", false, "B"_s, range); }), error);
        EXPECT_TRUE(Get(font, n___msdf) == Bool(false)) << "the state is not taken";
        EXPECT_EQ(SlotOf(font, 66), -1);
        EXPECT_EQ(GridWidth(font), 2);
        // A stands before the bad range, so a delete that applied its selectors one by one as it
        // read them would already have removed it.
        EXPECT_EQ(ErrorOf([&] { Delete("super", "A"_s, range); }), error);
        EXPECT_EQ(SlotOf(font, 65), 1) << "nothing deleted";
    }
}

TEST_F(Superfonts, OverwriteDecidesWhetherAPresentGlyphIsReplaced)
{
    MakeFont("first", {32, 65});
    MakeFont("second", {65, 66});
    for (const bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite);
        Create("super");
        Copy("super", "first", false, "A"_s);
        const Value font = FontOf("super");
        const Value firstWidth = Cell(font, 1, Column::WIDTH);
        Copy("super", "second", overwrite, "AA"_s);
        EXPECT_EQ(SlotOf(font, 65), 1) << "the glyphs map is not touched";
        EXPECT_EQ(GridWidth(font), 2);
        // An overwrite writes the new glyph into the slot the code already has, so slot 1 is read
        // in both cases. In the second font A is the first code and sits in slot 0, as only
        // superfonts begin with an empty slot.
        EXPECT_TRUE(Cell(font, 1, Column::WIDTH) ==
                    (overwrite ? Cell(FontOf("second"), 0, Column::WIDTH) : firstWidth));
    }
}

TEST_F(Superfonts, ACopySetsEverySlotsLineHeightAndACopyAllTheFontsHeightToo)
{
    const Value tall = MakeFont("tall", {32, 65});
    const Value low = MakeFont("low", {66});
    Set(tall, n___height, Real(20));
    Set(low, n___height, Real(10));
    Create("super");
    Copy("super", "tall", false, "A"_s);
    const Value font = FontOf("super");
    EXPECT_TRUE(Get(font, n___height) == Real(0)) << "a copy leaves the height";
    EXPECT_TRUE(Cell(font, 0, Column::FONT_HEIGHT) == Real(20)) << "the empty slot too";
    EXPECT_TRUE(Cell(font, 1, Column::FONT_HEIGHT) == Real(20));
    Copy("super", "low", false, "B"_s);
    // The last source wins for every slot: slot 1 came from the tall font with 20 and now holds
    // 10, like the empty slot and the new one.
    for (int slot = 0; slot < 3; ++slot) EXPECT_TRUE(Cell(font, slot, Column::FONT_HEIGHT) == Real(10)) << slot;

    Create("all");
    CopyAll("all", "tall", false);
    const Value all = FontOf("all");
    EXPECT_TRUE(Get(all, n___height) == Real(20));
    EXPECT_EQ(GridWidth(all), 3);
    // Unlike a plain copy, a copy-all from a lower font does not bring the line height down. The
    // font keeps 20, and the glyph added from the font of height 10 gets 20 in slot 3 as well.
    CopyAll("all", "low", false);
    EXPECT_TRUE(Get(all, n___height) == Real(20));
    EXPECT_EQ(GridWidth(all), 4);
    for (int slot = 0; slot < 4; ++slot) EXPECT_TRUE(Cell(all, slot, Column::FONT_HEIGHT) == Real(20)) << slot;
    EXPECT_EQ(SlotOf(all, 66), 3);
}

TEST_F(Superfonts, ADeletedGlyphLeavesItsSlotAndComesBackInANewOne)
{
    MakeFont("body", {32, 65, 66});
    Create("super");
    Copy("super", "body", false, "AB"_s);
    const Value font = FontOf("super");
    // Deleting takes the code out of the glyphs map and leaves the grid alone, so the width stays
    // 3. Code 999, which the font does not hold, is passed over without an error.
    Delete("super", "A"_s, Real(999));
    EXPECT_EQ(SlotOf(font, 65), -1);
    EXPECT_EQ(GridWidth(font), 3);
    Copy("super", "body", false, "A"_s);
    // The freed slot 1 is not used again: A gets slot 3 and the grid grows to 4. Each round of
    // deleting and copying back therefore widens the grid.
    EXPECT_EQ(SlotOf(font, 65), 3);
    EXPECT_EQ(GridWidth(font), 4);
    Delete("body", Range(65, 66));
    EXPECT_EQ(MapSize(FontOf("body")), 1) << "a project font's glyphs go too";
    EXPECT_EQ(ErrorOf([] { Delete("missing", "A"_s); }), TypesetError("Font \"missing\" not found"));
}

TEST_F(Superfonts, ClearEmptiesOnlyASuperfont)
{
    const Value body = MakeFont("body", {32, 65});
    // Gives the kerning map an entry of its own, as the superfont's gets below, where the entry
    // has to outlast the clearing.
    Run(f_ds_map_set, Get(body, n___kerning_map), Real(1), Real(2));
    EXPECT_EQ(ErrorOf([] { Run(twl_Script_typeset_super_clear, "body"_s); }),
              TypesetError("Cannot clear non-superfont fonts"));
    EXPECT_EQ(MapSize(body), 2);
    Create("super");
    CopyAll("super", "body", false);
    const Value font = FontOf("super");
    Run(f_ds_map_set, Get(font, n___kerning_map), Real(1), Real(2));
    Run(twl_Script_typeset_super_clear, "super"_s);
    EXPECT_EQ(MapSize(font), 0);
    // Clearing keeps the three slots, the empty one and those of 32 and 65, so an empty superfont
    // is told by its glyphs map and not by its grid width.
    EXPECT_EQ(GridWidth(font), 3);
    EXPECT_TRUE(Get(font, n___msdf).IsUndefined());
    EXPECT_TRUE(Get(font, n___height) == Real(0));
    EXPECT_EQ(Run(f_ds_map_size, Get(font, n___kerning_map)).ToInt32(), 1) << "kerning stays";
    // Clearing also makes the MSDF state undecided again, so the cleared font is refused as a
    // source just like one that never had a glyph.
    EXPECT_EQ(ErrorOf([] { Copy("body", "super", false, "A"_s); }),
              TypesetError("Cannot determine if the source font is an MSDF font. Please add glyphs to it"));
    // A name already registered is replaced, the earlier record left as it was.
    Create("body");
    EXPECT_FALSE(FontOf("body") == body);
    EXPECT_TRUE(DsExists(Grid(body), 5));
}

} // namespace
