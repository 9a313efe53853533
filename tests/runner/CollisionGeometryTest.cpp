// Instance geometry: bounding boxes from the mask sprite, scale and angle in both collision
// modes, the point, rectangle, ellipse, line and instance tests with their margins, precise
// masks, and the separating-axis tests of rotated rectangles.

#include <cmath>
#include <limits>

#include "CollisionTestSupport.h"
#include "runner/world/BoundingBox.h"
#include "runner/world/InstanceCollision.h"
#include "runner/world/RotatedBox.h"

namespace {

// Places instances in a test world and checks the boxes computed for them and the answers of the
// collision functions, called directly and not through scripts. Place gives each instance an
// object of its own, so cases in a loop do not share a sprite or an id. Which of the two modes
// applies comes from the global collisionCompatibility option, so it has to be set before a box is
// computed, or the box marked dirty afterwards. The closing tests work on bare corner arrays and
// numbers and need no world.
class Geometry : public CollisionTest {
protected:
    CInstance* Place(int32_t sprite, float x, float y)
    {
        // The index counts up from 0 in each test and serves both as the object's index and as the
        // offset of the instance id.
        const int32_t index = int32_t(Count()++);
        CObject& object = AddObject(index);
        object.m_spriteIndex = sprite;
        return MakeInstance(index, 100001 + index, x, y);
    }
    size_t& Count() { return m_count; }
    size_t m_count = 0;
};

void ExpectBox(const CInstance* instance, float l, float t, float r, float b)
{
    // The small tolerance allows for float rounding, as in the sines and cosines of a turned box.
    EXPECT_NEAR(instance->m_bbox[0], l, 1e-5);
    EXPECT_NEAR(instance->m_bbox[1], t, 1e-5);
    EXPECT_NEAR(instance->m_bbox[2], r, 1e-5);
    EXPECT_NEAR(instance->m_bbox[3], b, 1e-5);
}

TEST_F(Geometry, BoxesFollowScaleAngleAndMode)
{
    struct Case {
        const char* name;
        bool whole;
        int32_t width, height;
        float xscale, angle;
        float x, y;
        float box[4];
    };
    // The sprite's box is inclusive, 0 to 15. The default mode adds the last pixel, so the right
    // edge is 10 + 16 = 26, while whole pixels keep 25. With xscale -1 the box runs from 10 - 16 =
    // -6 to 10. A quarter turn of 16 x 8 about its top left corner swings the long side upwards,
    // to y -16.
    const Case cases[] = {
        {"16 x 16 at (10, 10)", false, 16, 16, 1, 0, 10, 10, {10, 10, 26, 26}},
        {"whole pixels, inclusive edges", true, 16, 16, 1, 0, 10, 10, {10, 10, 25, 25}},
        {"negative xscale mirrors about the origin", false, 16, 16, -1, 0, 10, 10, {-6, 10, 10, 26}},
        {"angle 90 on 16 x 8", false, 16, 8, 1, 90, 0, 0, {0, -16, 8, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mode is set before the instance is made, so no box from the previous case's mode is
        // involved.
        g_Options.collisionCompatibility = c.whole;
        const int32_t sprite = AddSprite(c.width, c.height, SpriteBox{0, 0, float(c.width - 1), float(c.height - 1)});
        CInstance* instance = Place(sprite, c.x, c.y);
        instance->SetImageXScale(c.xscale);
        instance->SetImageAngle(c.angle);
        BoundingBox_Compute(instance);
        ExpectBox(instance, c.box[0], c.box[1], c.box[2], c.box[3]);
        // Computing the box must also clear the flag that marks it as out of date.
        EXPECT_EQ(instance->m_instanceFlags & INSTANCE_BBOX_DIRTY, 0u);
    }
}

TEST_F(Geometry, NoMaskSpriteGivesThePointBox)
{
    CInstance* instance = Place(-1, 5, 7);
    BoundingBox_Compute(instance);
    ExpectBox(instance, 5, 7, 5, 7);
    // The box shrinks to the instance's own position, and even a test at exactly that point
    // misses.
    EXPECT_FALSE(Instance_CollisionPoint(instance, 5, 7, false));
}

TEST_F(Geometry, ShapeTestsInBothModes)
{
    enum Shape { POINT, RECT, ELLIPSE, LINE };
    struct Case {
        const char* name;
        bool whole;
        Shape shape;
        float a[4];
        bool hit;
    };
    // The box spans 10 to 26, or 10 to 25 with whole pixels, where a point still hits up to but
    // not including 26. In the default mode an overlap must cover a pixel centre: 10.6 to 10.9
    // misses both 10.5 and 11.5. The ellipse in (0, 0, 11, 11) has radius 5.5 about (5.5, 5.5),
    // and the box corner (10, 10) is about 6.4 away, so it misses although the bounds overlap. The
    // passing line is at y 7.6 when x is 26, still above the box.
    const Case cases[] = {
        {"point just inside the right edge", false, POINT, {25.99f, 10}, true},
        {"point on the right edge", false, POINT, {26, 10}, false},
        {"point in the extra pixel", true, POINT, {25.5f, 10}, true},
        {"point past the extra pixel", true, POINT, {26, 10}, false},
        {"point left of the box", false, POINT, {9.99f, 12}, false},
        {"sub-pixel rectangle covering no centre", false, RECT, {10.6f, 10.6f, 10.9f, 10.9f}, false},
        {"rectangle corners in any order", false, RECT, {20, 20, 12, 12}, true},
        {"rectangle touching the right edge", false, RECT, {26, 12, 30, 14}, false},
        {"rectangle touching the right edge, whole pixels", true, RECT, {26, 12, 30, 14}, false},
        {"rectangle on the last pixel, whole pixels", true, RECT, {25, 12, 30, 14}, true},
        {"degenerate ellipse is a rectangle", false, ELLIPSE, {12.2f, 10, 12.4f, 30}, false},
        {"degenerate ellipse is a rectangle, whole pixels", true, ELLIPSE, {12.2f, 10, 12.4f, 30}, true},
        {"ellipse around the box", false, ELLIPSE, {0, 0, 40, 40}, true},
        {"ellipse whose corner region misses", false, ELLIPSE, {0, 0, 11, 11}, false},
        {"line left of the box", false, LINE, {0, 0, 5, 40}, false},
        {"vertical line through the box", false, LINE, {12, 0, 12, 40}, true},
        {"diagonal line passing above", false, LINE, {0, 5, 40, 9}, false},
    };
    const int32_t sprite = Square16();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_Options.collisionCompatibility = c.whole;
        // Only the sub-pixel case stands at 10.2. The comparison of floats is exact here, because
        // both sides come from the same literal.
        CInstance* instance = Place(sprite, c.shape == RECT && !c.whole && c.a[0] == 10.6f ? 10.2f : 10.0f, 10);
        bool hit = false;
        switch (c.shape) {
        case POINT:
            hit = Instance_CollisionPoint(instance, c.a[0], c.a[1], true);
            break;
        case RECT:
            hit = Instance_CollisionRectangle(instance, c.a[0], c.a[1], c.a[2], c.a[3], true);
            break;
        case ELLIPSE:
            hit = Instance_CollisionEllipse(instance, c.a[0], c.a[1], c.a[2], c.a[3], true);
            break;
        case LINE:
            hit = Instance_CollisionLine(instance, c.a[0], c.a[1], c.a[2], c.a[3], true);
            break;
        }
        EXPECT_EQ(hit, c.hit);
    }
}

TEST_F(Geometry, InstancesAgainstEachOther)
{
    const int32_t sprite = Square16();
    CInstance* a = Place(sprite, 0, 0);
    CInstance* b = Place(sprite, 15.4f, 0);
    CInstance* far = Place(sprite, 16, 0);
    EXPECT_FALSE(Instance_CollidesWith(a, a, true)) << "self";
    // The overlap from 15.4 to 16 holds the pixel centre 15.5; after the move to 15.6 it no longer
    // does.
    EXPECT_TRUE(Instance_CollidesWith(a, b, true));
    EXPECT_FALSE(Instance_CollidesWith(a, far, true)) << "touching edges";
    b->SetPosition(15.6f, 0);
    EXPECT_FALSE(Instance_CollidesWith(a, b, true)) << "overlap covering no pixel centre";
    g_Options.collisionCompatibility = true;
    // The mode changes after these boxes were computed, so they are marked dirty by hand;
    // otherwise the test could read boxes of the old mode.
    a->m_instanceFlags |= INSTANCE_BBOX_DIRTY;
    far->m_instanceFlags |= INSTANCE_BBOX_DIRTY;
    EXPECT_FALSE(Instance_CollidesWith(a, far, true)) << "whole pixels, touching";
    b->m_instanceFlags |= INSTANCE_DESTROYED;
    EXPECT_FALSE(Instance_CollidesWith(a, b, true)) << "destroyed";
}

TEST_F(Geometry, PreciseMasksDecideWhenAsked)
{
    // Only the left half of the square is solid.
    const int32_t sprite = AddSprite(16, 16, SpriteBox{0, 0, 15, 15}, 0, 0, false,
                                     [](int32_t x, int32_t) { return x < 8; });
    const int32_t plain = Square16();
    CInstance* instance = Place(sprite, 0, 0);
    // The point (12, 4) is inside the box but in the empty half, so the answer turns on the last
    // argument alone.
    EXPECT_TRUE(Instance_CollisionPoint(instance, 12, 4, false));
    EXPECT_FALSE(Instance_CollisionPoint(instance, 12, 4, true));
    EXPECT_TRUE(Instance_CollisionPoint(instance, 3, 4, true));
    EXPECT_FALSE(Instance_CollisionRectangle(instance, 10, 0, 15, 15, true));
    // The horizontal line enters through the filled columns 0 to 7; the vertical one below stays
    // in column 12, which is empty.
    EXPECT_TRUE(Instance_CollisionLine(instance, 0, 8, 15, 8, true));
    EXPECT_FALSE(Instance_CollisionLine(instance, 12, 0, 12, 15, true));
    CInstance* right = Place(plain, 10, 0);
    EXPECT_FALSE(Instance_CollidesWith(instance, right, true)) << "box overlap on the empty half";
    // From x 6 the overlap takes in the filled columns 6 and 7; from x 10 it had only empty ones.
    right->SetPosition(6, 0);
    EXPECT_TRUE(Instance_CollidesWith(instance, right, true));
}

TEST_F(Geometry, RotatedRectangleMasks)
{
    const int32_t sprite = AddSprite(16, 16, SpriteBox{0, 0, 15, 15}, 8, 8, true);
    CInstance* instance = Place(sprite, 50, 50);
    instance->SetImageAngle(45);
    // The box of the rotated square reaches its corners' extent, but the corner of the box
    // lies outside the diamond.
    EXPECT_TRUE(Instance_CollisionPoint(instance, 50, 50, false));
    // The diamond reaches 8 times the square root of 2, about 11.3, from its centre, so the box
    // starts near 38.7 and holds (40, 40). The offsets of 10 and 10 add up to 20, well beyond
    // 11.3, so the point is outside the diamond.
    EXPECT_FALSE(Instance_CollisionPoint(instance, 40, 40, false));
    instance->SetImageXScale(0);
    EXPECT_FALSE(Instance_CollisionPoint(instance, 50, 50, false)) << "a zero-length edge never collides";
    EXPECT_FALSE(Instance_CollisionRectangle(instance, 0, 0, 100, 100, false));
}

TEST(RotatedBoxes, TouchingIntervalsAreApart)
{
    // Each array holds four corners as x, y pairs, in order around the box.
    const float a[8] = {0, 0, 10, 0, 10, 10, 0, 10};
    const float touching[8] = {10, 0, 20, 0, 20, 10, 10, 10};
    const float overlapping[8] = {9.5f, 0, 20, 0, 20, 10, 9.5f, 10};
    const float flat[8] = {5, 5, 5, 5, 5, 5, 5, 5};
    EXPECT_FALSE(RotatedBox_Intersect(a, touching));
    EXPECT_TRUE(RotatedBox_Intersect(a, overlapping));
    // All four corners coincide, so no edge has a direction to separate along; the result is a
    // miss although the point lies inside the other box.
    EXPECT_FALSE(RotatedBox_Intersect(a, flat)) << "no axes: never collides";
    EXPECT_TRUE(RotatedBox_ContainsPoint(a, 5, 5));
    EXPECT_FALSE(RotatedBox_ContainsPoint(a, 10, 5)) << "on the edge";
    EXPECT_TRUE(RotatedBox_IntersectLine(a, -5, 5, 15, 5));
    EXPECT_FALSE(RotatedBox_IntersectLine(a, 10, -5, 10, 15)) << "along the edge";
    EXPECT_FALSE(RotatedBox_IntersectLine(a, -5, 12, 5, 22));
    float copy[8];
    // The ellipse test gets a copy, and a fresh one for the second call, so neither the shared
    // corners nor the next check depend on what it does to the array.
    std::copy(a, a + 8, copy);
    // With a horizontal radius of 6 about x 15 the ellipse reaches x 9, inside the box; with 5 it
    // only touches the edge at 10.
    EXPECT_TRUE(RotatedBox_IntersectEllipse(copy, 15, 5, 6, 3));
    std::copy(a, a + 8, copy);
    EXPECT_FALSE(RotatedBox_IntersectEllipse(copy, 15, 5, 5, 3)) << "touching";
}

TEST(CollisionConversions, SaturateInsteadOfOverflowing)
{
    // Casting a double that does not fit into an int is undefined in C++, so values out of range
    // must end at the nearest limit and NaN at 0.
    EXPECT_EQ(Collision_RoundSaturated(1e20), 2147483647);
    // The lowest int is written as a subtraction because 2147483648 by itself does not fit an int.
    EXPECT_EQ(Collision_RoundSaturated(-1e20), -2147483647 - 1);
    EXPECT_EQ(Collision_RoundSaturated(std::numeric_limits<double>::quiet_NaN()), 0);
    // A half does not go away from zero as with std::round, which would give 3.
    EXPECT_EQ(Collision_RoundSaturated(2.5), 2);
    // Truncation goes towards zero; rounding down would give -4.
    EXPECT_EQ(Collision_TruncSaturated(-3.9), -3);
    EXPECT_EQ(Collision_TruncSaturated(1e12), 2147483647);
}

} // namespace
