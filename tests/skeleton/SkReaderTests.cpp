// The skeleton kit's readers: the atlas text, attachments bound to its regions, and every name
// or index of a skeleton text checked at load.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "skeleton/SkAtlas.h"
#include "skeleton/SkData.h"
#include "skeleton/SkJson.h"

namespace {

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

std::vector<std::string> s_created;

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
    auto atlas = SkAtlas::Read(kAtlas, std::strlen(kAtlas), "sprites/", hooks, &error);
    ASSERT_NE(atlas, nullptr) << error;
    ASSERT_EQ(atlas->pages.size(), 2u);
    EXPECT_EQ(s_created, (std::vector<std::string>{"sprites/hero.png", "sprites/hero2.png"}));
    EXPECT_EQ(atlas->pages[0].width, 64);
    ASSERT_EQ(atlas->regions.size(), 3u);
    const SkAtlasRegion* head = atlas->FindRegion("head");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->originalWidth, 20);
    EXPECT_FLOAT_EQ(head->offsetX, 2);
    EXPECT_FLOAT_EQ(head->u2, 0.25f);
    EXPECT_FLOAT_EQ(head->v2, 0.5f);
    const SkAtlasRegion* arm = atlas->FindRegion("arm");
    EXPECT_EQ(arm->degrees, 90);
    EXPECT_EQ(arm->width, 8);
    // Turned: the region covers height x width texels on the page.
    EXPECT_FLOAT_EQ(arm->u2, 0.5f);
    EXPECT_FLOAT_EQ(arm->v2, 0.25f);
    EXPECT_EQ(atlas->FindRegion("leg")->page, 1);
}

TEST(SkReader, BadAtlasTextsAreRefused)
{
    const char* const texts[] = {"page.png\nsize: 4\n", "page.png\nr\n  xy: a, b\n", "  xy: 1, 2\n",
                                 "page.png\nr\n  size: -1, 4\n"};
    for (const char* text : texts) {
        std::string error;
        EXPECT_EQ(SkAtlas::Read(text, std::strlen(text), "", {}, &error), nullptr) << text;
        EXPECT_FALSE(error.empty());
    }
}

TEST(SkReader, RegionAttachmentsTakeTheirRegion)
{
    std::string error;
    auto atlas = SkAtlas::Read(kAtlas, std::strlen(kAtlas), "", {}, &error);
    ASSERT_NE(atlas, nullptr);
    SkJsonReader reader(atlas.get());
    auto data = reader.Read(R"({"bones":[{"name":"root"}],"slots":[{"name":"s","bone":"root","attachment":"head"}],
        "skins":[{"name":"default","attachments":{"s":{"head":{"width":20,"height":16},
        "m":{"type":"mesh","path":"leg","uvs":[0,0,1,0,1,1],"triangles":[0,1,2],"vertices":[0,0,4,0,4,4]}}}}]})");
    ASSERT_NE(data, nullptr) << reader.Error();
    const SkAttachment* head = data->defaultSkin->Find(0, "head");
    ASSERT_NE(head, nullptr);
    // The region is 16 wide of an original 20, offset 2: the quad spans x -8 to 8.
    EXPECT_FLOAT_EQ(head->offset[0], -8);
    EXPECT_FLOAT_EQ(head->offset[4], 8);
    EXPECT_FLOAT_EQ(head->offset[1], -8);
    const SkAttachment* mesh = data->defaultSkin->Find(0, "m");
    ASSERT_NE(mesh, nullptr);
    EXPECT_FLOAT_EQ(mesh->uvs[1], 0.5f);
    EXPECT_FLOAT_EQ(mesh->uvs[2], 1.0f);
}

// Each text names something missing or out of range: no data, and the reader's error text.
TEST(SkReader, EveryIndexIsCheckedAtLoad)
{
    const std::string bones = R"("bones":[{"name":"root"},{"name":"arm","parent":"root"}])";
    const std::string slots = R"("slots":[{"name":"a","bone":"root"},{"name":"b","bone":"arm"}])";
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
    };
    for (const auto& row : rows) {
        SkJsonReader reader(nullptr);
        EXPECT_EQ(reader.Read(row.text.c_str()), nullptr) << row.text;
        EXPECT_NE(reader.Error().find(row.error), std::string::npos) << row.text << " gave: " << reader.Error();
    }
}

TEST(SkReader, DrawOrderOffsetsAndUnappliedParts)
{
    SkJsonReader reader(nullptr);
    auto data = reader.Read(R"({"bones":[{"name":"root"}],
        "slots":[{"name":"a","bone":"root"},{"name":"b","bone":"root"},{"name":"c","bone":"root"}],
        "transform":[{"name":"t"}],
        "animations":{"x":{"drawOrder":[{"time":0.5,"offsets":[{"slot":"a","offset":2}]},{"time":1}]}}})");
    ASSERT_NE(data, nullptr) << reader.Error();
    const SkTimeline* t = data->animations[0]->FindKind(SkTimelineKind::DrawOrder);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->orders[0], (std::vector<int32_t>{1, 2, 0}));
    EXPECT_TRUE(t->orders[1].empty());
    EXPECT_EQ(reader.Unapplied(), (std::vector<std::string>{"transform constraints"}));
}

} // namespace
