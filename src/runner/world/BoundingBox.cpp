/*
 * Derives the axis-aligned room box of an instance, stored in m_bbox as left, top, right, bottom.
 * The mask lookup fills a plain record first, so the geometry never asks where the sprite came
 * from. From there the box takes one of three routes: a skeleton's scaled box, a per-axis
 * calculation at angle 0, or the extents of the turned rectangle. The dirty flag links changes to
 * recomputation: a refresh does nothing while it is clear, and a computation clears it.
 */
#include "runner/world/BoundingBox.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "runner/data/Options.h"
#include "runner/world/Instance.h"
#include "runner/world/Profiler.h"
#include "runner/world/SpatialIndex.h"
#include "skeleton/SkeletonSprite.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteQuery.h"
#include "sprite/SpriteTable.h"

namespace {

constexpr float kPi = 3.1415927f;

// Follows the current floating-point rounding mode; in the default mode halves go to the even
// neighbour, so 2.5 gives 2 and 3.5 gives 4.
float Nearest(float value)
{
    return std::nearbyint(value);
}

// The unrotated rectangle's edges relative to the position: x0, x1, y0, y1 (for a skeleton with
// bounds, the scaled box, widened by a pixel on the right and bottom when asked).
void Edges(const CInstance* instance, const MaskSprite& mask, float edges[4], bool widenWhole = false)
{
    if (mask.skeletonBounds) {
        float scaled[4];
        mask.sprite->GetScaledBBox(scaled, instance->m_imageXScale, instance->m_imageYScale);
        // In whole mode BoundingBox_Compute later takes a pixel off the right and bottom; this
        // supplies that pixel, as the + 1 does for an ordinary box below.
        const float widen = widenWhole ? 1.0f : 0.0f;
        edges[0] = scaled[0];
        edges[1] = scaled[2] + widen;
        edges[2] = scaled[1];
        edges[3] = scaled[3] + widen;
        return;
    }
    const SpriteBox& b = mask.box;
    // The + 1 covers the last pixel in full: left 0, right 15, origin 8 and scale 2 give -16 to
    // 16. A negative scale leaves edges[0] above edges[1], so callers must not assume an order.
    edges[0] = (std::min(b.left, b.right) - float(mask.xorigin)) * instance->m_imageXScale;
    edges[1] = (std::max(b.left, b.right) - float(mask.xorigin) + 1.0f) * instance->m_imageXScale;
    edges[2] = (std::min(b.top, b.bottom) - float(mask.yorigin)) * instance->m_imageYScale;
    edges[3] = (std::max(b.top, b.bottom) - float(mask.yorigin) + 1.0f) * instance->m_imageYScale;
}

// One axis of the unrotated box: origin-relative start, length, rounding in the mode.
void Axis(float start, float length, bool whole, float* low, float* high)
{
    float a = start;
    float b = start + length;
    if (whole) {
        a = Nearest(a);
        b = Nearest(b);
    }
    // A negative scale gives a negative length: start 8 and length -16 become -8 to 8. The swap
    // has to precede the subtraction, so that the pixel comes off the higher end and whole mode
    // yields -8 to 7.
    if (a > b) std::swap(a, b);
    if (whole) b -= 1.0f;
    *low = a;
    *high = b;
}

} // namespace

bool BoundingBox_MaskSprite(const CInstance* instance, MaskSprite* out)
{
    *out = MaskSprite{};
    const int32_t index = instance->m_maskIndex >= 0 ? instance->m_maskIndex : instance->m_spriteIndex;
    if (const CSprite* sprite = Sprite_Get(index)) {
        out->sprite = sprite;
        out->frameCount = sprite->m_frameCount;
        out->xorigin = sprite->m_originX;
        out->yorigin = sprite->m_originY;
        out->box = sprite->m_bbox;
        out->precise = sprite->m_precise;
        out->rotated = sprite->m_rotatedRectangle;
        const auto* skeleton = dynamic_cast<const CSkeletonSprite*>(sprite->m_body.get());
        out->skeletonBounds = skeleton != nullptr && skeleton->CarriesBounds();
        return true;
    }
    SpriteFacts facts;
    // On this route sprite stays null, and the precise, rotated and skeletonBounds marks keep
    // their false defaults.
    if (!SpriteQuery_Get(index, &facts)) return false;
    out->frameCount = facts.frameCount;
    out->xorigin = facts.xorigin;
    out->yorigin = facts.yorigin;
    // Right and bottom are inclusive pixel positions, so a frame 32 wide spans 0 to 31.
    out->box = SpriteBox{0.0f, 0.0f, float(facts.width - 1), float(facts.height - 1)};
    return true;
}

void BoundingBox_Compute(CInstance* instance, bool notify)
{
    ProfilerScope scope(PROFILER_KIND_RUNNER, PROFILER_Compute_BoundingBox);
    // Taken before anything is written, because box below points into the instance itself and the
    // index needs the previous values.
    float old[4];
    std::copy(std::begin(instance->m_bbox), std::end(instance->m_bbox), old);
    float* box = instance->m_bbox;
    MaskSprite mask;
    if (!BoundingBox_MaskSprite(instance, &mask)) {
        // Without a mask the box shrinks to the instance's position.
        box[0] = box[2] = instance->m_x;
        box[1] = box[3] = instance->m_y;
        instance->m_instanceFlags &= ~(INSTANCE_BBOX_DIRTY | INSTANCE_PRECISE);
        return;
    }
    const bool whole = g_Options.collisionCompatibility;
    const float x = instance->m_x;
    const float y = instance->m_y;
    const float angle = instance->m_imageAngle;
    if (angle == 0.0f && mask.skeletonBounds) {
        mask.sprite->GetScaledBBox(box, instance->m_imageXScale, instance->m_imageYScale);
        box[0] += x;
        box[2] += x;
        box[1] += y;
        box[3] += y;
    } else if (angle == 0.0f) {
        const SpriteBox& b = mask.box;
        const float xs = instance->m_imageXScale;
        const float ys = instance->m_imageYScale;
        Axis((b.left - float(mask.xorigin)) * xs + x, xs * (b.right - b.left + 1.0f), whole, &box[0], &box[2]);
        Axis((b.top - float(mask.yorigin)) * ys + y, ys * (b.bottom - b.top + 1.0f), whole, &box[1], &box[3]);
    } else {
        float e[4];
        Edges(instance, mask, e, whole);
        const float c = std::cos(angle * kPi / 180.0f);
        const float s = std::sin(angle * kPi / 180.0f);
        // A corner (u, v) turns to (c * u + s * v, c * v - s * u). The two terms vary
        // independently, so their extremes can be added without visiting four corners, whatever
        // the signs of c, s and the scales. At 90 degrees, edges 0 to 10 and 0 to 4 reach from x
        // to x + 4 and from y - 10 to y.
        box[0] = x + std::min(c * e[0], c * e[1]) + std::min(s * e[2], s * e[3]);
        box[2] = x + std::max(c * e[0], c * e[1]) + std::max(s * e[2], s * e[3]);
        box[1] = y + std::min(c * e[2], c * e[3]) - std::max(s * e[0], s * e[1]);
        box[3] = y + std::max(c * e[2], c * e[3]) - std::min(s * e[0], s * e[1]);
        if (whole) {
            box[0] = Nearest(box[0]);
            box[1] = Nearest(box[1]);
            box[2] = Nearest(box[2]) - 1.0f;
            box[3] = Nearest(box[3]) - 1.0f;
        }
    }
    instance->SetFlag(INSTANCE_PRECISE, mask.precise);
    instance->m_instanceFlags &= ~INSTANCE_BBOX_DIRTY;
    // A caller that only tries out a place passes false, which leaves the index entry where it
    // was.
    if (notify) CollisionTree_Update(instance, old);
}

void BoundingBox_Refresh(CInstance* instance)
{
    if ((instance->m_instanceFlags & INSTANCE_BBOX_DIRTY) != 0) BoundingBox_Compute(instance, true);
}

void BoundingBox_GetRotated(const CInstance* instance, const MaskSprite& mask, float out[8])
{
    float e[4];
    Edges(instance, mask, e);
    // The negated angle makes the plain rotation formula below turn the same way as
    // BoundingBox_Compute.
    const float radians = -instance->m_imageAngle * kPi / 180.0f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const float px = instance->m_x - 0.5f;
    const float py = instance->m_y - 0.5f;
    // With a negative scale e[0] lies right of e[1], so the corners keep their order in the sprite
    // but swap sides in the room.
    const float corners[8] = {e[0], e[2], e[1], e[2], e[1], e[3], e[0], e[3]};
    for (int i = 0; i < 4; ++i) {
        const float u = corners[2 * i];
        const float v = corners[2 * i + 1];
        out[2 * i] = px + c * u - s * v;
        out[2 * i + 1] = py + s * u + c * v;
    }
}
