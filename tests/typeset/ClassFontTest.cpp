// The font record: the constructor registers it with its sixteen members and an all-zero grid of
// 19 rows; __copy_to copies every member but the name (the styles only when asked), the glyphs
// map and grid into the target's own structures, and shares the kerning map and the source
// sprite, each held by a count so the last holder frees it; __calculate_font_height reads the
// space's height; __clear empties a superfont only; __destroy frees the record's structures once.

#include "TypesetTestSupport.h"

using namespace twl;
using namespace typeset;
using namespace typeset_tests;

namespace {

namespace Column = TypesetGlyphColumn;

// The kinds passed to DsExists. Maps and grids are numbered separately, so an id alone does not
// tell which structure is meant.
constexpr int kMap = 1;
constexpr int kGrid = 5;

// Most helpers call the record's methods directly, which lets a test reach a record that has no
// entry in the font map. Duplicate goes through the script that works by font name.
class ClassFont : public TypesetFontTest {
protected:
    static void Destroy(const Value& font) { CallMember(font, n___destroy, GlobalObject); }
    // copyStyles is a script value and not a bool, so that tests can pass undefined and fractions
    // and see how they are judged.
    static void CopyTo(const Value& source, const Value& target, const Value& copyStyles)
    {
        CallMember(source, n___copy_to, GlobalObject, target, copyStyles);
    }
    static Value Duplicate(const char* source, const char* name)
    {
        return Run(twl_Script_typeset_font_duplicate, String(source), String(name));
    }
    // The map gives undefined for a name that has no entry.
    static Value FontOf(const char* name) { return Run(f_ds_map_find_value, FontMap(), String(name)); }
    // The prefix marks where a style came from, so that after a copy the text shows whether it is
    // the source's or the target's.
    static void SetStyles(const Value& font, const char* prefix)
    {
        const std::string p = prefix;
        Set(font, n___style_regular, String((p + " regular").c_str()));
        Set(font, n___style_bold, String((p + " bold").c_str()));
        Set(font, n___style_italic, String((p + " italic").c_str()));
        Set(font, n___style_bold_italic, String((p + " bold italic").c_str()));
    }
    static Lines Styles(const Value& font)
    {
        Lines styles;
        for (const Name* member : {&n___style_regular, &n___style_bold, &n___style_italic, &n___style_bold_italic})
            styles.push_back(Get(font, *member).ToText());
        return styles;
    }
    // A fresh copy of sprite 0 at each call. A test can have it deleted without losing sprite 0,
    // which another test expects to survive.
    static Value Sprite() { return Run(f_sprite_duplicate, Real(0)); }
    static bool SpriteExists(const Value& sprite) { return bool(Run(f_sprite_exists, sprite)); }
};

// The member names are compared as a sorted list, so a member added to or dropped from the record
// fails here by name.
TEST_F(ClassFont, TheConstructorRegistersTheRecordWithItsSixteenMembers)
{
    const Value font = NewFont("Body", 3, Undefined());
    EXPECT_TRUE(FontOf("Body") == font);
    EXPECT_EQ(MemberNames(font),
              (Lines{"__glyph_data_grid", "__glyphs_map", "__height", "__is_krutidev", "__kerning_map", "__msdf",
                     "__msdf_pxrange", "__name", "__runtime", "__scale", "__source_sprite", "__style_bold",
                     "__style_bold_italic", "__style_italic", "__style_regular", "__superfont"}))
        << "the methods and the holder counts are the prototype's";
    struct Row {
        const Name& member;
        const char* value;
    };
    // The height is 0 until it is calculated from the space glyph, and the scale starts at 1.
    const Row rows[] = {
        {n___name, "string Body"},
        {n___is_krutidev, "bool 0"},
        {n___msdf, "undefined undefined"},
        {n___msdf_pxrange, "undefined undefined"},
        {n___superfont, "bool 0"},
        {n___runtime, "bool 0"},
        {n___source_sprite, "undefined undefined"},
        {n___scale, "number 1"},
        {n___height, "number 0"},
        {n___style_regular, "undefined undefined"},
        {n___style_bold_italic, "undefined undefined"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.member.Text());
        EXPECT_EQ(KindAndText(Get(font, row.member)), row.value);
    }
    // The grid has one column per glyph and one row per glyph property, so its width is the glyph
    // count passed in.
    EXPECT_EQ(GridWidth(font), 3);
    EXPECT_EQ(Run(f_ds_grid_height, Grid(font)).ToInt32(), 19);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 19; ++y) EXPECT_EQ(KindAndText(Cell(font, x, y)), "number 0") << x << ", " << y;
    EXPECT_EQ(Run(f_ds_map_size, Get(font, n___glyphs_map)).ToInt32(), 0);
    EXPECT_EQ(Run(f_ds_map_size, Get(font, n___kerning_map)).ToInt32(), 0);
    // The third constructor argument is stored as given; the records above pass undefined and keep
    // undefined.
    EXPECT_TRUE(Get(NewFont("Msdf", 1, Bool(true)), n___msdf) == Bool(true));
}

TEST_F(ClassFont, AGlyphCountIsTruncatedAndZeroGivesAnEmptyGrid)
{
    struct Row {
        double count;
        int32_t width;
    };
    // 2.9 gives 2 columns, where rounding would give 3. A count of 0 still makes a grid with all
    // its rows, so code that asks for its size works on an empty font.
    for (const Row& row : {Row{0, 0}, Row{2.9, 2}}) {
        SCOPED_TRACE(row.count);
        const Value font = NewFont("Counted", row.count);
        EXPECT_EQ(GridWidth(font), row.width);
        EXPECT_EQ(Run(f_ds_grid_height, Grid(font)).ToInt32(), 19);
    }
}

// Registering does not take ownership of the record it displaces. Whoever still holds the older
// one can go on using it, and has to destroy it to free its structures.
TEST_F(ClassFont, ConstructingUnderATakenNameReplacesOnlyTheEntry)
{
    const Value older = MakeFont("Body", {32, 65});
    const Value newer = NewFont("Body", 1);
    EXPECT_TRUE(FontOf("Body") == newer);
    EXPECT_TRUE(DsExists(Grid(older), kGrid)) << "the older record is neither destroyed nor changed";
    EXPECT_TRUE(DsExists(Get(older, n___glyphs_map), kMap));
    // The glyphs map leads from a character code to a grid column: 65 was listed second, so it has
    // column 1.
    EXPECT_EQ(SlotOf(older, 65), 1);
    EXPECT_EQ(GridWidth(older), 2);
}

TEST_F(ClassFont, ACopyTakesEveryMemberButTheNameAndTheStylesOnlyWhenAsked)
{
    const Value source = MakeFont("Source", {32, 65, 66});
    SetStyles(source, "Source");
    Set(source, n___scale, Real(3));
    Set(source, n___runtime, Bool(true));
    Set(source, n___is_krutidev, Bool(true));
    Set(source, n___msdf_pxrange, Real(4));
    struct Row {
        const char* name;
        Value copyStyles;
        Lines styles;
    };
    // The flag is judged as a script condition: undefined and 0.5 count as false, and a number is
    // true above 0.5, as 0.6 shows.
    const Row rows[] = {
        {"false", Bool(false), {"Target regular", "Target bold", "Target italic", "Target bold italic"}},
        {"undefined", Undefined(), {"Target regular", "Target bold", "Target italic", "Target bold italic"}},
        {"0.5", Real(0.5), {"Target regular", "Target bold", "Target italic", "Target bold italic"}},
        {"true", Bool(true), {"Source regular", "Source bold", "Source italic", "Source bold italic"}},
        {"0.6", Real(0.6), {"Source regular", "Source bold", "Source italic", "Source bold italic"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new target for each row, starting with one column. Each takes over the entry named
        // "Target", so no row sees what the one before it copied.
        const Value target = NewFont("Target", 1);
        SetStyles(target, "Target");
        // The ids are noted before the copy. The target must still have the same ones afterwards,
        // now filled with the source's content; taking the source's ids would leave two records
        // freeing one structure.
        const Value grid = Grid(target);
        const Value map = Get(target, n___glyphs_map);
        CopyTo(source, target, row.copyStyles);
        EXPECT_EQ(Styles(target), row.styles);
        EXPECT_TRUE(Get(target, n___name) == "Target"_s);
        EXPECT_TRUE(Grid(target) == grid) << "the target keeps its own grid";
        EXPECT_TRUE(Get(target, n___glyphs_map) == map) << "and its own glyphs map";
        // The target's grid grew from one column to the source's three. Column 2 did not exist
        // before, so the width of 12 read from it came with the copy.
        EXPECT_EQ(GridWidth(target), 3);
        EXPECT_TRUE(Cell(target, 2, Column::WIDTH) == Real(12));
        EXPECT_EQ(SlotOf(target, 66), 2);
        EXPECT_TRUE(Get(target, n___height) == Real(20));
        for (const Name* member : {&n___scale, &n___runtime, &n___is_krutidev, &n___msdf_pxrange, &n___msdf})
            EXPECT_TRUE(Get(target, *member) == Get(source, *member)) << member->Text();
        // Equal ids here mean one map seen from both records, unlike the grid and glyphs map
        // above.
        EXPECT_TRUE(Get(target, n___kerning_map) == Get(source, n___kerning_map)) << "the kerning map is shared";
        EXPECT_TRUE(FontOf("Target") == target);
    }
    EXPECT_TRUE(FontOf("Source") == source);
}

TEST_F(ClassFont, ACopiesKerningMapIsTheSourcesAndLivesAsLongAsAnyHolder)
{
    MakeFont("Source", {32, 65, 86});
    const Value source = FontOf("Source");
    const Value own = NewFont("Copy", 1);
    // Has to be read before the copy, which puts the source's id in its place.
    const Value ownMap = Get(own, n___kerning_map);
    CopyTo(source, own, Bool(true));
    // Taking over a shared map first gives up the target's own. Without that step its id would be
    // lost and the map would never be freed.
    EXPECT_FALSE(DsExists(ownMap, kMap)) << "the map its constructor made had no other holder";
    Duplicate("Source", "Duplicate");
    const Value map = Get(source, n___kerning_map);
    // Set through one font and read through the other two, which proves a single map. The pair can
    // be given as text or as character codes: 65 and 86 are "A" and "V".
    Run(twl_Script_typeset_kerning_pair_set, "Duplicate"_s, "A"_s, "V"_s, Real(-3));
    EXPECT_TRUE(Run(twl_Script_typeset_kerning_pair_get, "Source"_s, "A"_s, "V"_s) == Real(-3));
    EXPECT_TRUE(Run(twl_Script_typeset_kerning_pair_get, "Copy"_s, Real(65), Real(86)) == Real(-3));
    // Three holders: each destroy but the last leaves the map, whatever the order.
    Run(twl_Script_typeset_font_delete, "Source"_s);
    EXPECT_TRUE(DsExists(map, kMap));
    EXPECT_TRUE(Run(twl_Script_typeset_kerning_pair_get, "Duplicate"_s, "A"_s, "V"_s) == Real(-3));
    Run(twl_Script_typeset_font_delete, "Duplicate"_s);
    EXPECT_TRUE(DsExists(map, kMap));
    Run(twl_Script_typeset_font_delete, "Copy"_s);
    EXPECT_FALSE(DsExists(map, kMap)) << "the last holder destroys it";
    // The counts are kept in the constructor's statics, keyed by what is held. An entry left
    // behind could be mistaken for a holder once a new map gets the same id.
    EXPECT_EQ(Run(f_ds_map_size, Get(Statics(twl_Script___typeset_class_font), n___kerning_map_holders)).ToInt32(), 0)
        << "no count outlives its map";
}

TEST_F(ClassFont, ASourceSpriteIsDeletedWithItsLastHolder)
{
    const Value baked = MakeFont("Baked", {32});
    const Value sprite = Sprite();
    // The sprite is written straight into the member. Even so, the record has to count as a holder
    // once it has been copied: the deletions below find three, Baked, Other and Copy.
    Set(baked, n___source_sprite, sprite);
    const Value copy = Duplicate("Baked", "Copy");
    EXPECT_TRUE(Get(FontOf("Copy"), n___source_sprite) == sprite);
    // A target that holds a sprite of its own lets go of it; a sprite nobody else holds is deleted.
    const Value other = MakeFont("Other", {32});
    const Value otherSprite = Sprite();
    Set(other, n___source_sprite, otherSprite);
    CopyTo(baked, other, Bool(false));
    // Other was this sprite's one holder, so replacing it in the copy deletes it, although the
    // font itself lives on.
    EXPECT_FALSE(SpriteExists(otherSprite));
    EXPECT_TRUE(Get(other, n___source_sprite) == sprite);
    struct Row {
        const char* font;
        bool spriteAfter;
    };
    // The font that first had the sprite goes first, and the sprite survives it: what counts is
    // the number of holders left, not who brought it in.
    for (const Row& row : {Row{"Baked", true}, Row{"Other", true}, Row{"Copy", false}}) {
        SCOPED_TRACE(row.font);
        Run(twl_Script_typeset_font_delete, String(row.font));
        EXPECT_EQ(SpriteExists(sprite), row.spriteAfter);
    }
    // The member is reset when the hold is given up, so the record cannot release the same sprite
    // twice.
    EXPECT_TRUE(Get(baked, n___source_sprite).IsUndefined());
    EXPECT_EQ(Run(f_ds_map_size, Get(Statics(twl_Script___typeset_class_font), n___source_sprite_holders)).ToInt32(),
              0);
}

TEST_F(ClassFont, DestroyFreesTheRecordsStructuresAndItsEntry)
{
    const Value plain = MakeFont("Plain", {32, 65});
    // The ids are noted first so that each structure can be looked up after the record has been
    // destroyed.
    const Value grid = Grid(plain);
    const Value map = Get(plain, n___glyphs_map);
    const Value kerning = Get(plain, n___kerning_map);
    // Undefined must not be taken for sprite 0: a destroy that turned the missing source sprite
    // into a number could delete an unrelated sprite.
    const Value sprite0 = Real(0);
    Destroy(plain);
    EXPECT_EQ(FontNames(), Lines{});
    EXPECT_FALSE(DsExists(grid, kGrid));
    EXPECT_FALSE(DsExists(map, kMap));
    EXPECT_FALSE(DsExists(kerning, kMap)) << "its one holder is gone";
    EXPECT_TRUE(SpriteExists(sprite0)) << "a record without a source sprite deletes none";
    EXPECT_TRUE(Get(plain, n___source_sprite).IsUndefined());
    // Its stale ids reach nothing: an operation on it raises the missing structure's error.
    EXPECT_EQ(ErrorOf([&] { CallMember(plain, n___calculate_font_height, GlobalObject); }),
              "Data structure with index does not exist.");

    const Value baked = MakeFont("Baked", {32});
    const Value sprite = Sprite();
    Set(baked, n___source_sprite, sprite);
    Destroy(baked);
    EXPECT_FALSE(SpriteExists(sprite));
    EXPECT_TRUE(Get(baked, n___source_sprite).IsUndefined());
}

// Ids are used again once freed, and a destroyed record keeps its old ones. If a second destroy
// freed by id, it would take the grid and maps of whichever font now has those numbers.
TEST_F(ClassFont, ASecondDestroyLeavesTheStructuresThatTookItsIdsAlone)
{
    const Value first = MakeFont("Body", {32, 65});
    Destroy(first);
    // A newer record under the same name takes the freed ids.
    const Value newer = MakeFont("Body", {32, 66});
    const Value newerGrid = Grid(newer);
    const Value newerMap = Get(newer, n___glyphs_map);
    const Value newerKerning = Get(newer, n___kerning_map);
    Destroy(first);
    EXPECT_TRUE(DsExists(newerGrid, kGrid));
    EXPECT_TRUE(DsExists(newerMap, kMap));
    EXPECT_TRUE(DsExists(newerKerning, kMap));
    // Both records are called "Body", so removing the entry by name alone would unregister the
    // newer font. The entry may go just when it leads to the record being destroyed.
    EXPECT_TRUE(FontOf("Body") == newer) << "nor the entry under its name";
    EXPECT_EQ(SlotOf(newer, 66), 1);
}

TEST_F(ClassFont, DestroyWhoseEntryIsGoneChangesNoOtherEntry)
{
    const Value font = MakeFont("Gone", {32});
    // Takes the entry away behind the record's back, so that destroy finds nothing under its name.
    // The second font shows that the search does not end at some other entry.
    Run(f_ds_map_delete, FontMap(), "Gone"_s);
    MakeFont("Kept", {32});
    Destroy(font);
    EXPECT_EQ(FontNames(), Lines{"Kept"});
}

// The space is put second, in column 1, so it has to be found through the glyphs map. The three
// values differ so that a wrong source shows: 40 is the letter's height, 17 the space's line
// height and 23 the right one.
TEST_F(ClassFont, TheHeightIsTheSpacesHeightNotItsLineHeight)
{
    const Value font = MakeFont("Body", {65, 32});
    SetCell(font, 1, Column::HEIGHT, Real(23));
    SetCell(font, 1, Column::FONT_HEIGHT, Real(17));
    SetCell(font, 0, Column::HEIGHT, Real(40));
    EXPECT_TRUE(CallMember(font, n___calculate_font_height, GlobalObject) == Real(23));
    EXPECT_TRUE(Get(font, n___height) == Real(23));
    // Without a space the lookup's undefined is no glyph index, and the height stays.
    Run(f_ds_map_delete, Get(font, n___glyphs_map), Real(32));
    EXPECT_EQ(ErrorOf([&] { CallMember(font, n___calculate_font_height, GlobalObject); }), "I32 argument is undefined");
    EXPECT_TRUE(Get(font, n___height) == Real(23));
}

// The refusal comes before any change, so an ordinary font keeps its glyphs. For a superfont,
// clear empties the glyphs map and resets the height and both msdf members, but keeps the grid and
// the kerning pairs.
TEST_F(ClassFont, OnlyASuperfontIsCleared)
{
    const Value font = MakeFont("Body", {32, 65});
    Run(twl_Script_typeset_kerning_pair_set, "Body"_s, "A"_s, "A"_s, Real(2));
    EXPECT_EQ(ErrorOf([&] { CallMember(font, n___clear, GlobalObject); }),
              TypesetError("Cannot clear non-superfont fonts"));
    // The message goes to the log as well as being raised as an error.
    EXPECT_EQ(NewLines(), TypesetErrorLog("Cannot clear non-superfont fonts"));
    EXPECT_EQ(SlotOf(font, 65), 1) << "the record is unchanged";
    // The same record is turned into a superfont by its flag alone, so the different outcome below
    // comes from that flag.
    Set(font, n___superfont, Bool(true));
    Set(font, n___msdf, Bool(true));
    Set(font, n___msdf_pxrange, Real(4));
    CallMember(font, n___clear, GlobalObject);
    EXPECT_EQ(Run(f_ds_map_size, Get(font, n___glyphs_map)).ToInt32(), 0);
    EXPECT_EQ(GridWidth(font), 2) << "the slots stay, with no key pointing to them";
    // The old cell values are still there. A glyph counts as present when the map has its key, so
    // the grid must not be read as a list of the font's glyphs.
    EXPECT_TRUE(Cell(font, 1, Column::UNICODE) == Real(65));
    EXPECT_TRUE(Run(twl_Script_typeset_kerning_pair_get, "Body"_s, "A"_s, "A"_s) == Real(2));
    EXPECT_TRUE(Get(font, n___msdf).IsUndefined());
    EXPECT_TRUE(Get(font, n___msdf_pxrange).IsUndefined());
    EXPECT_TRUE(Get(font, n___height) == Real(0));
}

} // namespace
