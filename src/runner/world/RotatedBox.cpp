#include "runner/world/RotatedBox.h"

#include <cmath>

namespace {

struct Interval {
    float low;
    float high;
};

// The unit normal of the edge from point i to point i + 1 of a corner array. A zero-length
// edge (a scale of 0) has no normal: the result is false and such a box never collides.
bool EdgeAxis(const float corners[8], int edge, float axis[2])
{
    const float dx = corners[2 * (edge + 1)] - corners[2 * edge];
    const float dy = corners[2 * (edge + 1) + 1] - corners[2 * edge + 1];
    const float length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0.0f) || !std::isfinite(length)) return false;
    axis[0] = -dy / length;
    axis[1] = dx / length;
    return true;
}

Interval Project(const float* points, int count, const float axis[2])
{
    Interval result{points[0] * axis[0] + points[1] * axis[1], 0.0f};
    result.high = result.low;
    for (int i = 1; i < count; ++i) {
        const float p = points[2 * i] * axis[0] + points[2 * i + 1] * axis[1];
        if (p < result.low) result.low = p;
        if (p > result.high) result.high = p;
    }
    return result;
}

bool Apart(const Interval& a, const Interval& b)
{
    return b.low >= a.high || a.low >= b.high;
}

// Whether the two axes of the box separate it from the points; false (apart) when the box has
// no axes.
bool BoxAxesSeparate(const float box[8], const float* points, int count)
{
    for (int edge = 0; edge < 2; ++edge) {
        float axis[2];
        if (!EdgeAxis(box, edge, axis)) return true;
        if (Apart(Project(box, 4, axis), Project(points, count, axis))) return true;
    }
    return false;
}

} // namespace

bool RotatedBox_Intersect(const float a[8], const float b[8])
{
    return !BoxAxesSeparate(a, b, 4) && !BoxAxesSeparate(b, a, 4);
}

bool RotatedBox_ContainsPoint(const float corners[8], float x, float y)
{
    const float point[2] = {x, y};
    for (int edge = 0; edge < 2; ++edge) {
        float axis[2];
        if (!EdgeAxis(corners, edge, axis)) return false;
        const Interval box = Project(corners, 4, axis);
        const float p = Project(point, 1, axis).low;
        if (!(box.low < p && p < box.high)) return false;
    }
    return true;
}

bool RotatedBox_IntersectLine(const float corners[8], float x1, float y1, float x2, float y2)
{
    const float segment[4] = {x1, y1, x2, y2};
    if (BoxAxesSeparate(corners, segment, 2)) return false;
    // The segment's own normal; a segment of no length has none and leaves the box axes'
    // answer standing.
    float axis[2];
    if (!EdgeAxis(segment, 0, axis)) return true;
    return !Apart(Project(corners, 4, axis), Project(segment, 2, axis));
}

bool RotatedBox_IntersectEllipse(float corners[8], float cx, float cy, float rx, float ry)
{
    const float factor = std::fabs(ry / rx);
    for (int i = 0; i < 4; ++i) corners[2 * i] *= factor;
    const float centre[2] = {cx * factor, cy};
    const float radius = std::fabs(ry);
    for (int edge = 0; edge < 2; ++edge) {
        float axis[2];
        if (!EdgeAxis(corners, edge, axis)) return false;
        const Interval box = Project(corners, 4, axis);
        const float p = Project(centre, 1, axis).low;
        if (p - radius >= box.high || box.low >= p + radius) return false;
    }
    return true;
}
