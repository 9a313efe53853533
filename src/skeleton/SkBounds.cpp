/*
 * Collects the world polygons of a skeleton's bounding-box attachments and answers point and
 * segment queries against them. The queries read what Update stored, so Update has to run again
 * after the pose changes. An index returned by a query selects the matching entry in both polygons
 * and boxes. The free functions work on one flat x, y list and treat it as closed, joining the
 * last point to the first.
 */
#include "skeleton/SkBounds.h"

#include <algorithm>
#include <cfloat>

#include "skeleton/SkSkeleton.h"

bool SkPolygon_ContainsPoint(const std::vector<float>& v, float x, float y)
{
    const size_t n = v.size() & ~size_t(1);
    if (n < 6) return false;
    bool inside = false;
    size_t prev = n - 2;
    for (size_t i = 0; i < n; i += 2) {
        const float vy = v[i + 1], py = v[prev + 1];
        // The test is half open: one end strictly below y, the other at or above it. A corner
        // lying exactly at y is then not counted twice, and a horizontal edge is skipped, so py -
        // vy below is never zero.
        if ((vy < y && py >= y) || (py < y && vy >= y)) {
            const float vx = v[i], px = v[prev];
            if (vx + (y - vy) / (py - vy) * (px - vx) < x) inside = !inside;
        }
        prev = i;
    }
    return inside;
}

bool SkPolygon_IntersectsSegment(const std::vector<float>& v, float x1, float y1, float x2, float y2)
{
    const size_t n = v.size() & ~size_t(1);
    if (n < 4) return false;
    const float width12 = x1 - x2, height12 = y1 - y2, det1 = x1 * y2 - y1 * x2;
    float x3 = v[n - 2], y3 = v[n - 1];
    auto between = [](float value, float a, float b) {
        return (value >= a && value <= b) || (value >= b && value <= a);
    };
    for (size_t i = 0; i < n; i += 2) {
        const float x4 = v[i], y4 = v[i + 1];
        const float det2 = x3 * y4 - y3 * x4, width34 = x3 - x4, height34 = y3 - y4;
        const float det3 = width12 * height34 - height12 * width34;
        // Zero means parallel lines, which are never reported as meeting, even when they overlap.
        if (det3 != 0) {
            const float x = (det1 * width34 - width12 * det2) / det3;
            if (between(x, x3, x4) && between(x, x1, x2)) {
                const float y = (det1 * height34 - height12 * det2) / det3;
                if (between(y, y3, y4) && between(y, y1, y2)) return true;
            }
        }
        x3 = x4;
        y3 = y4;
    }
    return false;
}

void SkBounds::Update(const SkSkeleton& skeleton, bool updateBox)
{
    boxes.clear();
    polygons.clear();
    // The box starts inside out so that the first vertex sets both ends.
    minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    for (const SkSlot& slot : skeleton.slots) {
        const SkAttachment* a = slot.attachment;
        if (a == nullptr || a->kind != SkAttachmentKind::BoundingBox) continue;
        std::vector<float> polygon(size_t(a->worldVerticesLength), 0.0f);
        skeleton.VertexWorldVertices(*a, slot, 0, a->worldVerticesLength, polygon.data(), 2);
        if (updateBox) {
            for (size_t i = 0; i + 1 < polygon.size(); i += 2) {
                minX = std::min(minX, polygon[i]);
                maxX = std::max(maxX, polygon[i]);
                minY = std::min(minY, polygon[i + 1]);
                maxY = std::max(maxY, polygon[i + 1]);
            }
        }
        // Pushed together with the polygon to keep both lists index for index.
        boxes.push_back(a);
        polygons.push_back(std::move(polygon));
    }
    if (polygons.empty() || !updateBox) minX = minY = maxX = maxY = 0;
}

int SkBounds::ContainsPoint(float x, float y) const
{
    for (size_t i = 0; i < polygons.size(); ++i)
        if (SkPolygon_ContainsPoint(polygons[i], x, y)) return int(i);
    return -1;
}

int SkBounds::IntersectsSegment(float x1, float y1, float x2, float y2) const
{
    for (size_t i = 0; i < polygons.size(); ++i)
        if (SkPolygon_IntersectsSegment(polygons[i], x1, y1, x2, y2)) return int(i);
    return -1;
}
