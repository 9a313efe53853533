// A skeleton state's bounds and its collision tests: each poses the skeleton for the transform
// it is given, inside a query (animation events wait until the outermost query returns).
#include <cmath>

#include "core/Convert.h"
#include "core/RValue.h"
#include "lib/DsList.h"
#include "skeleton/SkBounds.h"
#include "skeleton/SkData.h"
#include "skeleton/SkSkeleton.h"
#include "skeleton/SkeletonEvents.h"
#include "skeleton/SkeletonInstance.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteInstanceView.h"
#include "sprite/SpriteTable.h"

// Brings the pose and then the bounds up to date for the transform given, which the collision
// tests rely on before they read m_bounds. It passes Update neither an instance nor a sprite, and
// callers open their SkeletonQueryScope before calling it.
void CSkeletonInstance::Pose(float poseFrame, float x, float y, float xscale, float yscale, float angle)
{
    // The y direction is a setting shared by all skeletons, so it is set before Update computes
    // any world transform.
    SkBone_SetYDown(true);
    Update(poseFrame, x, y, xscale, yscale, angle, nullptr, nullptr);
    // Update leaves the bounds as they were when nothing changed; a test always asks the pose.
    if (m_skeleton != nullptr) {
        m_skeleton->UpdateWorldTransform();
        m_bounds->Update(*m_skeleton, true);
    }
}

// Counts from bounds rebuilt on the bones' world transforms as they stand; unlike GetMinMax and
// GetBounds, it does not compute those transforms again.
int32_t CSkeletonInstance::GetNumBounds()
{
    if (m_bounds == nullptr || m_skeleton == nullptr) return 0;
    m_bounds->Update(*m_skeleton, true);
    return int32_t(m_bounds->polygons.size());
}

// Gives the box around all polygons of the skeleton's current state as left, top, right, bottom.
// On false, out is left untouched.
bool CSkeletonInstance::GetMinMax(float out[4])
{
    if (m_bounds == nullptr || m_skeleton == nullptr) return false;
    m_skeleton->UpdateWorldTransform();
    m_bounds->Update(*m_skeleton, true);
    if (m_bounds->polygons.empty()) return false;
    out[0] = m_bounds->minX, out[1] = m_bounds->minY, out[2] = m_bounds->maxX, out[3] = m_bounds->maxY;
    return true;
}

// Valid indices run from 0 to GetNumBounds() - 1. The polygon comes back as a copy, a flat list of
// x, y pairs, and neither output is written on false.
bool CSkeletonInstance::GetBounds(int32_t index, std::string* name, std::vector<float>* points)
{
    if (m_bounds == nullptr || m_skeleton == nullptr) return false;
    m_skeleton->UpdateWorldTransform();
    m_bounds->Update(*m_skeleton, true);
    // Checked only after the bounds are rebuilt, since the number of polygons belongs to the
    // current pose; the sign test comes first because the cast would turn -1 into a huge index.
    if (index < 0 || size_t(index) >= m_bounds->polygons.size()) return false;
    *name = m_bounds->boxes[size_t(index)]->name;
    *points = m_bounds->polygons[size_t(index)];
    return true;
}

bool CSkeletonInstance::GetBoundingBox(float box[4], float poseFrame, float x, float y, float xscale, float yscale,
                                       float angle)
{
    if (m_bounds == nullptr || m_bounds->polygons.empty()) return false;
    SkeletonQueryScope query;
    // Stays null when no instance is being drawn, and Update is then called without a sprite.
    const CSprite* sprite = nullptr;
    if (Draw_CurrentInstance != nullptr)
        sprite = Sprite_Get(SkeletonWorld_Hooks().instanceSprite(Draw_CurrentInstance));
    SkBone_SetYDown(true);
    Update(poseFrame, x, y, xscale, yscale, angle, nullptr, sprite);
    // Adding a half and cutting toward zero rounds positive edges to the nearest whole: 10.4 gives
    // 10 and 10.5 gives 11. Below zero the cut goes upward, so -2.7 gives -2.
    box[0] = std::trunc(m_bounds->minX + 0.5f);
    box[1] = std::trunc(m_bounds->minY + 0.5f);
    box[2] = std::trunc(m_bounds->maxX + 0.5f);
    box[3] = std::trunc(m_bounds->maxY + 0.5f);
    return true;
}

bool CSkeletonInstance::CollidePoint(float f, float x, float y, float xs, float ys, float angle, float px, float py)
{
    SkeletonQueryScope query;
    Pose(f, x, y, xs, ys, angle);
    // ContainsPoint answers with a number from 0 up for a hit, so 0 is a hit too and the result
    // must not be tested as a bool.
    return m_bounds != nullptr && m_bounds->ContainsPoint(px, py) >= 0;
}

bool CSkeletonInstance::CollideLine(float f, float x, float y, float xs, float ys, float angle, float x1, float y1,
                                    float x2, float y2)
{
    SkeletonQueryScope query;
    Pose(f, x, y, xs, ys, angle);
    return m_bounds != nullptr && m_bounds->IntersectsSegment(x1, y1, x2, y2) >= 0;
}

bool CSkeletonInstance::CollideRectangle(float f, float x, float y, float xs, float ys, float angle, float x1, float y1,
                                         float x2, float y2)
{
    SkeletonQueryScope query;
    Pose(f, x, y, xs, ys, angle);
    if (m_bounds == nullptr) return false;
    // The diagonal comes first, then the four sides in turn. A polygon lying wholly inside the box
    // touches no side, but is found when it crosses the diagonal.
    const float segments[5][4] = {
        {x1, y1, x2, y2}, {x1, y1, x2, y1}, {x2, y1, x2, y2}, {x2, y2, x1, y2}, {x1, y2, x1, y1}};
    for (const auto& s : segments)
        if (m_bounds->IntersectsSegment(s[0], s[1], s[2], s[3]) >= 0) return true;
    return false;
}

// Walks the whole-number points shared by the bounds and the ellipse's box, and hits at the first
// one that lies in the ellipse, in the skeleton's own box and in a polygon. x1, y1 must be the
// smaller corner.
bool CSkeletonInstance::CollideEllipse(float f, float x, float y, float xs, float ys, float angle, float x1, float y1,
                                       float x2, float y2)
{
    SkeletonQueryScope query;
    Pose(f, x, y, xs, ys, angle);
    if (m_bounds == nullptr || m_skeleton == nullptr || m_bounds->polygons.empty()) return false;
    // An ellipse of no width or height is the rectangle of its box.
    if (x2 - x1 == 0 || y2 - y1 == 0) return CollideRectangle(f, x, y, xs, ys, angle, x1, y1, x2, y2);
    const SkBounds& b = *m_bounds;
    const float cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, rx = (x2 - x1) / 2, ry = (y2 - y1) / 2;
    const float width = b.maxX - b.minX, height = b.maxY - b.minY;
    const float sx = m_skeleton->x, sy = m_skeleton->y;
    const bool plain = xs == 1 && ys == 1 && std::fabs(angle) < 0.0001f;
    const float s = std::sin(-angle * float(M_PI / 180)), c = std::cos(-angle * float(M_PI / 180));
    // The overlap of two ranges: bounds from 10 to 30 and a box from 20 to 50 walk 20 to 30, while
    // a box from 40 to 50 starts past its end and walks nothing. Clamping keeps floats beyond the
    // int32 range from an undefined cast.
    const int32_t i0 = Convert_ClampToInt32(std::max(b.minX, x1)), i1 = Convert_ClampToInt32(std::min(b.maxX, x2));
    const int32_t j0 = Convert_ClampToInt32(std::max(b.minY, y1)), j1 = Convert_ClampToInt32(std::min(b.maxY, y2));
    for (int32_t i = i0; i <= i1; ++i) {
        for (int32_t j = j0; j <= j1; ++j) {
            // Scaled to a unit circle. For a box from (0, 0) to (20, 10), the point (16, 8) gives
            // 0.36 + 0.36 and is inside; (18, 9) gives 0.64 + 0.64 and is skipped.
            const float ex = (float(i) - cx) / rx, ey = (float(j) - cy) / ry;
            if (ex * ex + ey * ey > 1) continue;
            float lx, ly;
            if (plain) {
                // Distance from the left edge of the bounds without turning or scaling. With x and
                // sx both 100 and minX 90, the edge becomes trunc(89.5) = 89, so i = 90 gives 1.
                lx = float(i) - std::trunc(x - (sx - b.minX) - 0.5f);
                ly = float(j) - std::trunc(y - (sy - b.minY) - 0.5f);
            } else {
                const float dx = float(i) - x, dy = float(j) - y;
                // Undoes the instance's turn, then its scale, then measures from the corner of the
                // bounds. At 90 degrees and scale 1, a point 10 above the instance (dx 0, dy -10)
                // has s = -1 and c = 0, and lands 10 along the x axis.
                lx = std::floor((dy * s + dx * c) / xs + sx - b.minX);
                ly = std::floor((dy * c - dx * s) / ys + sy - b.minY);
            }
            if (lx < 0 || lx >= width || ly < 0 || ly >= height) continue;
            if (b.ContainsPoint(float(i), float(j)) >= 0) return true;
        }
    }
    return false;
}

// Both skeletons are posed before any edge is compared, because the loop reads the two sets of
// bounds together. Each edge of the other's polygons is tried against this one's.
bool CSkeletonInstance::CollideSkeleton(float f, float x, float y, float xs, float ys, float angle,
                                        CSkeletonInstance* other, float otherFrame, float otherX, float otherY,
                                        float otherXscale, float otherYscale, float otherAngle)
{
    if (other == nullptr) return false;
    SkeletonQueryScope query;
    Pose(f, x, y, xs, ys, angle);
    other->Pose(otherFrame, otherX, otherY, otherXscale, otherYscale, otherAngle);
    if (m_bounds == nullptr || other->m_bounds == nullptr) return false;
    for (const std::vector<float>& p : other->m_bounds->polygons) {
        const size_t n = p.size() / 2;
        for (size_t k = 0; k < n; ++k) {
            // The remainder closes the polygon: with 4 points, k = 3 pairs the last point with
            // point 0.
            const size_t j = (k + 1) % n;
            if (m_bounds->IntersectsSegment(p[k * 2], p[k * 2 + 1], p[j * 2], p[j * 2 + 1]) >= 0) return true;
        }
    }
    return false;
}

// Hits where a room pixel inside the box is set in the sprite's mask and also lies in one of the
// skeleton's polygons.
bool CSkeletonInstance::CollideSpriteMask(float f, float x, float y, float xs, float ys, float angle,
                                          const CSprite* sprite, float x1, float y1, float x2, float y2,
                                          int32_t imageIndex, float spriteX, float spriteY, float spriteXscale,
                                          float spriteYscale, float spriteAngle)
{
    SkeletonQueryScope query;
    Pose(f, x, y, xs, ys, angle);
    if (sprite == nullptr || sprite->m_frameCount < 1 || m_bounds == nullptr || m_bounds->polygons.empty())
        return false;
    // A zero scale maps no room pixel into the mask.
    if (spriteXscale == 0 || spriteYscale == 0) return false;
    const uint8_t* mask = sprite->GetMask(imageIndex);
    const float s = std::sin(-spriteAngle * 0.017453292f), c = std::cos(-spriteAngle * 0.017453292f);
    const SkBounds& b = *m_bounds;
    // The box is a script's: any float.
    const int32_t i0 = Convert_ClampToInt32(std::max(b.minX, x1)), i1 = Convert_ClampToInt32(std::min(b.maxX, x2));
    const int32_t j0 = Convert_ClampToInt32(std::max(b.minY, y1)), j1 = Convert_ClampToInt32(std::min(b.maxY, y2));
    for (int32_t i = i0; i <= i1; ++i) {
        for (int32_t j = j0; j <= j1; ++j) {
            const float dx = float(i) - spriteX, dy = float(j) - spriteY;
            // Maps the room pixel back into the mask by undoing the turn and scale about the
            // sprite's origin. With spriteX 100, scale 2, origin 8 and no angle, i = 110 gives 10
            // / 2 + 8 = 13.
            const double mx = std::trunc(double(dy * s + dx * c) * (1.0 / spriteXscale) + sprite->m_originX);
            const double my = std::trunc(double(dy * c - dx * s) * (1.0 / spriteYscale) + sprite->m_originY);
            // Must come before MaskBit, so that the casts and the mask lookup see only coordinates
            // within the sprite's width and height.
            if (mx < 0 || mx >= sprite->m_width || my < 0 || my >= sprite->m_height) continue;
            if (!sprite->MaskBit(int32_t(mx), int32_t(my), mask)) continue;
            if (b.ContainsPoint(float(i), float(j)) >= 0) return true;
        }
    }
    return false;
}

namespace {

// (y_b - y_a)(px - x_a) - (x_b - x_a)(py - y_a) for the edge a-b.
float EdgeSide(const float* a, const float* b, float px, float py)
{
    // The sign tells the side of the edge. For an edge from (0, 0) to (10, 0), the point (5, 5)
    // gives -50, the point (5, -5) gives 50, and a point on the edge's line gives 0.
    return (b[1] - a[1]) * (px - a[0]) - (b[0] - a[0]) * (py - a[1]);
}

// Holds for convex shapes of one winding only: clockwise on a y-down screen. A point exactly on an
// edge counts as outside, and so does a NaN, which is why the comparison is negated.
bool AllEdgesBelowZero(const float* points, size_t count, float px, float py)
{
    for (size_t k = 0; k < count; ++k)
        if (!(EdgeSide(points + k * 2, points + ((k + 1) % count) * 2, px, py) < 0)) return false;
    return true;
}

} // namespace

// Fills the list with the names of the slots under the point, the last drawn first. An unknown
// list returns before anything is posed.
void CSkeletonInstance::FindSlotsAt(float poseFrame, float x, float y, float xscale, float yscale, float angle,
                                    CInstance* instance, float px, float py, int32_t list)
{
    CDS_List* target = GetDsList(list);
    if (target == nullptr) return;
    // Cleared before the skeleton is checked, so a missing skeleton leaves an empty list and not
    // the names of an earlier call.
    target->Clear();
    SkBone_SetYDown(true);
    Update(poseFrame, x, y, xscale, yscale, angle, instance, nullptr);
    if (m_skeleton == nullptr) return;
    std::vector<const SkSlot*> found;
    std::vector<float> world;
    for (int32_t index : m_skeleton->drawOrder) {
        const SkSlot& slot = m_skeleton->slots[size_t(index)];
        const SkAttachment* a = slot.attachment;
        if (a == nullptr) continue;
        bool inside = false;
        if (a->kind == SkAttachmentKind::Region) {
            world.resize(8);
            m_skeleton->RegionWorldVertices(*a, m_skeleton->bones[size_t(slot.data->bone)], world.data(), 2);
            inside = AllEdgesBelowZero(world.data(), 4, px, py);
        } else if (a->kind == SkAttachmentKind::BoundingBox) {
            // The length counts floats, two for each vertex.
            world.resize(size_t(a->worldVerticesLength));
            m_skeleton->VertexWorldVertices(*a, slot, 0, a->worldVerticesLength, world.data(), 2);
            const size_t n = world.size() / 2;
            // Fewer than three points enclose nothing; without this, an empty polygon would pass
            // the loop untested.
            inside = n >= 3;
            for (size_t k = 0; k < n && inside; ++k) {
                const float* p = world.data() + k * 2;
                const float* q = world.data() + ((k + 1) % n) * 2;
                // The same expression as EdgeSide but required above zero, so boxes are matched in
                // the opposite winding to regions and meshes.
                inside = (px - p[0]) * (q[1] - p[1]) - (py - p[1]) * (q[0] - p[0]) > 0;
            }
        } else if (a->kind == SkAttachmentKind::Mesh) {
            world.resize(size_t(a->worldVerticesLength));
            m_skeleton->VertexWorldVertices(*a, slot, 0, a->worldVerticesLength, world.data(), 2);
            // Stops at the first triangle holding the point, and ignores a tail of fewer than
            // three indices.
            for (size_t t = 0; t + 2 < a->triangles.size() && !inside; t += 3) {
                // A vertex index is doubled to reach its floats: vertex 3 lies at world[6] and
                // world[7].
                const float corners[6] = {world[a->triangles[t] * 2u],     world[a->triangles[t] * 2u + 1],
                                          world[a->triangles[t + 1] * 2u], world[a->triangles[t + 1] * 2u + 1],
                                          world[a->triangles[t + 2] * 2u], world[a->triangles[t + 2] * 2u + 1]};
                inside = AllEdgesBelowZero(corners, 3, px, py);
            }
        }
        if (inside) found.push_back(&slot);
    }
    // Slots were gathered in draw order, so walking backwards puts the topmost one first.
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        RValue name;
        RValue_MakeString(&name, (*it)->data->name.c_str());
        target->Add(&name);
        RValue_Free(&name);
    }
}
