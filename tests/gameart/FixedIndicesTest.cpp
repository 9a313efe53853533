// Each index the game's scripts name holds its asset: sprites 0-46 without a hole, sounds 0-12
// with two empty slots, the shaders, fonts, curve, objects and rooms; the general information and
// options the game runs with.

#include <algorithm>

#include "GameAssetsSupport.h"
#include "asset/AssetKind.h"
#include "audio/WaveImage.h"
#include "runner/data/Container.h"
#include "runner/data/GeneralInfo.h"
#include "runner/data/Options.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteTable.h"

namespace {

using FixedIndices = PackedGame;

// Pins what each numbered asset slot holds, asking two sources: the packer's description of the
// game and the runner's built-ins after the packed image is loaded. In the tables of sounds,
// shaders, fonts and objects the position is the index, so inserting or reordering an entry shifts
// all that follow; sprites carry their index explicitly. The last test reads the globals filled by
// loading and lists the chunks of the image itself.
TEST_F(FixedIndices, SpritesWithFixedIndicesHaveTheirSizeFramesAndOrigin)
{
    // The rows may stand in any order, since each gives its own index. Centred origins use
    // whole-number halves: the 37-pixel width of spr_catapault gives 18. The bars, the fade and
    // the background start at their top left corner, and spr_weapon sits at 8 of its 48 pixels.
    const struct {
        int index;
        const char* name;
        int width, height, frames, originX, originY;
    } cases[] = {
        {0, "spr_scorpion", 32, 32, 20, 16, 16},   {43, "spr_ballista", 40, 36, 20, 20, 18},
        {11, "spr_catapault", 37, 36, 20, 18, 18}, {9, "spr_onager", 44, 40, 20, 22, 20},
        {3, "spr_bar_fill", 1, 4, 1, 0, 0},        {4, "spr_bar", 1, 4, 1, 0, 0},
        {31, "spr_bar_frame", 1, 4, 1, 0, 0},      {15, "spr_fade", 64, 64, 1, 0, 0},
        {10, "spr_gold", 24, 24, 1, 12, 12},       {22, "spr_panel", 32, 48, 1, 16, 24},
        {37, "spr_score", 24, 24, 1, 12, 12},      {24, "spr_credit", 24, 24, 1, 12, 12},
        {30, "spr_loss", 640, 360, 1, 320, 180},   {35, "spr_background", 640, 321, 1, 0, 0},
        {38, "spr_title", 640, 360, 1, 320, 180},  {46, "spr_weapon", 48, 24, 9, 8, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Text(Call("sprite_get_name", R(c.index))), c.name);
        EXPECT_EQ(Real(Call("sprite_get_width", R(c.index))), c.width);
        EXPECT_EQ(Real(Call("sprite_get_height", R(c.index))), c.height);
        EXPECT_EQ(Real(Call("sprite_get_number", R(c.index))), c.frames);
        EXPECT_EQ(Real(Call("sprite_get_xoffset", R(c.index))), c.originX);
        EXPECT_EQ(Real(Call("sprite_get_yoffset", R(c.index))), c.originY);
    }
}

TEST_F(FixedIndices, TheSpriteTableHasNoHoleAndTheFadeIsOpaqueBlack)
{
    // Both the script's view and the runner's table are asked, for 47 slots in all.
    for (int index = 0; index <= 46; ++index) {
        SCOPED_TRACE(index);
        EXPECT_TRUE(Real(Call("sprite_exists", R(index))));
        EXPECT_NE(Sprite_Get(index), nullptr);
    }
    // 47 is the first index past the table, so a sprite added at the end fails here until the
    // bounds are raised.
    EXPECT_FALSE(Real(Call("sprite_exists", R(47))));

    const PackGame& game = GameAssets_Description();
    // Guards the direct access to slot 15, which a shorter list would put out of bounds.
    ASSERT_GT(game.sprites.size(), 15u);
    const PackSprite& fade = game.sprites[15];
    ASSERT_EQ(fade.frames.size(), 1u);
    // A frame holds an index into the shared image list, not pixels of its own.
    const std::vector<uint8_t>& pixels = game.textures.images[fade.frames[0]].rgba;
    ASSERT_EQ(pixels.size(), 64u * 64u * 4u);
    // Four bytes a pixel, alpha last. The first bad pixel ends the test, so a wrong picture does
    // not report thousands of failures; byte 20 would be named as pixel 5.
    for (size_t i = 0; i < pixels.size(); i += 4) {
        const bool black = pixels[i] == 0 && pixels[i + 1] == 0 && pixels[i + 2] == 0 && pixels[i + 3] == 255;
        if (!black) FAIL() << "pixel " << i / 4 << " of the fade is not opaque black";
    }
}

TEST_F(FixedIndices, SoundsZeroToTwelveWithEightAndNineEmpty)
{
    // A null name marks a slot that has to stay empty. The two empty slots keep sound_music at 10
    // and the sounds after it at 11 and 12.
    const char* const names[] = {
        "sound_scorpion_fire", "sound_title",          "sound_impact_1",    "sound_impact_2", "sound_ballista_fire",
        "sound_loss",          "sound_catapault_fire", "sound_onager_fire", nullptr,          nullptr,
        "sound_music",         "sound_impact_3",       "sound_loss_screen"};
    const PackGame& game = GameAssets_Description();
    // Fatal, because the loop below indexes the game's sounds by the length of this table.
    ASSERT_EQ(game.sounds.size(), std::size(names));
    for (size_t i = 0; i < std::size(names); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(game.sounds[i].present, names[i] != nullptr);
        // An empty slot must be absent for the scripts as well as in the description.
        EXPECT_EQ(Real(Call("audio_exists", R(double(i)))) != 0.0, names[i] != nullptr);
        // The checks below build strings from the name, which a null pointer does not allow.
        if (names[i] == nullptr) continue;
        EXPECT_EQ(game.sounds[i].name, names[i]);
        WaveImageInfo wave;
        ASSERT_TRUE(ReadWaveImage(game.sounds[i].bytes.data(), uint32_t(game.sounds[i].bytes.size()), &wave));
        EXPECT_EQ(wave.channels, 1);
        EXPECT_EQ(wave.bits, 16);
        EXPECT_EQ(wave.sampleRate, 22050);
        if (i == 10) {
            // Mono 16-bit samples take two bytes each, so 8 seconds are 8 * 22050 * 2 = 352,800
            // bytes. A change of rate, depth or channels changes this figure too.
            EXPECT_EQ(wave.size, 8u * 22050u * 2u) << "the music loops every 8 seconds";
        }
        // The lookup runs the other way here, from name to index, so a second asset of the same
        // name in front of this one would show.
        EXPECT_EQ(Real(Call("asset_get_index", S(names[i]))), double(i));
        EXPECT_EQ(Real(Call("asset_get_type", S(names[i]))), ASSET_SOUND);
    }
}

TEST_F(FixedIndices, ShadersFontsAndTheWalkCurve)
{
    // Position is the index again: shd_hit_flash is 0 and shd_highlight is 5.
    const char* const shaders[] = {"shd_hit_flash",
                                   "__typeset_shader_standard",
                                   "__typeset_shader_bake_shadow",
                                   "__typeset_shader_bake_outline_8dir_2px",
                                   "__typeset_shader_bake_outline_4dir",
                                   "shd_highlight",
                                   "__typeset_shader_msdf",
                                   "__typeset_shader_bake_outline_8dir"};
    const PackGame& game = GameAssets_Description();
    ASSERT_EQ(game.shaders.size(), std::size(shaders));
    for (size_t i = 0; i < std::size(shaders); ++i) {
        SCOPED_TRACE(shaders[i]);
        EXPECT_EQ(Text(Call("shader_get_name", R(double(i)))), shaders[i]);
        // Both stages compiled by the packer.
        EXPECT_FALSE(game.shaders[i].vertexFailure.has_value());
        // A stage passes only if no failure was recorded and its blob has bytes; either check
        // alone would miss the other case.
        EXPECT_FALSE(game.shaders[i].pixelFailure.has_value());
        EXPECT_FALSE(game.shaders[i].vertexBlob.empty());
        EXPECT_FALSE(game.shaders[i].pixelBlob.empty());
    }

    // The row number is the font's index, and the size is compared exactly, without a tolerance.
    const struct {
        const char* name;
        double size;
        bool bold;
    } fonts[] = {{"typeset_fallback_font", 12, false},
                 {"fnt_regular", 12, true},
                 {"fnt_regular_small", 9, false},
                 {"fnt_title", 20, true}};
    ASSERT_EQ(game.fonts.size(), std::size(fonts));
    for (size_t i = 0; i < std::size(fonts); ++i) {
        SCOPED_TRACE(fonts[i].name);
        EXPECT_EQ(game.fonts[i].family, "DejaVu Sans");
        EXPECT_EQ(Text(Call("font_get_name", R(double(i)))), fonts[i].name);
        EXPECT_EQ(Real(Call("font_get_size", R(double(i)))), fonts[i].size);
        EXPECT_EQ(Real(Call("font_get_bold", R(double(i)))) != 0.0, fonts[i].bold);
    }

    // A sway of 6 degrees either way over one cycle, back to upright at its ends.
    const TestValue curve = Call("animcurve_get", R(0));
    // The channel is found by its name within the curve at index 0, so the order of channels does
    // not matter here.
    const TestValue walk = Call("animcurve_get_channel", curve, S("walk"));
    // The quarter points of one cycle. Equal values at 0.0 and 1.0 let the walk repeat without a
    // jump.
    const struct {
        double position, angle;
    } sway[] = {{0.0, 0.0}, {0.25, 6.0}, {0.5, 0.0}, {0.75, -6.0}, {1.0, 0.0}};
    for (const auto& point : sway) {
        SCOPED_TRACE(point.position);
        EXPECT_NEAR(Real(Call("animcurve_channel_evaluate", walk, R(point.position))), point.angle, 1e-4);
    }
    // The five points above say nothing about the curve between them, so 201 samples, 0.005 apart,
    // look for an overshoot. The absolute value covers both directions, and the bound allows the
    // same 1e-4 as the points do.
    double widest = 0.0;
    for (int k = 0; k <= 200; ++k)
        widest = std::max(widest, std::abs(Real(Call("animcurve_channel_evaluate", walk, R(k / 200.0)))));
    EXPECT_LE(widest, 6.0 + 1e-4);
}

TEST_F(FixedIndices, ObjectsAndRooms)
{
    // These positions are the object numbers used further down: 2 is obj_button, 7 is obj_player,
    // 8 is obj_title_controller.
    const char* const objects[] = {"obj_controller",      "obj_ui_controller", "obj_button",
                                   "obj_camera",          "obj_enemy",         "obj_projectile",
                                   "obj_tower",           "obj_player",        "obj_title_controller",
                                   "obj_loss_controller", "obj_background",    "obj_arrow"};
    for (size_t i = 0; i < std::size(objects); ++i) {
        SCOPED_TRACE(objects[i]);
        EXPECT_EQ(Text(Call("object_get_name", R(double(i)))), objects[i]);
        EXPECT_EQ(Real(Call("asset_get_index", S(objects[i]))), double(i));
    }
    // The shop button draws the sprite its object gives it.
    EXPECT_EQ(Real(Call("object_get_sprite", R(2))), Real(Call("asset_get_index", S("spr_button"))));

    // The weapon draws the sprite its object gives it, in front of the towers.
    EXPECT_EQ(Real(Call("object_get_sprite", R(7))), Real(Call("asset_get_index", S("spr_weapon"))));

    // The title starts the game; the game room and the loss room follow it.
    EXPECT_EQ(Text(Call("room_get_name", R(0))), "rm_title");
    EXPECT_EQ(Text(Call("room_get_name", R(1))), "rm_game");
    EXPECT_EQ(Text(Call("room_get_name", R(2))), "rm_loss");
    const PackGame& game = GameAssets_Description();
    // The order is a list of room indices, separate from the room table, so both the names above
    // and this list have to agree.
    EXPECT_EQ(game.general.roomOrder, (std::vector<uint32_t>{0, 1, 2}));
    // Fatal, because the placements below index rooms 0 to 2 directly.
    ASSERT_EQ(game.rooms.size(), 3u);
    for (size_t i = 0; i < game.rooms.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(game.rooms[i].width, 640);
        EXPECT_EQ(game.rooms[i].height, 360);
    }
    // True if at least one instance in the room has the object; how many there are and where they
    // stand is not checked.
    const auto places = [&](size_t room, int32_t object) {
        const auto& placed = game.rooms[room].instances;
        return std::any_of(placed.begin(), placed.end(), [&](const auto& i) { return i.objectIndex == object; });
    };
    // The object numbers follow the table of names above: 0 is obj_controller, 9 is
    // obj_loss_controller and 10 is obj_background.
    const struct {
        size_t room;
        int32_t object;
        const char* what;
    } placements[] = {{0, 8, "the title room places the title controller"},
                      {1, 0, "the game room places the controller"},
                      {1, 7, "the game room places the weapon"},
                      {1, 10, "the game room places the backdrop"},
                      {2, 9, "the loss room places the loss controller"}};
    for (const auto& placement : placements) EXPECT_TRUE(places(placement.room, placement.object)) << placement.what;
    // No placed instance may have an id above the recorded last one. A missing last id counts as
    // 0, so any placed instance with a nonzero id then fails, and a negative id turns into a huge
    // unsigned number and fails as well.
    for (const auto& room : game.rooms)
        for (const auto& instance : room.instances) EXPECT_LE(uint32_t(instance.id), game.general.lastInstanceId.value_or(0));
}

TEST_F(FixedIndices, TheGameRunsAtSixtyWithAllFeaturesTheCursorAndItsAudioGroups)
{
    EXPECT_EQ(g_GeneralInfo.gameSpeed, 60.0f);
    EXPECT_EQ(g_GeneralInfo.majorVersion, 2);
    // All 64 bits set, so no feature test against the mask can come out as off.
    EXPECT_EQ(g_GeneralInfo.featureMask, ~uint64_t(0));
    EXPECT_STREQ(g_GeneralInfo.displayName, "Lane Defence");
    // The flag and the option are stored in different places, and both have to be on.
    EXPECT_NE(g_GeneralInfo.flags & GENERAL_FLAG_SHOW_CURSOR, 0u) << "without both the pointer is hidden";
    EXPECT_TRUE(g_Options.showCursor);
    EXPECT_TRUE(g_Options.audioGroups);

    // The options come before the audio groups, whose reader needs to know that groups are on.
    const std::vector<uint8_t>& image = GameAssets_Image();
    std::vector<ChunkHeader> chunks;
    std::string error;
    // The list function takes a mutable pointer, hence the cast on the shared constant image.
    ASSERT_TRUE(Container_List({const_cast<uint8_t*>(image.data()), image.size()}, &chunks, &error)) << error;
    // The parameter accepts only a four-letter tag with its terminator. The result is the position
    // of the first chunk with that tag, or -1 if there is none.
    const auto at = [&](const char(&tag)[5]) {
        for (size_t i = 0; i < chunks.size(); ++i)
            if (chunks[i].tag == Chunk_Tag(tag)) return int(i);
        return -1;
    };
    // Presence comes first: a missing OPTN would give -1, which is less than any position and
    // would pass the order check below.
    ASSERT_GE(at("OPTN"), 0);
    ASSERT_GE(at("AGRP"), 0);
    EXPECT_LT(at("OPTN"), at("AGRP"));
}

} // namespace
