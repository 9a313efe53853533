// Path constraints: bones placed one after another along the path attachment their target slot
// wears, and turned along it.
//
// The path is a chain of cubic curves through its points (each point with an in and an out
// handle); a closed path has one more curve, from the last point back to the first. Distances
// along it are measured on the posed curves when it has constant speed (each curve as a chain of
// chords, a distance then found on its chords), otherwise by the setup lengths the path carries,
// a curve's parameter taken in proportion to the distance within it. Beyond the ends of an open
// path a distance goes on in a straight line along the first or last handle.
//
// From the start (position, a share of the path's length in percent mode), each bone sits where
// the one before ends: the gap is the bone's length plus the spacing (length mode), the spacing
// (fixed), a share of the path's length (percent), or a share of spacing times the path's length
// in proportion to the bones' lengths (proportional); lengths are world lengths, so a scaled bone
// keeps its place on the path. Bones turn along the path's direction where they sit (tangent),
// or toward where the next one sits (chain, with chain scale also stretching them to reach it).
#include <algorithm>
#include <cmath>

#include "skeleton/SkSkeleton.h"
#include "skeleton/SkTurn.h"

namespace {

constexpr float kDegRad = float(M_PI / 180.0);
constexpr float kEpsilon = 0.00001f;
// Chords per curve when measuring a constant-speed path.
constexpr int32_t kChords = 10;

// A curve as a polynomial in its parameter t, in x and y: p0 + p1 t + p2 t^2 + p3 t^3 (p[0..7]
// as x, y pairs), made from its start point, the start's out handle, the end's in handle and the
// end point.
void CubicThrough(const std::vector<float>& world, int32_t curve, float* p)
{
    // The closed path's last curve ends on the first point, whose in handle is vertex 0.
    const size_t floats = world.size(), first = size_t(curve) * 6 + 2;
    auto at = [&](size_t k) {
        const size_t i = first + k * 2;
        return &world[i < floats ? i : i - floats];
    };
    const float *s = at(0), *h1 = at(1), *h2 = at(2), *e = at(3);
    for (int i = 0; i < 2; ++i) {
        p[i] = s[i];
        p[2 + i] = 3 * (h1[i] - s[i]);
        p[4 + i] = 3 * (h2[i] - 2 * h1[i] + s[i]);
        p[6 + i] = e[i] - 3 * h2[i] + 3 * h1[i] - s[i];
    }
}

void CubicAt(const float* p, float t, float* x, float* y)
{
    *x = p[0] + t * (p[2] + t * (p[4] + t * p[6]));
    *y = p[1] + t * (p[3] + t * (p[5] + t * p[7]));
}

// The direction at t; the chord's where the curve stands still (a handle on its point).
void CubicDirection(const float* p, float t, float* dx, float* dy)
{
    *dx = p[2] + t * (2 * p[4] + t * 3 * p[6]);
    *dy = p[3] + t * (2 * p[5] + t * 3 * p[7]);
    if (std::fabs(*dx) < kEpsilon && std::fabs(*dy) < kEpsilon) {
        *dx = p[2] + p[4] + p[6];
        *dy = p[3] + p[5] + p[7];
    }
}

// A point at a distance along the line from (x, y) in the direction (dx, dy), or failing that
// (a handle on its point) in the direction (fx, fy).
SkPathPoint Along(float x, float y, float dx, float dy, float fx, float fy, float distance)
{
    float length = std::sqrt(dx * dx + dy * dy);
    if (length < kEpsilon) dx = fx, dy = fy, length = std::sqrt(dx * dx + dy * dy);
    const float s = length > 0 ? distance / length : 0.0f;
    return {x + dx * s, y + dy * s, dx, dy};
}

// What MeasurePath leaves for finding points: the path's world vertices, its curves as
// polynomials, the distances at the ends of its curves and (constant speed) of their chords.
struct PathTables {
    const std::vector<float>& world;
    const std::vector<float>& cubics;
    const std::vector<float>& curves;
    const std::vector<float>& segments;
};

// The point at a distance along the measured path.
SkPathPoint PointOnPath(const PathTables& tables, const SkAttachment& path, float pathLength, float distance)
{
    const int32_t curveCount = int32_t(tables.curves.size());
    if (path.closed) {
        distance = pathLength > 0 ? std::fmod(distance, pathLength) : 0.0f;
        if (distance < 0) distance += pathLength;
    } else if (distance < 0) {
        // Back from the first point, on the line through its out handle.
        const float* w = tables.world.data();
        return Along(w[2], w[3], w[4] - w[2], w[5] - w[3], w[8] - w[2], w[9] - w[3], distance);
    } else if (distance > pathLength) {
        // On from the last point, on the line from its in handle.
        const float* w = tables.world.data() + tables.world.size() - 6;
        return Along(w[2], w[3], w[2] - w[0], w[3] - w[1], w[2] - w[-4], w[3] - w[-3], distance - pathLength);
    }
    const int32_t curve = std::min(
        int32_t(std::lower_bound(tables.curves.begin(), tables.curves.end(), distance) - tables.curves.begin()),
        curveCount - 1);
    const float before = curve > 0 ? tables.curves[size_t(curve) - 1] : 0.0f;
    const float within = std::max(0.0f, distance - before), span = tables.curves[size_t(curve)] - before;
    float t = 0;
    if (span > 0 && !path.constantSpeed) {
        t = std::min(1.0f, within / span);
    } else if (span > 0) {
        // The chord the distance falls on, and the share of it.
        const float* chords = tables.segments.data() + size_t(curve) * kChords;
        const int32_t k = std::min(int32_t(std::lower_bound(chords, chords + kChords, within) - chords), kChords - 1);
        const float from = k > 0 ? chords[k - 1] : 0.0f, length = chords[k] - from;
        t = (float(k) + (length > 0 ? std::clamp((within - from) / length, 0.0f, 1.0f) : 0.0f)) * (1.0f / kChords);
    }
    const float* cubic = &tables.cubics[size_t(curve) * 8];
    SkPathPoint point;
    CubicAt(cubic, t, &point.x, &point.y);
    CubicDirection(cubic, t, &point.dx, &point.dy);
    return point;
}

} // namespace

void SkSkeleton::ApplyPath(const SkPathData& data, const SkPathState& state, const uint8_t* keepApplied)
{
    const SkSlot& slot = slots[size_t(data.target)];
    const SkAttachment* path = slot.attachment;
    if (path == nullptr || path->kind != SkAttachmentKind::Path) return;
    if (state.mixRotate == 0 && state.mixX == 0 && state.mixY == 0) return;
    const bool tangents = data.rotateMode == SkRotateMode::Tangent;
    const size_t boneCount = data.bones.size();
    // Tangent: where each bone sits. Chain: also where the last one ends.
    const size_t count = tangents ? boneCount : boneCount + 1;

    // World lengths of the bones, and the gap before each place after the first: lengths and
    // spacing scale with the bone before it.
    m_lengths.assign(boneCount, 0.0f);
    m_spaces.assign(count, 0.0f);
    float lengthSum = 0;
    for (size_t i = 1; i < count; ++i) {
        const SkBone& before = bones[size_t(data.bones[i - 1])];
        const float setup = before.data->length;
        const float scale = setup < kEpsilon ? 0.0f : std::sqrt(before.a * before.a + before.c * before.c);
        const float world = m_lengths[i - 1] = setup * scale;
        float& gap = m_spaces[i];
        switch (data.spacingMode) {
        case SkSpacingMode::Length:
            gap = setup < kEpsilon ? state.spacing : (setup + state.spacing) * scale;
            break;
        case SkSpacingMode::Fixed:
            gap = setup < kEpsilon ? state.spacing : state.spacing * scale;
            break;
        case SkSpacingMode::Percent:
            gap = state.spacing;
            break;
        case SkSpacingMode::Proportional:
            gap = world;
            lengthSum += world;
            break;
        }
    }
    // (Tangent mode has no place after the last bone, and needs no length of it.)

    const float pathLength = MeasurePath(*path, slot);
    if (pathLength < 0) return;
    float start = state.position;
    if (data.positionMode == SkPositionMode::Percent) start *= pathLength;
    if (data.spacingMode == SkSpacingMode::Percent) {
        for (size_t i = 1; i < count; ++i) m_spaces[i] *= pathLength;
    } else if (data.spacingMode == SkSpacingMode::Proportional) {
        // The gaps share spacing times the path's length, evenly when the bones have no length.
        const float total = state.spacing * pathLength;
        for (size_t i = 1; i < count; ++i)
            m_spaces[i] = lengthSum > 0 ? m_spaces[i] / lengthSum * total : total / float(count - 1);
    }
    m_points.resize(count);
    const PathTables tables{m_world, m_cubics, m_curves, m_segments};
    for (size_t i = 0; i < count; ++i) {
        start += m_spaces[i];
        m_points[i] = PointOnPath(tables, *path, pathLength, start);
    }

    // Offsets are turns as the slot's bone sees them; without one, a chain's next bone starts at
    // the tip of the bone before as that bone turned.
    const SkBone& slotBone = bones[size_t(slot.data->bone)];
    const bool tip = data.offsetRotation == 0 && data.rotateMode == SkRotateMode::Chain;
    const SkTurn offset = SkTurn::Of(data.offsetRotation * kDegRad *
                                     (slotBone.a * slotBone.d - slotBone.b * slotBone.c > 0 ? 1.0f : -1.0f));
    float placeX = m_points[0].x, placeY = m_points[0].y;
    for (size_t i = 0; i < boneCount; ++i) {
        SkBone& bone = bones[size_t(data.bones[i])];
        bone.worldX += (placeX - bone.worldX) * state.mixX;
        bone.worldY += (placeY - bone.worldY) * state.mixY;
        const bool hasNext = i + 1 < count;
        float nextX = hasNext ? m_points[i + 1].x : placeX, nextY = hasNext ? m_points[i + 1].y : placeY;
        const float dx = nextX - placeX, dy = nextY - placeY;
        if (data.rotateMode == SkRotateMode::ChainScale && m_lengths[i] >= kEpsilon) {
            const float s = (std::sqrt(dx * dx + dy * dy) / m_lengths[i] - 1) * state.mixRotate + 1;
            bone.a *= s;
            bone.c *= s;
        }
        if (state.mixRotate > 0) {
            // Toward the path's direction where the bone sits, or where the next one sits when
            // it sits there too, or else toward the next one.
            float towardX = dx, towardY = dy;
            if (tangents)
                towardX = m_points[i].dx, towardY = m_points[i].dy;
            else if (m_spaces[i + 1] < kEpsilon)
                towardX = m_points[i + 1].dx, towardY = m_points[i + 1].dy;
            SkTurn turn = towardX == 0 && towardY == 0 ? SkTurn{} : SkTurn::Between(bone.a, bone.c, towardX, towardY);
            if (tip) {
                const float length = bone.data->length;
                nextX += (length * (turn.cosine * bone.a - turn.sine * bone.c) - dx) * state.mixRotate;
                nextY += (length * (turn.sine * bone.a + turn.cosine * bone.c) - dy) * state.mixRotate;
            } else {
                turn = turn.Then(offset);
            }
            turn = turn.Part(state.mixRotate);
            turn.Apply(&bone.a, &bone.c);
            turn.Apply(&bone.b, &bone.d);
        }
        Moved(bone, keepApplied[i] != 0);
        placeX = nextX;
        placeY = nextY;
    }
}

float SkSkeleton::MeasurePath(const SkAttachment& path, const SkSlot& slot)
{
    m_world.resize(size_t(path.worldVerticesLength));
    VertexWorldVertices(path, slot, 0, path.worldVerticesLength, m_world.data(), 2);
    const int32_t points = path.worldVerticesLength / 6;
    const int32_t curves = path.closed ? points : points - 1;
    if (curves < 1) return -1;
    m_curves.resize(size_t(curves));
    m_cubics.resize(size_t(curves) * 8);
    for (int32_t c = 0; c < curves; ++c) CubicThrough(m_world, c, &m_cubics[size_t(c) * 8]);
    if (!path.constantSpeed) {
        for (int32_t c = 0; c < curves; ++c) m_curves[size_t(c)] = path.lengths[size_t(c)];
        return m_curves.back();
    }
    m_segments.resize(size_t(curves) * kChords);
    float total = 0;
    for (int32_t c = 0; c < curves; ++c) {
        const float* cubic = &m_cubics[size_t(c) * 8];
        float px = cubic[0], py = cubic[1], along = 0;
        for (int32_t k = 1; k <= kChords; ++k) {
            float qx, qy;
            CubicAt(cubic, float(k) * (1.0f / kChords), &qx, &qy);
            along += std::sqrt((qx - px) * (qx - px) + (qy - py) * (qy - py));
            m_segments[size_t(c) * kChords + size_t(k - 1)] = along;
            px = qx, py = qy;
        }
        total += along;
        m_curves[size_t(c)] = total;
    }
    return total;
}
