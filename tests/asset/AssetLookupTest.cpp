// Asset lookup: the name search across the tables in its order, names from kind and index, and
// the registration of the asset built-ins with the data file's version.

#include "asset/AssetLookup.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "AssetGameSupport.h"
#include "WorldTestSupport.h"
#include "asset/AssetKind.h"
#include "audio/AudioSound.h"
#include "draw/ShaderAsset.h"
#include "font/FontTable.h"
#include "lib/AnimCurve.h"
#include "runner/data/GeneralInfo.h"
#include "runner/shell/RuntimeReset.h"
#include "runner/shell/Wiring.h"
#include "runner/world/Object.h"
#include "runner/world/PathTable.h"
#include "runner/world/RoomList.h"
#include "runner/world/Script.h"
#include "runner/world/Timeline.h"
#include "sprite/Background.h"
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

TEST_F(AssetLookup, ASpriteSlotFilledAgainTakesTheNameFromEarlierAnswers)
{
    PackGame game = Game(2);
    PackAnimCurve curve;
    curve.name = "__newsprite0"; // the name an emptied first sprite slot is filled under
    game.animCurves.push_back(curve);
    ASSERT_TRUE(Start(game));
    const int32_t first = Sprite_Add(new CSprite(), "twice");
    const int32_t second = Sprite_Add(new CSprite(), "twice");
    ASSERT_EQ(first, 0);
    EXPECT_EQ(Search("twice").index, second);
    EXPECT_EQ(Search("__newsprite0").kind, ASSET_ANIMCURVE);
    // Filling a slot again makes it the one its name finds, and the table does not grow.
    Sprite_Fill(first, new CSprite());
    EXPECT_EQ(Search("twice").index, first);
    Sprite_Delete(first);
    Sprite_Fill(first, new CSprite());
    const Found filled = Search("__newsprite0");
    EXPECT_EQ(filled.kind, ASSET_SPRITE);
    EXPECT_EQ(filled.index, first);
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

// Every table asked in the search order, each by its owner's own search.
Found SearchEveryTable(const char* name)
{
    const struct {
        int32_t (*find)(const char*);
        int32_t kind;
    } order[] = {
        {Object_FindByName, ASSET_OBJECT},       {Sprite_Find, ASSET_SPRITE},
        {Audio_FindSoundByName, ASSET_SOUND},    {nullptr, ASSET_TILESET},
        {Path_FindByName, ASSET_PATH},           {Font_Find, ASSET_FONT},
        {TimeLine_FindByName, ASSET_TIMELINE},   {Script_FindIdByName, ASSET_SCRIPT},
        {Room_FindByName, ASSET_ROOM},           {Shader_FindByName, ASSET_SHADER},
        {AnimCurve_FindByName, ASSET_ANIMCURVE},
    };
    for (const auto& table : order) {
        int32_t index = -1;
        if (table.find != nullptr) {
            index = table.find(name);
        } else {
            for (int32_t i = 0; i < Background_Count() && index < 0; ++i)
                if (Background_Get(i) != nullptr && std::strcmp(Background_GetName(i), name) == 0) index = i;
        }
        if (index >= 0) return {index, table.kind};
    }
    return {-1, -1};
}

TEST_F(AssetLookup, FirstAsksGiveTheFullSearchsAnswersAsTablesChange)
{
    // Names shared within and across tables; the generated names of new assets are among them,
    // so new paths, timelines, rooms and objects take names the other tables already bear.
    // The packed tables take the first ten, so that most bear some twice.
    std::vector<std::string> names = {
        "a", "b", "c", "d", "", "obj_b", "scr_shared", "twl_Script_scr_shared", "__newpath9", "__newtimeline8"};
    for (int32_t i = 0; i < 12; ++i)
        for (const char* made : {"__newpath", "__newsprite", "__newtimeline", "__newroom", "__newobject"})
            names.push_back(made + std::to_string(i));
    for (const char* twice : {"object", "sound", "tileset", "path", "timeline", "room", "curve"})
        names.push_back(std::string("twice_") + twice);
    for (const uint32_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        const auto pick = [&] { return names[random() % names.size()]; };
        const auto pickPacked = [&] { return names[random() % 10]; };
        PackGame game = Game(2);
        for (int32_t i = 0; i < 6; ++i) {
            game.objects.push_back(game.objects[0]);
            game.objects.back().name = pickPacked();
            game.objects.back().parent = -1;
            game.paths.push_back(game.paths[0]);
            game.paths.back().name = pickPacked();
            game.timelines.push_back(game.timelines[0]);
            game.timelines.back().name = pickPacked();
            game.rooms.push_back(game.rooms[0]);
            game.rooms.back().name = pickPacked();
            game.animCurves.push_back(game.animCurves[0]);
            game.animCurves.back().name = pickPacked();
            game.tilesets.push_back(game.tilesets[0]);
            game.tilesets.back().name = pickPacked();
            game.sounds.emplace_back().name = pickPacked(); // sounds search from the end
        }
        // And one name borne twice by each table alone, where the owners' rules differ.
        for (int32_t twice = 0; twice < 2; ++twice) {
            game.objects.push_back(game.objects[0]);
            game.objects.back().name = "twice_object";
            game.objects.back().parent = -1;
            game.sounds.emplace_back().name = "twice_sound";
            game.tilesets.push_back(game.tilesets[0]);
            game.tilesets.back().name = "twice_tileset";
            game.paths.push_back(game.paths[0]);
            game.paths.back().name = "twice_path";
            game.timelines.push_back(game.timelines[0]);
            game.timelines.back().name = "twice_timeline";
            game.rooms.push_back(game.rooms[0]);
            game.rooms.back().name = "twice_room";
            game.animCurves.push_back(game.animCurves[0]);
            game.animCurves.back().name = "twice_curve";
        }
        Runtime_Reset();
        Wiring_Install();
        ASSERT_TRUE(Start(game));
        std::vector<CAnimCurve*> curves;
        for (int32_t step = 0; step < 400; ++step) {
            switch (random() % 13) {
            case 0:
                Sprite_Add(new CSprite(), pick().c_str());
                break;
            case 1:
                Sprite_Delete(int32_t(random() % uint32_t(Sprite_SlotCount() + 1)));
                break;
            case 2:
                Sprite_Fill(int32_t(random() % uint32_t(Sprite_SlotCount() + 1)), new CSprite());
                break;
            case 3:
                Path_Add();
                break;
            case 4:
                Path_Delete(int32_t(random() % uint32_t(Path_SlotCount() + 1)));
                break;
            case 5:
                TimeLine_Add();
                break;
            case 6:
                Room_Add();
                break;
            case 7:
                Object_Add();
                break;
            case 8:
                if (CAnimCurve* curve = AnimCurve_Create()) {
                    AnimCurve_SetName(curve, pick());
                    curves.push_back(curve);
                }
                break;
            case 9:
                if (!curves.empty()) {
                    const size_t at = random() % curves.size();
                    AnimCurve_Destroy(curves[at]);
                    curves.erase(curves.begin() + std::ptrdiff_t(at));
                }
                break;
            case 10:
                if (!curves.empty()) AnimCurve_SetName(curves[random() % curves.size()], pick());
                break;
            case 11:
                Object_Delete(int32_t(random() % uint32_t(Object_Count() + 1)));
                break;
            default: // the curve table shrinks
                AnimCurve_FreeAll();
                curves.clear();
                break;
            }
            // Each step asks a few names, some for the first time since the last change.
            for (int32_t ask = 0; ask < 4; ++ask) {
                const std::string name = pick();
                SCOPED_TRACE(name);
                const Found expected = SearchEveryTable(name.c_str());
                const Found found = Search(name.c_str());
                ASSERT_EQ(found.index, expected.index)
                    << "found kind " << found.kind << ", the full search " << expected.kind;
                if (expected.index >= 0) {
                    ASSERT_EQ(found.kind, expected.kind);
                }
            }
        }
    }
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
