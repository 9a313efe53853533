// Asset lookup: the name search across the tables in its order, names from kind and index, and
// the registration of the asset built-ins with the data file's version.

#include "asset/AssetLookup.h"

#include "AssetGameSupport.h"
#include "WorldTestSupport.h"
#include "asset/AssetKind.h"
#include "runner/data/GeneralInfo.h"
#include "runner/shell/RuntimeReset.h"
#include "runner/shell/Wiring.h"
#include "runner/world/PathTable.h"
#include "runner/world/Script.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteTable.h"

namespace {

using AssetLookup = AssetGame;

struct Found {
    int32_t index;
    int32_t kind;
};

Found Search(const char* name)
{
    int32_t kind = -1;
    const int32_t index = Asset_ResolveTypeAndIndex(name, &kind);
    return {index, kind};
}

TEST_F(AssetLookup, ANameIsFoundInTheFirstTableOfTheSearchOrder)
{
    ASSERT_TRUE(Start(Game(2)));
    const int32_t script = Script_FindIdByName("scr_shared");
    ASSERT_GE(script, 100000);
    // A sprite of an object's name, made at run time.
    const int32_t sprite = Sprite_Add(new CSprite(), "obj_b");
    const struct {
        const char* name;
        int32_t index, kind;
    } cases[] = {
        {"obj_b", 1, ASSET_OBJECT},                      // an object and a sprite: the object
        {"scr_shared", script, ASSET_SCRIPT},            // a script and a room: the script, as its id
        {"twl_Script_scr_shared", script, ASSET_SCRIPT}, // the stored name finds it too
        {"bg_sky", 0, ASSET_TILESET},
        {"pth_b", 1, ASSET_PATH},
        {"tl_a", 0, ASSET_TIMELINE},
        {"crv_a", 0, ASSET_ANIMCURVE},
        {"Obj_b", -1, -1},
        {"BG_SKY", -1, -1},
        {"nothing", -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Found found = Search(c.name);
        EXPECT_EQ(found.index, c.index);
        EXPECT_EQ(found.kind, c.kind);
        EXPECT_EQ(Real(Call("asset_get_index", S(c.name))), c.index);
        EXPECT_EQ(Real(Call("asset_get_type", S(c.name))), c.kind);
    }
    EXPECT_EQ(Search(Sprite_GetName(sprite)).kind, ASSET_OBJECT);
    EXPECT_EQ(Real(Call("asset_get_index", R(3))), -1) << "a number is read as its text, which names nothing";
}

TEST_F(AssetLookup, AnEarlierAnswerGivesWayToANewAssetOfAnEarlierTableAndToADeletion)
{
    PackGame game = Game(2);
    PackAnimCurve shadowed;
    shadowed.name = "__newpath2"; // the name the next path will get
    game.animCurves.push_back(shadowed);
    ASSERT_TRUE(Start(game));
    EXPECT_EQ(Search("__newpath2").kind, ASSET_ANIMCURVE);
    EXPECT_EQ(Search("__newpath2").index, 1) << "asked twice";
    EXPECT_EQ(Real(Call("path_add")), 2);
    EXPECT_EQ(Search("__newpath2").kind, ASSET_PATH);
    EXPECT_EQ(Search("pth_b").index, 1);
    Call("path_delete", R(1));
    EXPECT_EQ(Search("pth_b").index, -1) << "a deleted asset is not answered from an earlier search";
    EXPECT_EQ(Search("__newpath2").index, 2);
}

TEST_F(AssetLookup, AnswersFollowTablesThatGrow)
{
    PackGame game = Game(2);
    PackAnimCurve curve;
    curve.name = "shared";
    game.animCurves.push_back(curve);
    ASSERT_TRUE(Start(game));
    Sprite_Add(new CSprite(), "copied");
    // Each step: a sprite is added under a name (a table after the objects, before the curves),
    // then every name is asked again, each once already answered before the sprite came.
    const struct {
        const char* added;
        const char* name;
        int32_t kind;
        int32_t index; // -1: the new sprite's; -2: the one the sprite table finds by the name
    } cases[] = {
        {"obj_b", "obj_b", ASSET_OBJECT, 1},    // a later table's new asset: the object stays
        {"shared", "shared", ASSET_SPRITE, -1}, // an earlier table's: the curve gives way
        {"copied", "copied", ASSET_SPRITE, -2}, // the same table's: the sprites' own rule
        {"unrelated", "pth_b", ASSET_PATH, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.added);
        Search(c.name);
        const int32_t added = Sprite_Add(new CSprite(), c.added);
        const Found found = Search(c.name);
        EXPECT_EQ(found.kind, c.kind);
        EXPECT_EQ(found.index, c.index == -1 ? added : c.index == -2 ? Sprite_Find(c.name) : c.index);
    }
}

TEST_F(AssetLookup, AnEarlierAnswerDoesNotOutliveItsRun)
{
    // Two games of the same table sizes: in the second an object bears the curve's name too.
    PackGame first = Game(2);
    PackAnimCurve curve;
    curve.name = "shared";
    first.animCurves.push_back(curve);
    PackGame second = first;
    second.objects[1].name = "shared";
    ASSERT_TRUE(Start(first));
    EXPECT_EQ(Search("shared").kind, ASSET_ANIMCURVE);
    Runtime_Reset();
    Wiring_Install();
    ASSERT_TRUE(Start(second));
    EXPECT_EQ(Search("shared").kind, ASSET_OBJECT);
}

TEST_F(AssetLookup, ABackgroundIsATileSetFromMajorVersionTwo)
{
    ASSERT_TRUE(Start(Game(1)));
    EXPECT_EQ(Search("bg_sky").kind, ASSET_BACKGROUND);
}

TEST_F(AssetLookup, NamesByKindAndIndex)
{
    ASSERT_TRUE(Start(Game(2)));
    const int32_t script = Script_FindIdByName("scr_shared");
    const struct {
        int32_t index, kind;
        const char* name; // null: none
    } cases[] = {
        {0, ASSET_OBJECT, "obj_a"},
        {0, ASSET_ROOM, "scr_shared"},
        {0, ASSET_BACKGROUND, "bg_sky"},
        {0, ASSET_TILESET, "bg_sky"},
        {1, ASSET_PATH, "pth_b"},
        {script, ASSET_SCRIPT, "scr_shared"},
        {script - 100000, ASSET_SCRIPT, "scr_shared"},
        {0, ASSET_TIMELINE, "tl_a"},
        {0, ASSET_ANIMCURVE, "crv_a"},
        {0, 13, nullptr},
        {0, -1, nullptr},
        {5, ASSET_OBJECT, nullptr},
        {0, ASSET_SEQUENCE, nullptr},
        {0, ASSET_SOUND, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.index));
        const char* name = Asset_GetNameByTypeIndex(c.index, c.kind);
        if (c.name == nullptr) {
            EXPECT_EQ(name, nullptr);
        } else {
            ASSERT_NE(name, nullptr);
            EXPECT_STREQ(name, c.name);
        }
    }
    ASSERT_TRUE(Path_Delete(1));
    EXPECT_EQ(Asset_GetNameByTypeIndex(1, ASSET_PATH), nullptr) << "a deleted asset has no name";
}

// The built-ins of data files of the current runtime only.
const char* const kGatedNames[] = {"room_set_viewport",   "room_get_viewport", "room_get_camera",     "room_set_camera",
                                   "animcurve_get",       "animcurve_exists",  "animcurve_point_new", "fx_create",
                                   "fx_set_single_layer", "layer_set_fx",      "layer_fx_is_enabled"};

TEST_F(AssetLookup, TheNewerBuiltinsExistOnlyForCurrentDataFiles)
{
    ASSERT_TRUE(Start(Game(1)));
    for (const char* name : kGatedNames) EXPECT_EQ(Function_FindBuiltin(name), -1) << name;
    for (const char* name : {"font_exists", "font_delete", "font_set_cache_size", "script_execute", "path_add",
                             "object_add", "room_add", "asset_get_index", "tag_get_assets"})
        EXPECT_GE(Function_FindBuiltin(name), 0) << name;
    Runtime_Reset();
    Wiring_Install();
    ASSERT_TRUE(Start(Game(2)));
    for (const char* name : kGatedNames) EXPECT_GE(Function_FindBuiltin(name), 0) << name;
    // The families in their order.
    const char* const order[] = {"font_exists", "script_exists",   "path_exists",   "timeline_add", "object_exists",
                                 "room_exists", "asset_get_index", "animcurve_get", "fx_create",    "asset_get_tags"};
    for (size_t i = 1; i < std::size(order); ++i)
        EXPECT_LT(Function_FindBuiltin(order[i - 1]), Function_FindBuiltin(order[i])) << order[i];
    FunctionEntry* colour = nullptr;
    FunctionEntry* color = nullptr;
    ASSERT_TRUE(Code_Function_GetEntry(Function_FindBuiltin("room_set_background_colour"), &colour));
    ASSERT_TRUE(Code_Function_GetEntry(Function_FindBuiltin("room_set_background_color"), &color));
    EXPECT_EQ(colour->function, color->function);
}

} // namespace

namespace {

using SpriteBoxes = WorldTest;

TEST_F(SpriteBoxes, TheInstancesShowingAChangedSpriteHaveTheirBoxesMarked)
{
    AddObject(0).m_flags |= OBJECT_SOLID;
    CInstance* showing = MakeInstance(0, 100001);
    CInstance* other = MakeInstance(0, 100002);
    CInstance* deactivated = MakeInstance(0, 100003);
    m_room.UnlinkInstance(deactivated);
    m_room.m_deactivatedFirst = m_room.m_deactivatedLast = deactivated;
    for (CInstance* instance : {showing, other, deactivated}) instance->SetFlag(INSTANCE_BBOX_DIRTY, false);
    showing->m_spriteIndex = 4;
    deactivated->m_spriteIndex = 4;
    other->m_spriteIndex = 5;
    Sprite_InvalidateInstanceBBoxes(4);
    EXPECT_NE(showing->m_instanceFlags & INSTANCE_BBOX_DIRTY, 0u);
    EXPECT_NE(deactivated->m_instanceFlags & INSTANCE_BBOX_DIRTY, 0u);
    EXPECT_EQ(other->m_instanceFlags & INSTANCE_BBOX_DIRTY, 0u);
    m_room.m_deactivatedFirst = m_room.m_deactivatedLast = nullptr;
    Run_Room = nullptr;
    Sprite_InvalidateInstanceBBoxes(5); // no current room: nothing
    EXPECT_EQ(other->m_instanceFlags & INSTANCE_BBOX_DIRTY, 0u);
    Run_Room = &m_room; // the instances leave the room's lists as they go
}

} // namespace
