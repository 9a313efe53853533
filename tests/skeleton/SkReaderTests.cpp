// The skeleton kit's readers: the atlas text, attachments bound to its regions, and every name
// or index of a skeleton text checked at load.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "skeleton/SkAtlas.h"
#include "skeleton/SkData.h"
#include "skeleton/SkJson.h"

namespace {

// Covers several ways to write a region in one text: head gives xy, size, orig and offset on lines
// of their own, arm packs position and size into one bounds line and is turned, and leg has only
// xy and size. The page sizes, 64 by 32 and 32 by 32, are the divisors behind every texture
// coordinate expected below. The raw string starts with a line break, so the reader also has to
// pass over a blank first line.
constexpr const char* kAtlas = R"(
hero.png
size: 64, 32
format: RGBA8888
filter: Linear, Linear
repeat: none
head
  rotate: false
  xy: 0, 0
  size: 16, 16
  orig: 20, 16
  offset: 2, 0
  index: -1
arm
  bounds: 16, 0, 8, 16
  rotate: 90

hero2.png
size: 32, 32
leg
  xy: 0, 16
  size: 32, 16
)";

// Paths handed to Create, in call order. It sits outside the tests because Create receives only
// the page and the path, so a test that counts paths has to empty it first.
std::vector<std::string> s_created;

// Takes the place of texture loading: no image is opened, the path is noted and the page gets a
// number counted from 1, so hero.png becomes 1 and hero2.png becomes 2.
void Create(SkAtlasPage* page, const std::string& path)
{
    s_created.push_back(path);
    page->texturePage = int32_t(s_created.size());
}

TEST(SkReader, AtlasPagesAndRegions)
{
    s_created.clear();
    std::string error;
    SkAtlasHooks hooks;
    hooks.createTexture = Create;
    // The hook has to be in place before this call, since the pages ask for their textures while
    // the text is being read. The directory is joined in front of each page name, which is why the
    // recorded paths begin with sprites/.
    auto atlas = SkAtlas::Read(kAtlas, std::strlen(kAtlas), "sprites/", hooks, &error);
    ASSERT_NE(atlas, nullptr) << error;
    ASSERT_EQ(atlas->pages.size(), 2u);
    EXPECT_EQ(s_created, (std::vector<std::string>{"sprites/hero.png", "sprites/hero2.png"}));
    EXPECT_EQ(atlas->pages[0].width, 64);
    ASSERT_EQ(atlas->regions.size(), 3u);
    const SkAtlasRegion* head = atlas->FindRegion("head");
    ASSERT_NE(head, nullptr);
    // The 20 comes from orig, the size before empty borders were trimmed; the page itself holds
    // only 16 columns, set 2 in from the left of the original.
    EXPECT_EQ(head->originalWidth, 20);
    EXPECT_FLOAT_EQ(head->offsetX, 2);
    // Coordinates are fractions of the page, so the right edge is (0 + 16) / 64 = 0.25 and the far
    // vertical edge is (0 + 16) / 32 = 0.5. The trimmed size counts here, not the original 20.
    EXPECT_FLOAT_EQ(head->u2, 0.25f);
    EXPECT_FLOAT_EQ(head->v2, 0.5f);
    const SkAtlasRegion* arm = atlas->FindRegion("arm");
    EXPECT_EQ(arm->degrees, 90);
    // The width stays the 8 that bounds gives for the upright picture, although the turned region
    // takes 16 texels across the page.
    EXPECT_EQ(arm->width, 8);
    // Turned: the region covers height x width texels on the page.
    EXPECT_FLOAT_EQ(arm->u2, 0.5f);
    // With the sides swapped, u2 is (16 + 16) / 64 = 0.5 and v2 is (0 + 8) / 32 = 0.25. Without
    // the swap they would be 0.375 and 0.5.
    EXPECT_FLOAT_EQ(arm->v2, 0.25f);
    EXPECT_EQ(atlas->FindRegion("leg")->page, 1);
}

// Each text breaks one thing: a page size with a single number, a position that is not numeric, an
// entry with no page or region named before it, and a negative width. Refusal means both a null
// atlas and a filled error text.
TEST(SkReader, BadAtlasTextsAreRefused)
{
    const char* const texts[] = {"page.png\nsize: 4\n", "page.png\nr\n  xy: a, b\n", "  xy: 1, 2\n",
                                 "page.png\nr\n  size: -1, 4\n"};
    for (const char* text : texts) {
        // A new string for each text, so that a message left by the previous one cannot satisfy
        // the check.
        std::string error;
        EXPECT_EQ(SkAtlas::Read(text, std::strlen(text), "", {}, &error), nullptr) << text;
        EXPECT_FALSE(error.empty());
    }
}

// Checks that attachments get their geometry and texture coordinates from the atlas region they
// name. The region attachment finds its region by its own name, head, while mesh m is sent to leg
// by its path.
TEST(SkReader, RegionAttachmentsTakeTheirRegion)
{
    std::string error;
    auto atlas = SkAtlas::Read(kAtlas, std::strlen(kAtlas), "", {}, &error);
    ASSERT_NE(atlas, nullptr);
    // The reader gets a plain pointer and the test keeps ownership, so the atlas has to stay alive
    // for as long as the reader uses it.
    SkJsonReader reader(atlas.get());
    auto data = reader.Read(R"({"bones":[{"name":"root"}],"slots":[{"name":"s","bone":"root","attachment":"head"}],
        "skins":[{"name":"default","attachments":{"s":{"head":{"width":20,"height":16},
        "m":{"type":"mesh","path":"leg","uvs":[0,0,1,0,1,1],"triangles":[0,1,2],"vertices":[0,0,4,0,4,4]}}}}]})");
    ASSERT_NE(data, nullptr) << reader.Error();
    const SkAttachment* head = data->defaultSkin->Find(0, "head");
    ASSERT_NE(head, nullptr);
    // The region is 16 wide of an original 20, offset 2: the quad spans x -8 to 8.
    EXPECT_FLOAT_EQ(head->offset[0], -8);
    // The offsets hold x and y for each corner in turn, so index 4 is the x of the third corner.
    // The left edge is -20 / 2 + 2 = -8, and adding the region's 16 gives 8.
    EXPECT_FLOAT_EQ(head->offset[4], 8);
    // Nothing is trimmed vertically: the original height equals the region's 16 and the offset is
    // 0, so the edge lies at -16 / 2 = -8.
    EXPECT_FLOAT_EQ(head->offset[1], -8);
    const SkAttachment* mesh = data->defaultSkin->Find(0, "m");
    ASSERT_NE(mesh, nullptr);
    // Mesh coordinates are written relative to the region and mapped onto the page. Leg starts at
    // row 16 of 32 and is the full 32 wide, so v = 0 becomes 16 / 32 = 0.5 and u = 1 becomes (0 +
    // 32) / 32 = 1.
    EXPECT_FLOAT_EQ(mesh->uvs[1], 0.5f);
    EXPECT_FLOAT_EQ(mesh->uvs[2], 1.0f);
}

// Each text names something missing or out of range: no data, and the reader's error text.
TEST(SkReader, EveryIndexIsCheckedAtLoad)
{
    // Valid parts shared by the rows, so that the one bad value in a row decides its error. Root
    // is bone 0 and arm is bone 1; in the slots below, a is 0 and b is 1.
    const std::string bones = R"("bones":[{"name":"root"},{"name":"arm","parent":"root"}])";
    const std::string slots = R"("slots":[{"name":"a","bone":"root"},{"name":"b","bone":"arm"}])";
    // Wraps one attachment as x on slot a of the default skin, so a row only has to spell out the
    // attachment it is about.
    auto skin = [](const std::string& attachment) {
        return R"("skins":[{"name":"default","attachments":{"a":{"x":)" + attachment + "}}}]";
    };
    const struct {
        std::string text;
        const char* error;
    } rows[] = {
        {"[]", "not a JSON object"},
        {"{", "Invalid JSON"},
        {R"({"bones":[]})", "no bones"},
        {R"({"bones":[{"name":"root"},{"name":"b","parent":"nope"}]})", "Parent bone not found: nope"},
        {R"({"bones":[{"name":"root"},{"name":"b"}]})", "root"},
        {"{" + bones + R"(,"slots":[{"name":"a","bone":"leg"}]})", "Slot bone not found: leg"},
        {"{" + bones + "," + slots + "," +
             skin(R"({"type":"mesh","uvs":[0,0,1,0,1,1],"triangles":[0,1,3],"vertices":[0,0,1,0,1,1]})") + "}",
         "triangle index out of range"},
        {"{" + bones + "," + slots + "," + skin(R"({"type":"boundingbox","vertexCount":1,"vertices":[1,5,1,2,1]})") +
             "}",
         "bone index out of range"},
        {"{" + bones + "," + slots + "," + skin(R"({"type":"boundingbox","vertexCount":2,"vertices":[1,0,1,2,1]})") +
             "}",
         "end early"},
        {"{" + bones + "," + slots + "," + skin(R"({"type":"region"})") + "}", "Region not found"},
        {"{" + bones + "," + slots + R"(,"animations":{"x":{"bones":{"leg":{"rotate":[{"time":0}]}}}}})",
         "Animation bone not found: leg"},
        {"{" + bones + "," + slots + R"(,"animations":{"x":{"slots":{"c":{"alpha":[{"time":0}]}}}}})",
         "Animation slot not found: c"},
        {"{" + bones + "," + slots + R"(,"animations":{"x":{"drawOrder":[{"offsets":[{"slot":"b","offset":3}]}]}}})",
         "Draw order offset out of range"},
        {"{" + bones + "," + slots +
             R"(,"animations":{"x":{"drawOrder":[{"offsets":[{"slot":"b","offset":-1},{"slot":"a","offset":0}]}]}}})",
         "out of slot order"},
        {"{" + bones + "," + slots + R"(,"animations":{"x":{"events":[{"name":"boom"}]}}})", "Event not found: boom"},
        {"{" + bones + "," + slots + R"(,"animations":{"x":{"bones":{"arm":{"rotate":[{"time":1},{"time":0}]}}}}})",
         "out of time order"},
        {"{" + bones + "," + slots +
             R"(,"animations":{"x":{"bones":{"arm":{"rotate":[{"time":0,"curve":[1]},{"time":1}]}}}}})",
         "Curve"},
        {"{" + bones + "," + slots + "," + skin(R"({"type":"boundingbox","vertexCount":3,"vertices":[0,0,1,0,1,1]})") +
             R"(,"animations":{"x":{"deform":{"default":{"a":{"x":[{"offset":4,"vertices":[1,2,3]}]}}}}}})",
         "Deform vertices out of range"},
        {"{" + bones + R"(,"ik":[{"name":"k","bones":["root"],"target":"arm"}]})", "root bone"},
        {"{" + bones + R"(,"ik":[{"name":"k","bones":["arm"],"target":"hand"}]})", "IK target bone not found: hand"},
        {"{" + bones + "," + slots + "," + skin(R"({"type":"linkedmesh","parent":"none"})") + "}",
         "Linked mesh parent not found"},
        {"{" + bones + R"(,"slots":[{"name":"a","bone":"root","color":"zz"}]})", "Invalid slot color"},
        {"{" + bones + R"(,"transform":[{"name":"t","bones":["leg"],"target":"root"}]})",
         "Transform constraint bone not found: leg"},
        {"{" + bones + R"(,"transform":[{"name":"t","bones":[],"target":"root"}]})", "has no bones"},
        {"{" + bones + R"(,"transform":[{"name":"t","bones":["arm"],"target":"arm"}]})", "targets its own bone"},
        {"{" + bones + R"(,"transform":[{"name":"t","bones":["arm","arm"],"target":"root"}]})", "names a bone twice"},
        {"{" + bones + R"(,"transform":[{"name":"t","bones":["arm"],"target":"root"},
                               {"name":"t","bones":["arm"],"target":"root"}]})",
         "Transform constraint name repeated: t"},
        {"{" + bones + "," + slots + R"(,"path":[{"name":"p","bones":["arm"],"target":"c"}]})",
         "Path target slot not found: c"},
        {"{" + bones + "," + slots + R"(,"path":[{"name":"p","bones":["arm"],"target":"a","spacingMode":"wide"}]})",
         "Unknown spacingMode: wide"},
        {"{" + bones + "," + slots + "," + skin(R"({"type":"path","vertexCount":4,"vertices":[0,0,1,0,1,1,0,1]})") +
             "}",
         "invalid vertex count"},
        {"{" + bones + "," + slots + "," +
             skin(R"({"type":"path","constantSpeed":false,"vertexCount":6,"vertices":[0,0,1,0,2,0,3,0,4,0,5,0]})") +
             "}",
         "0 curve lengths for 2 points"},
        {"{" + bones + "," + slots + "," +
             skin(R"({"type":"path","vertexCount":6,"lengths":[3,1],"vertices":[0,0,1,0,2,0,3,0,4,0,5,0]})") + "}",
         "curve lengths must grow"},
        {"{" + bones + "," + slots + R"(,"animations":{"x":{"transform":{"t":[{"time":0}]}}}})",
         "Animation transform constraint not found: t"},
        {"{" + bones + "," + slots + R"(,"path":[{"name":"p","bones":["arm"],"target":"a"}],
             "animations":{"x":{"path":{"p":{"twist":[{"time":0}]}}}}})",
         "Unknown path constraint timeline: twist"},
    };
    // Some limits at work: triangle index 3 fails with vertices 0 to 2, and bone index 5 fails
    // with two bones. Slot b at 1 moved by 3 would land on 4 of two places. A deform of 3 values
    // from offset 4 ends at 7, past the 6 floats of three vertices.
    for (const auto& row : rows) {
        // There is no atlas, which is what makes the plain region row fail with Region not found.
        // The mesh row is still expected to report its triangle index. A reader for each row keeps
        // the error texts apart.
        SkJsonReader reader(nullptr);
        EXPECT_EQ(reader.Read(row.text.c_str()), nullptr) << row.text;
        // Looks for a fragment, not the whole message, so the wording around it may change without
        // touching the table.
        EXPECT_NE(reader.Error().find(row.error), std::string::npos) << row.text << " gave: " << reader.Error();
    }
}

TEST(SkReader, DrawOrderOffsets)
{
    SkJsonReader reader(nullptr);
    auto data = reader.Read(R"({"bones":[{"name":"root"}],
        "slots":[{"name":"a","bone":"root"},{"name":"b","bone":"root"},{"name":"c","bone":"root"}],
        "animations":{"x":{"drawOrder":[{"time":0.5,"offsets":[{"slot":"a","offset":2}]},{"time":1}]}}})");
    ASSERT_NE(data, nullptr) << reader.Error();
    const SkTimeline* t = data->animations[0]->FindKind(SkTimelineKind::DrawOrder);
    ASSERT_NE(t, nullptr);
    // Each entry is the slot drawn at that place. Slot a moves from place 0 to 0 + 2 = 2, and the
    // slots without an offset fill the free places in their own order: b, then c, giving 1, 2, 0.
    EXPECT_EQ(t->orders[0], (std::vector<int32_t>{1, 2, 0}));
    // A key without offsets stores an empty list and not 0, 1, 2, so code that reads orders has to
    // accept an empty one.
    EXPECT_TRUE(t->orders[1].empty());
}

TEST(SkReader, ConstraintsPathsAndPoints)
{
    SkJsonReader reader(nullptr);
    // Transform t is written before path p but has the higher order, so the step list at the end
    // can show that order decides and not the place in the text. Every bone and slot is named here
    // and has to come out as an index.
    auto data = reader.Read(R"({"bones":[{"name":"root"},{"name":"a","parent":"root"},{"name":"b","parent":"a"}],
        "slots":[{"name":"rail","bone":"root","attachment":"rail"},{"name":"hand","bone":"b","attachment":"tip"}],
        "transform":[{"name":"t","order":2,"bones":["b"],"target":"root","local":true,"relative":true,
                      "rotation":5,"x":1,"y":2,"scaleX":0.5,"scaleY":0.25,"shearY":3,"mixRotate":0.5,"mixX":0.25,
                      "mixScaleX":0.75,"mixShearY":0}],
        "path":[{"name":"p","order":1,"bones":["a","b"],"target":"rail","positionMode":"fixed",
                 "spacingMode":"proportional","rotateMode":"chainScale","rotation":9,"position":4,"spacing":0.5,
                 "mixY":0.5}],
        "skins":[{"name":"default","attachments":{
            "rail":{"rail":{"type":"path","closed":true,"constantSpeed":false,"vertexCount":3,"lengths":[7],
                            "vertices":[0,0,1,1,2,2]}},
            "hand":{"tip":{"type":"point","x":4,"y":-1,"rotation":15}}}}]})");
    ASSERT_NE(data, nullptr) << reader.Error();
    ASSERT_EQ(data->transforms.size(), 1u);
    const SkTransformData& t = data->transforms[0];
    EXPECT_EQ(t.order, 2);
    EXPECT_EQ(t.bones, (std::vector<int32_t>{2}));
    EXPECT_EQ(t.target, 0);
    EXPECT_TRUE(t.local && t.relative);
    // Exact comparison works for these values because small whole numbers and fractions such as
    // 0.5 and 0.25 have exact binary forms.
    EXPECT_EQ(t.offsetRotation, 5);
    EXPECT_EQ(t.offsetY, 2);
    EXPECT_EQ(t.offsetScaleY, 0.25f);
    EXPECT_EQ(t.offsetShearY, 3);
    EXPECT_EQ(t.mixY, 0.25f); // mixX's when missing
    EXPECT_EQ(t.mixScaleY, 0.75f);
    // A mix written as 0 has to stay 0; treating zero as missing would turn the shear on.
    EXPECT_EQ(t.mixShearY, 0);
    ASSERT_EQ(data->paths.size(), 1u);
    const SkPathData& p = data->paths[0];
    // A path's target is a slot index, here rail at 0, whereas the transform's target above is a
    // bone index. Both happen to be 0 in this text.
    EXPECT_EQ(p.target, 0);
    EXPECT_EQ(p.positionMode, SkPositionMode::Fixed);
    EXPECT_EQ(p.spacingMode, SkSpacingMode::Proportional);
    EXPECT_EQ(p.rotateMode, SkRotateMode::ChainScale);
    EXPECT_EQ(p.offsetRotation, 9);
    EXPECT_EQ(p.position, 4);
    EXPECT_EQ(p.spacing, 0.5f);
    // The fallback runs one way: a missing mixY copies mixX, but a missing mixX is 1 even though
    // mixY is given as 0.5.
    EXPECT_EQ(p.mixX, 1);
    EXPECT_EQ(p.mixY, 0.5f);
    const SkAttachment* rail = data->defaultSkin->Find(0, "rail");
    ASSERT_NE(rail, nullptr);
    EXPECT_EQ(rail->kind, SkAttachmentKind::Path);
    EXPECT_TRUE(rail->closed);
    EXPECT_FALSE(rail->constantSpeed);
    // Counts floats, not vertices: three vertices of x and y make 6. The single length matches the
    // three vertices that make up one curve.
    EXPECT_EQ(rail->worldVerticesLength, 6);
    EXPECT_EQ(rail->lengths, (std::vector<float>{7}));
    const SkAttachment* tip = data->defaultSkin->Find(1, "tip");
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->kind, SkAttachmentKind::Point);
    EXPECT_EQ(tip->x, 4);
    EXPECT_EQ(tip->y, -1);
    EXPECT_EQ(tip->rotation, 15);
    // The path (order 1) before the transform (order 2), each after the bones it reads; b is
    // set by the path, so the transform reads it without a step of its own.
    std::vector<std::pair<SkStepKind, int32_t>> steps;
    for (const SkUpdateStep& step : data->updateOrder) steps.emplace_back(step.kind, step.index);
    EXPECT_EQ(steps, (std::vector<std::pair<SkStepKind, int32_t>>{{SkStepKind::Bone, 0},
                                                                  {SkStepKind::Bone, 1},
                                                                  {SkStepKind::Bone, 2},
                                                                  {SkStepKind::Path, 0},
                                                                  {SkStepKind::Transform, 0}}));
}

TEST(SkReader, SevenValueCurvesKeepTheNextKey)
{
    // Two colours a key: seven values, each with its four curve numbers.
    std::string curve;
    for (int i = 0; i < 28; ++i) curve += (i ? "," : "") + std::to_string(i % 4 == 0 || i % 4 == 2 ? 0.5 : 0.25);
    SkJsonReader reader(nullptr);
    // The joined text is a temporary that lives until the end of this whole statement, so the
    // pointer from c_str stays valid during Read.
    auto data = reader.Read((R"({"bones":[{"name":"root"}],"slots":[{"name":"a","bone":"root","dark":"000000"}],
        "animations":{"x":{"slots":{"a":{"rgba2":[
            {"time":0,"light":"ffffffff","dark":"000000","curve":[)" +
                             curve + R"(]},
            {"time":1,"light":"00000000","dark":"ffffff"}]}}}}})")
                                .c_str());
    ASSERT_NE(data, nullptr) << reader.Error();
    const SkTimeline& t = data->animations[0]->timelines[0];
    ASSERT_EQ(t.keys.size(), 2u);
    EXPECT_EQ(t.keys[1].time, 1);
    // Values 0 to 3 are the light colour, 00000000, and 4 to 6 are the dark one, ffffff, scaled to
    // the range 0 to 1. Both differ from the first key, so values carried over from it would show.
    for (int v = 0; v < 7; ++v) EXPECT_EQ(t.keys[1].values[v], v < 4 ? 0 : 1) << v;
    // The numbers alternate 0.5 and 0.25, so the last one, at odd index 27, is 0.25. Finding it
    // there shows that all 7 x 4 = 28 were kept.
    EXPECT_EQ(t.keys[0].bezier[27], 0.25f);
}

} // namespace
