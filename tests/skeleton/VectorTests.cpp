// Vector sprites: data from the packer's writer read back, every count and index checked (any
// cut of the data fails cleanly), masks, gradients, bitmaps, and a frame drawn through the batch.
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RecordTestSupport.h"
#include "TextureTestSupport.h"
#include "VectorWriter.h"
#include "gfx/VertexBatch.h"
#include "runner/data/DataReader.h"
#include "runner/data/format/SpriteFormat.h"
#include "skeleton/VectorData.h"
#include "skeleton/VectorSprite.h"
#include "sprite/Sprite.h"
#include "sprite/TexturePage.h"
#include "sprite/TexturePageEntry.h"

namespace {

// A square of two triangles (one solid fill), with its fringe, and a line; one frame.
PackVectorData Square(uint32_t version = 7)
{
    PackVectorData d;
    d.version = version;
    PackVectorItem shape;
    shape.id = 1;
    PackVectorFill fill;
    fill.colour = 0xFF0000FF;
    shape.fills.push_back(fill);
    shape.lineColours.push_back(0xFF00FF00);
    PackVectorSubshape s;
    s.fill = 0;
    s.line = 0;
    s.fillPoints = {0, 0, 200, 0, 200, 200, 0, 200};
    s.fillTriangles = {0, 1, 2, 2, 3, 0};
    s.fillFringeEdges = {0, 1, 1, 2, 2, 3, 3, 0};
    s.fillFringeOffsets = {-1, -1, 1, -1, 1, 1, -1, 1};
    s.linePoints = {0, 0, 10, 0, 10, 10};
    s.lineTriangles = {0, 1, 2};
    shape.subshapes.push_back(s);
    d.items.push_back(shape);
    d.frames.push_back({PackVectorObject{}});
    d.bounds[1] = 200;
    d.bounds[3] = 200;
    return d;
}

TEST(VectorData, WrittenDataReadsBack)
{
    const std::vector<uint8_t> bytes = Pack_VectorData(Square());
    VectorData data;
    std::string error;
    ASSERT_TRUE(VectorData_Read(bytes.data(), bytes.size(), false, &data, &error)) << error;
    EXPECT_EQ(data.version, 7u);
    ASSERT_EQ(data.items.size(), 1u);
    const VectorSubshape& s = data.items[0].groups[0].subshapes[0];
    EXPECT_EQ(s.fillTriangles.size(), 6u);
    EXPECT_EQ(s.fillFringeEdges.size(), 8u);
    EXPECT_EQ(s.fillFringeOffsets.size(), 8u);
    ASSERT_EQ(data.frames.size(), 1u);
    EXPECT_FLOAT_EQ(data.xmax, 10.0f);
}

TEST(VectorData, AFirstWordWithoutItsTopBitReadsAsVersionFour)
{
    PackVectorData d = Square(4);
    std::vector<uint8_t> bytes = Pack_VectorData(d);
    // Drop the version word and clear bit 31 of the first.
    bytes.erase(bytes.begin() + 4, bytes.begin() + 8);
    bytes[3] = 0;
    VectorData data;
    std::string error;
    ASSERT_TRUE(VectorData_Read(bytes.data(), bytes.size(), false, &data, &error)) << error;
    EXPECT_EQ(data.version, 4u);
    EXPECT_TRUE(data.items[0].groups[0].subshapes[0].fillFringeEdges.empty());
}

TEST(VectorData, EveryCutOfTheDataFailsCleanly)
{
    const std::vector<uint8_t> bytes = Pack_VectorData(Square());
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut));
        VectorData data;
        std::string error;
        EXPECT_FALSE(VectorData_Read(part.data(), part.size(), false, &data, &error)) << cut;
    }
}

TEST(VectorData, IndicesAndCountsOutOfRangeAreRefused)
{
    struct Row {
        const char* what;
        void (*spoil)(PackVectorData&);
        const char* error;
    };
    const Row rows[] = {
        {"triangle", [](PackVectorData& d) { d.items[0].subshapes[0].fillTriangles[2] = 4; }, "fill triangle index"},
        {"fringe edge", [](PackVectorData& d) { d.items[0].subshapes[0].fillFringeEdges[0] = 9; }, "fringe edge"},
        {"offsets", [](PackVectorData& d) { d.items[0].subshapes[0].fillFringeOffsets.resize(6); }, "offsets for"},
        {"line triangle", [](PackVectorData& d) { d.items[0].subshapes[0].lineTriangles[0] = 3; }, "line triangle"},
        {"fill", [](PackVectorData& d) { d.items[0].subshapes[0].fill = 1; }, "fill 1 past"},
        {"line", [](PackVectorData& d) { d.items[0].subshapes[0].line = 2; }, "line 2 past"},
        {"object", [](PackVectorData& d) { d.frames[0][0].item = 1; }, "names item 1"},
        {"mask size", [](PackVectorData& d) { d.masks.push_back({1}); }, "masks of 0 x 0"},
    };
    for (const Row& row : rows) {
        PackVectorData d = Square();
        row.spoil(d);
        const std::vector<uint8_t> bytes = Pack_VectorData(d);
        VectorData data;
        std::string error;
        EXPECT_FALSE(VectorData_Read(bytes.data(), bytes.size(), false, &data, &error)) << row.what;
        EXPECT_NE(error.find(row.error), std::string::npos) << row.what << ": " << error;
    }
    // A count far past the data.
    std::vector<uint8_t> bytes = Pack_VectorData(Square());
    const uint32_t huge = 0x40000000;
    std::memcpy(&bytes[8], &huge, 4);
    VectorData data;
    std::string error;
    EXPECT_FALSE(VectorData_Read(bytes.data(), bytes.size(), false, &data, &error));
}

TEST(VectorData, MaskRowsStartOnBytesAndRunsStopAtTheEnd)
{
    PackVectorData d = Square();
    d.maskWidth = 10;
    d.maskHeight = 2;
    std::vector<uint8_t> pixels(20, 1);
    pixels[1] = 0;
    // More pixels than the mask holds: the runs past its end are not read.
    pixels.resize(300, 1);
    d.masks.push_back(pixels);
    const std::vector<uint8_t> bytes = Pack_VectorData(d);
    VectorData data;
    std::string error;
    ASSERT_TRUE(VectorData_Read(bytes.data(), bytes.size(), false, &data, &error)) << error;
    ASSERT_EQ(data.masks.size(), 1u);
    const std::vector<uint8_t>& mask = data.masks[0];
    ASSERT_EQ(mask.size(), 4u);
    EXPECT_EQ(mask[0], 0xBF);
    // Ten pixels a row: the second byte's last six bits stay 0.
    EXPECT_EQ(mask[1], 0xC0);
    EXPECT_EQ(mask[2], 0xFF);
    EXPECT_EQ(mask[3], 0xC0);
}

TEST(VectorData, GradientColours)
{
    VectorFill g;
    g.entries = {{0, 0xFF000000}, {255, 0xFFFFFFFF}};
    EXPECT_EQ(VectorFill_GradientColour(g, -5), 0xFF000000u);
    EXPECT_EQ(VectorFill_GradientColour(g, 300), 0xFFFFFFFFu);
    // f = 128 x 256 / 255 = 128, and 255 x 128 >> 8 = 127.
    EXPECT_EQ(VectorFill_GradientColour(g, 128) & 0xFF, 127u);
    g.entries = {{100, 0xFF0000FF}, {100, 0xFF00FF00}};
    EXPECT_EQ(VectorFill_GradientColour(g, 100), 0xFF0000FFu);
    EXPECT_EQ(VectorFill_GradientColour(g, 50), 0xFF0000FFu);
    g.entries.clear();
    EXPECT_EQ(VectorFill_GradientColour(g, 50), 0u);
}

class VectorDrawTest : public RecordedDeviceFixture {
protected:
    void SetUp() override
    {
        RecordedDeviceFixture::SetUp();
        GfxTest_WirePages();
    }
    void TearDown() override
    {
        sprite.Free();
        VectorDraw_Settings() = {};
        RecordedDeviceFixture::TearDown();
    }
    CSprite sprite;
};

TEST_F(VectorDrawTest, BitmapsNeverPassTheirSize)
{
    PackVectorData d = Square();
    PackVectorItem bitmap;
    bitmap.kind = 2;
    bitmap.id = 7;
    bitmap.format = 6;
    bitmap.width = 2;
    bitmap.height = 2;
    bitmap.data.assign(64, 0xFF); // 16 pixels for an image of 4
    d.items.push_back(bitmap);
    PackVectorItem paletted = bitmap;
    paletted.format = 5;
    paletted.data = {0, 9, 0, 0, 1, 1, 0, 0}; // index 9 names no palette entry
    paletted.palette = {1, 2, 3, 255, 4, 5, 6, 255};
    d.items.push_back(paletted);
    // A broken JPEG is a failed decode, not an error raised while the sprite loads.
    PackVectorItem jpeg = bitmap;
    jpeg.format = 1;
    jpeg.data = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F', 0, 1};
    d.items.push_back(jpeg);
    const std::vector<uint8_t> bytes = Pack_VectorData(d);
    std::string error;
    ASSERT_TRUE(VectorSprite_Load(&sprite, bytes.data(), bytes.size(), 0, 0, false, &error)) << error;
    const auto* body = dynamic_cast<const CVectorSprite*>(sprite.m_body.get());
    ASSERT_NE(body, nullptr);
    EXPECT_GE(body->data.items[1].page, 0);
    EXPECT_GE(body->data.items[2].page, 0);
    EXPECT_EQ(body->data.items[3].page, -1);
    EXPECT_EQ(sprite.m_frameCount, 1);
    EXPECT_EQ(sprite.m_width, 10);
}

// A vector sprite's box is its vector data's, whenever it is computed again (a new origin, a new
// mode) and in every mode but manual; a frame's rectangle is that frame's box in the data.
TEST_F(VectorDrawTest, TheBoxAndFrameRectanglesComeFromTheVectorData)
{
    PackVectorData d = Square();
    d.frames.push_back({PackVectorObject{}});
    // Shape units, a twentieth of a pixel: x 1 to 10, y 2 to 15 over the whole; per frame, x min,
    // x max, y min, y max.
    d.bounds[0] = 20, d.bounds[1] = 200, d.bounds[2] = 40, d.bounds[3] = 300;
    d.frameBounds = {{20, 100, 40, 160}, {60, 200, 80, 300}};
    const std::vector<uint8_t> bytes = Pack_VectorData(d);
    std::string error;
    ASSERT_TRUE(VectorSprite_Load(&sprite, bytes.data(), bytes.size(), 3, 4, false, &error)) << error;
    sprite.m_type = SPRITE_TYPE_VECTOR; // as the sprite reader and sprite_add make it
    const auto box = [&] {
        return std::array<float, 4>{sprite.m_bbox.left, sprite.m_bbox.top, sprite.m_bbox.right, sprite.m_bbox.bottom};
    };
    const std::array<float, 4> whole{1, 2, 10, 15};
    EXPECT_EQ(box(), whole);
    sprite.m_originX = 5;
    sprite.UpdateBounds(); // as sprite_set_offset does
    EXPECT_EQ(box(), whole);
    sprite.SetBBoxMode(SPRITE_BBOX_FULL);
    EXPECT_EQ(box(), whole) << "the full image of a vector sprite is its data's box";
    sprite.SetBBoxMode(SPRITE_BBOX_MANUAL);
    const float manual[4] = {0, 0, 3, 3};
    sprite.SetBBox(manual);
    sprite.UpdateBounds();
    EXPECT_EQ(box(), (std::array<float, 4>{0, 0, 3, 3})) << "a manual box stays";

    EXPECT_EQ(sprite.GetFrameRect(0), (std::array<float, 4>{1, 2, 5, 8}));
    EXPECT_EQ(sprite.GetFrameRect(1), (std::array<float, 4>{3, 4, 10, 15}));
    EXPECT_EQ(sprite.GetFrameRect(2), (std::array<float, 4>{}));
    EXPECT_EQ(sprite.GetFrameRect(-1), (std::array<float, 4>{}));
}

TEST_F(VectorDrawTest, AFrameDrawsItsTrianglesAndFringe)
{
    const std::vector<uint8_t> bytes = Pack_VectorData(Square());
    std::string error;
    ASSERT_TRUE(VectorSprite_Load(&sprite, bytes.data(), bytes.size(), 0, 0, false, &error)) << error;
    uint32_t before = g_VertexBatch.requests;
    sprite.Draw(0, 10, 10, 1, 1, 0, 0xFFFFFF, 1);
    // The fill's two triangles and the line's one, no fringe.
    EXPECT_EQ(g_VertexBatch.requests - before, 2u);
    EXPECT_EQ(g_VertexBatch.count, 9u);
    // An opaque fill at full alpha: (255 x 255 >> 8) x 256 >> 8 = 254.
    uint32_t colour;
    std::memcpy(&colour, g_VertexBatch.array + 12, 4);
    EXPECT_EQ(colour, 0xFE0000FEu);
    VectorDraw_Settings().antialias = true;
    VectorDraw_Settings().level = 0.5f;
    GR_VB_Flush();
    before = g_VertexBatch.requests;
    sprite.Draw(0, 10, 10, 1, 1, 0, 0xFFFFFF, 1);
    // Four fringe quads of six vertices, the fill's triangles, then the line.
    EXPECT_EQ(g_VertexBatch.requests - before, 3u);
    EXPECT_EQ(g_VertexBatch.count, 24u + 6u + 3u);
    // The outer fringe vertex lies half a pixel out (0.5 / 0.05 shape units).
    float xy[2];
    std::memcpy(xy, g_VertexBatch.array + 2 * 16, 8);
    EXPECT_NEAR(xy[0], 10 - 0.5f, 1e-4);
    EXPECT_NEAR(xy[1], 10 - 0.5f, 1e-4);
}

// An instance's index and alpha are any number a script gave: past the int range they draw as the
// range's end would (the test build traps a conversion past it), NaN as 0.
TEST_F(VectorDrawTest, AnIndexOrAlphaPastTheIntRangeDrawsAsTheRangesEnd)
{
    const std::vector<uint8_t> bytes = Pack_VectorData(Square());
    std::string error;
    ASSERT_TRUE(VectorSprite_Load(&sprite, bytes.data(), bytes.size(), 0, 0, false, &error)) << error;
    const auto drawn = [&](float index, float alpha) {
        GR_VB_Flush();
        sprite.Draw(index, 10, 10, 1, 1, 0, 0xFFFFFF, alpha);
        return std::vector<uint8_t>(g_VertexBatch.array,
                                    g_VertexBatch.array + g_VertexBatch.count * g_VertexBatch.stride);
    };
    const std::vector<uint8_t> opaque = drawn(0, 1), clear = drawn(0, 0);
    ASSERT_NE(opaque, clear);
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const struct {
        const char* what;
        float value;
        bool high;
    } cases[] = {{"1e30", 1e30f, true},
                 {"-1e30", -1e30f, false},
                 {"infinity", kInf, true},
                 {"minus infinity", -kInf, false},
                 {"NaN", std::nanf(""), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(drawn(c.value, 1), opaque) << "the one frame, whatever the index";
        EXPECT_EQ(drawn(0, c.value), c.high ? opaque : clear);
    }
}

TEST_F(VectorDrawTest, AVersion8BodyTakesItsBitmapsFromThePageEntriesItLists)
{
    // One 4 x 4 image on a page of the data file, its entry's absolute offset found in TPAG.
    PackTextures textures;
    textures.groups = {TextureTest_Group("default", "png")};
    textures.images.push_back(TextureTest_Image("tile", "default", 4, 4, [](int32_t, int32_t) { return 0xFF00FF00u; }));
    std::vector<uint8_t> image = TextureTest_Pack(&textures);
    std::string error;
    ASSERT_TRUE(TextureTest_Load(&image, &error)) << error;
    uint32_t tpag = 0;
    for (size_t at = 8; at + 8 <= image.size();) {
        uint32_t length;
        std::memcpy(&length, &image[at + 4], 4);
        if (std::memcmp(&image[at], "TPAG", 4) == 0) tpag = uint32_t(at + 8);
        at += 8 + length;
    }
    const uint32_t offset = tpag + Pack_TexturePageEntryOffset(textures, 0).value;
    ASSERT_NE(TPAG_EntryAt(offset), nullptr);

    // A square filled from bitmap 9, which names entry 0 of the body; a second square's bitmap names
    // an entry the body does not list.
    PackVectorData d = Square(8);
    PackVectorItem bitmap;
    bitmap.kind = 2;
    bitmap.id = 9;
    bitmap.width = bitmap.height = 4;
    bitmap.entry = 0;
    PackVectorItem stray = bitmap;
    stray.id = 10;
    stray.entry = 5;
    d.items.insert(d.items.begin(), {bitmap, stray});
    for (uint32_t id : {9u, 10u}) {
        PackVectorItem filled = d.items[2];
        filled.id = 20 + id;
        filled.fills[0].type = 3;
        filled.fills[0].bitmapId = id;
        filled.lineColours.clear();
        filled.subshapes[0].line = -1;
        d.items.push_back(filled);
    }
    d.frames = {{PackVectorObject{3}, PackVectorObject{4}}};
    std::vector<uint8_t> body = Pack_VectorBody(Pack_VectorData(d), {offset});
    const DataImage bytes{body.data(), body.size()};
    DataReader record(bytes, 0, body.size());
    ASSERT_TRUE(VectorSprite_ReadBody(record, &sprite, "spr_tiles")) << record.Error();
    ASSERT_EQ(sprite.m_entries.size(), 1u);
    EXPECT_EQ(sprite.m_entries[0], TPAG_EntryAt(offset));
    const auto* drawn = dynamic_cast<const CVectorSprite*>(sprite.m_body.get());
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->data.items[0].entry, 0);
    EXPECT_EQ(drawn->data.items[1].entry, 5);
    // Drawn: the first square on the entry's page; the second, whose entry is missing, not at all.
    GR_VB_Flush();
    const uint32_t before = g_VertexBatch.requests;
    sprite.Draw(0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    EXPECT_EQ(g_VertexBatch.requests - before, 1u);
    EXPECT_EQ(g_VertexBatch.texture, TexturePage_GetTexture(TPAG_EntryAt(offset)->page));

    // An offset that names no entry fails the record.
    body = Pack_VectorBody(Pack_VectorData(d), {offset + 1});
    const DataImage wrong{body.data(), body.size()};
    DataReader refused(wrong, 0, body.size());
    CSprite other;
    EXPECT_FALSE(VectorSprite_ReadBody(refused, &other, "spr_tiles"));
    EXPECT_NE(refused.Error().find("names no texture entry"), std::string::npos) << refused.Error();
    TextureTest_Reset();
}

} // namespace
