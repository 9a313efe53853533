// Assets whose records name nothing (name offset 0): a data file whose objects, rooms, sounds,
// audio groups, texture groups, sprites, tile sets, paths, timelines and curves are so made,
// loaded through both passes, gives each table an asset without a name, and nothing on the way
// (the name getters, the search across every table) turns the missing name into a text.

#include <cstring>

#include "AnimCurveWriter.h"
#include "LoaderTestSupport.h"
#include "ObjectWriter.h"
#include "PathWriter.h"
#include "RoomWriter.h"
#include "SoundWriter.h"
#include "SpriteWriter.h"
#include "TextureWriter.h"
#include "TilesetWriter.h"
#include "TimelineWriter.h"
#include "asset/AssetKind.h"
#include "asset/AssetLookup.h"
#include "audio/AudioSound.h"
#include "lib/AnimCurve.h"
#include "runner/world/Object.h"
#include "runner/world/PathTable.h"
#include "runner/world/RoomList.h"
#include "runner/world/Timeline.h"
#include "sprite/Background.h"
#include "sprite/SpriteTable.h"
#include "sprite/TextureGroup.h"

namespace {

// Every record of the chunk (header words, a count, then record offsets) loses its name: word 0
// becomes 0.
void DropNames(std::vector<uint8_t>& image, const char* tag, size_t headerWords)
{
    const auto word = [&image](size_t at) {
        uint32_t value = 0;
        std::memcpy(&value, &image[at], 4);
        return value;
    };
    for (size_t at = 8; at + 8 <= image.size(); at += 8 + word(at + 4)) {
        if (std::memcmp(&image[at], tag, 4) != 0) continue;
        const size_t list = at + 8 + 4 * headerWords;
        const uint32_t count = word(list);
        for (uint32_t i = 0; i < count; ++i)
            if (const uint32_t record = word(list + 4 + 4 * i); record != 0) std::memset(&image[record], 0, 4);
        return;
    }
    ADD_FAILURE() << "no chunk " << tag;
}

using UnnamedAssets = LoaderTest;

TEST_F(UnnamedAssets, EveryTableHoldsItsAssetWithoutAName)
{
    PackGeneral general = TestGeneral();
    general.roomOrder = {0};
    DataFileWriter file;
    Pack_WriteGeneralInfo(file, general);
    PackObject object;
    object.name = "obj_a";
    Pack_WriteObjects(file, {object}, general.formatVersion);
    PackRoom room;
    room.name = "rm_a";
    Pack_WriteRooms(file, {room});
    PackSound sound;
    sound.name = "snd_a";
    sound.file = "a.ogg";
    sound.bytes = {'O', 'g', 'g', 'S', 2};
    Pack_WriteSounds(file, {sound}, {"audiogroup_default"});
    PackTextures textures;
    textures.groups.resize(1);
    textures.groups[0].name = "tg_a";
    PackTileset tileset;
    tileset.name = "ts_a";
    Pack_WriteTextures(file, textures);
    PackSprite sprite;
    sprite.name = "spr_a";
    Pack_WriteSprites(file, {sprite}, textures, general.majorVersion);
    Pack_WriteTilesets(file, {tileset}, textures, general.majorVersion);
    PackPath path;
    path.name = "pth_a";
    path.points = {{0, 0, 100}, {10, 0, 100}};
    Pack_WritePaths(file, {path});
    PackTimeline timeline;
    timeline.name = "tl_a";
    Pack_WriteTimelines(file, {timeline});
    PackAnimCurve curve;
    curve.name = "ac_a";
    Pack_WriteAnimCurves(file, {curve});
    std::vector<uint8_t> image = file.Finish();
    for (const char* tag : {"OBJT", "ROOM", "SOND", "AGRP", "SPRT", "BGND", "PATH", "TMLN"}) DropNames(image, tag, 0);
    for (const char* tag : {"TGIN", "ACRV"}) DropNames(image, tag, 1); // a version word first

    ASSERT_TRUE(Load(image)) << Errors();
    struct Case {
        const char* what;
        int32_t kind;
        const char* (*name)(int32_t index);
        const char* expected; // what the table's own getter gives
    };
    const Case cases[] = {
        {"object", ASSET_OBJECT, Object_GetName, ""},
        {"room", ASSET_ROOM, Room_GetName, ""},
        {"sound", ASSET_SOUND, Audio_GetSoundName, nullptr},
        {"sprite", ASSET_SPRITE, Sprite_GetName, ""},
        {"tile set", ASSET_BACKGROUND, Background_GetName, ""},
        {"path", ASSET_PATH, Path_GetName, ""},
        {"timeline", ASSET_TIMELINE, TimeLine_GetName, ""},
        {"animation curve", ASSET_ANIMCURVE, AnimCurve_GetName, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_STREQ(c.name(0), c.expected);
        const char* byKind = Asset_GetNameByTypeIndex(0, c.kind);
        EXPECT_TRUE(byKind == nullptr || *byKind == '\0') << byKind;
    }
    ASSERT_NE(TextureGroup_Get(0), nullptr);
    EXPECT_STREQ(TextureGroup_Get(0)->name, "");
    // A search that no earlier one answers indexes every name of every table.
    int32_t kind = -1;
    EXPECT_EQ(Asset_ResolveTypeAndIndex("ts_a", &kind), -1);
}

} // namespace
