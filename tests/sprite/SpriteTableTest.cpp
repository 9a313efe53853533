// The sprites chunk from the packer through its reader: every record form and version, masks per
// frame and shared, empty slots, names, and what the reader refuses.
#include "sprite/SpriteTable.h"

#include <gtest/gtest.h>

#include "DataFileWriter.h"
#include "GfxTestCommon.h"
#include "SpriteTestSupport.h"
#include "SpriteWriter.h"
#include "TextureTestSupport.h"
#include "runner/data/format/ContainerFormat.h"
#include "sprite/Sprite.h"
#include "sprite/TexturePageEntry.h"

#include <cstring>

namespace {

// A disc of radius 3 around (cx, 4) on a 12 x 9 frame, transparent elsewhere.
uint32_t Disc(int32_t x, int32_t y, int32_t cx)
{
    // The edge counts as inside: 3 across and 0 down gives 9, while 3 across and 1 down gives 10
    // and is out. So the disc spans cx - 3 to cx + 3, and rows 1 to 7.
    const int32_t dx = x - cx, dy = y - 4;
    return dx * dx + dy * dy <= 9 ? 0xFF2080F0u : 0x00FFFFFFu;
}

// Sends sprites the whole way round: Sprite builds the packer's input and its images, Pack turns
// them into a data-file image, and Load runs the reader over it. Poke and Peek change and read
// words in between, to damage a packed record.
class SpriteTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tests that loop over cases call this again for each one, so it must leave both tables
        // empty whatever the last case loaded.
        GfxTest_WirePages();
        TextureTest_Reset();
        Sprite_Reset();
    }
    void TearDown() override
    {
        Sprite_Reset();
        TextureTest_Reset();
    }

    // A sprite of frames discs centred at 4, 5, 6, ...
    PackSprite Sprite(const std::string& name, int32_t frames)
    {
        PackSprite sprite;
        sprite.name = name;
        sprite.width = 12;
        sprite.height = 9;
        sprite.originX = 6;
        sprite.originY = 4;
        sprite.collisionKind = SPRITE_RECORD_PRECISE;
        for (int32_t f = 0; f < frames; ++f) {
            // The frame number is added to the name, so each image has its own. The centre moves
            // one pixel right per frame, which gives every frame a different mask.
            m_textures.images.push_back(TextureTest_Image(name + std::to_string(f), "default", 12, 9,
                                                          [&](int32_t x, int32_t y) { return Disc(x, y, 4 + f); }));
            // Frames refer to images by their place in the shared list, so the list may only grow
            // while sprites are being made.
            sprite.frames.push_back(m_textures.images.size() - 1);
        }
        return sprite;
    }

    // Packs the textures and sprites; the image stays for the test's reads.
    void Pack(std::vector<PackSprite>* sprites, int32_t majorVersion)
    {
        std::string error;
        // Comes first: preparing the sprites and writing both chunks take the laid-out textures as
        // their input.
        ASSERT_TRUE(Pack_LayOutTextures(&m_textures, &error)) << error;
        Pack_PrepareSprites(sprites, m_textures);
        DataFileWriter file;
        Pack_WriteTextures(file, m_textures);
        Pack_WriteSprites(file, *sprites, m_textures, majorVersion);
        m_image = file.Finish();
        // Remembered because the reader has to be told the version the image was packed for.
        m_major = majorVersion;
    }

    bool Load(std::string* error) { return SpriteTest_Load(&m_image, CHUNK_SPRT, SPRT_Load, m_major, error); }
    // Offset of the chunk's data within the image, fit for Peek and Poke, which count from the
    // image's start.
    size_t ChunkData() const { return SpriteTest_ChunkData(m_image, CHUNK_SPRT); }

    // Copied byte by byte, as an offset need not be aligned for a 32-bit word.
    void Poke(size_t at, uint32_t value) { std::memcpy(&m_image[at], &value, 4); }
    uint32_t Peek(size_t at) const
    {
        uint32_t value;
        std::memcpy(&value, &m_image[at], 4);
        return value;
    }

    PackTextures m_textures;
    std::vector<uint8_t> m_image;
    int32_t m_major = 2;
};

TEST_F(SpriteTable, EveryFormAndVersionRoundTrips)
{
    struct Case {
        bool extended;
        int32_t version;
        int32_t major;
        // What the reader keeps of them.
        bool frames;
        bool playback;
        bool nineSlice;
    };
    // An extended record keeps its playback speed from version 1 on and its nine-slice only in
    // version 3. Read as major 1 it yields the basic fields and no frames, while a plain record
    // yields frames under both majors.
    const Case cases[] = {
        {true, 3, 2, true, true, true},    {true, 2, 2, true, true, false},   {true, 1, 2, true, true, false},
        {true, 3, 1, false, false, false}, {false, 0, 1, true, false, false}, {false, 0, 2, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "extended " << c.extended << " version " << c.version << " major " << c.major);
        SetUp();
        // Emptied so the frames of each case are images 0 to 2 again; the entry check below counts
        // on that.
        m_textures = PackTextures{};
        std::vector<PackSprite> sprites{Sprite("spr_ball", 3)};
        sprites[0].extended = c.extended;
        sprites[0].version = c.version;
        // Unlike the defaults of 30 and type 0, so a value that was read can be told from one that
        // was not.
        sprites[0].playbackSpeed = 12.5f;
        sprites[0].playbackSpeedType = 1;
        // Four different borders, so two sides read in the wrong order cannot pass.
        sprites[0].nineSlice = NineSliceRecord{2, 3, 4, 1, true, {0, 1, 2, 3, 4}};
        Pack(&sprites, c.major);
        std::string error;
        ASSERT_TRUE(Load(&error)) << error;
        ASSERT_EQ(Sprite_SlotCount(), 1);
        const CSprite* sprite = Sprite_Get(0);
        ASSERT_NE(sprite, nullptr);
        EXPECT_STREQ(sprite->m_name, "spr_ball");
        EXPECT_EQ(sprite->m_index, 0);
        EXPECT_EQ(sprite->m_width, 12);
        EXPECT_EQ(sprite->m_height, 9);
        EXPECT_EQ(sprite->m_originX, 6);
        EXPECT_EQ(sprite->m_originY, 4);
        EXPECT_TRUE(sprite->m_precise);
        // The discs of the three frames: x from 1 to 9, y from 1 to 7.
        EXPECT_EQ(sprite->m_bbox.left, 1);
        EXPECT_EQ(sprite->m_bbox.top, 1);
        EXPECT_EQ(sprite->m_bbox.right, 9);
        EXPECT_EQ(sprite->m_bbox.bottom, 7);
        // Farthest corner from (6, 4): sqrt(36 + 25), rounded up.
        EXPECT_EQ(sprite->m_boundingRadius, 8);
        EXPECT_EQ(sprite->m_playbackSpeed, c.playback ? 12.5f : 30.0f);
        EXPECT_EQ(sprite->m_playbackSpeedType, c.playback ? 1u : 0u);
        ASSERT_EQ(sprite->m_nineSlice != nullptr, c.nineSlice);
        if (c.nineSlice) {
            EXPECT_EQ(sprite->m_nineSlice->left, 2);
            EXPECT_EQ(sprite->m_nineSlice->top, 3);
            EXPECT_EQ(sprite->m_nineSlice->right, 4);
            EXPECT_EQ(sprite->m_nineSlice->bottom, 1);
            EXPECT_TRUE(sprite->m_nineSlice->enabled);
            EXPECT_EQ(sprite->m_nineSlice->tileModes[4], 4u);
        }
        if (!c.frames) {
            EXPECT_EQ(sprite->m_frameCount, 0);
            // Without frames there are no entries or masks left to compare.
            continue;
        }
        ASSERT_EQ(sprite->m_frameCount, 3);
        for (int32_t f = 0; f < 3; ++f) {
            // The sprite refers to the loaded entry itself, not to one that merely looks the same.
            EXPECT_EQ(sprite->m_entries[size_t(f)], TPAG_Get(f));
            const uint8_t* mask = sprite->GetMask(f);
            ASSERT_NE(mask, nullptr);
            // Compared with the packer's own bytes, which covers the row layout as well as the
            // shape.
            EXPECT_EQ(0, std::memcmp(mask, sprites[0].masks[size_t(f)].data(), sprite->MaskBytes()));
            // The centre of each frame's disc, and a pixel outside every disc.
            EXPECT_TRUE(sprite->MaskBit(4 + f, 4, mask));
            EXPECT_FALSE(sprite->MaskBit(0, 0, mask));
        }
        // Frame numbers wrap, so -1 means the last of the three, frame 2.
        EXPECT_EQ(sprite->GetMask(-1), sprite->GetMask(2));
        // The entry is handed out as its address held in a 64-bit integer.
        EXPECT_EQ(sprite->GetTPE(-1), int64_t(reinterpret_cast<intptr_t>(TPAG_Get(2))));
    }
}

TEST_F(SpriteTable, SharedMaskEmptySlotsAndNames)
{
    std::vector<PackSprite> sprites{Sprite("spr_a", 3), PackSprite{}, Sprite("spr_b", 1)};
    sprites[0].separateMasks = false;
    // An absent sprite keeps its place in the table, so spr_b still gets index 2.
    sprites[1].present = false;
    Pack(&sprites, 2);
    std::string error;
    ASSERT_TRUE(Load(&error)) << error;
    // Slots count the empty one and Sprite_Count does not: 3 against 2.
    ASSERT_EQ(Sprite_SlotCount(), 3);
    EXPECT_EQ(Sprite_Count(), 2);
    EXPECT_FALSE(Sprite_Exists(1));
    EXPECT_STREQ(Sprite_GetName(1), "<undefined>");
    EXPECT_STREQ(Sprite_GetName(3), "<undefined>");
    EXPECT_STREQ(Sprite_GetName(-1), "<undefined>");
    EXPECT_EQ(Sprite_Find("spr_a"), 0);
    EXPECT_EQ(Sprite_Find("spr_b"), 2);
    EXPECT_EQ(Sprite_Find("spr_c"), -1);

    const CSprite* shared = Sprite_Get(0);
    EXPECT_FALSE(shared->m_perFrameMasks);
    EXPECT_EQ(shared->m_dataMaskCount, 1);
    // One mask for every frame: the union of the three discs.
    for (int32_t f = 0; f < 3; ++f) EXPECT_EQ(shared->GetMask(f), shared->GetMask(0));
    // In row 4 the discs cover 1 to 7, 2 to 8 and 3 to 9. So 1 comes only from the first frame and
    // 9 only from the last, and both must be set in the shared mask.
    for (int32_t x : {1, 4, 9}) EXPECT_TRUE(shared->MaskBit(x, 4, shared->GetMask(1)));
    EXPECT_TRUE(Sprite_Get(2)->m_perFrameMasks);

    EXPECT_TRUE(Sprite_Delete(0));
    // The second call finds the slot empty. The table does not shrink, so the other indices stay
    // as they are.
    EXPECT_FALSE(Sprite_Delete(0));
    EXPECT_EQ(Sprite_Find("spr_a"), -1);
    EXPECT_EQ(Sprite_SlotCount(), 3);
}

TEST_F(SpriteTable, NamesAreComparedWhole)
{
    // Every name is found as itself, whatever the hashes; a later slot of a taken name wins.
    const char* names[] = {"a", "b", "spr", "spr_", "spr_1", "spr_10", "spr_1"};
    // Slots follow the order of the list, so spr_1 is in both 4 and 6.
    for (const char* name : names) Sprite_Add(new CSprite(), name);
    EXPECT_EQ(Sprite_Find("spr_1"), 6);
    EXPECT_EQ(Sprite_Find("spr_10"), 5);
    EXPECT_EQ(Sprite_Find("spr"), 2);
    // Removes the earlier holder of the name; the lookup must go on finding slot 6 and not lose
    // the name with slot 4.
    EXPECT_TRUE(Sprite_Delete(4));
    EXPECT_EQ(Sprite_Find("spr_1"), 6);
    EXPECT_TRUE(Sprite_Delete(6));
    EXPECT_EQ(Sprite_Find("spr_1"), -1);
}

TEST_F(SpriteTable, DamagedRecordsFailTheLoadAndKeepTheTable)
{
    // Word offsets from the record's start (extended, version 3, major 2): +84 frame count,
    // +88.. the frame entries, then the mask count.
    struct Case {
        const char* what;
        int32_t word; // -1: the table's offset of the record
        uint32_t value;
    };
    // Three frame entries from byte 88 end at 88 + 3 * 4 = 100, where the mask count stands.
    const Case cases[] = {
        {"record outside the chunk", -1, 0xFFFFFF00u}, {"frame count past the chunk", 84, 0x40000000u},
        {"negative frame count", 84, 0x80000000u},     {"unknown entry", 88, 12345u},
        {"mask count past the chunk", 100, 7u},        {"nine-slice outside the chunk", 80, 0xFFFFFF00u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        m_textures = PackTextures{};
        std::vector<PackSprite> sprites{Sprite("spr_x", 3)};
        // Gives the record a nine-slice, so that the word at 80 is an offset the reader follows.
        sprites[0].nineSlice = NineSliceRecord{};
        Pack(&sprites, 2);
        // Put into slot 0 before loading. The packed sprite would take the same slot, so a load
        // that fails halfway would show.
        Sprite_Add(new CSprite(), "kept");
        const size_t data = ChunkData();
        // The second word of the chunk is the offset of the first record. It counts from the
        // image's start, so it serves as an index directly.
        const size_t record = Peek(data + 4);
        Poke(c.word < 0 ? data + 4 : record + size_t(c.word), c.value);
        std::string error;
        EXPECT_FALSE(Load(&error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(Sprite_Find("kept"), 0);
        EXPECT_EQ(Sprite_SlotCount(), 1);
    }
}

TEST_F(SpriteTable, ASizePastTheImageSizeRuleFailsTheLoadNamingTheSprite)
{
    // The record's width and height are its words +4 and +8.
    struct Case {
        const char* what;
        uint32_t width, height;
        const char* message; // null: loads
    };
    // The limit itself is allowed: 16384 loads and 16385 does not. One side past it is enough to
    // refuse the record.
    const Case cases[] = {
        {"100,000 a side", 100000, 100000, "sprite 0: a size of 100000 x 100000 (at most 16384 a side)"},
        {"one side past 16,384", 16385, 9, "sprite 0: a size of 16385 x 9 (at most 16384 a side)"},
        {"at the limit", 16384, 9, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        m_textures = PackTextures{};
        std::vector<PackSprite> sprites{Sprite("spr_big", 1)};
        sprites[0].collisionKind = SPRITE_RECORD_RECTANGLE; // no masks sized by the record
        Pack(&sprites, 2);
        const size_t record = Peek(ChunkData() + 4);
        // Changed after packing, so the textures stay at 12 x 9 and the large size exists only in
        // the record.
        Poke(record + 4, c.width);
        Poke(record + 8, c.height);
        std::string error;
        EXPECT_EQ(Load(&error), c.message == nullptr) << error;
        if (c.message != nullptr) {
            // Looks for the text within the error, which may say more around it.
            EXPECT_NE(error.find(c.message), std::string::npos) << error;
        }
    }
}

} // namespace
