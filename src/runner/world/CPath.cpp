/*
 * Keeps a path's editable control points and the polyline derived from them. Edits go to the
 * control points and then rebuild the polyline from scratch, either by copying the points or by
 * subdividing curves, before its running lengths are summed. Position lookups read just the
 * polyline, so they depend on that rebuild having finished. The transformations that need a pivot
 * share the centre of the points' bounding box.
 */
#include "runner/world/CPath.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.1415927f;
// A curve is split further only where its control legs are longer than 4 pixels.
constexpr float kSubdivideDistanceSquared = 16.0f;

// Has static lifetime because GetPoint returns it by reference.
const PathPoint kPointOutOfRange{0, 0, 1};

PathPoint Midpoint(const PathPoint& a, const PathPoint& b)
{
    return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.speed + b.speed) / 2};
}

float DistanceSquared(const PathPoint& a, const PathPoint& b)
{
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    return dx * dx + dy * dy;
}

} // namespace

int32_t CPath::AddPoint(float x, float y, float speed)
{
    // Inserting at the count passes the range check of InsertPoint, so the new point is the last
    // one.
    InsertPoint(GetNumPoints(), x, y, speed);
    return GetNumPoints() - 1;
}

void CPath::InsertPoint(int32_t index, float x, float y, float speed)
{
    if (index < 0 || index > GetNumPoints()) return;
    m_points.insert(m_points.begin() + index, PathPoint{x, y, speed});
    ComputeInternal();
}

void CPath::ChangePoint(int32_t index, float x, float y, float speed)
{
    if (index < 0 || index >= GetNumPoints()) return;
    m_points[size_t(index)] = {x, y, speed};
    ComputeInternal();
}

void CPath::DeletePoint(int32_t index)
{
    if (index < 0 || index >= GetNumPoints()) return;
    m_points.erase(m_points.begin() + index);
    ComputeInternal();
}

void CPath::Clear()
{
    // Clearing a vector keeps its capacity; shrink_to_fit asks for the memory back. With both
    // lists emptied and the length zeroed by hand, no recompute is needed.
    m_points.clear();
    m_points.shrink_to_fit();
    m_computed.clear();
    m_computed.shrink_to_fit();
    m_length = 0;
}

void CPath::Append(const CPath* other)
{
    if (other == nullptr || other->m_points.empty()) return;
    // A copy first: the other path may be this one.
    const std::vector<PathPoint> appended = other->m_points;
    m_points.insert(m_points.end(), appended.begin(), appended.end());
    ComputeInternal();
}

void CPath::Assign(const CPath& other)
{
    if (&other == this) return;
    m_kind = other.m_kind;
    m_closed = other.m_closed;
    m_precision = other.m_precision;
    m_points = other.m_points;
    ComputeInternal();
}

void CPath::Centre(float* x, float* y) const
{
    if (m_points.empty()) {
        *x = *y = 0;
        return;
    }
    // This is the middle of the extent, not the average: x values 0, 0 and 10 give 5.
    float minX = 1e8f, minY = 1e8f, maxX = -1e8f, maxY = -1e8f;
    for (const PathPoint& p : m_points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    *x = (minX + maxX) * 0.5f;
    *y = (minY + maxY) * 0.5f;
}

void CPath::Shift(float dx, float dy)
{
    for (PathPoint& p : m_points) {
        p.x += dx;
        p.y += dy;
    }
    ComputeInternal();
}

void CPath::Flip()
{
    float cx, cy;
    Centre(&cx, &cy);
    // Reflects about the centre line, so the extent stays put: y values 10 and 30 have centre 20
    // and become 30 and 10.
    for (PathPoint& p : m_points) p.y = 2 * cy - p.y;
    ComputeInternal();
}

void CPath::Mirror()
{
    float cx, cy;
    Centre(&cx, &cy);
    for (PathPoint& p : m_points) p.x = 2 * cx - p.x;
    ComputeInternal();
}

void CPath::Reverse()
{
    if (m_points.size() < 2) return;
    std::reverse(m_points.begin(), m_points.end());
    ComputeInternal();
}

void CPath::Rotate(float degrees)
{
    float cx, cy;
    Centre(&cx, &cy);
    const float a = degrees * kPi / 180.0f;
    const float c = std::cos(a);
    const float s = std::sin(a);
    for (PathPoint& p : m_points) {
        // Both offsets are saved first, since p.x is overwritten before p.y is worked out.
        const float x = p.x - cx;
        const float y = p.y - cy;
        p.x = cx + (c * x + s * y);
        p.y = cy + (c * y - s * x);
    }
    ComputeInternal();
}

void CPath::Rescale(float sx, float sy)
{
    float cx, cy;
    Centre(&cx, &cy);
    for (PathPoint& p : m_points) {
        // Scales the distance from the centre: 1 changes nothing, 0 collapses the axis onto the
        // centre and -1 mirrors it.
        p.x = cx + (p.x - cx) * sx;
        p.y = cy + (p.y - cy) * sy;
    }
    ComputeInternal();
}

void CPath::SetClosed(bool closed)
{
    m_closed = closed;
    ComputeInternal();
}

void CPath::SetKind(int32_t kind)
{
    m_kind = uint32_t(kind) > 1 ? PATH_KIND_STRAIGHT : kind;
    ComputeInternal();
}

void CPath::SetPrecision(int32_t precision)
{
    m_precision = std::clamp(precision, 0, PATH_PRECISION_MAX);
    ComputeInternal();
}

void CPath::SetFromRecord(int32_t kind, bool closed, int32_t precision, std::vector<PathPoint> points)
{
    // The kind is stored as given; ComputeInternal treats every value other than PATH_KIND_SMOOTH
    // as straight.
    m_kind = kind;
    m_closed = closed;
    m_precision = precision;
    m_points = std::move(points);
    ComputeInternal();
}

const PathPoint& CPath::GetPoint(int32_t index) const
{
    if (index < 0 || index >= GetNumPoints()) return kPointOutOfRange;
    return m_points[size_t(index)];
}

void CPath::AddComputedPoint(float x, float y, float speed)
{
    // The length is a placeholder until ComputeInternal sums the segments.
    m_computed.push_back({x, y, speed, 0});
}

void CPath::ComputeInternal()
{
    m_computed.clear();
    if (m_kind == PATH_KIND_SMOOTH) {
        ComputeSmooth();
    } else {
        for (const PathPoint& p : m_points) AddComputedPoint(p.x, p.y, p.speed);
        // Repeating the first point makes the closing segment count. Points (0, 0), (10, 0) and
        // (10, 10) get lengths 0, 10 and 20, and the repeat about 34.14.
        if (m_closed && !m_points.empty()) AddComputedPoint(m_points[0].x, m_points[0].y, m_points[0].speed);
    }
    // Runs after all points are in place. The lengths never decrease along the line, which the
    // search in GetPosition relies on.
    m_length = 0;
    for (size_t i = 1; i < m_computed.size(); ++i) {
        const float dx = m_computed[i].x - m_computed[i - 1].x;
        const float dy = m_computed[i].y - m_computed[i - 1].y;
        m_length += std::sqrt(dx * dx + dy * dy);
        m_computed[i].length = m_length;
    }
}

void CPath::ComputeSmooth()
{
    const int32_t n = GetNumPoints();
    if (n == 0) return;
    if (!m_closed) AddComputedPoint(m_points[0].x, m_points[0].y, m_points[0].speed);
    // Each three consecutive points make one curve, from the midpoint of the first pair to that of
    // the second, so neighbouring curves join. A closed path wraps round and has n curves; an open
    // one has n - 2, and with fewer than three points none, leaving just its two end entries.
    const int32_t last = m_closed ? n - 1 : n - 3;
    // The precision of a loaded path is not clamped; the depth of the recursion is.
    const int32_t depth = std::clamp(m_precision, 0, PATH_PRECISION_MAX);
    for (int32_t i = 0; i <= last; ++i) {
        const PathPoint& p0 = m_points[size_t(i % n)];
        const PathPoint& p1 = m_points[size_t((i + 1) % n)];
        const PathPoint& p2 = m_points[size_t((i + 2) % n)];
        SubdivideCurve(depth, Midpoint(p0, p1), p1, Midpoint(p1, p2));
    }
    if (m_closed) {
        // Precision 0 emits no curve points, so the list can be empty here.
        if (!m_computed.empty()) {
            const PathComputedPoint first = m_computed[0];
            AddComputedPoint(first.x, first.y, first.speed);
        }
    } else {
        const PathPoint& end = m_points[size_t(n - 1)];
        AddComputedPoint(end.x, end.y, end.speed);
    }
}

void CPath::SubdivideCurve(int32_t depth, const PathPoint& a, const PathPoint& b, const PathPoint& c)
{
    if (depth == 0) return;
    // The curve's point at its halfway parameter, which also splits it into two smaller curves.
    // Left half, m, right half is the order along the path and must be kept. For a (0, 0), b (8,
    // 0), c (8, 8), m is (6, 2); both legs square to 64, so each half is visited once and adds one
    // point, the left one (3.5, 0.5). Depth d yields at most 2^d - 1 points.
    const PathPoint m{(a.x + 2 * b.x + c.x) / 4, (a.y + 2 * b.y + c.y) / 4, (a.speed + 2 * b.speed + c.speed) / 4};
    if (DistanceSquared(a, b) > kSubdivideDistanceSquared) SubdivideCurve(depth - 1, a, Midpoint(a, b), m);
    AddComputedPoint(m.x, m.y, m.speed);
    if (DistanceSquared(b, c) > kSubdivideDistanceSquared) SubdivideCurve(depth - 1, m, Midpoint(b, c), c);
}

PathPosition CPath::GetPosition(float fraction) const
{
    PathPosition position;
    if (m_computed.empty()) return position;
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    auto at = [](const PathComputedPoint& p) { return PathPosition{p.x, p.y, p.speed}; };
    // From here on the length is not zero and there are at least two points, so a segment exists
    // to interpolate in.
    if (m_computed.size() == 1 || m_length == 0 || fraction == 0) return at(m_computed.front());
    if (fraction == 1) return at(m_computed.back());
    // The fraction measures distance, not point count. With lengths 0, 10 and 30, fraction 0.5
    // gives d = 15, which lands in the second segment with t = (15 - 10) / 20 = 0.25.
    const float d = m_length * fraction;
    size_t i = 0;
    while (i + 2 < m_computed.size() && d >= m_computed[i + 1].length) ++i;
    const PathComputedPoint& p = m_computed[i];
    const PathComputedPoint& q = m_computed[i + 1];
    // Coincident points would otherwise divide by zero.
    if (p.length == q.length) return at(p);
    const float t = (d - p.length) / (q.length - p.length);
    return {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, p.speed + (q.speed - p.speed) * t};
}
