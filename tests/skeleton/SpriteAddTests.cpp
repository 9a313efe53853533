// sprite_add of a skeleton's JSON file (its atlas and page image beside it in the save area) and
// of a vector data file: the sprite's type, frames and body, and the files that are refused
// without leaving a slot behind; sprite_replace of a skeleton's JSON file into a sprite's slot.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../lib/FileTestSupport.h"
#include "RecordTestSupport.h"
#include "TextureTestSupport.h"
#include "VectorWriter.h"
#include "runner/data/format/SpriteFormat.h"
#include "skeleton/SkeletonSprite.h"
#include "skeleton/VectorSprite.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteBody.h"
#include "sprite/SpriteRuntime.h"
#include "sprite/SpriteTable.h"
#include "sprite/WritePNG.h"

namespace {

// The page line names hero.png, so the image has to be saved under that name. The one region,
// body, covers the whole 8 x 8 page and carries the name of the attachment in kSkeleton, which is
// how the two are matched.
constexpr const char* kAtlas = "\nhero.png\nsize: 8, 8\nbody\n  xy: 0, 0\n  size: 8, 8\n";
constexpr const char* kSkeleton = R"({"bones":[{"name":"root"}],
    "slots":[{"name":"body","bone":"root","attachment":"body"}],
    "skins":[{"name":"default","attachments":{"body":{"body":{"width":8,"height":8}}}}]})";

// The length comes from strlen, so the closing zero is not part of the file, and a text with a
// zero inside would be cut there.
std::vector<uint8_t> Bytes(const char* text)
{
    return std::vector<uint8_t>(text, text + std::strlen(text));
}

std::vector<uint8_t> Page()
{
    // 8 x 8 pixels of four bytes, 256 in all, each pixel opaque white. The size has to agree with
    // the one kAtlas gives for its page.
    const std::vector<uint8_t> rgba(8 * 8 * 4, 0xFF);
    std::vector<uint8_t> png;
    WritePNG_ToMemory(rgba.data(), 8, 8, &png);
    return png;
}

std::vector<uint8_t> Square()
{
    PackVectorData d;
    PackVectorItem shape;
    shape.id = 1;
    shape.fills.push_back(PackVectorFill{});
    PackVectorSubshape s;
    s.fill = 0;
    s.fillPoints = {0, 0, 20, 0, 20, 20, 0, 20};
    // Indices into the four x, y pairs above: 0, 1, 2 and 2, 3, 0 share the diagonal from (0, 0)
    // to (20, 20). An index of 4 would name no point and the reader would refuse the data.
    s.fillTriangles = {0, 1, 2, 2, 3, 0};
    shape.subshapes.push_back(s);
    d.items.push_back(shape);
    // Two frames, so that a frame count read from the data differs from the 1 that Add passes.
    d.frames.push_back({PackVectorObject{}});
    d.frames.push_back({PackVectorObject{}});
    d.bounds[1] = 20;
    d.bounds[3] = 20;
    return Pack_VectorData(d);
}

class SpriteAdd : public RecordedDeviceFixture {
protected:
    void SetUp() override
    {
        RecordedDeviceFixture::SetUp();
        GfxTest_WirePages();
        // The hooks are shared by the whole process, so both sets are copied before any is changed
        // and TearDown can put them back for other tests.
        m_saved = SpriteBody_Hooks();
        m_savedRuntime = SpriteRuntime_Hooks();
        SpriteRuntime_Hooks().invalidateInstanceBBoxes = [](int32_t) {};
        SpriteBody_Hooks().loadSkeletonFile = SkeletonSprite_LoadFile;
        SpriteBody_Hooks().loadVector = VectorSprite_LoadFile;
        m_roots = std::make_unique<FileRoots>();
        Sprite_Reset();
    }
    void TearDown() override
    {
        // Sprites go first, while the hooks, textures and device they were made with are still in
        // place; the base fixture is torn down last.
        Sprite_FreeAll();
        SpriteBody_Hooks() = m_saved;
        SpriteRuntime_Hooks() = m_savedRuntime;
        TextureTest_Reset();
        m_roots.reset();
        RecordedDeviceFixture::TearDown();
    }
    void Save(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        // Built from a range, not a C string, so the zero bytes inside a PNG or vector file are
        // written too.
        FileRoots::Put(m_roots->save / name, std::string(bytes.begin(), bytes.end()));
    }
    // A skeleton JSON with its atlas and page image beside it, all named "hero".
    void SaveHero()
    {
        Save("hero.json", Bytes(kSkeleton));
        Save("hero.atlas", Bytes(kAtlas));
        Save("hero.png", Page());
    }
    // The 3 and 4 are the origin. A negative result means no sprite was made.
    static int32_t Add(const char* name) { return Sprite_Add(name, 1, false, false, false, false, 3, 4, false); }

    SpriteBodyHooks m_saved;
    SpriteRuntimeHooks m_savedRuntime;
    std::unique_ptr<FileRoots> m_roots;
};

TEST_F(SpriteAdd, ASkeletonJsonWithItsAtlasBeside)
{
    SaveHero();
    const int32_t index = Add("hero.json");
    ASSERT_GE(index, 0);
    const CSprite* sprite = Sprite_Get(index);
    EXPECT_EQ(sprite->m_type, SPRITE_TYPE_SKELETON);
    // The largest int32_t stands in for a frame count, whatever count the call passed.
    EXPECT_EQ(sprite->m_frameCount, 0x7FFFFFFF);
    const auto* skeleton = dynamic_cast<const CSkeletonSprite*>(sprite->m_body.get());
    ASSERT_NE(skeleton, nullptr);
    EXPECT_TRUE(skeleton->IsValid());
    EXPECT_GE(skeleton->GetAtlasTexture(0), 0) << "the page image beside the atlas";
}

TEST_F(SpriteAdd, ReplacingASpriteWithASkeletonKeepsItsSlot)
{
    SaveHero();
    // The slot starts as a plain bitmap sprite, which gives the check for empty m_bitmaps below
    // something to prove.
    const int32_t index = Add("hero.png");
    ASSERT_GE(index, 0);
    CSprite* before = Sprite_Get(index);
    // A copy of the name, so the later comparison does not depend on storage the replacement may
    // touch.
    const std::string name = Sprite_GetName(index);
    ASSERT_TRUE(Sprite_Replace(index, "hero.json", 1, false, false, false, false, 0, 0));
    EXPECT_EQ(Sprite_Get(index), before) << "the slot keeps its sprite object";
    EXPECT_EQ(Sprite_GetName(index), name);
    EXPECT_EQ(before->m_type, SPRITE_TYPE_SKELETON);
    EXPECT_EQ(before->m_frameCount, 0x7FFFFFFF);
    EXPECT_TRUE(before->m_bitmaps.empty());
    ASSERT_NE(dynamic_cast<const CSkeletonSprite*>(before->m_body.get()), nullptr);
    // This test saves no alone.json, so the replacement has no file to read.
    EXPECT_FALSE(Sprite_Replace(index, "alone.json", 1, false, false, false, false, 0, 0));
}

TEST_F(SpriteAdd, AVectorFileWhateverTheCaseOfItsExtension)
{
    for (const char* name : {"shape.pts", "shape2.PTS"}) {
        Save(name, Square());
        const int32_t index = Add(name);
        ASSERT_GE(index, 0) << name;
        const CSprite* sprite = Sprite_Get(index);
        EXPECT_EQ(sprite->m_type, SPRITE_TYPE_VECTOR) << name;
        EXPECT_EQ(sprite->m_frameCount, 2) << name;
        EXPECT_EQ(sprite->m_originX, 3) << name;
        EXPECT_NE(dynamic_cast<const CVectorSprite*>(sprite->m_body.get()), nullptr) << name;
    }
}

TEST_F(SpriteAdd, FilesThatMakeNoSpriteLeaveNoSlot)
{
    std::vector<uint8_t> cut = Square();
    // Half the bytes keep the start of valid data but end before its counts are satisfied.
    cut.resize(cut.size() / 2);
    Save("cut.pts", cut);
    Save("alone.json", Bytes(kSkeleton)); // no atlas beside it
    // The bone's name is a number where a string belongs. An atlas is saved beside it, so a
    // missing atlas cannot be the reason for the refusal.
    Save("broken.json", Bytes("{\"bones\": [{\"name\": 4}]}"));
    Save("broken.atlas", Bytes(kAtlas));
    // Taken once before the first attempt: -1 alone would not show a slot that was reserved and
    // then left behind.
    const int32_t slots = Sprite_SlotCount();
    for (const char* name : {"cut.pts", "alone.json", "broken.json", "missing.pts"}) {
        EXPECT_EQ(Add(name), -1) << name;
        EXPECT_EQ(Sprite_SlotCount(), slots) << name;
    }
}

} // namespace
