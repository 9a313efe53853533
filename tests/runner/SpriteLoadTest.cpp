// Sprites and tile sets described in game.json, packed and read back by the loader's own passes:
// the table, the names objects give, the frames' texture entries and what instances ask.

#include "sprite/SpriteTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "GameDescription.h"
#include "LoaderTestSupport.h"
#include "Pack.h"
#include "runner/world/Object.h"
#include "sprite/Background.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteQuery.h"
#include "sprite/WritePNG.h"

namespace {

// Both tests go from JSON text through the loader's passes. The tables they fill belong to the
// process, not to the fixture, so they are emptied between tests.
class SpriteLoad : public LoaderTest {
protected:
    void TearDown() override
    {
        Sprite_Reset();
        Background_Shutdown();
        // remove_all on a folder that was never made returns without an error, which matters for
        // the test that parses only strings and writes no files.
        std::filesystem::remove_all(m_folder);
        LoaderTest::TearDown();
    }

    void WritePng(const std::string& name, int width, int height)
    {
        // The buffer starts all zero, so only the fourth byte of a pixel, its alpha, needs
        // writing. For a width of 16, columns 4 to 7 and 12 to 15 become opaque, which gives both
        // 8-wide frames of the strip the same shape.
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
        // Opaque in the right half of every 8 columns.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[(size_t(y) * size_t(width) + size_t(x)) * 4 + 3] = x % 8 >= 4 ? 255 : 0;
        std::vector<uint8_t> png;
        // A failed ASSERT leaves only this helper: the file is not written, and the calling test
        // runs on until its load fails.
        ASSERT_TRUE(WritePNG_ToMemory(pixels.data(), width, height, &png));
        std::ofstream(m_folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }

    // Named after the running test, so tests run side by side in separate processes do not share
    // files. gtest has set the current test before it constructs the fixture.
    const std::filesystem::path m_folder = std::filesystem::temp_directory_path() /
                                           ("sprt_" +
                                            std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
};

TEST_F(SpriteLoad, APackedGamesSpritesAndTileSetsLoad)
{
    std::filesystem::create_directories(m_folder);
    WritePng("tower.png", 16, 12);
    WritePng("tiles.png", 32, 16);
    // The null keeps sprite slot 0 empty and puts spr_tower in slot 1. The 16-wide strip cut into
    // 2 frames gives frames of 8 x 12, and the 32 x 16 image gives 4 columns by 2 rows, 8 tiles.
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is loaded.
    std::ofstream(m_folder / "game.json") << R"({"name": "sprites", "majorVersion": 2,
        "objects": [{"name": "obj_tower", "sprite": "spr_tower"}],
        "sprites": [null, {"name": "spr_tower", "strip": {"file": "tower.png", "frames": 2}, "origin": [4, 6],
                           "collision": "precise", "playbackSpeed": 8, "speedType": "perGameFrame"}],
        "tilesets": [{"name": "ts_field", "image": "tiles.png", "tileWidth": 8, "tileHeight": 8, "columns": 4, "tiles": 8}],
        "rooms": [{"name": "rm_field", "backgrounds": [{"visible": true, "index": "ts_field"}],
                   "tiles": [{"background": "ts_field", "width": 8, "height": 8}, {"background": 0}]}]})";
    PackGame game;
    std::string error;
    ASSERT_TRUE(GameDescription_Load((m_folder / "game.json").string(), &game, &error)) << error;
    // Rooms name their tile sets, numbers still taken.
    ASSERT_EQ(game.rooms.size(), 1u);
    // The first two references were names and became index 0; the third was already the number 0.
    EXPECT_EQ(game.rooms[0].backgrounds[0].index, 0);
    EXPECT_EQ(game.rooms[0].tiles[0].background, 0);
    EXPECT_EQ(game.rooms[0].tiles[1].background, 0);
    ASSERT_TRUE(Load(Pack_Build(game, {}))) << Errors();

    // The null entry counts as a slot without a sprite in it.
    EXPECT_EQ(Sprite_SlotCount(), 2);
    EXPECT_FALSE(Sprite_Exists(0));
    ASSERT_EQ(Sprite_Find("spr_tower"), 1);
    EXPECT_EQ(Object_Find(0)->m_spriteIndex, 1);
    const CSprite* tower = Sprite_Get(1);
    ASSERT_EQ(tower->m_frameCount, 2);
    EXPECT_NE(tower->m_entries[0], nullptr);
    EXPECT_NE(tower->m_entries[1], nullptr);
    // Each 8 x 12 frame is opaque in its right half.
    EXPECT_EQ(tower->m_bbox.left, 4);
    // The right edge is inclusive: columns 4 to 7 are four opaque columns.
    EXPECT_EQ(tower->m_bbox.right, 7);
    // Frame 1 begins at column 8 of the strip, so its column 4 is strip column 12 (12 % 8 = 4,
    // opaque) and its column 3 is strip column 11 (transparent).
    EXPECT_TRUE(tower->MaskBit(4, 0, tower->GetMask(1)));
    EXPECT_FALSE(tower->MaskBit(3, 0, tower->GetMask(1)));

    SpriteFacts facts;
    ASSERT_TRUE(SpriteQuery_Get(1, &facts));
    EXPECT_EQ(facts.frameCount, 2);
    EXPECT_EQ(facts.width, 8);
    EXPECT_EQ(facts.xorigin, 4);
    EXPECT_EQ(facts.playbackSpeed, 8.0f);
    EXPECT_EQ(facts.playbackSpeedType, 1);
    EXPECT_FALSE(SpriteQuery_Get(0, &facts));

    ASSERT_EQ(Background_Count(), 1);
    EXPECT_STREQ(Background_GetName(0), "ts_field");
    EXPECT_EQ(Background_Get(0)->GetWidth(), 32);
    EXPECT_EQ(Background_Get(0)->m_tileCount, 8);
}

TEST_F(SpriteLoad, AnUnknownNameIsRefusedWithItsKey)
{
    const struct {
        const char* json;
        const char* where;
    } cases[] = {
        {R"({"name": "g", "objects": [{"name": "obj", "mask": "spr_none"}]})", "objects[0].mask"},
        {R"({"name": "g", "rooms": [{"name": "rm", "backgrounds": [{"index": "ts_none"}]}]})",
         "rooms[0].backgrounds[0].index"},
        {R"({"name": "g", "rooms": [{"name": "rm", "tiles": [{"background": "ts_none"}]}]})",
         "rooms[0].tiles[0].background"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        PackGame game;
        std::string error;
        EXPECT_FALSE(GameDescription_Parse(c.json, &game, &error));
        // Only the path of the offending key is looked for, so the rest of the message may be
        // reworded freely.
        EXPECT_NE(error.find(c.where), std::string::npos) << error;
    }
}

} // namespace
