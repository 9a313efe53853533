// The font registry and font management: existence, deletion, renaming (the default font
// follows), duplicates (sharing the kerning map), scaling, forced bilinear filtering of exactly the
// mapped slots, the default font, style families, the removed combine, and the errors for names
// that are not registered or taken.

#include "TypesetTestSupport.h"

#include <functional>

using namespace twl;
using namespace typeset;
using namespace typeset_tests;

namespace {

namespace Column = TypesetGlyphColumn;

// Drives the registry's functions through static helpers that forward to Run, then reads the
// result back from the shared map, from the records' members and from the cells of their glyph
// grids. The records come from the fixture's MakeFont, so a record kept in a Value before a call
// can be compared with what the map gives after it. Several cases also read the new log lines, to
// show that a call was silent or that an error was logged as well as raised. The expected name
// lists are complete ones, so every case relies on starting with an empty registry.
class FontRegistry : public TypesetFontTest {
protected:
    // Reads the map directly, so a name that is not registered gives undefined here and raises
    // nothing.
    static Value FontOf(const char* name) { return Run(f_ds_map_find_value, FontMap(), String(name)); }
    static bool Exists(const char* name) { return bool(Run(twl_Script_typeset_font_exists, String(name))); }
    static void Delete(const char* name) { Run(twl_Script_typeset_font_delete, String(name)); }
    static void Rename(const char* from, const char* to)
    {
        // The old name goes first and the new one second. The error rows for an unknown font
        // depend on this, since the message must name the font to be renamed.
        Run(twl_Script_typeset_font_rename, String(from), String(to));
    }
    static Value Default() { return Run(twl_Script_typeset_font_get_default); }
};

TEST_F(FontRegistry, TheRegistryIsOneMapMadeOnce)
{
    const Value map = FontMap();
    EXPECT_TRUE(FontMap() == map);
    // The library's own accessor has to hand out the map the fixture uses. With a second map,
    // fonts made by the fixture would be unknown to the functions under test.
    EXPECT_TRUE(Run(twl_Script___typeset_get_font_data_map) == map);
    EXPECT_EQ(FontNames(), Lines{}) << "the test game has no font assets";
}

TEST_F(FontRegistry, AFontExistsFromItsMakingToItsDeletion)
{
    EXPECT_FALSE(Exists("Body"));
    MakeFont("Body", {32, 65});
    EXPECT_TRUE(Exists("Body"));
    EXPECT_FALSE(Exists("body")) << "case matters";
    EXPECT_FALSE(bool(Run(twl_Script_typeset_font_exists, Real(3)))) << "a value that names nothing is not found";
    Delete("Body");
    EXPECT_FALSE(Exists("Body"));
    // Two ways of being absent: a name that was registered once and a name that never was. Both
    // must pass without an error.
    Delete("Body");
    Delete("Never");
    EXPECT_EQ(NewLines(), Lines{}) << "deleting a name that is not registered says nothing";
    // A deleted name is free again, so making the same font a second time must succeed.
    MakeFont("Body", {32});
    EXPECT_TRUE(Exists("Body"));
}

TEST_F(FontRegistry, TheDefaultFontFollowsARenameOnly)
{
    // Read before a font is made: the default is only a stored name and needs no font behind it at
    // this point.
    EXPECT_TRUE(Default() == "typeset_fallback_font"_s);
    MakeFont("typeset_fallback_font", {32});
    MakeFont("Other", {32});
    // The unrelated rename comes first. A rename that moved the default without comparing names
    // would already fail on the next line.
    Rename("Other", "Another");
    EXPECT_TRUE(Default() == "typeset_fallback_font"_s) << "renaming another font leaves the default";
    Rename("typeset_fallback_font", "Body");
    EXPECT_TRUE(Default() == "Body"_s);
    // The record carries its name as well as being filed under it, so a rename has to change both
    // the map's key and this member.
    EXPECT_TRUE(Get(FontOf("Body"), n___name) == "Body"_s);
    EXPECT_FALSE(Exists("typeset_fallback_font"));
    Delete("Body");
    EXPECT_TRUE(Default() == "Body"_s) << "deleting the default font leaves its name";
}

TEST_F(FontRegistry, RenamingOntoATakenNameReplacesThatEntry)
{
    // Both records are held here because after the rename the map leads to only one of them.
    const Value moved = MakeFont("Moved", {32});
    const Value taken = MakeFont("Taken", {32, 65});
    Rename("Moved", "Taken");
    EXPECT_EQ(FontNames(), Lines{"Taken"});
    EXPECT_TRUE(FontOf("Taken") == moved);
    // Only the map entry is replaced. The grid of the displaced record lives on, unlike the grid
    // of a font that goes through Delete.
    EXPECT_TRUE(DsExists(Grid(taken), 5)) << "the record that held the name is not destroyed";
    EXPECT_EQ(NewLines(), Lines{});
}

TEST_F(FontRegistry, RenamingAFontToItsOwnNameChangesNothing)
{
    const Value font = MakeFont("Body", {32});
    // The old and the new key are the same. A rename that stored under the new key and then
    // removed the old one would lose the font here.
    Rename("Body", "Body");
    EXPECT_EQ(FontNames(), Lines{"Body"});
    EXPECT_TRUE(FontOf("Body") == font);
}

TEST_F(FontRegistry, DeletingUnderTheNewNameLeavesALaterFontOfTheOldName)
{
    const Value renamed = MakeFont("Old", {32});
    // The handle is taken while the font is still registered, so that its existence can be asked
    // after the deletion.
    const Value grid = Grid(renamed);
    Rename("Old", "New");
    const Value later = MakeFont("Old", {32});
    // By now "Old" belongs to the second font. A deletion that went by the first font's former
    // name would remove the wrong entry.
    Delete("New");
    EXPECT_EQ(FontNames(), Lines{"Old"});
    EXPECT_TRUE(FontOf("Old") == later);
    EXPECT_FALSE(DsExists(grid, 5));
}

TEST_F(FontRegistry, ADuplicateHasTheSourcesGlyphsAndFamily)
{
    const Value source = MakeFont("Source", {32, 65, 66, 67});
    // The style and the scale are given values that differ from those of a newly made font, so
    // that finding them in the copy proves they were carried over.
    Set(source, n___style_bold, "Source Bold"_s);
    Set(source, n___scale, Real(2));
    Run(twl_Script_typeset_font_duplicate, "Source"_s, "Copy"_s);
    const Value copy = FontOf("Copy");
    EXPECT_EQ(GridWidth(copy), 4);
    // The copy owns a second grid with equal contents. Were the handles equal, a change to one
    // font's glyph cells would show in the other.
    EXPECT_NE(Grid(copy).ToInt32(), Grid(source).ToInt32());
    for (double code : {32, 65, 66, 67}) EXPECT_EQ(SlotOf(copy, code), SlotOf(source, code)) << code;
    // Slot 3 holds the last of the four glyphs, so a copy that stopped one slot early would be
    // caught in every column.
    for (int32_t column = 0; column < Column::COUNT; ++column)
        EXPECT_TRUE(Cell(copy, 3, column) == Cell(source, 3, column)) << column;
    EXPECT_TRUE(Get(copy, n___style_bold) == "Source Bold"_s) << "a duplicate takes the styles";
    EXPECT_TRUE(Get(copy, n___scale) == Real(2));
    EXPECT_TRUE(Get(copy, n___runtime) == Get(source, n___runtime)) << "made true, then copied over";
    EXPECT_TRUE(Get(copy, n___name) == "Copy"_s);
    // The pair is set through the copy and read through the source. Because the kerning map is
    // shared, kerning changed on either font changes both.
    Run(twl_Script_typeset_kerning_pair_set, "Copy"_s, "A"_s, "B"_s, Real(-1));
    EXPECT_TRUE(Run(twl_Script_typeset_kerning_pair_get, "Source"_s, "A"_s, "B"_s) == Real(-1));
    // The MSDF flag goes into the constructor.
    Set(source, n___msdf, Undefined());
    Run(twl_Script_typeset_font_duplicate, "Source"_s, "Open"_s);
    // Undefined must arrive as undefined, which shows that the flag is handed on as it is and not
    // turned into a bool.
    EXPECT_TRUE(Get(FontOf("Open"), n___msdf).IsUndefined());
}

TEST_F(FontRegistry, ScalingMultipliesTheMetricsAndTheHeight)
{
    const Value font = MakeFont("Body", {32, 65});
    // Set before the scaling so that the last check can show kerning is left alone: the pair is
    // still -2 at the end, although the font was scaled by 2 twice.
    Run(twl_Script_typeset_kerning_pair_set, "Body"_s, "A"_s, "A"_s, Real(-2));
    const Value before = Run(f_ds_grid_create, Real(2), Real(19));
    // Scaling works on the font's own grid, so the old cells must be saved first. The destination
    // is the first argument, the source the second.
    Run(f_ds_grid_copy, before, Grid(font));
    Run(twl_Script_typeset_font_scale, "Body"_s, Real(2));
    for (int32_t x = 0; x < 2; ++x)
        for (int32_t y = 0; y < Column::COUNT; ++y) {
            SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
            const Value old = DsGridGet_Fast(before, Real(x), Real(y));
            // The scaled columns are one unbroken run with both ends included. A column added
            // between these two would be expected to scale too, and one added outside would be
            // expected to stay.
            const bool metric = y >= Column::X_OFFSET && y <= Column::FONT_SCALE;
            if (metric)
                EXPECT_TRUE(Cell(font, x, y) == old * Real(2));
            else
                EXPECT_EQ(KindAndText(Cell(font, x, y)), KindAndText(old));
        }
    EXPECT_TRUE(Cell(font, 1, Column::FONT_SCALE) == Real(2));
    EXPECT_TRUE(Get(font, n___height) == Real(40));
    EXPECT_TRUE(Get(font, n___scale) == Real(2));
    // Factors multiply and do not replace one another: the scale goes from 2 to 4 and the height
    // from 40 to 80, which puts the height at 20 before the first call.
    Run(twl_Script_typeset_font_scale, "Body"_s, Real(2));
    EXPECT_TRUE(Get(font, n___scale) == Real(4));
    EXPECT_TRUE(Get(font, n___height) == Real(80));
    EXPECT_TRUE(Cell(font, 0, Column::U1) == Real(0.05)) << "u/v coordinates stay";
    EXPECT_TRUE(Run(twl_Script_typeset_kerning_pair_get, "Body"_s, "A"_s, "A"_s) == Real(-2));
}

TEST_F(FontRegistry, ForcedFilteringReachesExactlyTheMappedSlots)
{
    struct Row {
        const char* name;
        Value state;
        const char* stored;
    };
    // Undefined is a third state of its own and must be stored as such, not as false.
    const Row rows[] = {{"true", Bool(true), "bool 1"},
                        {"false", Bool(false), "bool 0"},
                        {"undefined", Undefined(), "undefined undefined"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A superfont's slots: 0 and 2 mapped, 1 and 3 not, so a mapped slot lies past the map's size.
        const Value font = MakeFont("Super", {32, 65, 66, 67});
        // Removing 65 and 67 leaves two keys, for slots 0 and 2. A loop from 0 up to the map's
        // size would write slots 0 and 1, missing one mapped slot and touching an unmapped one.
        Run(f_ds_map_delete, Get(font, n___glyphs_map), Real(65));
        Run(f_ds_map_delete, Get(font, n___glyphs_map), Real(67));
        // A string marks the cells because none of the three states is stored as one, so an
        // untouched cell cannot be mistaken for a written undefined.
        for (int32_t x = 0; x < 4; ++x) SetCell(font, x, Column::BILINEAR, "unset"_s);
        Run(twl_Script_typeset_font_force_bilinear_filtering, "Super"_s, row.state);
        EXPECT_EQ(KindAndText(Cell(font, 0, Column::BILINEAR)), row.stored);
        EXPECT_EQ(KindAndText(Cell(font, 2, Column::BILINEAR)), row.stored);
        EXPECT_EQ(KindAndText(Cell(font, 1, Column::BILINEAR)), "string unset");
        EXPECT_EQ(KindAndText(Cell(font, 3, Column::BILINEAR)), "string unset");
    }
    // An empty map writes no slot, not even slot 0.
    const Value empty = MakeFont("Empty", {65});
    Run(f_ds_map_clear, Get(empty, n___glyphs_map));
    SetCell(empty, 0, Column::BILINEAR, "unset"_s);
    Run(twl_Script_typeset_font_force_bilinear_filtering, "Empty"_s, Bool(true));
    EXPECT_EQ(KindAndText(Cell(empty, 0, Column::BILINEAR)), "string unset");
}

TEST_F(FontRegistry, TheDefaultFontIsTheNameOfARegisteredFontOnly)
{
    MakeFont("Body", {32});
    // A valid default is set first, so that each refused call below has something it could wrongly
    // overwrite.
    Run(twl_Script_typeset_font_set_default, "Body"_s);
    EXPECT_TRUE(Default() == "Body"_s);
    const std::string text =
        "The default font should be defined using its name as a string.\n(Input was an invalid datatype)";
    for (const Value& value : {Real(3), Undefined(), Struct({})}) {
        SCOPED_TRACE(value.KindName());
        EXPECT_EQ(ErrorOf([&] { Run(twl_Script_typeset_font_set_default, value); }), TypesetError(text));
        EXPECT_EQ(NewLines(), TypesetErrorLog(text));
        EXPECT_TRUE(Default() == "Body"_s);
    }
    // A name with no font behind it would fail every later element made in the default font.
    EXPECT_EQ(ErrorOf([] { Run(twl_Script_typeset_font_set_default, "Nowhere"_s); }),
              TypesetError("Font \"Nowhere\" not recognised"));
    // The name has to be looked up before it is stored; otherwise the error would be raised with
    // the default already changed.
    EXPECT_TRUE(Default() == "Body"_s);
}

TEST_F(FontRegistry, EveryMemberOfAStyleFamilyLearnsTheWholeFamily)
{
    const Value regular = MakeFont("Regular", {32});
    const Value italic = MakeFont("Italic", {32});
    const Value outsider = MakeFont("Outsider", {32});
    // The order is regular, bold, italic, bold italic. The bold place gets a number and the last a
    // name without a font, so only two records exist to be updated.
    Run(twl_Script_typeset_font_set_style_family, "Regular"_s, Real(7), "Italic"_s, "Missing"_s);
    for (const Value& font : {regular, italic}) {
        EXPECT_TRUE(Get(font, n___style_regular) == "Regular"_s);
        EXPECT_TRUE(Get(font, n___style_bold).IsUndefined()) << "a number is stored as undefined";
        EXPECT_TRUE(Get(font, n___style_italic) == "Italic"_s);
        EXPECT_TRUE(Get(font, n___style_bold_italic) == "Missing"_s) << "a name with no font is still stored";
    }
    EXPECT_TRUE(Get(outsider, n___style_regular).IsUndefined());
    // The missing member must not be registered by being named in a family. The names come back in
    // alphabetical order, not in the order of making.
    EXPECT_EQ(FontNames(), (Lines{"Italic", "Outsider", "Regular"}));
}

TEST_F(FontRegistry, UnknownNamesTakenNamesAndTheRemovedCombineRaise)
{
    MakeFont("Body", {32});
    MakeFont("Taken", {32});
    struct Row {
        const char* name;
        std::function<void()> call;
        std::string text;
    };
    // The calls are stored as functions so that each runs inside ErrorOf. Renaming an unknown font
    // to itself still has to raise, so a shortcut for equal names may not come before the lookup.
    const Row rows[] = {
        {"rename", [] { Rename("Nowhere", "Body2"); }, "Font \"Nowhere\" not recognised"},
        {"rename to itself", [] { Rename("Nowhere", "Nowhere"); }, "Font \"Nowhere\" not recognised"},
        {"duplicate", [] { Run(twl_Script_typeset_font_duplicate, "Nowhere"_s, "Copy"_s); },
         "Font \"Nowhere\" not recognised"},
        {"duplicate onto a taken name", [] { Run(twl_Script_typeset_font_duplicate, "Body"_s, "Taken"_s); },
         "Font \"Taken\" already exists"},
        {"duplicate onto its own name", [] { Run(twl_Script_typeset_font_duplicate, "Body"_s, "Body"_s); },
         "Font \"Body\" already exists"},
        {"scale", [] { Run(twl_Script_typeset_font_scale, "Nowhere"_s, Real(2)); }, "Font \"Nowhere\" not recognised"},
        {"bilinear", [] { Run(twl_Script_typeset_font_force_bilinear_filtering, "Nowhere"_s, Bool(true)); },
         "Font \"Nowhere\" not recognised"},
        {"combine", [] { Run(twl_Script_typeset_font_combine, "Body"_s, "Taken"_s); },
         "typeset_font_combine() has been removed. Please use the font collaging functions "
         "instead:\ntypeset_super_create()\ntypeset_super_copy_all()\netc."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ErrorOf(row.call), TypesetError(row.text));
        EXPECT_EQ(NewLines(), TypesetErrorLog(row.text));
        // Checked after every row, so a call that raised only after adding "Copy" or "Body2" would
        // be caught by the row that did it.
        EXPECT_EQ(FontNames(), (Lines{"Body", "Taken"})) << "nothing has changed";
    }
}

} // namespace
