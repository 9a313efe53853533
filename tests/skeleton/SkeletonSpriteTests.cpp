// Skeleton sprites and their instances on the recording device: the record block from the
// packer's writer read back, its pages and their images, paths, frame steps, mixes, slot
// colours, shared bone data, collisions, drawing through the batch, and a skeleton with every
// constraint kind posed and drawn for 600 frames.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RecordTestSupport.h"
#include "ShaderWriter.h"
#include "SkeletonWriter.h"
#include "TextureTestSupport.h"
#include "core/Console.h"
#include "core/DebugMemory.h"
#include "gfx/NativeShader.h"
#include "gfx/VertexBatch.h"
#include "lib/DsList.h"
#include "lib/DsMap.h"
#include "runner/data/DataReader.h"
#include "runner/data/format/TextureFormat.h"
#include "skeleton/SkAtlas.h"
#include "skeleton/SkBounds.h"
#include "skeleton/SkData.h"
#include "skeleton/SkSkeleton.h"
#include "skeleton/SkeletonInstance.h"
#include "skeleton/SkeletonRender.h"
#include "skeleton/SkeletonSprite.h"
#include "sprite/Sprite.h"
#include "sprite/TexturePage.h"
#include "sprite/WritePNG.h"

namespace {

// A blank line starts each page. There are three pages with one region each, of sizes 8, 4 and 4,
// while the fixture packs only two images.
constexpr const char* kAtlas = "\nhero.png\nsize: 8, 8\nbody\n  xy: 0, 0\n  size: 8, 8\n"
                               "\nhero2.png\nsize: 4, 4\narm\n  xy: 0, 0\n  size: 4, 4\n"
                               "\nhero3.png\nsize: 4, 4\nleg\n  xy: 0, 0\n  size: 4, 4\n";

// Data most of the tests share. The arm bone sits 4 to the right of the root, and the box slot is
// a square from -10 to 10 for collisions. Skin alt replaces only the arm. Both animations last one
// second, which makes 30 frames at the fixture's game speed.
constexpr const char* kSkeleton = R"({"bones":[{"name":"root"},{"name":"arm","parent":"root","x":4}],
    "slots":[{"name":"body","bone":"root","attachment":"body","color":"ff0000ff"},
             {"name":"arm","bone":"arm","attachment":"arm"},
             {"name":"box","bone":"root","attachment":"box"}],
    "skins":[{"name":"default","attachments":{"body":{"body":{"width":8,"height":8}},"arm":{"arm":{"width":4,"height":4}},
      "box":{"box":{"type":"boundingbox","vertexCount":4,"vertices":[-10,-10,10,-10,10,10,-10,10]}}}},
      {"name":"alt","attachments":{"arm":{"arm":{"width":2,"height":2}}}}],
    "animations":{"swing":{"bones":{"arm":{"rotate":[{"time":0,"value":0},{"time":1,"value":90}]}}},
                  "still":{"bones":{"arm":{"rotate":[{"time":0,"value":10},{"time":1,"value":10}]}}}}})";

// Builds a square page of one colour and encodes it as PNG, the form in which the packed block
// carries its images.
PackSkeletonPage Page(int size, uint32_t colour)
{
    std::vector<uint8_t> rgba(size_t(size) * size * 4);
    // Copies the colour as four bytes in memory order, so on a little-endian machine 0xFF0000FF
    // becomes FF 00 00 FF, an opaque red texel.
    for (size_t i = 0; i < rgba.size(); i += 4) std::memcpy(&rgba[i], &colour, 4);
    PackSkeletonPage page;
    page.width = page.height = uint32_t(size);
    WritePNG_ToMemory(rgba.data(), size, size, &page.png);
    return page;
}

// Gives each test the recording device, a packed block and an empty sprite. A test calls Read to
// fill the sprite and only then uses Skeleton, whose result belongs to the sprite and must not be
// used after the sprite is freed.
class SkeletonSpriteTest : public RecordedDeviceFixture {
protected:
    void SetUp() override
    {
        RecordedDeviceFixture::SetUp();
        GfxTest_WirePages();
        // Fixes the speed at 30 frames per second, so that one second of animation is 30 frames in
        // every expectation.
        SkeletonWorld_Hooks().gameSpeed = [] { return 30.0f; };
        block = Pack_SkeletonBlock(kSkeleton, kAtlas, {Page(8, 0xFF0000FF), Page(4, 0xFF00FF00)});
    }
    void TearDown() override
    {
        // The sprite goes first, while the device is still up, because freeing it releases texture
        // pages. The hooks are then emptied so that one test's lambdas do not reach the next.
        sprite.Free();
        SkeletonWorld_Hooks() = {};
        SkeletonRender_Reset();
        RecordedDeviceFixture::TearDown();
    }
    // The record spans exactly the given bytes, so a shortened vector also shortens what the
    // reader may touch. The name hero turns up again in the error text of an unreadable skeleton.
    bool Read(std::vector<uint8_t>& bytes)
    {
        DataImage image{bytes.data(), bytes.size()};
        DataReader record(image, 0, bytes.size());
        return SkeletonSprite_ReadBlock(record, &sprite, "hero");
    }
    const CSkeletonSprite* Skeleton() const { return dynamic_cast<const CSkeletonSprite*>(sprite.m_body.get()); }

    std::vector<uint8_t> block;
    CSprite sprite;
};

TEST_F(SkeletonSpriteTest, ThreeAtlasPagesFromTwoImages)
{
    ASSERT_TRUE(Read(block));
    const CSkeletonSprite* skeleton = Skeleton();
    ASSERT_NE(skeleton, nullptr);
    ASSERT_TRUE(skeleton->IsValid()) << skeleton->Error();
    // The frame count is the largest signed 32-bit value; it reflects neither the three atlas
    // pages nor the length of an animation.
    EXPECT_EQ(sprite.m_frameCount, 0x7FFFFFFF);
    EXPECT_EQ(skeleton->GetAtlasPageCount(), 3);
    const SkAtlas& atlas = *skeleton->Atlas();
    EXPECT_EQ(atlas.pages[0].width, 8);
    EXPECT_EQ(atlas.pages[1].width, 4);
    EXPECT_EQ(atlas.pages[2].width, 4);
    // The third page also needs a texture, although the block holds only two images.
    for (const SkAtlasPage& page : atlas.pages) EXPECT_GE(page.texturePage, 0);
    // An index past the last of the three pages is answered with page 0's texture.
    EXPECT_EQ(skeleton->GetAtlasTexture(5), skeleton->GetAtlasTexture(0));
    EXPECT_EQ(skeleton->GetAtlasTexture(2), atlas.pages[2].texturePage);
    // The pages a texture group lists after its own.
    std::vector<int32_t> pages;
    skeleton->Pages(&pages);
    EXPECT_EQ(pages.size(), 3u);
    // Freeing the sprite releases its pages.
    const int32_t first = skeleton->GetAtlasTexture(0);
    sprite.Free();
    EXPECT_EQ(TexturePage_GetIfUsed(first), nullptr);
}

TEST_F(SkeletonSpriteTest, BlocksThatDoNotFitTheirRecordFail)
{
    // Every cut of the block short of its end, and counts and lengths past it.
    for (size_t cut : {size_t(3), size_t(12), size_t(19), size_t(30), block.size() - 200, block.size() - 1}) {
        // The copy ends at the cut and the record is given that same size, so any read beyond it
        // has to be refused.
        std::vector<uint8_t> bytes(block.begin(), block.begin() + std::ptrdiff_t(cut));
        CSprite fresh;
        DataImage image{bytes.data(), bytes.size()};
        DataReader record(image, 0, bytes.size());
        EXPECT_FALSE(SkeletonSprite_ReadBlock(record, &fresh, "cut")) << cut;
    }
    for (size_t word : {size_t(8), size_t(12), size_t(16)}) {
        std::vector<uint8_t> bytes = block;
        // A value this close to the 32-bit limit also catches sums that wrap: 0xFFFFFFF0 + 16 is 0
        // in 32 bits, which a careless end-of-record test would accept.
        const uint32_t huge = 0xFFFFFFF0u;
        std::memcpy(&bytes[word], &huge, 4);
        CSprite fresh;
        DataImage image{bytes.data(), bytes.size()};
        DataReader record(image, 0, bytes.size());
        EXPECT_FALSE(SkeletonSprite_ReadBlock(record, &fresh, "huge")) << word;
    }
}

TEST_F(SkeletonSpriteTest, UnreadableTextLeavesAnInvalidSprite)
{
    // The capture has to exist before Read, as the error is printed during loading.
    TextureDebugCapture capture;
    std::vector<uint8_t> bytes = Pack_SkeletonBlock("{\"bones\":[]}", kAtlas, {Page(8, 0xFFFFFFFF)});
    // The block itself is well formed, so reading succeeds. Only the skeleton text inside is bad,
    // and that shows in IsValid, so callers have to check both.
    ASSERT_TRUE(Read(bytes));
    ASSERT_NE(Skeleton(), nullptr);
    EXPECT_FALSE(Skeleton()->IsValid());
    EXPECT_NE(capture.Text().find("Spine Error Detected: hero - Skeleton has no bones"), std::string::npos);
}

// The directory runs up to and including the last slash of either kind, and only the last
// extension is dropped: hero.skel.json gives hero.skel. The dot in folder b.c must not be taken
// for an extension.
TEST(SkeletonSpritePath, SplitFromItsEnd)
{
    const struct {
        const char* path;
        const char* directory;
        const char* name;
    } rows[] = {{"sprites/hero.json", "sprites/", "hero"},
                {"a/b.c/hero.skel.json", "a/b.c/", "hero.skel"},
                {"hero.json", "", "hero"},
                {"dir\\hero.json", "dir\\", "hero"},
                {"noext", "", "noext"}};
    for (const auto& row : rows) {
        std::string directory, name;
        CSkeletonSprite::SplitPath(row.path, &directory, &name);
        EXPECT_EQ(directory, row.directory) << row.path;
        EXPECT_EQ(name, row.name) << row.path;
    }
}

TEST_F(SkeletonSpriteTest, FramesStepForwardAcrossTheLoop)
{
    ASSERT_TRUE(Read(block));
    CSkeletonInstance state(Skeleton());
    ASSERT_TRUE(state.SetAnimation("swing", true, nullptr) == false);
    // 1 second at 30 frames per second: 30 frames.
    EXPECT_FLOAT_EQ(state.GetTrackFrameCount(nullptr, 0), 30);
    // Going from 28 to 29 is a step of one frame forward, which sets the direction to 1 ahead of
    // the wrap.
    state.Update(28, 0, 0, 1, 1, 0, nullptr, nullptr);
    state.Update(29, 0, 0, 1, 1, 0, nullptr, nullptr);
    EXPECT_EQ(state.direction, 1);
    // Read before the wrap, because the expectation is relative: two frames on from here, taken
    // modulo 30.
    const float before = state.GetFrame(0);
    state.Update(1, 0, 0, 1, 1, 0, nullptr, nullptr);
    // 29 to 1 advances by two frames, not back by 28.
    EXPECT_NEAR(state.GetFrame(0), WrapImageIndex(before + 2, 30), 1e-3);
    // A jump of half the animation sets no direction.
    state.Update(16, 0, 0, 1, 1, 0, nullptr, nullptr);
    // From 1 to 16 is 15 frames, exactly half of 30. Forward and backward are equally far, so
    // neither direction is chosen.
    EXPECT_EQ(state.direction, 0);
}

TEST_F(SkeletonSpriteTest, InstancesKeepSeparateMixesAndShareBoneData)
{
    ASSERT_TRUE(Read(block));
    CSkeletonInstance a(Skeleton()), b(Skeleton());
    // Set on one instance only. Both share the same sprite, so if mixes were kept there, b would
    // crossfade as well and its check below would fail.
    a.SetMix("swing", "still", 0.5f);
    a.SetAnimation("swing", true, nullptr);
    b.SetAnimation("swing", true, nullptr);
    // A defined mix crossfades (true); none restarts through an empty animation (false).
    EXPECT_TRUE(a.SetAnimation("still", true, nullptr));
    EXPECT_FALSE(b.SetAnimation("still", true, nullptr));
    const int32_t map = CreateDsMap(0);
    DsMapAddStringReal(map, "length", 42);
    EXPECT_TRUE(a.SetBoneData("arm", map));
    EXPECT_TRUE(b.GetBoneData("arm", map));
    // The length lands in the sprite's own data, which is how b can read what a wrote. A change of
    // bone data therefore reaches every instance of the sprite.
    EXPECT_FLOAT_EQ(Skeleton()->Data()->bones[1].length, 42);
    EXPECT_FALSE(a.SetBoneData("nope", map));
    DsMapDestroyByIndex(map);
}

TEST_F(SkeletonSpriteTest, SlotColoursAndDefaults)
{
    ASSERT_TRUE(Read(block));
    CSkeletonInstance state(Skeleton());
    // The number is 0xFF0000FF, with alpha in the top byte and red in the lowest, for the slot
    // text ff0000ff. A missing slot answers 4294967295, which is 0xFFFFFFFF, opaque white.
    EXPECT_EQ(state.GetSlotColour("body"), 4278190335u);
    EXPECT_EQ(state.GetSlotColour("missing"), 4294967295u);
    EXPECT_FLOAT_EQ(state.GetSlotAlpha("missing"), 1.0f);
    state.SetSlotColour("arm", 0x00FF00);
    // Alpha is limited to 1, so 3 is stored as full opacity. That gives the top byte FF in the
    // next check, while the colour set before it stays untouched.
    state.SetSlotAlpha("arm", 3.0f);
    EXPECT_EQ(state.GetSlotColour("arm"), 0xFF00FF00u);
    EXPECT_FLOAT_EQ(state.GetSlotAlpha("arm"), 1.0f);
    EXPECT_EQ(state.GetSkinName(), "default");
    state.SetSkinNamed("alt");
    EXPECT_EQ(state.GetSkinName(), "alt");
    EXPECT_EQ(state.GetAttachment("arm"), "arm");
    // Null takes the attachment off the slot, and its name then reads back as an empty string, not
    // as a null pointer.
    state.SetAttachment("arm", nullptr);
    EXPECT_EQ(state.GetAttachment("arm"), "");
}

TEST_F(SkeletonSpriteTest, CollisionsAgainstTheBoundingBox)
{
    ASSERT_TRUE(Read(block));
    CSkeletonInstance state(Skeleton());
    // With the sprite at 100, 100 and no scaling, the box covers 90 to 110 on both axes, so 105,
    // 95 is inside. In the next check only x, at 120, is out of range.
    EXPECT_TRUE(state.CollidePoint(0, 100, 100, 1, 1, 0, 105, 95));
    EXPECT_FALSE(state.CollidePoint(0, 100, 100, 1, 1, 0, 120, 95));
    EXPECT_TRUE(state.CollideLine(0, 100, 100, 1, 1, 0, 50, 100, 150, 100));
    // A rectangle around the box whose diagonal misses nothing... its diagonal crosses.
    EXPECT_TRUE(state.CollideRectangle(0, 100, 100, 1, 1, 0, 80, 80, 120, 120));
    // An ellipse of no width is tested as its rectangle (a segment here).
    EXPECT_TRUE(state.CollideEllipse(0, 100, 100, 1, 1, 0, 100, 80, 100, 120));
    EXPECT_TRUE(state.CollideEllipse(0, 100, 100, 1, 1, 0, 95, 95, 105, 105));
    float box[4];
    // The four values start with the smallest x, 100 - 10 = 90, and end with the largest y, 100 +
    // 10 = 110.
    ASSERT_TRUE(state.GetMinMax(box));
    EXPECT_FLOAT_EQ(box[0], 90);
    EXPECT_FLOAT_EQ(box[3], 110);
    EXPECT_EQ(state.GetNumBounds(), 1);
    // A zero scale of the sprite's mask gives no collision.
    CSprite mask;
    mask.m_frameCount = 1;
    mask.m_width = mask.m_height = 8;
    // The mask lies over the box here too, so only its horizontal scale of 0 can make the result
    // false. The next call uses a scale of 1 and does collide.
    EXPECT_FALSE(state.CollideSpriteMask(0, 100, 100, 1, 1, 0, &mask, 90, 90, 110, 110, 0, 100, 100, 0.0f, 1.0f, 0));
    EXPECT_TRUE(state.CollideSpriteMask(0, 100, 100, 1, 1, 0, &mask, 90, 90, 110, 110, 0, 96, 96, 1.0f, 1.0f, 0));
}

TEST_F(SkeletonSpriteTest, BoneStatesAndRestarts)
{
    ASSERT_TRUE(Read(block));
    CSkeletonInstance state(Skeleton());
    // Poses the skeleton at 50, 50 first, so that the world positions read below belong to a
    // finished pose.
    state.Update(0, 50, 50, 1, 1, 0, nullptr, nullptr);
    const int32_t map = CreateDsMap(0);
    ASSERT_TRUE(state.GetBoneState("arm", map));
    const SkBone& arm = state.Skeleton()->bones[1];
    // A world position within 0.01 of where the bone is: only the local x and y given change.
    DsMapClear(map);
    // An offset of 0.005 is below the limit of 0.01, so the world pair counts as unmoved and does
    // not override the local x of 7.
    DsMapAddStringReal(map, "worldX", arm.worldX + 0.005);
    DsMapAddStringReal(map, "worldY", arm.worldY);
    DsMapAddStringReal(map, "x", 7);
    ASSERT_TRUE(state.SetBoneState("arm", map));
    EXPECT_FLOAT_EQ(arm.x, 7);
    // A real move: the local position follows the world one through the parent.
    DsMapClear(map);
    DsMapAddStringReal(map, "worldX", 60);
    DsMapAddStringReal(map, "worldY", 40);
    ASSERT_TRUE(state.SetBoneState("arm", map));
    // Setting the state changes the local position; the world one has to be worked out again
    // before it can be compared with 60, 40.
    state.Skeleton()->UpdateWorldTransform();
    EXPECT_NEAR(arm.worldX, 60, 1e-3);
    EXPECT_NEAR(arm.worldY, 40, 1e-3);
    EXPECT_FALSE(state.GetBoneState("nope", map));
    DsMapDestroyByIndex(map);
    // Setting the playing animation again without a mix restarts it at frame 0.
    state.SetAnimation("swing", true, nullptr);
    // Moves away from the start, so that the frame 0 seen afterwards can only come from the
    // restart.
    state.SetFrame(0, 12);
    EXPECT_FALSE(state.SetAnimation("swing", true, nullptr));
    EXPECT_FLOAT_EQ(state.frame, 0);
    EXPECT_TRUE(state.dirty);
    EXPECT_EQ(state.GetTrackAnimationName(0), "swing");
    // The same pose again without an instance changes nothing.
    state.Update(3, 10, 10, 1, 1, 0, nullptr, nullptr);
    // A marker value outside anything swing produces, as its keys run from 0 to 90. If the
    // identical call below posed the skeleton again, the animation would overwrite it.
    state.Skeleton()->bones[1].rotation = 123;
    state.Update(3, 10, 10, 1, 1, 0, nullptr, nullptr);
    EXPECT_FLOAT_EQ(state.Skeleton()->bones[1].rotation, 123);
}

// A sprite with no frames has no count to take frame 5 modulo, so the call has to return false
// before it looks for one.
TEST_F(SkeletonSpriteTest, AnAttachmentFromASpriteWithoutFramesIsRefused)
{
    ASSERT_TRUE(Read(block));
    CSkeletonInstance state(Skeleton());
    CSprite empty;
    EXPECT_FALSE(state.CreateAttachment("x", &empty, 5, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
}

TEST_F(SkeletonSpriteTest, AnAttachmentTakesTheFrameModuloTheFrameCountAtItsCroppedSize)
{
    ASSERT_TRUE(Read(block));
    CSkeletonInstance state(Skeleton());
    const std::vector<uint8_t> rgba(16 * 4 * 4, 0xFF);
    const int32_t page = TexturePage_CreateFromRGBA(16, 4, rgba.data(), rgba.size());
    ASSERT_GE(page, 0);
    // Three frames of widths 2, 3 and 4 side by side on the page; frame 1 is cropped from 6.
    TexturePageEntry entries[3];
    CSprite frames;
    frames.m_frameCount = 3;
    for (int16_t i = 0; i < 3; ++i) {
        TexturePageEntry& e = entries[i];
        e.page = int16_t(page);
        // Places the frames at columns 0, 5 and 10. The widest, 4 at column 10, ends at 14, inside
        // the 16-wide page.
        e.sourceX = int16_t(i * 5);
        e.sourceWidth = e.originalWidth = int16_t(2 + i);
        e.sourceHeight = e.originalHeight = 4;
        frames.m_entries.push_back(&e);
    }
    entries[1].originalWidth = 6;
    TErrStreamConsole console;
    // The console is swapped so that warnings can be counted, and the saved one goes back before
    // the local console leaves scope.
    tagIConsole* saved = g_DebugConsole;
    g_DebugConsole = &console;
    // Counts over the console's whole text, so the numbers in the table are running totals and not
    // warnings per case.
    const auto warnings = [&] {
        size_t count = 0;
        for (size_t at = console.GetText().find("is cropped"); at != std::string::npos;
             at = console.GetText().find("is cropped", at + 1))
            ++count;
        return count;
    };
    const struct {
        int32_t frame;
        float width;
        size_t warnings; // so far
    } cases[] = {{5, 4, 0}, {3, 2, 0}, {-1, 4, 0}, {1, 3, 1}, {4, 3, 2}};
    // The frame wraps over three: 5 becomes 2 (width 4), 3 becomes 0 (width 2) and -1 becomes 2
    // again. Frames 1 and 4 both reach the cropped one, which gives its 3 stored columns, not the
    // original 6, and adds a warning each time.
    for (const auto& c : cases) {
        const std::string name = "made" + std::to_string(c.frame);
        ASSERT_TRUE(state.CreateAttachment(name.c_str(), &frames, c.frame, 0, 0, 1, 1, 0, 0xFFFFFF, 1)) << c.frame;
        // A created attachment shows up on a slot only after it is set by name, so this comes
        // before the slot is inspected.
        state.SetAttachment("arm", name.c_str());
        const SkAttachment* made = state.Skeleton()->slots[1].attachment;
        ASSERT_NE(made, nullptr) << c.frame;
        EXPECT_EQ(made->width, c.width) << "frame " << c.frame;
        EXPECT_EQ(warnings(), c.warnings) << "frame " << c.frame;
    }
    g_DebugConsole = saved;
    // The entries are local variables that the sprite only points to, so the list is emptied
    // before the sprite is destroyed. The page was made by this test and is freed by it.
    frames.m_entries.clear();
    TexturePage_Free(page);
}

TEST_F(SkeletonSpriteTest, FreeingTheSpriteReleasesItsPagesButAnAttachmentsAtlasBorrows)
{
    ASSERT_TRUE(Read(block));
    const int32_t atlasPage = Skeleton()->GetAtlasTexture(0);
    ASSERT_NE(TexturePage_GetIfUsed(atlasPage), nullptr);
    const std::vector<uint8_t> rgba(4 * 4 * 4, 0xFF);
    const int32_t framePage = TexturePage_CreateFromRGBA(4, 4, rgba.data(), rgba.size());
    TexturePageEntry entry;
    entry.page = int16_t(framePage);
    entry.sourceWidth = entry.originalWidth = entry.sourceHeight = entry.originalHeight = 4;
    CSprite frame;
    frame.m_frameCount = 1;
    frame.m_entries.push_back(&entry);
    {
        // The inner scope destroys the instance, and with it the attachment's atlas, before the
        // frame's page is looked up.
        CSkeletonInstance state(Skeleton());
        ASSERT_TRUE(state.CreateAttachment("made", &frame, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
    }
    EXPECT_NE(TexturePage_GetIfUsed(framePage), nullptr) << "the attachment's atlas freed the frame's page";
    // The opposite ownership: pages loaded for the skeleton belong to its sprite and go with it,
    // so the number read earlier no longer finds one.
    sprite.Free();
    EXPECT_EQ(TexturePage_GetIfUsed(atlasPage), nullptr) << "the skeleton's atlas page outlived its sprite";
    frame.m_entries.clear();
    TexturePage_Free(framePage);
}

TEST_F(SkeletonSpriteTest, SlotsUnderAPointTopmostFirstWithEdgesOutside)
{
    ASSERT_TRUE(Read(block));
    CSkeletonInstance state(Skeleton());
    const int32_t list = DsListCreate();
    // At the origin: body 8 x 8 on the root (-4..4), arm 4 x 4 on its bone at x 4 (2..6, -2..2),
    // the box -10..10; drawn body, arm, box.
    const struct {
        float x, y;
        const char* slots;
    } cases[] = {
        {3, 0, "box arm body"}, // body and arm overlap: the later drawn first
        {4, 3, "box"},          // on body's right edge: outside
        {-3, -3, "box body"},
        {20, 0, ""},
    };
    for (const auto& c : cases) {
        // The same list serves every case and is read from index 0, so each call has to replace
        // the earlier names; the last case expects it empty. At 4, 3 the arm misses as well, as it
        // reaches only to y 2.
        state.FindSlotsAt(0, 0, 0, 1, 1, 0, nullptr, c.x, c.y, list);
        std::string names;
        const CDS_List* found = GetDsList(list);
        for (int32_t i = 0; i < found->Size(); ++i)
            names += std::string(i > 0 ? " " : "") + found->GetPtr(i)->AsString();
        EXPECT_EQ(names, c.slots) << c.x << ", " << c.y;
    }
    // After a change of animation and before any other pose, the bounds are the last pose's.
    state.SetAnimation("still", true, nullptr);
    EXPECT_EQ(state.GetNumBounds(), 1);
}

TEST_F(SkeletonSpriteTest, ARepeatedPoseStillRunsTheInstancesUpdateEvent)
{
    ASSERT_TRUE(Read(block));
    // Static because the hook lambda captures nothing, and set to zero separately because it keeps
    // its value if the test runs again.
    static int updates;
    updates = 0;
    SkeletonWorld_Hooks().instanceSprite = [](CInstance*) { return -1; };
    // Only subtype 58 is counted, so other events the update may run do not disturb the totals.
    SkeletonWorld_Hooks().performOther = [](CInstance*, int32_t subtype, int32_t) { updates += subtype == 58; };
    CSkeletonInstance state(Skeleton());
    alignas(8) static char stand[64]; // an instance the hooks never look into
    CInstance* instance = reinterpret_cast<CInstance*>(stand);
    state.Update(3, 10, 10, 1, 1, 0, nullptr, nullptr);
    EXPECT_EQ(updates, 0) << "no instance, no event";
    // Frame, position, scale and angle match the earlier call, so there is nothing new to pose.
    // The event still has to run once per call.
    for (int i = 1; i <= 2; ++i) {
        state.Update(3, 10, 10, 1, 1, 0, instance, nullptr); // the same pose
        EXPECT_EQ(updates, i);
    }
    state.Update(3, 10, 10, 1, 1, 0, nullptr, nullptr);
    EXPECT_EQ(updates, 2);
}

// Transforms the position as a row vector, so the vector stands left of the matrix, and passes
// colour and texture coordinates through unchanged.
constexpr const char* kTintVertex = R"(#version 330 core
in vec3 in_Position;
in vec4 in_Colour;
in vec2 in_TextureCoord;
out vec4 v_colour;
out vec2 v_uv;
uniform mat4 tw_Matrices[5];
void main()
{
    gl_Position = vec4(in_Position, 1.0) * tw_Matrices[4];
    v_colour = in_Colour;
    v_uv = in_TextureCoord;
}
)";

// The two variants differ only in the tint uniform. It is added to the output colour because a
// shader compiler may drop a uniform that does not affect the result, and the tinted variant would
// then behave like the plain one.
std::string TintFragment(bool tinted)
{
    return std::string(R"(#version 330 core
in vec4 v_colour;
in vec2 v_uv;
out vec4 o_colour;
uniform sampler2D tw_BaseTexture;
)") + (tinted ? "uniform vec4 tw_SpineTintBlackColour;\n" : "") +
           "void main() { o_colour = texture(tw_BaseTexture, v_uv) * v_colour" +
           (tinted ? " + tw_SpineTintBlackColour" : "") + "; }\n";
}

TEST_F(SkeletonSpriteTest, TheTintIsSentWhenItsValueOrTheShaderChanges)
{
    // Two region slots on one page, so only the tint can split their triangles into two draws.
    constexpr const char* kOnePage = "\nhero.png\nsize: 16, 16\nbody\n  xy: 0, 0\n  size: 8, 8\n"
                                     "arm\n  xy: 8, 0\n  size: 8, 8\n";
    // The argument is raw JSON put in after the arm's attachment, so an empty string leaves the
    // slot without a dark colour and a filled one has to begin with a comma.
    const auto skeleton = [](const char* armDark) {
        return std::string(R"({"bones":[{"name":"root"}],"slots":[{"name":"body","bone":"root","attachment":"body"},
            {"name":"arm","bone":"root","attachment":"arm")") +
               armDark + R"(}],"skins":[{"name":"default","attachments":{"body":{"body":{"width":8,"height":8}},
            "arm":{"arm":{"width":8,"height":8}}}}]})";
    };
    const auto shaderOf = [](bool tinted) {
        PackShader shader;
        Pack_CompileShaderTexts(kTintVertex, TintFragment(tinted), &shader);
        return Shader_Create(shader.vertexBlob.data(), shader.vertexBlob.size(), shader.pixelBlob.data(),
                             shader.pixelBlob.size(), 0);
    };
    const int tinted = shaderOf(true), plain = shaderOf(false);
    ASSERT_GE(tinted, 0);
    ASSERT_GE(plain, 0);
    const struct {
        const char* what;
        int shader;
        const char* armDark;
        size_t draws;
    } cases[] = {
        {"same dark colour, tinting shader", tinted, "", 1},
        {"another dark colour on the arm", tinted, R"(,"dark":"202020")", 2},
        {"a shader without the uniform", plain, R"(,"dark":"202020")", 1},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = Pack_SkeletonBlock(skeleton(c.armDark), kOnePage, {Page(16, 0xFFFFFFFF)});
        sprite.Free();
        ASSERT_TRUE(Read(bytes)) << c.what;
        // Forgets what the previous case left in the renderer, so that a remembered tint cannot
        // hide or cause a split.
        SkeletonRender_Reset();
        Shader_SetCurrent(c.shader, 0, Shader_GetUniform(c.shader, "tw_Matrices"));
        // Pushes out anything still waiting before the log is emptied, so that the draws counted
        // below come from this skeleton alone. The second flush sends its last triangles, which
        // would otherwise be missing from the count.
        GR_VB_Flush();
        Log().Clear();
        CSkeletonInstance::Draw(Skeleton(), nullptr, nullptr, 0, 32, 24, 1, 1, 0, 0xFFFFFF, 1, nullptr);
        GR_VB_Flush();
        // The dark arm splits the batch in two only when the shader has the uniform: a tint that
        // cannot be sent must not cost a draw.
        EXPECT_EQ(Log().Find("Draw").size(), c.draws) << c.what;
    }
    // No shader is left current before all of them are freed.
    Shader_SetCurrent(-1, 0, -1);
    Shader_FreeAll();
}

TEST_F(SkeletonSpriteTest, DrawingWritesTheRegionsThroughTheBatch)
{
    ASSERT_TRUE(Read(block));
    // The counter keeps running between draws, so only its increase is compared.
    const uint32_t before = g_VertexBatch.requests;
    CSkeletonInstance::Draw(Skeleton(), "swing", nullptr, 0, 32, 24, 1, 1, 0, 0xFFFFFF, 1, nullptr);
    // Two region slots on two pages, 6 vertices each (the bounding box draws nothing).
    EXPECT_EQ(g_VertexBatch.requests - before, 2u);
    // The arm is on another page than the body, so its six vertices cannot join the body's, and
    // the batch holds 6 and not 12. Its texture is therefore that of page 1.
    EXPECT_EQ(g_VertexBatch.count, 6u);
    EXPECT_EQ(g_VertexBatch.texture, TexturePage_GetTexture(Skeleton()->GetAtlasTexture(1)));
}

// IK, transform constraints in world and local form, and a path constraint over a closed,
// weighted and deformed path, all keyed by one animation, with a point and a bounding box.
constexpr const char* kEveryConstraint = R"({"bones":[{"name":"root"},{"name":"hip","parent":"root","y":10},
    {"name":"upper","parent":"hip","rotation":90,"length":8},{"name":"lower","parent":"upper","x":8,"length":8},
    {"name":"aim","parent":"root","x":12,"y":4},{"name":"gun","parent":"root","x":-6},
    {"name":"lead","parent":"root","rotation":30,"scaleX":1.25},{"name":"tail1","parent":"hip","length":5},
    {"name":"tail2","parent":"tail1","x":5,"length":5},{"name":"tail3","parent":"tail2","x":5,"length":5}],
  "slots":[{"name":"body","bone":"hip","attachment":"body"},{"name":"rail","bone":"root","attachment":"rail"},
    {"name":"muzzle","bone":"gun","attachment":"tip"},{"name":"box","bone":"lower","attachment":"box"}],
  "ik":[{"name":"arm","order":2,"bones":["upper","lower"],"target":"aim"}],
  "transform":[{"name":"world","bones":["gun"],"target":"aim","rotation":15,"shearY":5},
    {"name":"local","order":1,"bones":["lower"],"target":"lead","local":true,"relative":true,"mixRotate":0.5}],
  "path":[{"name":"tail","order":3,"bones":["tail1","tail2","tail3"],"target":"rail","rotateMode":"chainScale",
    "spacingMode":"proportional","spacing":1}],
  "skins":[{"name":"default","attachments":{"body":{"body":{"width":8,"height":8}},
    "rail":{"rail":{"type":"path","closed":true,"vertexCount":6,
      "vertices":[1,0,-10,-4,1, 1,1,-10,0,1, 1,0,-10,4,1, 1,1,10,4,1, 1,0,10,0,1, 1,1,10,-4,1]}},
    "muzzle":{"tip":{"type":"point","x":2,"rotation":10}},
    "box":{"box":{"type":"boundingbox","vertexCount":3,"vertices":[0,0,10,0,0,10]}}}}],
  "animations":{"all":{
    "bones":{"aim":{"translate":[{"time":0},{"time":1,"x":-8,"y":6}]},"lead":{"rotate":[{"time":0},{"time":1,"value":90}]}},
    "ik":{"arm":[{"time":0,"mix":0},{"time":1,"mix":1}]},
    "transform":{"world":[{"time":0,"mixRotate":0},{"time":1}],"local":[{"time":0.5,"mixX":0.25}]},
    "path":{"tail":{"position":[{"time":0},{"time":1,"value":2}],"spacing":[{"time":0,"value":0.5},{"time":1,"value":1.5}],
      "mix":[{"time":0,"mixRotate":0.5},{"time":1,"mixRotate":1,"mixX":0.5}]}},
    "deform":{"default":{"rail":{"rail":[{"time":0},{"time":1,"vertices":[0,1,0,2,0,3,0,-3,0,-2,0,-1]}]}}}}}})";

// Runs 20 rounds of a 30-frame animation through every constraint, watching for growing memory and
// for numbers that stop being finite.
TEST_F(SkeletonSpriteTest, EveryConstraintKindFor600FramesInBoundedMemory)
{
    // Loaded straight from the two texts without a packed block. It is declared before the
    // instance that points to it, so it is destroyed after it.
    CSkeletonSprite body;
    ASSERT_TRUE(body.LoadTexts(kAtlas, std::strlen(kAtlas), kEveryConstraint, "")) << body.Error();
    CSkeletonInstance state(&body);
    ASSERT_NE(state.Skeleton(), nullptr);
    state.SetAnimation("all", true, nullptr);
    int64_t settled = 0, inUse = 0, free = 0, peak = 0;
    for (int frame = 0; frame < 600; ++frame) {
        // Mirrored and turned every so often, so that reflected worlds take their turn.
        const float xscale = (frame / 100) % 2 ? -1.0f : 1.0f;
        // The frame keeps counting up to 599 and wraps inside the instance. Position and angle
        // change from frame to frame, so no call repeats the previous pose and gets skipped.
        state.Update(float(frame), 32 + float(frame % 7), 24, xscale, 1, float(frame % 90), nullptr, nullptr);
        SkeletonRender_Render(body, *state.Skeleton(), 0xFFFFFF, 1);
        GR_VB_Flush();
        // The recorded calls would pile up over 600 frames and look like a leak in the pose.
        Log().Clear();
        // Taken after two full rounds of the animation, when buffers that grow on first use have
        // had time to reach their size.
        if (frame == 59) Debug_GetMemoryUsage(&settled, &free, &peak);
    }
    Debug_GetMemoryUsage(&inUse, &free, &peak);
    // From frame 59 to 599 there are 540 frames, so 16 KB leaves room for about 30 bytes each; a
    // small allocation kept on every frame would exceed it.
    EXPECT_LT(inUse - settled, 16 * 1024) << "the pose holds on to memory frame after frame";
    for (const SkBone& bone : state.Skeleton()->bones) {
        SCOPED_TRACE(bone.data->name);
        // A division by zero or a root of a negative number in a constraint would spread through
        // the matrices as infinity or NaN, and checking each bone names where it arrived.
        for (float v : {bone.a, bone.b, bone.c, bone.d, bone.worldX, bone.worldY}) EXPECT_TRUE(std::isfinite(v));
    }
    // Only the bounding box counts; the path and the point attachments add no bounds.
    EXPECT_EQ(state.GetNumBounds(), 1);
    // The animation keyed the constraints as it went: the last frame, 599, is 29 of 30.
    EXPECT_NEAR(state.Skeleton()->paths[0].spacing, 0.5f + 29.0f / 30, 1e-3);
    // The mix is keyed from 0 to 1 over the second, and 599 modulo 30 is 29, so it stands at about
    // 0.967.
    EXPECT_NEAR(state.Skeleton()->ik[0].mix, 29.0f / 30, 1e-3);
}

} // namespace
