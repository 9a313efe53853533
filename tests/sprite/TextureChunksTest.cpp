// The texture chunks from the packer through their readers: every page form, external pages,
// the entries' and groups' TXTR indices turned into page ids, embedded images, and what the
// readers refuse.
#include "sprite/TexturePage.h"

#include <gtest/gtest.h>

#include "../support/ClaimingPng.h"
#include "DataFileWriter.h"
#include "GfxTestCommon.h"
#include "LayoutWriter.h"
#include "Pack.h"
#include "TextureTestSupport.h"
#include "gfx/Texture.h"
#include "runner/data/format/ContainerFormat.h"
#include "sprite/EmbeddedImage.h"
#include "sprite/TextureGroup.h"
#include "sprite/TexturePageEntry.h"

#include <cstring>

namespace {

// Opaque pixels that differ everywhere, inside a transparent border of one pixel.
uint32_t Framed(int32_t x, int32_t y, int32_t width, int32_t height)
{
    // The border has alpha 0, which lets the packer crop it away.
    if (x == 0 || y == 0 || x == width - 1 || y == height - 1) return 0;
    // Red comes from x and green from y: pixel (1, 1) is 0xFF803228. Each stays within its byte up
    // to x = 6 and y = 5; a larger image would spill into the neighbouring channel.
    return 0xFF000000u | uint32_t(x * 40) | uint32_t(y * 50) << 8 | 0x800000u;
}

// Page, entry and group tables outlive a single test, so they are reset both before and after each
// one.
class TextureChunks : public ::testing::Test {
protected:
    void SetUp() override
    {
        GfxTest_WirePages();
        TextureTest_Reset();
    }
    void TearDown() override { TextureTest_Reset(); }

    bool Load(PackTextures* textures)
    {
        // The packed bytes stay in the fixture, so they last as long as the test that inspects the
        // pages. An empty image fails before any reader runs.
        m_image = TextureTest_Pack(textures);
        std::string error;
        const bool loaded = !m_image.empty() && TextureTest_Load(&m_image, &error);
        if (!loaded) ADD_FAILURE() << error;
        return loaded;
    }

    std::vector<uint8_t> m_image;
};

TEST_F(TextureChunks, EveryPageFormRoundTripsCroppedWithItsEdgeRepeated)
{
    // Without its border the 7 x 5 image crops to 5 x 3. One pixel of bleed on each side then
    // makes the page 7 x 5 again, which is why the page is compared with w and h below.
    const int32_t w = 7, h = 5;
    const char* formats[] = {"fioq", "2zoq", "png", "raw"};
    PackTextures textures;
    for (const char* format : formats) {
        // One group and one image per format, in the same order, so that i names the format, the
        // entry and the TXTR index alike.
        textures.groups.push_back(TextureTest_Group(format, format));
        textures.images.push_back(TextureTest_Image(std::string("img_") + format, format, w, h,
                                                    [&](int32_t x, int32_t y) { return Framed(x, y, w, h); }));
    }
    ASSERT_TRUE(Load(&textures));
    ASSERT_EQ(TPAG_Count(), 4);
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(formats[i]);
        const TexturePageEntry& entry = *TPAG_Get(i);
        // The target is where the crop sat in the original image, just inside the one-pixel
        // border.
        EXPECT_EQ(entry.targetX, 1);
        EXPECT_EQ(entry.targetY, 1);
        EXPECT_EQ(entry.cropWidth, w - 2);
        EXPECT_EQ(entry.cropHeight, h - 2);
        EXPECT_EQ(entry.sourceWidth, w - 2);
        EXPECT_EQ(entry.originalWidth, w);
        EXPECT_EQ(entry.originalHeight, h);
        const TexturePage* page = TexturePage_GetIfUsed(entry.page);
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->texture, nullptr);
        EXPECT_EQ(page->txtrIndex, i);
        // The crop and one pixel of bleed on each side.
        EXPECT_EQ(page->width, w);
        EXPECT_EQ(page->height, h);
        std::vector<uint8_t> pixels;
        int32_t pw = page->width, ph = page->height;
        const Texture& texture = *page->texture;
        if (std::strcmp(formats[i], "raw") == 0) {
            // Raw data are a 16-byte header and four bytes a pixel: 16 + 7 x 5 x 4 = 156.
            ASSERT_EQ(texture.pageDataSize, 16u + uint32_t(pw * ph * 4));
            pixels.assign(texture.pageData + 16, texture.pageData + texture.pageDataSize);
        } else {
            int dw = 0, dh = 0;
            ASSERT_TRUE(TexturePage_DecodeData(texture.pageData, texture.pageDataSize, false, &pixels, &dw, &dh));
            ASSERT_EQ(dw, pw);
        }
        // Coordinates are relative to the crop, so -1 and one past its last row or column are the
        // bleed.
        for (int32_t y = -1; y <= h - 2; ++y)
            for (int32_t x = -1; x <= w - 2; ++x) {
                // Inside the crop the image's own pixels; around it the nearest edge pixel.
                const int32_t sx = std::clamp(x, 0, w - 3) + 1, sy = std::clamp(y, 0, h - 3) + 1;
                // At (-1, -1) the clamp gives (0, 0), and adding the border gives Framed(1, 1). At
                // x = 5 it holds to 4, so column 5 of the image is expected again.
                EXPECT_EQ(TextureTest_Pixel(pixels, pw, entry.sourceX + x, entry.sourceY + y), Framed(sx, sy, w, h))
                    << "at " << x << ", " << y;
            }
    }
}

TEST_F(TextureChunks, AnExternalPageIsAPlaceholderOfItsRecordedSize)
{
    PackTextures textures;
    textures.groups.push_back(TextureTest_Group("far", "fioq", true));
    // The image is opaque throughout, so nothing is cropped: 9 x 4 with a pixel of bleed on each
    // side makes the 11 x 6 expected below.
    textures.images.push_back(TextureTest_Image("a", "far", 9, 4, [](int32_t, int32_t) { return 0xFF0000FFu; }));
    ASSERT_TRUE(Load(&textures));
    const TexturePage* page = TexturePage_GetIfUsed(TPAG_Get(0)->page);
    ASSERT_NE(page, nullptr);
    // The page has its size from the record alone; without a texture there is nothing to draw yet.
    EXPECT_EQ(page->texture, nullptr);
    EXPECT_EQ(page->width, 11);
    EXPECT_EQ(page->height, 6);
    EXPECT_EQ(page->textureWidth, 11);
    EXPECT_FLOAT_EQ(page->texelWidth, 1.0f / 11);
    EXPECT_EQ(page->fileIndex, 0u);
    const TextureGroupInfo* group = TextureGroup_Get(page->group);
    ASSERT_NE(group, nullptr);
    EXPECT_STREQ(group->name, "far");
    EXPECT_STREQ(group->extension, ".fioq");
    EXPECT_EQ(group->loaded, 0);
}

TEST_F(TextureChunks, EntriesAndGroupsNamePageIdsAfterRunTimePages)
{
    static const uint8_t kPixel[4] = {1, 2, 3, 4};
    // Two pages made beforehand take ids 0 and 1. TXTR index 0 then becomes id 2, so an index left
    // untranslated would show up as a wrong page.
    ASSERT_EQ(TexturePage_CreateFromRGBA(1, 1, kPixel, 4), 0);
    ASSERT_EQ(TexturePage_CreateFromRGBA(1, 1, kPixel, 4), 1);
    PackTextures textures;
    textures.groups = {TextureTest_Group("one", "png"), TextureTest_Group("two", "png")};
    // A 12-pixel image and its bleed need 14 pixels, so a page of 16 holds one image and the group
    // gets three pages.
    textures.groups[0].pageSize = 16;
    for (int i = 0; i < 3; ++i)
        textures.images.push_back(
            TextureTest_Image("big" + std::to_string(i), "one", 12, 12, [](int32_t, int32_t) { return 0xFFFFFFFFu; }));
    textures.images.push_back(TextureTest_Image("small", "two", 2, 2, [](int32_t, int32_t) { return 0xFFFFFFFFu; }));
    ASSERT_TRUE(Load(&textures));
    // One 14-pixel image a page in group one, then group two's page.
    ASSERT_EQ(TexturePage_TxtrMap(), (std::vector<int32_t>{2, 3, 4, 5}));
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(TPAG_Get(i)->page, 2 + i);
    EXPECT_EQ(TPAG_Get(3)->page, 5);
    EXPECT_EQ(TextureGroup_Get(0)->pages, (std::vector<int32_t>{2, 3, 4}));
    // The file index counts within the group: id 4 is the third page of group one, hence 2.
    EXPECT_EQ(TexturePage_GetIfUsed(4)->fileIndex, 2u);
    EXPECT_EQ(TexturePage_GetIfUsed(5)->group, 1);
    // A page made at run time belongs to no group.
    EXPECT_EQ(TexturePage_GetIfUsed(0)->group, -1);
}

// A data image of hand-made TGIN (groups listing TXTR indices), TPAG (entries naming TXTR
// indices) and TXTR (external pages).
std::vector<uint8_t> HandMade(const std::vector<std::pair<const char*, std::vector<int32_t>>>& groups,
                              const std::vector<int16_t>& entryPages, uint32_t pageCount, uint32_t embiVersion = 1)
{
    DataFileWriter file;
    ChunkWriter& tgin = file.Chunk(CHUNK_TGIN);
    tgin.U32(1);
    tgin.U32(uint32_t(groups.size()));
    const size_t recordSize = Layout_Size<TextureGroupRecord>();
    // The chunk opens with two words and one offset per group, and the records follow. With three
    // groups they start at 8 + 4 x 3 = 20.
    const size_t records = 8 + 4 * groups.size();
    for (size_t i = 0; i < groups.size(); ++i) tgin.OffsetOfHere(records + recordSize * i);
    // The page lists lie behind all the records, and listAt walks over them in advance so that
    // each record can name its own list.
    size_t listAt = records + recordSize * groups.size();
    for (const auto& [name, pages] : groups) {
        TextureGroupRecord record;
        record.name = name;
        record.directory = "";
        record.extension = ".png";
        record.loadType = TEXTURE_GROUP_EXTERNAL;
        record.pages.value = uint32_t(listAt);
        // A list is a count and one word per page: {0, 1} takes 12 bytes and {1} takes 8.
        listAt += 4 + 4 * pages.size();
        Layout_Write(tgin, record);
    }
    // Must write the lists in the order the loop above counted them, or the records' offsets would
    // point at the wrong lists.
    for (const auto& group : groups) Layout_Write(tgin, group.second);
    ChunkWriter& tpag = file.Chunk(CHUNK_TPAG);
    Layout_WriteOffsetTable(tpag,
                            std::vector<std::optional<size_t>>(entryPages.size(), Layout_Size<TexturePageEntry>()));
    for (int16_t page : entryPages) {
        TexturePageEntry entry;
        entry.page = page;
        Layout_Write(tpag, entry);
    }
    ChunkWriter& embi = file.Chunk(CHUNK_EMBI);
    embi.U32(embiVersion);
    // Written with the version given, so a test can make this one chunk unacceptable while the
    // others stay as they are.
    Layout_Write(embi, std::vector<EmbeddedImageRecord>{{"the_fallbacktexture_image", {}}});
    ChunkWriter& txtr = file.Chunk(CHUNK_TXTR);
    Layout_WriteOffsetTable(txtr, std::vector<std::optional<size_t>>(pageCount, Layout_Size<TexturePageRecord>()));
    // The records carry no data and no data offset; the size is 4 x 4 and i is the file index.
    for (uint32_t i = 0; i < pageCount; ++i) Layout_Write(txtr, TexturePageRecord{0, 0, 0, 4, 4, i, {}});
    return file.Finish();
}

TEST_F(TextureChunks, SkeletonSpritesAreListedInTheGroupTheyName)
{
    PackGame game;
    game.general.name = "heroes";
    game.textures.groups = {TextureTest_Group("default", "png"), TextureTest_Group("heroes", "png")};
    // Sprites are numbered in the order of these calls, and the lists below are checked by those
    // numbers. None of the sprites is given a frame.
    const auto sprite = [&](const char* name, const char* group, bool skeleton) {
        PackSprite s;
        s.name = name;
        s.textureGroup = group;
        if (skeleton) s.skeleton = PackSkeleton{};
        game.sprites.push_back(s);
    };
    sprite("spr_plain", "heroes", false);
    sprite("spr_hero", "heroes", true);
    sprite("spr_lost", "nowhere", true); // a group that does not exist lists it nowhere
    sprite("spr_guard", "default", true);
    m_image = Pack_Build(game, {});
    std::string error;
    ASSERT_TRUE(TextureTest_Load(&m_image, &error)) << error;
    // Of the four sprites, 1 and 3 have a skeleton and an existing group. Sprite 0 has no skeleton
    // and sprite 2 names a group that is not there.
    EXPECT_EQ(TextureGroup_Get(0)->skeletonSprites, (std::vector<int32_t>{3}));
    EXPECT_EQ(TextureGroup_Get(1)->skeletonSprites, (std::vector<int32_t>{1}));
    EXPECT_TRUE(TextureGroup_Get(1)->sprites.empty()) << "a sprite without frames is in no list";
}

TEST_F(TextureChunks, APageListedByTwoGroupsBelongsToTheLaterAndRunnerGroupsAreInternal)
{
    // Page 1 is listed by the first two groups, while the third group's name lacks the closing
    // underscores of the prefix.
    std::vector<uint8_t> image = HandMade({{"first", {0, 1}}, {"__PT__later", {1}}, {"__PT", {2}}}, {2, 0}, 3);
    std::string error;
    ASSERT_TRUE(TextureTest_Load(&image, &error)) << error;
    const std::vector<int32_t>& map = TexturePage_TxtrMap();
    EXPECT_EQ(TexturePage_GetIfUsed(map[0])->group, 0);
    EXPECT_EQ(TexturePage_GetIfUsed(map[1])->group, 1);
    EXPECT_EQ(TexturePage_GetIfUsed(map[1])->internal, 1);
    EXPECT_EQ(TexturePage_GetIfUsed(map[0])->internal, 0);
    // "__PT" alone does not mark a group as internal; "__PT__later" does.
    EXPECT_EQ(TexturePage_GetIfUsed(map[2])->internal, 0);
    // The first group keeps page 1 in its list although the page itself now names the second
    // group.
    EXPECT_EQ(TextureGroup_Get(0)->pages, (std::vector<int32_t>{map[0], map[1]}));
    // The search by page answers the first group that lists it, so it can differ from the page's
    // own group field.
    EXPECT_EQ(TextureGroup_FindByPage(map[1]), TextureGroup_Get(0));
    int32_t index = -1;
    EXPECT_EQ(TextureGroup_Find("__PT__later", &index), TextureGroup_Get(1));
    EXPECT_EQ(index, 1);
    // Names are matched by case, and the index pointer may be null.
    EXPECT_EQ(TextureGroup_Find("__pt__later", nullptr), nullptr);
    ASSERT_NE(EmbeddedImage_Fallback(), nullptr);
    EXPECT_STREQ(EmbeddedImage_Fallback()->name, "the_fallbacktexture_image");
}

TEST_F(TextureChunks, AnEntryWhosePageIsOutOfRangeIsReportedAndNamesNoPage)
{
    // With two pages the valid indices are 0 and 1, so 5 is too high and -3 too low.
    std::vector<uint8_t> image = HandMade({}, {1, 5, -3}, 2);
    // The capture has to exist before the load, which is when the messages are written.
    TextureDebugCapture capture;
    std::string error;
    ASSERT_TRUE(TextureTest_Load(&image, &error)) << error;
    EXPECT_EQ(TPAG_Get(0)->page, TexturePage_TxtrMap()[1]);
    EXPECT_EQ(TPAG_Get(1)->page, -1);
    EXPECT_EQ(TPAG_Get(2)->page, -1);
    // One line for each of the two bad entries; the load as a whole still succeeds.
    EXPECT_EQ(capture.Text(), "what!!!!\nwhat!!!!\n");
    // A page made later never answers to it.
    static const uint8_t kPixel[4] = {};
    // Bad entries hold -1, which is not an id a new page can receive, whereas a leftover index
    // such as 5 might one day match.
    TexturePage_CreateFromRGBA(1, 1, kPixel, 4);
    EXPECT_EQ(TexturePage_GetIfUsed(TPAG_Get(1)->page), nullptr);
}

TEST_F(TextureChunks, EmbeddedImagesOfAnotherVersionFailTheLoad)
{
    // Differs from the other hand-made images in the EMBI version, 2 instead of 1.
    std::vector<uint8_t> image = HandMade({}, {}, 0, 2);
    std::string error;
    EXPECT_FALSE(TextureTest_Load(&image, &error));
    EXPECT_EQ(EmbeddedImage_Count(), 0);
}

TEST_F(TextureChunks, PageDataOutsideTheFileMakeNoPage)
{
    DataFileWriter file;
    ChunkWriter& txtr = file.Chunk(CHUNK_TXTR);
    Layout_WriteOffsetTable(txtr, {Layout_Size<TexturePageRecord>()});
    // Its data start inside the file but run 4 GB past it.
    Layout_Write(txtr, TexturePageRecord{0, 0, 0xFFFFFFF0u, 1, 1, 0, FileOffset{4}});
    // The data would end at 4 + 0xFFFFFFF0 = 0xFFFFFFF4, far beyond this image of one short chunk.
    std::vector<uint8_t> image = file.Finish();
    std::string error;
    EXPECT_FALSE(TextureTest_Load(&image, &error));
    EXPECT_NE(error.find("past the end"), std::string::npos) << error;
    // The refusal comes before a page is made, so no half-filled page is left in the table.
    EXPECT_EQ(TexturePage_Count(), 0);
}

// One page whose data, written in the chunk behind its record, are the bytes given.
std::vector<uint8_t> OnePage(const std::vector<uint8_t>& data)
{
    DataFileWriter file;
    ChunkWriter& txtr = file.Chunk(CHUNK_TXTR);
    const size_t recordSize = Layout_Size<TexturePageRecord>();
    Layout_WriteOffsetTable(txtr, {recordSize});
    // The data offset is counted from the chunk: a count and one table offset take 8 bytes, then
    // comes the record, then the data.
    Layout_Write(txtr, TexturePageRecord{0, 0, uint32_t(data.size()), 1, 1, 0,
                                         FileOffset{uint32_t(8 + recordSize), CHUNK_TXTR}});
    txtr.Bytes(data.data(), data.size());
    return file.Finish();
}

TEST_F(TextureChunks, APageWhoseHeaderBreaksTheSizeRuleFailsTheLoadNamingIt)
{
    // Builds a 16-byte header, the tag and three words with the lowest byte first, and 64 zero
    // bytes behind it. 100000 is 0x186A0 and is stored as A0 86 01 00.
    const auto raw = [](uint32_t width, uint32_t height) {
        std::vector<uint8_t> page = {'R', 'A', 'W', ' '};
        for (uint32_t value : {width, height, 0u})
            for (int shift : {0, 8, 16, 24}) page.push_back(uint8_t(value >> shift));
        page.resize(page.size() + 64);
        return page;
    };
    // The sizes are 16 bits wide here, lowest byte first, so 65535 is the largest side such a
    // header can claim.
    const auto fioq = [](uint16_t width, uint16_t height) {
        return std::vector<uint8_t>{
            'f', 'i', 'o', 'q', uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8), 0,
            0,   0,   0,   0x40};
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        const char* claim; // null: the page loads
    };
    // The pair 16385 and 16384 pins the limit from both sides: the limit itself still loads. The
    // RAW case shows that one long side is enough to be refused.
    const Case cases[] = {
        {"a PNG of 100,000 a side", TestPng_ClaimingSize(100000, 100000), "100000 x 100000"},
        {"a PNG one pixel too wide", TestPng_ClaimingSize(16385, 1), "16385 x 1"},
        {"a PNG at the limit", TestPng_ClaimingSize(16384, 1), nullptr},
        {"a fioq page of 65535 a side", fioq(65535, 65535), "65535 x 65535"},
        {"a RAW page of 100,000 x 1", raw(100000, 1), "100000 x 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one test, so the page of an accepted case must go before the next case
        // counts pages.
        TextureTest_Reset();
        std::vector<uint8_t> image = OnePage(c.data);
        std::string error;
        EXPECT_EQ(TextureTest_Load(&image, &error), c.claim == nullptr) << error;
        if (c.claim != nullptr) {
            EXPECT_NE(error.find(std::string("texture page 0: its image claims ") + c.claim +
                                 " pixels, more than the 16384 a side allowed"),
                      std::string::npos)
                << error;
            // Nothing was made of a page of the refused chunk.
            EXPECT_EQ(TexturePage_Count(), 0);
        }
    }
}

TEST_F(TextureChunks, RawPixelsAndEncodedDataAreToldApartInSixtyFourBits)
{
    // 65536 x 65536 x 4 wraps to 0 in 32 bits: four bytes of "fioq" must not pass for pixels.
    PackTextures textures;
    textures.groups.push_back(TextureTest_Group("q", "fioq"));
    textures.images.push_back(TextureTest_Image("q", "q", 3, 2, [](int32_t, int32_t) { return 0xFF00FF00u; }));
    std::string error;
    ASSERT_TRUE(Pack_LayOutTextures(&textures, &error)) << error;
    // Laying out the group leaves its page in encoded form, ready to be given to the page maker
    // directly.
    const std::vector<uint8_t>& encoded = textures.pages[0].data;
    EXPECT_EQ(TexturePage_CreateFromRGBA(65535, 65535, encoded.data(), 0), -1);
    const int id = TexturePage_CreateFromRGBA(3, 2, encoded.data(), encoded.size());
    ASSERT_NE(id, -1);
    // The page points at the caller's bytes and does not copy them, so textures must outlive the
    // page.
    EXPECT_EQ(TexturePage_GetIfUsed(id)->texture->pageData, encoded.data());
    static const uint8_t kPixels[24] = {};
    // 3 x 2 x 4 = 24 bytes is exactly the size of the pixels, so these are taken as pixels and no
    // encoded data is kept.
    const int raw = TexturePage_CreateFromRGBA(3, 2, kPixels, 24);
    EXPECT_EQ(TexturePage_GetIfUsed(raw)->texture->pageData, nullptr);
}

TEST_F(TextureChunks, AFreedRunTimePageGivesItsIdAwayAndADataPageKeepsItsSlot)
{
    static const uint8_t kPixel[4] = {};
    std::vector<uint8_t> image = HandMade({}, {}, 1);
    std::string error;
    ASSERT_TRUE(TextureTest_Load(&image, &error)) << error;
    const int runTime = TexturePage_CreateFromRGBA(1, 1, kPixel, 4);
    TexturePage_Free(runTime);
    // The freed id is handed out again, so an id kept after a free may come to name another page.
    EXPECT_EQ(TexturePage_CreateFromRGBA(1, 1, kPixel, 4), runTime);
    // Page 0 came from the data image. Freeing it leaves its slot in use, since entries and groups
    // refer to it by id.
    TexturePage_Free(0);
    EXPECT_NE(TexturePage_GetIfUsed(0), nullptr);
    EXPECT_NE(TexturePage_CreateFromRGBA(1, 1, kPixel, 4), 0);
}

} // namespace
