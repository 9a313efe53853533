/*
 * Decides whether an instance touches a point, rectangle, ellipse, line or second instance, going
 * from cheap checks to costly ones. The shape tests refresh the bounding box, reject on it, drop
 * gone instances and missing masks, then try the rotated mask rectangle and last the pixel masks
 * or the skeleton's own test. The instance-against-instance test switches to the skeleton path
 * when either side has a skeleton and no separate mask. The compatibility option changes both the
 * edge margins and the last answer for plain boxes. The physics functions at the end are
 * independent of the tests and pass on to the physics hooks.
 */
#include "runner/world/InstanceCollision.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "runner/data/Options.h"
#include "runner/world/BoundingBox.h"
#include "runner/world/Instance.h"
#include "runner/world/Object.h"
#include "runner/world/PhysicsHooks.h"
#include "runner/world/Profiler.h"
#include "runner/world/Room.h"
#include "runner/world/RotatedBox.h"
#include "skeleton/SkeletonEvents.h"
#include "skeleton/SkeletonInstance.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteInstanceView.h"
#include "sprite/SpriteTable.h"

namespace {

// The margins on right and bottom edges: open by a hair by default, one pixel wider in the
// collision-compatibility mode (whole-pixel boxes with inclusive edges).
float PointMargin()
{
    // With a box from 0 to 15, x = 15.5 hits in compatibility mode (15.5 < 16), while by default a
    // box from 0 to 16 already misses at x = 16. At large coordinates the tiny margin is lost in
    // float rounding, and the >= in the callers still keeps the edge open.
    return g_Options.collisionCompatibility ? 1.0f : -0.00001f;
}

float RectMargin()
{
    // By default boxes that merely touch do not overlap: 0..16 and 16..32 give 16 >= 16, a miss.
    // In compatibility mode 0..15 and 15..30 share pixel 15 and hit, while 0..15 and 16..31 miss.
    return g_Options.collisionCompatibility ? 1.0f : 0.0f;
}

bool Gone(const CInstance* instance)
{
    // Deactivated instances are not covered by INSTANCE_GONE, so a caller that wants them left out
    // has to filter them itself.
    return (instance->m_instanceFlags & INSTANCE_GONE) != 0;
}

// The mask sprite with frames, or false.
bool MaskWithFrames(const CInstance* instance, MaskSprite* mask)
{
    // Success does not promise a sprite: mask->sprite may still be null, which is why the callers
    // test it before each rotated or precise step.
    return BoundingBox_MaskSprite(instance, mask) && mask->frameCount > 0;
}

int Frame(const CInstance* instance)
{
    // Truncates towards zero, so 2.9 gives frame 2 and -0.5 gives frame 0. No wrap to the frame
    // count happens here.
    return Collision_TruncSaturated(instance->m_imageIndex);
}

int Round(float value)
{
    // Ties go to the even number: 2.5 becomes 2 and 3.5 becomes 4.
    return Collision_RoundSaturated(value);
}

// Every test starts here: a posed skeleton's box replaces the sprite's, written straight into
// the instance (the index learns of it at its next refresh), and a box still dirty is then
// recomputed. The instance's skeleton state, or null.
CSkeletonInstance* RefreshForTest(CInstance* instance)
{
    CSkeletonInstance* skeleton = instance->GetSkeletonInstance();
    if (skeleton != nullptr) {
        // Events of the pose run after the instance stops being the current one.
        const SkeletonQueryScope query;
        // Declared after the query scope on purpose: locals are destroyed in reverse order, so the
        // current instance is restored before the query ends and its waiting events run.
        const CurrentInstanceScope current(instance);
        // On success the dirty bit is cleared together with the box write; left set, the refresh
        // below would replace the posed box with the sprite's. On failure the flags stay as they
        // were and the sprite's box is used.
        if (skeleton->GetBoundingBox(instance->m_bbox, instance->GetImageIndex(), instance->m_x, instance->m_y,
                                     instance->m_imageXScale, instance->m_imageYScale, instance->m_imageAngle))
            instance->m_instanceFlags = (instance->m_instanceFlags & ~INSTANCE_BBOX_DIRTY) | INSTANCE_PRECISE;
    }
    BoundingBox_Refresh(instance);
    return skeleton;
}

// A skeleton's own precise test, run with the instance as the current one (its animation events
// wait for the outermost query).
template <class Test>
bool SkeletonTest(CInstance* instance, Test&& test)
{
    // The same declaration order as in RefreshForTest, needed for the same reason. The test
    // receives the unrounded position and the fractional image index.
    const SkeletonQueryScope query;
    const CurrentInstanceScope current(instance);
    return test(instance->GetImageIndex(), instance->m_x, instance->m_y, instance->m_imageXScale,
                instance->m_imageYScale, instance->m_imageAngle);
}

// A skeleton instance a against any instance b. The margin on b's edges is a whole pixel in both
// modes; the precise test runs only where either side has precise masks.
bool CollideSkeleton(CInstance* a, CSkeletonInstance* skeleton, CInstance* b, bool precise)
{
    // Refreshes b alone, so the caller must have refreshed a, whose box is read below as it
    // stands.
    CSkeletonInstance* other = RefreshForTest(b);
    const float* boxA = a->m_bbox;
    const float* boxB = b->m_bbox;
    const float e = PointMargin();
    // The edges are treated unequally: with b ending at 15.5 and a starting at 16, 16 >= 16.5 is
    // false and the pair goes on to the next test. Swapping a and b can therefore change the
    // result.
    if (boxB[0] >= boxA[2] + e || boxA[0] >= boxB[2] + 1.0f || boxB[1] >= boxA[3] + e || boxA[1] >= boxB[3] + 1.0f)
        return false;
    MaskSprite maskB;
    if (!MaskWithFrames(b, &maskB)) return false;
    if (!precise) return true;
    const CSprite* own = Sprite_Get(a->m_spriteIndex);
    // Looks at the sprite a shows, not at a mask sprite, since this path is entered only when a
    // has no mask index. If neither side is precise, the box overlap is the answer.
    if (!(own != nullptr && own->m_precise) && !maskB.precise) return true;
    return SkeletonTest(a, [&](float frame, float x, float y, float xs, float ys, float angle) {
        if (other != nullptr)
            return skeleton->CollideSkeleton(frame, x, y, xs, ys, angle, other, b->GetImageIndex(), b->m_x, b->m_y,
                                             b->m_imageXScale, b->m_imageYScale, b->m_imageAngle);
        // A mask without a sprite has no pixels to compare, so the box overlap stands. A skeleton
        // on b was handled above and takes precedence over b's sprite mask.
        if (maskB.sprite == nullptr) return true;
        return skeleton->CollideSpriteMask(frame, x, y, xs, ys, angle, maskB.sprite, boxB[0], boxB[1], boxB[2], boxB[3],
                                           Frame(b), b->m_x, b->m_y, b->m_imageXScale, b->m_imageYScale,
                                           b->m_imageAngle);
    });
}

// A pixel centre lies in [low, high] when both ends round to different pixels.
bool CoversCentre(float low, float high)
{
    // The span 3.2 to 3.4 gives 3 and 3, no centre; 3.4 to 3.6 gives 3 and 4, so it covers 3.5. A
    // centre exactly on the high end counts, one on the low end does not, and a span of zero
    // length covers nothing.
    return std::floor(low + 0.5f) != std::floor(high + 0.5f);
}

} // namespace

int Collision_RoundSaturated(double value)
{
    // NaN has to leave first: clamp would pass it through, and converting it to int is undefined.
    // The clamp is done in double because a float cannot hold 2147483647 exactly.
    if (std::isnan(value)) return 0;
    return int(std::clamp(std::nearbyint(value), -2147483648.0, 2147483647.0));
}

int Collision_TruncSaturated(double value)
{
    // Clamping before the cast matters here too, since an out-of-range double has no defined int
    // value.
    if (std::isnan(value)) return 0;
    return int(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0));
}

bool Instance_CollisionPoint(CInstance* instance, float x, float y, bool precise)
{
    // Has to come before the box is read, as it may rewrite m_bbox and set INSTANCE_PRECISE. This
    // holds for each of the shape tests below.
    CSkeletonInstance* skeleton = RefreshForTest(instance);
    const float* box = instance->m_bbox;
    const float e = PointMargin();
    if (x >= box[2] + e || box[0] > x || y >= box[3] + e || box[1] > y) return false;
    if (Gone(instance)) return false;
    MaskSprite mask;
    if (!MaskWithFrames(instance, &mask)) return false;
    // An angled mask fills only part of its upright bounding box, so a point in an empty corner of
    // the box is turned away here.
    if (mask.rotated && mask.sprite != nullptr) {
        float corners[8];
        BoundingBox_GetRotated(instance, mask, corners);
        if (!RotatedBox_ContainsPoint(corners, x, y)) return false;
    }
    // Reads the precise setting of the mask sprite, where the other shape tests read the
    // instance's INSTANCE_PRECISE flag.
    if (!precise || !mask.precise || mask.sprite == nullptr) return true;
    if (skeleton != nullptr)
        return SkeletonTest(instance, [&](float f, float ix, float iy, float xs, float ys, float angle) {
            return skeleton->CollidePoint(f, ix, iy, xs, ys, angle, x, y);
        });
    // The sprite mask is compared in whole pixels, hence the rounded position and point; the
    // skeleton test above gets them unrounded.
    return mask.sprite->CollidePoint(Frame(instance), box, Round(instance->m_x), Round(instance->m_y),
                                     instance->m_imageXScale, instance->m_imageYScale, instance->m_imageAngle, Round(x),
                                     Round(y));
}

bool Instance_CollisionRectangle(CInstance* instance, float x1, float y1, float x2, float y2, bool precise)
{
    CSkeletonInstance* skeleton = RefreshForTest(instance);
    // Sorted copies serve the box checks, which would fail on reversed corners. The raw corners
    // are still used for the quad and the skeleton test.
    const float xmin = std::min(x1, x2), xmax = std::max(x1, x2);
    const float ymin = std::min(y1, y2), ymax = std::max(y1, y2);
    const float* box = instance->m_bbox;
    const float e = RectMargin();
    if (xmin >= box[2] + e || box[0] > xmax || ymin >= box[3] + e || box[1] > ymax) return false;
    if (Gone(instance)) return false;
    MaskSprite mask;
    if (!MaskWithFrames(instance, &mask)) return false;
    if (mask.rotated && mask.sprite != nullptr) {
        float corners[8];
        BoundingBox_GetRotated(instance, mask, corners);
        // Corners go in row by row, not around the outline: first both ends of the y1 edge, then
        // both ends of the y2 edge. This is a different order from a polygon's.
        const float quad[8] = {x1, y1, x2, y1, x1, y2, x2, y2};
        if (!RotatedBox_Intersect(corners, quad)) return false;
    }
    const bool whole = g_Options.collisionCompatibility;
    if (precise && (instance->m_instanceFlags & INSTANCE_PRECISE) != 0 && skeleton != nullptr)
        return SkeletonTest(instance, [&](float f, float x, float y, float xs, float ys, float angle) {
            return skeleton->CollideRectangle(f, x, y, xs, ys, angle, x1, y1, x2, y2);
        });
    if (precise && (instance->m_instanceFlags & INSTANCE_PRECISE) != 0 && mask.sprite != nullptr) {
        float rect[4] = {xmin, ymin, xmax, ymax};
        // Whole-pixel mode snaps the rectangle before the mask test; the default mode passes its
        // fractional edges on.
        if (whole)
            for (float& value : rect) value = std::nearbyint(value);
        return mask.sprite->CollideRectangle(Frame(instance), box, Round(instance->m_x), Round(instance->m_y),
                                             instance->m_imageXScale, instance->m_imageYScale, instance->m_imageAngle,
                                             rect);
    }
    if (whole) return true;
    // The shared area must cover a pixel centre on both axes. An overlap from 10.0 to 10.3 covers
    // none, so it is a miss although the boxes intersect; a rectangle of zero width misses here as
    // well.
    return CoversCentre(std::max(xmin, box[0]), std::min(xmax, box[2])) &&
           CoversCentre(std::max(ymin, box[1]), std::min(ymax, box[3]));
}

bool Instance_CollisionEllipse(CInstance* instance, float x1, float y1, float x2, float y2, bool precise)
{
    CSkeletonInstance* skeleton = RefreshForTest(instance);
    const float xmin = std::min(x1, x2), xmax = std::max(x1, x2);
    const float ymin = std::min(y1, y2), ymax = std::max(y1, y2);
    const float* box = instance->m_bbox;
    const float e = PointMargin();
    if (xmin >= box[2] + e || box[0] > xmax || ymin >= box[3] + e || box[1] > ymax) return false;
    if (Gone(instance)) return false;
    // An ellipse whose sides round to the same pixel, such as x from 10.2 to 10.4, is tested as a
    // rectangle. This also keeps the radii ax and ay below from being zero when they divide.
    if (std::nearbyint(x1) == std::nearbyint(x2) || std::nearbyint(y1) == std::nearbyint(y2))
        return Instance_CollisionRectangle(instance, x1, y1, x2, y2, precise);
    const float rl = std::nearbyint(xmin), rt = std::nearbyint(ymin);
    const float rr = std::nearbyint(xmax), rb = std::nearbyint(ymax);
    const float centreX = (x1 + x2) / 2.0f;
    const float centreY = (y1 + y2) / 2.0f;
    // If the centre is level with the box on one axis, the box point nearest to it lies straight
    // along the other axis, and the overlap already found reaches it. Otherwise the nearest point
    // is a corner, tested below.
    bool touches = (centreX >= box[0] && centreX <= box[2]) || (centreY >= box[1] && centreY <= box[3]);
    if (!touches) {
        const double cx = (double(rl) + rr) / 2.0, cy = (double(rt) + rb) / 2.0;
        const double ax = (double(rr) - rl) / 2.0, ay = (double(rb) - rt) / 2.0;
        const float corners[4][2] = {{box[0], box[1]}, {box[0], box[3]}, {box[2], box[1]}, {box[2], box[3]}};
        for (const auto& corner : corners) {
            // Scales the corner so that the ellipse becomes the unit circle. For an ellipse in
            // 0..10, corner (8, 8) gives 0.36 + 0.36 = 0.72, a hit, and (9, 9) gives 0.64 + 0.64 =
            // 1.28, a miss.
            const double dx = (corner[0] - cx) / ax, dy = (corner[1] - cy) / ay;
            if (dx * dx + dy * dy <= 1.0) {
                touches = true;
                break;
            }
        }
    }
    if (!touches) return false;
    MaskSprite mask;
    if (!MaskWithFrames(instance, &mask)) return false;
    if (mask.rotated && mask.sprite != nullptr) {
        float corners[8];
        BoundingBox_GetRotated(instance, mask, corners);
        if (!RotatedBox_IntersectEllipse(corners, centreX, centreY, std::fabs(x1 - x2) / 2.0f,
                                         std::fabs(y2 - y1) / 2.0f))
            return false;
    }
    if (!precise || (instance->m_instanceFlags & INSTANCE_PRECISE) == 0) return true;
    if (skeleton != nullptr)
        return SkeletonTest(instance, [&](float f, float, float, float xs, float ys, float angle) {
            // Unlike the other skeleton tests, this one uses the rounded position, so the position
            // parameters of the lambda are left unnamed.
            return skeleton->CollideEllipse(f, float(Round(instance->m_x)), float(Round(instance->m_y)), xs, ys, angle,
                                            rl, rt, rr, rb);
        });
    if (mask.sprite == nullptr) return true;
    const float rect[4] = {rl, rt, rr, rb};
    return mask.sprite->CollideEllipse(Frame(instance), box, Round(instance->m_x), Round(instance->m_y),
                                       instance->m_imageXScale, instance->m_imageYScale, instance->m_imageAngle, rect);
}

bool Instance_CollisionLine(CInstance* instance, float x1, float y1, float x2, float y2, bool precise)
{
    CSkeletonInstance* skeleton = RefreshForTest(instance);
    const float* box = instance->m_bbox;
    const float e = PointMargin();
    const float right = box[2] + e;
    const float bottom = box[3] + e;
    if (std::min(x1, x2) >= right || box[0] > std::max(x1, x2) || std::min(y1, y2) >= bottom ||
        box[1] > std::max(y1, y2))
        return false;
    if (Gone(instance)) return false;
    float xa = x1, ya = y1, xb = x2, yb = y2;
    // Clipping below assumes that xa is the left end. Both coordinates are swapped together, which
    // keeps the segment the same.
    if (xa > xb) {
        std::swap(xa, xb);
        std::swap(ya, yb);
    }
    // The box check guarantees xb >= box[0] > xa, so the divisor is positive. For a line
    // (0,0)-(20,10) and a box starting at x = 10, ya becomes 0 + 10 * 10 / 20 = 5.
    if (box[0] > xa) {
        ya += (yb - ya) * (box[0] - xa) / (xb - xa);
        xa = box[0];
    }
    // Continues from the moved left end: with the right edge at 16, yb = 5 + 5 * 6 / 10 = 8. The
    // later tests see the clipped segment, not the caller's.
    if (xb > right) {
        yb = ya + (yb - ya) * (right - xa) / (xb - xa);
        xb = right;
    }
    // Within the box's columns, a segment with both ends above or both ends below cannot cross it.
    // Ends on opposite sides must cross, so they go on.
    if ((ya < box[1] && yb < box[1]) || (ya >= bottom && yb >= bottom)) return false;
    MaskSprite mask;
    if (!MaskWithFrames(instance, &mask)) return false;
    if (mask.rotated && mask.sprite != nullptr) {
        float corners[8];
        BoundingBox_GetRotated(instance, mask, corners);
        if (!RotatedBox_IntersectLine(corners, xa, ya, xb, yb)) return false;
    }
    if (!precise || (instance->m_instanceFlags & INSTANCE_PRECISE) == 0) return true;
    if (skeleton != nullptr)
        return SkeletonTest(instance, [&](float f, float x, float y, float xs, float ys, float angle) {
            return skeleton->CollideLine(f, x, y, xs, ys, angle, xa, ya, xb, yb);
        });
    if (mask.sprite == nullptr) return true;
    return mask.sprite->CollideLine(Frame(instance), box, Round(instance->m_x), Round(instance->m_y),
                                    instance->m_imageXScale, instance->m_imageYScale, instance->m_imageAngle, Round(xa),
                                    Round(ya), Round(xb), Round(yb));
}

bool Instance_CollidesWith(CInstance* instance, CInstance* other, bool updateBoxes)
{
    ProfilerScope scope(PROFILER_KIND_RUNNER, PROFILER_Collision_Instance);
    if (other == instance || Gone(instance) || Gone(other)) return false;
    // A separate mask index overrides the skeleton, so the pose counts only when none is set.
    if (instance->m_maskIndex < 0)
        if (CSkeletonInstance* skeleton = instance->GetSkeletonInstance()) {
            // The skeleton path refreshes both boxes whatever updateBoxes says: this side here,
            // the other side inside CollideSkeleton.
            RefreshForTest(instance);
            return CollideSkeleton(instance, skeleton, other, true);
        }
    // Reached when the first instance offers no skeleton test; the roles are swapped so that the
    // skeleton is again the first argument.
    if (other->m_maskIndex < 0)
        if (CSkeletonInstance* skeleton = other->GetSkeletonInstance()) {
            RefreshForTest(other);
            return CollideSkeleton(other, skeleton, instance, true);
        }
    // A caller that passes false must have made both boxes valid already, because they are read
    // without a dirty check.
    if (updateBoxes) {
        BoundingBox_Refresh(other);
        BoundingBox_Refresh(instance);
    }
    const float* a = instance->m_bbox;
    const float* b = other->m_bbox;
    const float e = RectMargin();
    if (b[0] >= a[2] + e || a[0] >= b[2] + e || b[1] >= a[3] + e || a[1] >= b[3] + e) return false;
    MaskSprite maskA, maskB;
    if (!MaskWithFrames(instance, &maskA) || !MaskWithFrames(other, &maskB)) return false;
    // One angled mask is enough to need this test; an upright partner simply supplies its own four
    // corners.
    if ((maskA.rotated || maskB.rotated) && maskA.sprite != nullptr && maskB.sprite != nullptr) {
        float cornersA[8], cornersB[8];
        BoundingBox_GetRotated(instance, maskA, cornersA);
        BoundingBox_GetRotated(other, maskB, cornersB);
        if (!RotatedBox_Intersect(cornersA, cornersB)) return false;
    }
    if ((maskA.precise || maskB.precise) && maskA.sprite != nullptr && maskB.sprite != nullptr) {
        // Both methods share one signature, so the mode picks the mask comparison and the call
        // stays the same. Positions are passed unrounded here.
        const auto test = g_Options.collisionCompatibility ? &CSprite::CollideSpriteAlt : &CSprite::CollideSprite;
        return (maskA.sprite->*test)(Frame(instance), a, instance->m_x, instance->m_y, instance->m_imageXScale,
                                     instance->m_imageYScale, instance->m_imageAngle, maskB.sprite, Frame(other), b,
                                     other->m_x, other->m_y, other->m_imageXScale, other->m_imageYScale,
                                     other->m_imageAngle);
    }
    if (g_Options.collisionCompatibility) return true;
    return CoversCentre(std::max(a[0], b[0]), std::min(a[2], b[2])) &&
           CoversCentre(std::max(a[1], b[1]), std::min(a[3], b[3]));
}

void Instance_CreatePhysicsFixture(CInstance* instance, CRoom* room)
{
    // Whether the object uses physics is not checked here; that is left to the caller. Without a
    // room or a physics world nothing happens.
    if (room == nullptr || !room->m_hasPhysicsWorld) return;
    Physics_Services().createBody(instance, room);
}

void Instance_RecreatePhysicsBody(CInstance* instance, CRoom* room)
{
    // The old body goes even when no new one follows, for instance when the instance now belongs
    // to an object without physics.
    if (instance->m_physicsObject != nullptr) Physics_Services().destroyBody(instance);
    if (instance->m_object != nullptr && instance->m_object->m_usesPhysics) Instance_CreatePhysicsFixture(instance, room);
}
