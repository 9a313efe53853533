// The start-up font sweep: every font asset in index order but those tagged "typeset skip" in any
// capitalisation and those the runner names as made at run time; then every asset tagged with one
// of the MSDF tag's five exact spellings, which must be a sprite; and the four removed adders,
// which only raise.

#include "TypesetTestSupport.h"

#include <functional>

using namespace twl;
using namespace typeset;
using namespace typeset_tests;

namespace {

class FontAddAllFromProject : public TypesetFontTest {
protected:
    void AddToGame(PackGame& game) override
    {
        for (const char* name : {"fnt_first", "fnt_skip_capitals", "fnt_skip_mixed", "__newfont3", "__newfon",
                                 "fnt_underscored", "fnt_last"}) {
            FontGlyph space = TypesetTest_Glyph(32, 1, 1, 2, 16, 3);
            TypesetTest_AddFont(game, TypesetTest_Font(name, {space}, {}, 12, 8, 20));
        }
        game.tags.push_back({"fnt_skip_capitals", {"TYPESET SKIP"}});
        game.tags.push_back({"fnt_skip_mixed", {"lane", "Typeset Skip"}});
        game.tags.push_back({"fnt_underscored", {"typeset_skip"}});
    }
    static void Sweep() { Run(twl_Script___typeset_font_add_all_from_project); }
};

TEST_F(FontAddAllFromProject, EveryFontButTheSkippedAndTheRunTimeOnesIsLoadedInIndexOrder)
{
    EXPECT_EQ(FontNames(), (Lines{"__newfon", "fnt_first", "fnt_last", "fnt_underscored"}));
    EXPECT_EQ(m_loadLines.size(), 2u) << "the banner lines only";
    // A second sweep loads them again, in index order, each replacing its record.
    Sweep();
    const std::string tail = "\" has already been added. Destroying the old font and creating a new one";
    EXPECT_EQ(NewLines(), (Lines{TypesetTrace("Warning! A font for \"fnt_first" + tail),
                                 TypesetTrace("Warning! A font for \"__newfon" + tail),
                                 TypesetTrace("Warning! A font for \"fnt_underscored" + tail),
                                 TypesetTrace("Warning! A font for \"fnt_last" + tail)}));
    EXPECT_TRUE(Run(twl_Script___typeset_font_add_all_from_project).IsUndefined());
}

TEST_F(FontAddAllFromProject, AnMsdfTagOnAnythingButASpriteStopsTheSweep)
{
    // Spellings the sweep does not ask for are no MSDF tag.
    Run(f_asset_add_tags, "obj_capitals"_s, "TYPESET MSDF"_s);
    Run(f_asset_add_tags, "obj_untagged"_s, "typeset_msdf"_s);
    Sweep();
    NewLines();
    for (const char* tag : {"Typeset MSDF", "typeset MSDF", "Typeset msdf", "typeset msdf", "typesetmsdf"}) {
        SCOPED_TRACE(tag);
        Run(f_asset_add_tags, "obj_underscore"_s, String(tag));
        const std::string text =
            "\"typeset msdf\" tag should only be applied to sprite assets (\"obj_underscore\" had the tag)";
        EXPECT_EQ(ErrorOf(Sweep), TypesetError(text));
        const Lines lines = NewLines();
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(Lines(lines.end() - 1, lines.end()), TypesetErrorLog(text)) << "after the fonts' reloads";
        Run(f_asset_remove_tags, "obj_underscore"_s, String(tag));
    }
}

TEST_F(FontAddAllFromProject, TheRemovedAddersRaiseWhateverTheyAreGiven)
{
    struct Row {
        CompiledFunction function;
        std::string text;
    };
    const Row rows[] = {
        {twl_Script_typeset_font_add_all,
         "typeset_font_add_all() has been fully deprecated - all standard fonts are automatically loaded on "
         "boot\nAdditionally, you can delete all .pt files from Included Files"},
        {twl_Script_typeset_font_add,
         "typeset_font_add() has been fully deprecated - all standard fonts are automatically loaded on "
         "boot\nAdditionally, you can delete all .pt files from Included Files"},
        {twl_Script_typeset_font_add_from_sprite,
         "typeset_font_add_from_sprite() has been fully deprecated\nPlease use TW's native "
         "font_add_sprite_ext()\nSpace width can be customised with typeset_glyph_set() if required"},
        {twl_Script_typeset_font_add_msdf,
         "typeset_font_add_msdf() has been fully deprecated\nPlease tag MSDF sprites with \"typeset msdf\" and "
         "rename your source JSON files to match the sprite's name"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text.substr(0, 30));
        EXPECT_EQ(ErrorOf([&] { Run(row.function); }), TypesetError(row.text));
        EXPECT_EQ(NewLines(), TypesetErrorLog(row.text));
        EXPECT_EQ(ErrorOf([&] { Run(row.function, "fnt_new"_s, Real(12), Struct({})); }), TypesetError(row.text));
        NewLines();
        EXPECT_EQ(FontNames().size(), 4u) << "nothing is registered";
    }
}

// A game without font assets: no project font, and the MSDF part still runs.
using FontSweepWithoutFonts = TypesetFontTest;

TEST_F(FontSweepWithoutFonts, TheMsdfTagsAreStillAskedFor)
{
    EXPECT_EQ(FontNames(), Lines{});
    Run(f_asset_add_tags, "obj_underscore"_s, "typeset msdf"_s);
    const std::string text =
        "\"typeset msdf\" tag should only be applied to sprite assets (\"obj_underscore\" had the tag)";
    EXPECT_EQ(ErrorOf([] { Run(twl_Script___typeset_font_add_all_from_project); }), TypesetError(text));
    EXPECT_EQ(NewLines(), TypesetErrorLog(text));
    // A sprite with the tag goes to the MSDF loader, which looks for its description.
    Run(f_asset_remove_tags, "obj_underscore"_s, "typeset msdf"_s);
    Run(f_asset_add_tags, "spr_per_frame"_s, "typeset msdf"_s);
    EXPECT_EQ(ErrorOf([] { Run(twl_Script___typeset_font_add_all_from_project); }),
              TypesetError("Could not find \"spr_per_frame.json\"\nPlease add it to the project's Included Files"));
}

} // namespace
