/*
 * Draws tiny PNG files into a temporary folder, describes sprites, tilesets or objects that use
 * them in a game.json, and checks what GameDescription_Load makes of it. The pictures have few
 * opaque pixels at known places, so boxes and mask bytes can be worked out by hand. Two of the
 * tests also pass the loaded game to Pack_Build, to show that the result can be written. Refused
 * descriptions must fail the load with a message where that is checked, and not just yield an
 * empty sprite.
 */
#include "SpriteWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../support/ClaimingPng.h"
#include "GameDescription.h"
#include "Pack.h"
#include "sprite/WritePNG.h"

namespace {

// The images are made afresh for each test in a folder named after it; a test adds its own
// game.json, and further images if it needs them.
class SpriteFolder : public testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::filesystem::temp_directory_path() /
                   ("pack_sprites_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        // Opaque pixels only at (f + 1, 2) of each 5 x 4 frame f.
        for (int f = 0; f < 3; ++f)
            WritePng("f" + std::to_string(f) + ".png", 5, 4, [f](int x, int y) { return x == f + 1 && y == 2; });
        // Three 5-pixel frames side by side, each with one opaque pixel at (2, 1): x is 2, 7 and
        // 12 in the strip.
        WritePng("strip.png", 15, 4, [](int x, int y) { return x % 5 == 2 && y == 1; });
        // One pixel wider than the f images, for the case of frames that differ in size.
        WritePng("odd.png", 6, 4, [](int, int) { return true; });
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    // The callback says for each pixel whether it is opaque. Only the alpha byte, the fourth of
    // each RGBA pixel, is set; the colour stays 0, so boxes and masks here can come from alpha
    // alone.
    template <class Opaque>
    void WritePng(const std::string& name, int width, int height, Opaque opaque)
    {
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[(size_t(y) * size_t(width) + size_t(x)) * 4 + 3] = opaque(x, y) ? 255 : 0;
        std::vector<uint8_t> png;
        // ASSERT_TRUE returns from this helper only, which must therefore return void. A fatal
        // failure during SetUp also keeps the test body from running.
        ASSERT_TRUE(WritePNG_ToMemory(pixels.data(), width, height, &png));
        std::ofstream(m_folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
    bool Load(const std::string& sprites, PackGame* game, std::string* error)
    {
        // The closing brace is added here, so the argument must be a complete JSON list.
        std::ofstream(m_folder / "game.json")
            << R"({"name": "sprites", "majorVersion": 2, "sprites": )" << sprites << "}";
        return GameDescription_Load((m_folder / "game.json").string(), game, error);
    }

    std::filesystem::path m_folder;
};

// Covers both sources of frames, separate files and a strip, with an empty slot between them.
TEST_F(SpriteFolder, FramesAndStripsBecomeImagesWithBoxesAndMasks)
{
    PackGame game;
    std::string error;
    ASSERT_TRUE(Load(R"([{"name": "spr_dot", "frames": ["f0.png", "f1.png", "f2.png"], "origin": [2, 2],
                          "collision": "precise", "speedType": "perGameFrame", "playbackSpeed": 2,
                          "nineSlice": {"left": 1, "tileModes": ["stretch", "repeat", "mirror", "blankRepeat", "hide"]}},
                         null,
                         {"name": "spr_strip", "strip": {"file": "strip.png", "frames": 3}, "separateMasks": false,
                          "bbox": {"mode": "manual", "rect": [-3, 0, 9, 2]}, "collision": "precise"}])",
                     &game, &error))
        << error;
    ASSERT_EQ(game.sprites.size(), 3u);
    const PackSprite& dot = game.sprites[0];
    EXPECT_EQ(dot.frames.size(), 3u);
    EXPECT_EQ(dot.width, 5);
    EXPECT_EQ(dot.height, 4);
    // Left, top, right and bottom, the last two inclusive. The frames' pixels at (1, 2), (2, 2)
    // and (3, 2) together span x 1 to 3 in row 2.
    EXPECT_EQ(dot.box, (std::array<int32_t, 4>{1, 2, 3, 2}));
    // One mask per frame here, as "separateMasks" is not given; the strip below turns it off and
    // gets a single one.
    ASSERT_EQ(dot.masks.size(), 3u);
    // Row 2 of frame 1: the pixel at x = 2, the highest bit first.
    EXPECT_EQ(dot.masks[1][2], 0x20);
    EXPECT_EQ(dot.playbackSpeedType, 1u);
    ASSERT_TRUE(dot.nineSlice.has_value());
    EXPECT_EQ(dot.nineSlice->tileModes[4], NINE_SLICE_HIDE);
    EXPECT_FALSE(game.sprites[1].present);
    const PackSprite& strip = game.sprites[2];
    EXPECT_EQ(strip.frames.size(), 3u);
    // The strip's 15 pixels divided by its 3 frames.
    EXPECT_EQ(strip.width, 5);
    // The manual box is kept inside the image; the one mask is every frame's.
    EXPECT_EQ(strip.box, (std::array<int32_t, 4>{0, 0, 4, 2}));
    ASSERT_EQ(strip.masks.size(), 1u);
    // Five pixels fit in one byte, so a row is one byte and index 1 is row 1. The pixel at x = 2
    // is the third bit from the top, 0x20.
    EXPECT_EQ(strip.masks[0][1], 0x20);
    // Three images for each of the two sprites; the empty slot adds none.
    EXPECT_EQ(game.textures.images.size(), 6u);
    EXPECT_FALSE(Pack_Build(game, {}).empty());
}

TEST_F(SpriteFolder, RefusesWhatNoSpriteCanBe)
{
    // Each entry breaks a rule: a missing name, no frames, two sources of frames, 15 pixels not
    // divisible by 4, frames of unequal size, an absent file, an unknown shape, a manual box
    // without its rectangle, tile modes just outside 0 to 4 on either side, and an unknown key.
    const char* bad[] = {
        R"([{"frames": ["f0.png"]}])",
        R"([{"name": "s"}])",
        R"([{"name": "s", "frames": ["f0.png"], "strip": {"file": "strip.png", "frames": 3}}])",
        R"([{"name": "s", "strip": {"file": "strip.png", "frames": 4}}])",
        R"([{"name": "s", "frames": ["f0.png", "odd.png"]}])",
        R"([{"name": "s", "frames": ["missing.png"]}])",
        R"([{"name": "s", "frames": ["f0.png"], "collision": "ellipse"}])",
        R"([{"name": "s", "frames": ["f0.png"], "bbox": {"mode": "manual"}}])",
        R"([{"name": "s", "frames": ["f0.png"], "nineSlice": {"tileModes": [0, 1, 2, 3, 5]}}])",
        R"([{"name": "s", "frames": ["f0.png"], "nineSlice": {"tileModes": [0, 1, 2, 3, -1]}}])",
        R"([{"name": "s", "frames": ["f0.png"], "unknown": 1}])",
    };
    for (const char* sprites : bad) {
        PackGame game;
        std::string error;
        EXPECT_FALSE(Load(sprites, &game, &error)) << sprites;
        EXPECT_FALSE(error.empty()) << sprites;
    }
}

TEST_F(SpriteFolder, AnImageWhoseHeaderBreaksTheSizeRuleIsRefusedWithItsNameBeforeAllocating)
{
    // A 1 x 1 image claiming 100,000 a side: the reader would ask for 40 GB before its own check.
    const std::vector<uint8_t> claiming = TestPng_ClaimingSize(100000, 100000);
    std::ofstream(m_folder / "huge.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(claiming.data()), std::streamsize(claiming.size()));
    // One pixel over the limit on one side only. The area is small, so a check of the total size
    // alone would let it through.
    const std::vector<uint8_t> wide = TestPng_ClaimingSize(16385, 1);
    std::ofstream(m_folder / "wide.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(wide.data()), std::streamsize(wide.size()));
    struct Case {
        const char* sprites;
        const char* message;
    };
    // One case goes through "frames" and the other through "strip", so both ways of reading an
    // image have to apply the limit.
    const Case cases[] = {
        {R"([{"name": "s", "frames": ["huge.png"]}])",
         "huge.png claims 100000 x 100000 pixels, more than the 16384 a side an image may have"},
        {R"([{"name": "s", "strip": {"file": "wide.png", "frames": 1}}])",
         "wide.png claims 16385 x 1 pixels, more than the 16384 a side an image may have"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sprites);
        PackGame game;
        std::string error;
        EXPECT_FALSE(Load(c.sprites, &game, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

} // namespace

namespace {

// "tiles" may be a count or a list. The count 3 stands for the ids 0, 1, 2; a list holds every
// frame of every tile, so four ids at two frames per tile make two tiles.
TEST_F(SpriteFolder, TilesetsTakeAnImageAndTheirTileIds)
{
    std::ofstream(m_folder / "game.json") << R"({"name": "tiles", "majorVersion": 2, "tilesets": [
        {"name": "ts_a", "image": "strip.png", "tileWidth": 5, "tileHeight": 4, "columns": 3, "tiles": 3},
        null,
        {"name": "ts_b", "image": "strip.png", "framesPerTile": 2, "tiles": [0, 1, 2, 0], "frameTime": 100000}]})";
    PackGame game;
    std::string error;
    ASSERT_TRUE(GameDescription_Load((m_folder / "game.json").string(), &game, &error)) << error;
    ASSERT_EQ(game.tilesets.size(), 3u);
    EXPECT_EQ(game.tilesets[0].tiles.tileCount, 3);
    EXPECT_EQ(game.tilesets[0].tileIds, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_FALSE(game.tilesets[1].present);
    EXPECT_EQ(game.tilesets[2].tiles.tileCount, 2);
    EXPECT_EQ(game.tilesets[2].tiles.frameTime, 100000u);
    // Both tilesets name strip.png, yet each adds an image of its own.
    EXPECT_EQ(game.textures.images.size(), 2u);
    EXPECT_FALSE(Pack_Build(game, {}).empty());

    // In turn: three ids that do not fill tiles of two frames, a missing name, an image file that
    // is absent, and a negative count.
    for (const char* bad : {R"([{"name": "t", "framesPerTile": 2, "tiles": [0, 1, 2]}])", R"([{"image": "strip.png"}])",
                            R"([{"name": "t", "image": "missing.png"}])", R"([{"name": "t", "tiles": -1}])"}) {
        std::ofstream(m_folder / "game.json") << R"({"name": "tiles", "tilesets": )" << bad << "}";
        EXPECT_FALSE(GameDescription_Load((m_folder / "game.json").string(), &game, &error)) << bad;
    }
}

} // namespace

namespace {

// The objects stand before the sprites in the JSON, so names have to resolve whatever the order of
// the keys. "spr_b" becomes index 1 and "spr_a" index 0, while a number, -1 included, is kept as
// it is.
TEST_F(SpriteFolder, ObjectsNameTheirSpritesAndMasks)
{
    std::ofstream(m_folder / "game.json") << R"({"name": "named", "objects": [
        {"name": "obj_a", "sprite": "spr_b", "mask": "spr_a"}, {"name": "obj_b", "sprite": 1, "mask": -1}],
        "sprites": [{"name": "spr_a", "frames": ["f0.png"]}, {"name": "spr_b", "frames": ["f1.png"]}]})";
    PackGame game;
    std::string error;
    ASSERT_TRUE(GameDescription_Load((m_folder / "game.json").string(), &game, &error)) << error;
    EXPECT_EQ(game.objects[0].sprite, 1);
    EXPECT_EQ(game.objects[0].mask, 0);
    EXPECT_EQ(game.objects[1].sprite, 1);
    EXPECT_EQ(game.objects[1].mask, -1);
    // No sprite is called spr_c, so the load must fail and name the object's key instead of
    // leaving the object without a sprite.
    std::ofstream(m_folder / "game.json") << R"({"name": "named", "objects": [{"name": "obj_a", "sprite": "spr_c"}],
        "sprites": [{"name": "spr_a", "frames": ["f0.png"]}]})";
    EXPECT_FALSE(GameDescription_Load((m_folder / "game.json").string(), &game, &error));
    EXPECT_NE(error.find("objects[0].sprite"), std::string::npos) << error;
}

} // namespace
