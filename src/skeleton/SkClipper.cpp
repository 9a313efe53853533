/*
 * Cuts triangle lists to a clip polygon and carries texture coordinates along. ClipStart takes the
 * clip attachment's world vertices and splits them into counter-clockwise triangles by ear
 * clipping, ClipTriangles cuts the input triangles against each of those parts, and ClipEnd or
 * ClipEnd2 drops them. The cut geometry stays in the public clipped lists until the next
 * ClipTriangles call replaces it. Orientation matters throughout: inside means left of an edge,
 * which holds only for parts with positive area.
 */
#include "skeleton/SkClipper.h"

#include <cmath>

#include "skeleton/SkSkeleton.h"

namespace {

float Cross(float ax, float ay, float bx, float by, float cx, float cy)
{
    // Twice the signed area of a, b, c: positive when c lies left of the line from a to b (y up),
    // zero when the three are in line.
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

bool InTriangle(float px, float py, const float* a, const float* b, const float* c)
{
    // A point on an edge counts as inside, and the corners must run counter-clockwise.
    return Cross(a[0], a[1], b[0], b[1], px, py) >= 0 && Cross(b[0], b[1], c[0], c[1], px, py) >= 0 &&
           Cross(c[0], c[1], a[0], a[1], px, py) >= 0;
}

// Sutherland-Hodgman: the polygon cut to the inside (left side) of each edge of a
// counter-clockwise convex part.
std::vector<float> ClipConvex(std::vector<float> polygon, const std::vector<float>& part)
{
    const size_t n = part.size();
    // Each edge cuts what the edge before it left over. Once fewer than three points remain there
    // is no area, and the loop stops.
    for (size_t e = 0; e < n && polygon.size() >= 6; e += 2) {
        const float ax = part[e], ay = part[e + 1];
        const float bx = part[(e + 2) % n], by = part[(e + 3) % n];
        std::vector<float> out;
        const size_t m = polygon.size();
        for (size_t i = 0; i < m; i += 2) {
            const float px = polygon[i], py = polygon[i + 1];
            const float qx = polygon[(i + 2) % m], qy = polygon[(i + 3) % m];
            const float sp = Cross(ax, ay, bx, by, px, py), sq = Cross(ax, ay, bx, by, qx, qy);
            if (sp >= 0) out.insert(out.end(), {px, py});
            if ((sp >= 0) != (sq >= 0)) {
                // The ends lie on different sides here, so sp - sq is not zero. With sp = 3 and sq
                // = -1, t is 0.75: the cut lies three quarters of the way from p to q.
                const float t = sp / (sp - sq);
                out.insert(out.end(), {px + (qx - px) * t, py + (qy - py) * t});
            }
        }
        polygon = std::move(out);
    }
    return polygon.size() >= 6 ? polygon : std::vector<float>();
}

} // namespace

float SkPolygon_Area(const std::vector<float>& p)
{
    const size_t n = p.size() & ~size_t(1);
    float area = 0;
    for (size_t i = 0; i < n; i += 2) {
        const size_t j = (i + 2) % n;
        // Shoelace sum: each edge adds the cross product of its two ends, and the wrapped j closes
        // the polygon.
        area += p[i] * p[j + 1] - p[j] * p[i + 1];
    }
    return area / 2;
}

std::vector<std::vector<float>> SkClipper_ConvexParts(const std::vector<float>& polygon)
{
    std::vector<std::vector<float>> parts;
    std::vector<float> p(polygon.begin(), polygon.begin() + std::ptrdiff_t(polygon.size() & ~size_t(1)));
    if (p.size() < 6) return parts;
    if (SkPolygon_Area(p) < 0) {
        // Reverse to counter-clockwise.
        std::vector<float> r;
        for (size_t i = p.size(); i >= 2; i -= 2) r.insert(r.end(), {p[i - 2], p[i - 1]});
        p = std::move(r);
    }
    std::vector<size_t> idx;
    for (size_t i = 0; i < p.size() / 2; ++i) idx.push_back(i);
    size_t guard = 0;
    // Ear clipping: every pass removes one corner or ends the loop, leaving a triangle when all
    // goes well. A polygon of five corners gives two ears and that last triangle.
    while (idx.size() > 3 && guard < idx.size() * idx.size() + 8) {
        ++guard;
        bool cut = false;
        for (size_t k = 0; k < idx.size(); ++k) {
            const float* a = &p[idx[(k + idx.size() - 1) % idx.size()] * 2];
            const float* b = &p[idx[k] * 2];
            const float* c = &p[idx[(k + 1) % idx.size()] * 2];
            // A corner that bends inward or lies on a straight line cannot be an ear.
            if (Cross(a[0], a[1], b[0], b[1], c[0], c[1]) <= 0) continue;
            bool ear = true;
            for (size_t o = 0; o < idx.size() && ear; ++o) {
                const float* q = &p[idx[o] * 2];
                if (q == a || q == b || q == c) continue;
                if (InTriangle(q[0], q[1], a, b, c)) ear = false;
            }
            if (!ear) continue;
            parts.push_back({a[0], a[1], b[0], b[1], c[0], c[1]});
            // Only the ear's tip leaves the list. Its neighbours stay, and the line between them
            // becomes an edge of the remaining polygon.
            idx.erase(idx.begin() + std::ptrdiff_t(k));
            cut = true;
            break;
        }
        if (!cut) break; // degenerate (self-crossing or collinear) rest
    }
    if (idx.size() == 3) {
        std::vector<float> last;
        for (size_t i : idx) last.insert(last.end(), {p[i * 2], p[i * 2 + 1]});
        if (SkPolygon_Area(last) > 0) parts.push_back(std::move(last));
    }
    return parts;
}

void SkClipper::ClipStart(const SkSkeleton& skeleton, const SkSlot& slot, const SkAttachment& clip)
{
    // A clip started while another is active is ignored, so the first one stays in force until it
    // ends.
    if (m_active) return;
    std::vector<float> polygon(size_t(clip.worldVerticesLength), 0.0f);
    skeleton.VertexWorldVertices(clip, slot, 0, clip.worldVerticesLength, polygon.data(), 2);
    // A polygon without usable parts still makes the clip active, and ClipTriangles then yields
    // nothing.
    m_parts = SkClipper_ConvexParts(polygon);
    m_endSlot = clip.endSlot;
    m_active = true;
}

void SkClipper::ClipEnd(int32_t slotIndex)
{
    if (m_active && slotIndex == m_endSlot) ClipEnd2();
}

void SkClipper::ClipEnd2()
{
    m_active = false;
    m_parts.clear();
    m_endSlot = -1;
}

void SkClipper::ClipTriangles(const float* vertices, int32_t vertexFloats, const uint16_t* indices, int32_t indexCount,
                              const float* uvs)
{
    clippedVertices.clear();
    clippedUvs.clear();
    clippedTriangles.clear();
    const int32_t vertexCount = vertexFloats / 2;
    for (int32_t t = 0; t + 2 < indexCount; t += 3) {
        const int32_t i0 = indices[t], i1 = indices[t + 1], i2 = indices[t + 2];
        if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount) continue;
        const float x0 = vertices[i0 * 2], y0 = vertices[i0 * 2 + 1];
        const float x1 = vertices[i1 * 2], y1 = vertices[i1 * 2 + 1];
        const float x2 = vertices[i2 * 2], y2 = vertices[i2 * 2 + 1];
        const float area = Cross(x0, y0, x1, y1, x2, y2);
        // A triangle without area draws nothing, and area is the divisor of the weights below.
        if (area == 0) continue;
        std::vector<float> triangle = {x0, y0, x1, y1, x2, y2};
        // Swapping two corners turns the triangle counter-clockwise. The weights below still use
        // the input order with its signed area, so the signs cancel.
        if (area < 0) triangle = {x0, y0, x2, y2, x1, y1};
        for (const std::vector<float>& part : m_parts) {
            const std::vector<float> piece = ClipConvex(triangle, part);
            if (piece.empty()) continue;
            const size_t base = clippedVertices.size() / 2;
            for (size_t v = 0; v < piece.size(); v += 2) {
                const float px = piece[v], py = piece[v + 1];
                // Barycentric weights in the original triangle carry the texture coordinates.
                const float w0 = Cross(px, py, x1, y1, x2, y2) / area;
                const float w1 = Cross(x0, y0, px, py, x2, y2) / area;
                const float w2 = 1 - w0 - w1;
                clippedVertices.insert(clippedVertices.end(), {px, py});
                clippedUvs.push_back(uvs[i0 * 2] * w0 + uvs[i1 * 2] * w1 + uvs[i2 * 2] * w2);
                clippedUvs.push_back(uvs[i0 * 2 + 1] * w0 + uvs[i1 * 2 + 1] * w1 + uvs[i2 * 2 + 1] * w2);
            }
            const size_t count = piece.size() / 2;
            // A convex piece can be drawn as a fan around its first point: five points give
            // (0,1,2), (0,2,3) and (0,3,4).
            for (size_t k = 1; k + 1 < count; ++k) {
                // Indices are 16 bits wide, so corners past 65535 cannot be named.
                if (base + k + 1 > 65535) break;
                clippedTriangles.insert(clippedTriangles.end(),
                                        {uint16_t(base), uint16_t(base + k), uint16_t(base + k + 1)});
            }
        }
    }
}
