/*
 * Judges geometry and numbers before they reach the kit and keeps no state of its own, so the
 * checks can run in whatever order a caller needs. A check either returns true or raises one error
 * through PTError and returns false. The hull builder is the exception: it raises nothing and
 * answers a point count, and the polygon check turns its 0 into an error. The limit and edge
 * checks test for finite values first, since comparisons with NaN are false and would let it
 * through.
 */
#include "sim/PhysicsChecks.h"

#include <cmath>

#include "core/Error.h"

namespace {

// The z part of the 3D cross product: positive when b is turned from a the way +y is turned from
// +x. (1, 0) and (0, 1) give 1, swapped they give -1.
float Cross(const b2Vec2& a, const b2Vec2& b)
{
    return a.x * b.y - a.y * b.x;
}

} // namespace

bool PhysicsCheck_Finite(const char* what, std::initializer_list<float> values)
{
    for (float value : values) {
        if (!std::isfinite(value)) {
            PTError("%s: a value is not a finite number", what);
            return false;
        }
    }
    return true;
}

// Writes the hull to hull, which needs room for b2_maxPolygonVertices points, and drops inner
// points and points along an edge. The square (0,0), (1,0), (1,1), (0,1) starts at (1,0) and comes
// out as (1,0), (1,1), (0,1), (0,0) with area 1. On a result of 0 the contents of hull mean
// nothing.
int32_t PhysicsCheck_Hull(const b2Vec2* points, int32_t count, b2Vec2* hull)
{
    if (count < 3 || count > b2_maxPolygonVertices) return 0;
    // Weld points closer than the kit's weld distance, as the kit does before its hull.
    b2Vec2 welded[b2_maxPolygonVertices];
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) return 0;
        bool unique = true;
        for (int32_t j = 0; j < n; ++j) {
            // Compared with kept points only, so the first point of a close group stands for the
            // group.
            if (b2DistanceSquared(points[i], welded[j]) < (0.5f * b2_linearSlop) * (0.5f * b2_linearSlop)) {
                unique = false;
                break;
            }
        }
        if (unique) welded[n++] = points[i];
    }
    if (n < 3) return 0;
    // Gift wrapping from the right-most, lowest point.
    int32_t first = 0;
    for (int32_t i = 1; i < n; ++i) {
        if (welded[i].x > welded[first].x || (welded[i].x == welded[first].x && welded[i].y < welded[first].y))
            first = i;
    }
    int32_t order[b2_maxPolygonVertices];
    int32_t m = 0;
    int32_t current = first;
    for (;;) {
        // Rounding could keep the walk from meeting its first point again; this stops it before
        // order overflows.
        if (m == b2_maxPolygonVertices) return 0;
        order[m] = current;
        int32_t next = 0;
        for (int32_t j = 1; j < n; ++j) {
            // The candidate may start as the current point itself, which gives no direction to
            // compare, so the next index replaces it.
            if (next == current) {
                next = j;
                continue;
            }
            const b2Vec2 r = welded[next] - welded[order[m]];
            const b2Vec2 v = welded[j] - welded[order[m]];
            const float c = Cross(r, v);
            if (c < 0.0f) next = j;
            // Of two points in the same direction the farther wins, which leaves out points in the
            // middle of a straight edge.
            if (c == 0.0f && v.LengthSquared() > r.LengthSquared()) next = j;
        }
        ++m;
        current = next;
        if (next == first) break;
    }
    if (m < 3) return 0;
    // The area is a fan of triangles around the first hull point; the unit square adds 0.5 twice,
    // and the two triangles that touch that point twice add 0.
    float area = 0.0f;
    for (int32_t i = 0; i < m; ++i) {
        hull[i] = welded[order[i]];
        const b2Vec2 e1 = welded[order[i]] - welded[order[0]];
        const b2Vec2 e2 = welded[order[(i + 1) % m]] - welded[order[0]];
        area += 0.5f * Cross(e1, e2);
    }
    // The kit refuses hulls whose edges are shorter than its epsilon and areas at its epsilon.
    for (int32_t i = 0; i < m; ++i) {
        const b2Vec2 edge = hull[(i + 1) % m] - hull[i];
        if (edge.LengthSquared() <= b2_epsilon * b2_epsilon) return 0;
    }
    return area > b2_epsilon ? m : 0;
}

// More than b2_maxPolygonVertices points fail as well, because the hull builder answers 0 for
// them.
bool PhysicsCheck_Polygon(const b2Vec2* points, int32_t count, const char* ownerName)
{
    if (count < 3) {
        PTError("Too few vertices in polygon shape fixture for %s", ownerName != nullptr ? ownerName : "<undefined>");
        return false;
    }
    b2Vec2 hull[b2_maxPolygonVertices];
    if (PhysicsCheck_Hull(points, count, hull) < 3) {
        PTError("The polygon shape for %s has no area: its points are collinear, too close or not finite",
                ownerName != nullptr ? ownerName : "<undefined>");
        return false;
    }
    return true;
}

bool PhysicsCheck_Chain(const b2Vec2* points, int32_t count, bool loop)
{
    if (count < (loop ? 3 : 2)) {
        PTError("A chain shape needs at least %d points", loop ? 3 : 2);
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        // This must come before the distance test: a NaN distance is never less than or equal to
        // the limit and would pass.
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) {
            PTError("A chain shape's point is not a finite number");
            return false;
        }
        // Only neighbours are compared, so a chain may cross itself or return to an earlier place.
        if (i > 0 && b2DistanceSquared(points[i - 1], points[i]) <= b2_linearSlop * b2_linearSlop) {
            PTError("A chain shape's points %d and %d are too close together", i - 1, i);
            return false;
        }
    }
    // A loop has one more segment, from the last point back to the first, which the walk above
    // does not reach.
    if (loop && b2DistanceSquared(points[count - 1], points[0]) <= b2_linearSlop * b2_linearSlop) {
        PTError("A chain shape's last point is too close to its first");
        return false;
    }
    return true;
}

bool PhysicsCheck_Edge(const b2Vec2& a, const b2Vec2& b)
{
    if (!PhysicsCheck_Finite("physics_fixture_set_edge_shape", {a.x, a.y, b.x, b.y})) return false;
    if (b2DistanceSquared(a, b) <= b2_linearSlop * b2_linearSlop) {
        PTError("An edge shape's two ends are too close together");
        return false;
    }
    return true;
}

bool PhysicsCheck_Material(float density, float friction, float restitution)
{
    if (!std::isfinite(density) || !std::isfinite(friction) || !std::isfinite(restitution) || density < 0.0f ||
        friction < 0.0f || restitution < 0.0f) {
        PTError("A fixture's density, friction and restitution must be finite and not negative");
        return false;
    }
    return true;
}

bool PhysicsCheck_Damping(const char* what, float linear, float angular)
{
    if (!std::isfinite(linear) || !std::isfinite(angular) || linear < 0.0f || angular < 0.0f) {
        PTError("%s: damping must be finite and not negative", what);
        return false;
    }
    return true;
}

bool PhysicsCheck_Limits(const char* what, float lower, float upper)
{
    if (!PhysicsCheck_Finite(what, {lower, upper})) return false;
    // Equal limits pass.
    if (lower > upper) {
        PTError("%s: the lower limit is above the upper limit", what);
        return false;
    }
    return true;
}

bool PhysicsCheck_Maximum(const char* what, float value)
{
    if (!std::isfinite(value) || value < 0.0f) {
        PTError("%s: the maximum must be finite and not negative", what);
        return false;
    }
    return true;
}

bool PhysicsCheck_Unlocked(const b2World* world)
{
    // A null world passes, as there is no step to interrupt.
    if (world != nullptr && world->IsLocked()) {
        PTError("The physics world cannot change while it steps");
        return false;
    }
    return true;
}
