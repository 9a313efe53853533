// Instances of skeleton sprites in the world's collision tests: the box from the sprite's scaled
// box or from the pose, the precise tests against the bounding polygons, skeleton against sprite
// masks and against another skeleton, and the posed box in the spatial index.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CollisionTestSupport.h"
#include "runner/world/BoundingBox.h"
#include "runner/world/CollisionQueries.h"
#include "runner/world/InstanceCollision.h"
#include "skeleton/SkeletonInstance.h"
#include "sprite/SpriteInstanceView.h"

namespace {

// A diamond of radius 10 around the root: its box is 20 x 20, its corners lie outside it.
constexpr const char* kDiamond = R"({"bones":[{"name":"root"}],
    "slots":[{"name":"box","bone":"root","attachment":"box"}],
    "skins":[{"name":"default","attachments":{"box":{"box":{"type":"boundingbox","vertexCount":4,
      "vertices":[0,-10,10,0,0,10,-10,0]}}}}]})";

// The diamond with an animation whose events fall at a quarter and at 0.6 of the way through.
constexpr const char* kStepping = R"({"bones":[{"name":"root"}],
    "slots":[{"name":"box","bone":"root","attachment":"box"}],
    "skins":[{"name":"default","attachments":{"box":{"box":{"type":"boundingbox","vertexCount":4,
      "vertices":[0,-10,10,0,0,10,-10,0]}}}}],
    "events":{"step":{}},
    "animations":{"walk":{"bones":{"root":{"rotate":[{"time":0,"value":0},{"time":1,"value":0}]}},
                          "events":[{"time":0.25,"name":"step"},{"time":0.6,"name":"step"}]}}})";

constexpr const char* kNoBounds = R"({"bones":[{"name":"root"}],"slots":[{"name":"body","bone":"root"}],
    "skins":[{"name":"default","attachments":{}}]})";

class SkeletonCollision : public CollisionTest {
protected:
    // By default the diamond's setup box, -10..10 around the position.
    int32_t AddSkeleton(const char* json, SpriteBox box = SpriteBox{0, 0, 19, 19}, int32_t origin = 10)
    {
        return CollisionTest::AddSkeleton(json, box, origin);
    }
    CInstance* Place(int32_t sprite, float x, float y, uint32_t objectFlags = 0)
    {
        const int32_t index = m_count++;
        CObject& object = AddObject(index);
        object.m_spriteIndex = sprite;
        object.m_flags |= objectFlags;
        return MakeInstance(index, 100001 + index, x, y);
    }
    int32_t m_count = 0;
};

void ExpectBox(const CInstance* instance, float l, float t, float r, float b)
{
    EXPECT_FLOAT_EQ(instance->m_bbox[0], l);
    EXPECT_FLOAT_EQ(instance->m_bbox[1], t);
    EXPECT_FLOAT_EQ(instance->m_bbox[2], r);
    EXPECT_FLOAT_EQ(instance->m_bbox[3], b);
}

TEST_F(SkeletonCollision, TheSpritesScaledBoxStandsForABodyWithBounds)
{
    // The sprite's box (-5..5 around the position after the origin) scaled and mirrored; the pose
    // is not asked for.
    const int32_t sprite = AddSkeleton(kDiamond, SpriteBox{0, 0, 9, 9}, 5);
    CInstance* instance = Place(sprite, 100, 100);
    instance->m_imageXScale = -2;
    BoundingBox_Compute(instance, false);
    ExpectBox(instance, 90, 95, 110, 105);
    // Without bounds the sprite's box is read the ordinary way (right edge one pixel wider).
    const int32_t plain = AddSkeleton(kNoBounds, SpriteBox{0, 0, 9, 9}, 0);
    CInstance* other = Place(plain, 100, 100);
    BoundingBox_Compute(other, false);
    ExpectBox(other, 100, 100, 110, 110);
    EXPECT_FALSE(Instance_CollisionPoint(other, 105, 105, true)) << "a skeleton without bounds has no polygon";
}

TEST_F(SkeletonCollision, ShapeTestsAskThePosedPolygons)
{
    CInstance* diamond = Place(AddSkeleton(kDiamond), 100, 100);
    enum Shape { POINT, RECT, LINE, ELLIPSE };
    struct Case {
        const char* name;
        Shape shape;
        float a[4];
        bool precise;
        bool hit;
    };
    const Case cases[] = {
        {"centre point", POINT, {100, 100}, true, true},
        {"corner of the box, outside the diamond", POINT, {108, 108}, true, false},
        {"same corner, box only", POINT, {108, 108}, false, true},
        {"outside the box", POINT, {111, 100}, false, false},
        {"rectangle in the corner, diagonal outside", RECT, {107, 107, 109, 109}, true, false},
        {"same rectangle, box only", RECT, {107, 107, 109, 109}, false, true},
        {"rectangle whose diagonal crosses", RECT, {95, 95, 105, 105}, true, true},
        {"line crossing the edges", LINE, {85, 95, 115, 105}, true, true},
        {"line inside, crossing no edge", LINE, {95, 100, 105, 100}, true, false},
        {"line across the corner", LINE, {106, 109, 109, 106}, true, false},
        {"ellipse in the middle", ELLIPSE, {97, 97, 103, 103}, true, true},
        {"ellipse in the corner", ELLIPSE, {106, 106, 110, 110}, true, false},
    };
    for (const Case& c : cases) {
        bool hit = false;
        switch (c.shape) {
        case POINT: hit = Instance_CollisionPoint(diamond, c.a[0], c.a[1], c.precise); break;
        case RECT: hit = Instance_CollisionRectangle(diamond, c.a[0], c.a[1], c.a[2], c.a[3], c.precise); break;
        case LINE: hit = Instance_CollisionLine(diamond, c.a[0], c.a[1], c.a[2], c.a[3], c.precise); break;
        case ELLIPSE: hit = Instance_CollisionEllipse(diamond, c.a[0], c.a[1], c.a[2], c.a[3], c.precise); break;
        }
        EXPECT_EQ(hit, c.hit) << c.name;
    }
    ExpectBox(diamond, 90, 90, 110, 110);
    EXPECT_NE(diamond->m_instanceFlags & INSTANCE_PRECISE, 0u);
}

TEST_F(SkeletonCollision, SkeletonsAgainstMasksAndOtherSkeletons)
{
    const int32_t skeleton = AddSkeleton(kDiamond);
    const int32_t solid = AddSprite(16, 16, SpriteBox{0, 0, 15, 15}, 0, 0, false, [](int32_t, int32_t) { return true; });
    const int32_t boxOnly = AddSprite(16, 16, SpriteBox{0, 0, 15, 15});
    CInstance* diamond = Place(skeleton, 100, 100);
    struct Case {
        const char* name;
        int32_t sprite;
        float x, y;
        bool hit;
    };
    const Case cases[] = {
        {"mask over the diamond's middle", solid, 101, 101, true},
        {"mask over the box's corner only", solid, 107, 107, false},
        {"box-only sprite over the corner: the skeleton's kind is precise", boxOnly, 107, 107, false},
        {"boxes apart", solid, 111, 100, false},
        {"another diamond crossing", skeleton, 115, 100, true},
        {"another diamond apart", skeleton, 121, 100, false},
    };
    for (const Case& c : cases) {
        CInstance* other = Place(c.sprite, c.x, c.y);
        // Either side may ask: the skeleton without a mask decides.
        EXPECT_EQ(Instance_CollidesWith(diamond, other, true), c.hit) << c.name;
        EXPECT_EQ(Instance_CollidesWith(other, diamond, true), c.hit) << c.name << " (asked the other way)";
        other->m_instanceFlags |= INSTANCE_DESTROYED;
    }
    // With a mask of its own the instance is tested by that mask's box.
    CInstance* masked = Place(skeleton, 90, 90);
    masked->m_maskIndex = boxOnly;
    CInstance* corner = Place(boxOnly, 104, 104);
    EXPECT_TRUE(Instance_CollidesWith(masked, corner, true));
}

TEST_F(SkeletonCollision, TheIndexHoldsThePosedBox)
{
    // The sprite's box says 100..101; the pose says 90..110. A skeleton never posed has no
    // polygons yet, so the sprite's box stands until the first pose.
    CInstance* diamond = Place(AddSkeleton(kDiamond, SpriteBox{0, 0, 0, 0}, 0), 100, 100, OBJECT_IN_COLLISION_EVENTS);
    CollisionTree_Insert(diamond);
    diamond->SetPosition(100, 100);
    CollisionTree_RefreshDirty();
    ExpectBox(diamond, 100, 100, 101, 101);
    EXPECT_TRUE(Instance_CollisionPoint(diamond, 100, 100, true)); // poses it
    diamond->SetPosition(200, 100);
    CollisionTree_RefreshDirty();
    ExpectBox(diamond, 190, 90, 210, 110);
    int32_t found = 0;
    const float corner[4] = {209, 109, 209, 109};
    SpatialIndex_Tree().Search(SpatialIndex_RectOf(corner), [&](CInstance* item) {
        found += item == diamond;
        return true;
    });
    EXPECT_EQ(found, 1);
    // The queries find it through the pose's polygons.
    CollisionQuery query;
    query.shape = SHAPE_LINE;
    query.x1 = 185, query.y1 = 95, query.x2 = 215, query.y2 = 105;
    query.target = diamond->m_objectIndex;
    query.precise = true;
    EXPECT_EQ(Command_Collision(query, nullptr), diamond);
    query.x1 = 206, query.y1 = 109, query.x2 = 209, query.y2 = 106;
    EXPECT_EQ(Command_Collision(query, nullptr), nullptr);
}

TEST_F(SkeletonCollision, AnimationEventsWaitUntilTheSearchIsOver)
{
    const int32_t sprite = AddSkeleton(kStepping);
    CObject& object = AddObject(0);
    object.m_spriteIndex = sprite;
    CInstance* a = MakeInstance(0, 100001, 100, 100);
    CInstance* b = MakeInstance(0, 100002, 105, 100);
    // The first poses start both animations at frame 0; half a second later the event is due.
    EXPECT_TRUE(Instance_CollidesWith(a, b, true));
    a->m_imageIndex = b->m_imageIndex = 15;
    static std::vector<CInstance*> hits;
    static std::vector<std::pair<CInstance*, size_t>> delivered; // the instance, and the hits by then
    static std::vector<CInstance*> current;                      // the current instance meanwhile
    hits.clear();
    delivered.clear();
    current.clear();
    SkeletonWorld_Hooks().performOther = [](CInstance* instance, int32_t subtype, int32_t) {
        if (subtype != 59) return;
        delivered.emplace_back(instance, hits.size());
        current.push_back(Draw_CurrentInstance);
    };
    CollisionQuery query;
    query.shape = SHAPE_RECTANGLE;
    query.x1 = 80, query.y1 = 80, query.x2 = 125, query.y2 = 120;
    query.target = 0;
    query.precise = true;
    Command_Collision(query, &hits);
    ASSERT_EQ(hits.size(), 2u);
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[0].second, 2u) << "delivered inside the search";
    EXPECT_EQ(delivered[1].second, 2u) << "delivered inside the search";
    // A test of its own, past the second event: it comes once the instance is no longer the one
    // being tested.
    a->m_imageIndex = 21;
    EXPECT_TRUE(Instance_CollisionPoint(a, 100, 100, true));
    ASSERT_EQ(delivered.size(), 3u);
    EXPECT_EQ(current, (std::vector<CInstance*>{nullptr, nullptr, nullptr}));
}

} // namespace
