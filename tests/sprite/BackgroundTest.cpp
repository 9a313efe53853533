// The tile sets from the packer through the BGND reader: both versions, empty slots, textures,
// tile ids, and what the reader refuses.
#include "sprite/Background.h"

#include <gtest/gtest.h>

#include "DataFileWriter.h"
#include "GfxTestCommon.h"
#include "SpriteTestSupport.h"
#include "TextureTestSupport.h"
#include "TilesetWriter.h"
#include "runner/data/format/ContainerFormat.h"
#include "sprite/TexturePageEntry.h"

#include <cstring>

namespace {

class Backgrounds : public ::testing::Test {
protected:
    void SetUp() override
    {
        GfxTest_WirePages();
        TextureTest_Reset();
        Background_Shutdown();
    }
    void TearDown() override
    {
        Background_Shutdown();
        TextureTest_Reset();
    }

    // Three tile sets (the second slot empty) on a data file of that major version.
    std::vector<uint8_t> Pack(int32_t majorVersion, uint32_t version)
    {
        PackTextures textures;
        textures.images.push_back(
            TextureTest_Image("tiles", "default", 32, 16, [](int32_t, int32_t) { return 0xFF00FF00u; }));
        std::vector<PackTileset> sets(3);
        sets[0].name = "ts_ground";
        sets[0].hasImage = true;
        sets[0].image = 0;
        sets[0].version = version;
        sets[0].tiles = BackgroundTilesRecord{8, 8, 2, 2, 4, 2, 3, 0};
        sets[0].tiles.frameTime = 250000;
        sets[0].tileIds = {0, 1, 1, 2, 2, 0};
        sets[1].present = false;
        sets[2].name = "ts_blank";
        std::string error;
        EXPECT_TRUE(Pack_LayOutTextures(&textures, &error)) << error;
        DataFileWriter file;
        Pack_WriteTextures(file, textures);
        Pack_WriteTilesets(file, sets, textures, majorVersion);
        return file.Finish();
    }
};

TEST_F(Backgrounds, VersionsRoundTrip)
{
    struct Case {
        int32_t major;
        uint32_t version;
        bool tiles;
    };
    for (const Case& c : {Case{2, 2, true}, Case{2, 1, false}, Case{1, 2, false}}) {
        SCOPED_TRACE(::testing::Message() << "major " << c.major << " version " << c.version);
        SetUp();
        std::vector<uint8_t> image = Pack(c.major, c.version);
        std::string error;
        ASSERT_TRUE(SpriteTest_Load(&image, CHUNK_BGND, BGND_Load, c.major, &error)) << error;
        ASSERT_EQ(Background_Count(), 3);
        const CBackground* ground = Background_Get(0);
        ASSERT_NE(ground, nullptr);
        EXPECT_STREQ(Background_GetName(0), "ts_ground");
        EXPECT_EQ(ground->GetWidth(), 32);
        EXPECT_EQ(ground->GetHeight(), 16);
        EXPECT_EQ(ground->GetTexture(), int64_t(reinterpret_cast<intptr_t>(TPAG_Get(0))));
        EXPECT_EQ(ground->m_tileWidth, c.tiles ? 8 : 0);
        EXPECT_EQ(ground->m_tileCount, c.tiles ? 3 : 0);
        EXPECT_EQ(ground->m_frameTime, c.tiles ? 250000u : 0u);
        EXPECT_EQ(ground->TileId(1, 1), c.tiles ? 2u : 0u);
        EXPECT_EQ(ground->TileId(3, 0), 0u);
        EXPECT_EQ(Background_Get(1), nullptr);
        EXPECT_STREQ(Background_GetName(1), "<undefined>");
        EXPECT_STREQ(Background_GetName(3), "<undefined>");
        // Without an image: no size, and the texture id of none.
        EXPECT_EQ(Background_Get(2)->GetWidth(), 0);
        EXPECT_EQ(Background_Get(2)->GetTexture(), -1);
    }
}

TEST_F(Backgrounds, DamagedRecordsFailTheLoad)
{
    // Words from the record's start: +16 the image, +44 the frames per tile, +48 the tile count.
    struct Word {
        int32_t at; // -1: the table's offset of the record
        uint32_t value;
    };
    struct Case {
        const char* what;
        std::vector<Word> words;
        const char* error; // null: any reason
    };
    const Case cases[] = {
        {"record outside the chunk", {{-1, 0xFFFFFF00u}}, nullptr},
        {"unknown image", {{16, 4321u}}, nullptr},
        {"tile ids past the chunk", {{48, 0x10000000u}}, nullptr},
        {"negative tile count", {{48, 0xFFFFFFFFu}}, nullptr},
        // No tile-id bytes are needed for tiles of no frames, so no byte count catches it.
        {"tiles of no frames", {{44, 0u}, {48, 1560346368u}}, "background 0: 1560346368 tiles of 0 frames"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        std::vector<uint8_t> image = Pack(2, 2);
        const size_t data = SpriteTest_ChunkData(image, CHUNK_BGND);
        uint32_t record;
        std::memcpy(&record, &image[data + 4], 4);
        for (const Word& word : c.words) {
            const size_t at = word.at < 0 ? data + 4 : record + size_t(word.at);
            std::memcpy(&image[at], &word.value, 4);
        }
        std::string error;
        EXPECT_FALSE(SpriteTest_Load(&image, CHUNK_BGND, BGND_Load, 2, &error));
        if (c.error != nullptr)
            EXPECT_EQ(error, c.error);
        else
            EXPECT_FALSE(error.empty());
        EXPECT_EQ(Background_Count(), 0);
    }
}

} // namespace
