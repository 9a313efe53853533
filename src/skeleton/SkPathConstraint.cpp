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

namespace {

constexpr float kPi = float(M_PI);
constexpr float kDegRad = float(M_PI / 180.0);
constexpr float kEpsilon = 0.00001f;
// Chords per curve when measuring a constant-speed path.
constexpr int32_t kChords = 16;

float WrapPi(float radians)
{
    if (radians > kPi) return radians - 2 * kPi;
    if (radians < -kPi) return radians + 2 * kPi;
    return radians;
}

// The four control points of a curve: its start point, the start's out handle, the end's in
// handle and the end point, as x, y pairs.
void CurveControls(const std::vector<float>& world, int32_t curve, float out[8])
{
    const int32_t vertices = int32_t(world.size() / 2);
    const int32_t first = curve * 3 + 1;
    for (int32_t k = 0; k < 4; ++k) {
        const size_t v = size_t((first + k) % vertices) * 2;
        out[k * 2] = world[v];
        out[k * 2 + 1] = world[v + 1];
    }
}

void CurvePoint(const float c[8], float t, float* x, float* y)
{
    const float u = 1 - t;
    const float w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
    *x = w0 * c[0] + w1 * c[2] + w2 * c[4] + w3 * c[6];
    *y = w0 * c[1] + w1 * c[3] + w2 * c[5] + w3 * c[7];
}

// The curve's direction at t; the chord's where the curve stands still (a handle on its point).
float CurveAngle(const float c[8], float t)
{
    const float u = 1 - t;
    const float w0 = 3 * u * u, w1 = 6 * u * t, w2 = 3 * t * t;
    float dx = w0 * (c[2] - c[0]) + w1 * (c[4] - c[2]) + w2 * (c[6] - c[4]);
    float dy = w0 * (c[3] - c[1]) + w1 * (c[5] - c[3]) + w2 * (c[7] - c[5]);
    if (std::fabs(dx) < kEpsilon && std::fabs(dy) < kEpsilon) {
        dx = c[6] - c[0];
        dy = c[7] - c[1];
    }
    return std::atan2(dy, dx);
}

// A point at a distance along a straight line from (x, y) at an angle.
SkPathPoint Along(float x, float y, float angle, float distance)
{
    return {x + distance * std::cos(angle), y + distance * std::sin(angle), angle};
}

} // namespace

void SkSkeleton::ApplyPath(const SkPathData& data, const SkPathState& state)
{
    const SkSlot& slot = slots[size_t(data.target)];
    const SkAttachment* path = slot.attachment;
    if (path == nullptr || path->kind != SkAttachmentKind::Path) return;
    if (state.mixRotate == 0 && state.mixX == 0 && state.mixY == 0) return;
    const bool tangents = data.rotateMode == SkRotateMode::Tangent;
    const size_t boneCount = data.bones.size();
    // Tangent: where each bone sits. Chain: also where the last one ends.
    const size_t count = tangents ? boneCount : boneCount + 1;

    // World lengths of the bones, and the gap before each place after the first.
    m_lengths.assign(boneCount, 0.0f);
    m_spaces.assign(count, 0.0f);
    float lengthSum = 0;
    for (size_t i = 0; i < boneCount; ++i) {
        const SkBone& bone = bones[size_t(data.bones[i])];
        const float setup = bone.data->length;
        if (setup >= kEpsilon) m_lengths[i] = setup * std::sqrt(bone.a * bone.a + bone.c * bone.c);
    }
    for (size_t i = 1; i < count; ++i) {
        const float setup = bones[size_t(data.bones[i - 1])].data->length, world = m_lengths[i - 1];
        float& gap = m_spaces[i];
        switch (data.spacingMode) {
        case SkSpacingMode::Length:
            gap = setup < kEpsilon ? state.spacing : (setup + state.spacing) * world / setup;
            break;
        case SkSpacingMode::Fixed:
            gap = setup < kEpsilon ? state.spacing : state.spacing * world / setup;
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
    for (size_t i = 0; i < count; ++i) {
        start += m_spaces[i];
        m_points[i] = PointOnPath(*path, pathLength, start);
    }

    // Offsets are turns as the slot's bone sees them; without one, a chain's next bone starts at
    // the tip of the bone before as that bone turned.
    const SkBone& slotBone = bones[size_t(slot.data->bone)];
    const bool tip = data.offsetRotation == 0 && data.rotateMode == SkRotateMode::Chain;
    const float offset = data.offsetRotation * kDegRad *
                         (slotBone.a * slotBone.d - slotBone.b * slotBone.c > 0 ? 1.0f : -1.0f);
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
            float toward;
            if (tangents)
                toward = m_points[i].angle;
            else if (m_spaces[i + 1] < kEpsilon)
                toward = m_points[i + 1].angle; // the next bone sits here too: follow the path
            else
                toward = std::atan2(dy, dx);
            float turn = toward - std::atan2(bone.c, bone.a);
            if (tip) {
                const float cosine = std::cos(turn), sine = std::sin(turn), length = bone.data->length;
                nextX += (length * (cosine * bone.a - sine * bone.c) - dx) * state.mixRotate;
                nextY += (length * (sine * bone.a + cosine * bone.c) - dy) * state.mixRotate;
            } else {
                turn += offset;
            }
            turn = WrapPi(turn) * state.mixRotate;
            const float cosine = std::cos(turn), sine = std::sin(turn);
            const float a = bone.a, b = bone.b, c = bone.c, d = bone.d;
            bone.a = cosine * a - sine * c;
            bone.b = cosine * b - sine * d;
            bone.c = sine * a + cosine * c;
            bone.d = sine * b + cosine * d;
        }
        UpdateAppliedTransform(bone);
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
    if (!path.constantSpeed) {
        for (int32_t c = 0; c < curves; ++c) m_curves[size_t(c)] = path.lengths[size_t(c)];
        return m_curves.back();
    }
    m_segments.resize(size_t(curves) * kChords);
    float total = 0;
    for (int32_t c = 0; c < curves; ++c) {
        float controls[8];
        CurveControls(m_world, c, controls);
        float px = controls[0], py = controls[1], along = 0;
        for (int32_t k = 1; k <= kChords; ++k) {
            float qx, qy;
            CurvePoint(controls, float(k) / kChords, &qx, &qy);
            along += std::sqrt((qx - px) * (qx - px) + (qy - py) * (qy - py));
            m_segments[size_t(c) * kChords + size_t(k - 1)] = along;
            px = qx, py = qy;
        }
        total += along;
        m_curves[size_t(c)] = total;
    }
    return total;
}

SkPathPoint SkSkeleton::PointOnPath(const SkAttachment& path, float pathLength, float distance) const
{
    const int32_t curves = int32_t(m_curves.size());
    if (path.closed) {
        distance = pathLength > 0 ? std::fmod(distance, pathLength) : 0.0f;
        if (distance < 0) distance += pathLength;
    } else if (distance < 0) {
        // Back from the first point, away from its out handle.
        const float* w = m_world.data();
        return Along(w[2], w[3], std::atan2(w[5] - w[3], w[4] - w[2]), distance);
    } else if (distance > pathLength) {
        // On from the last point, away from its in handle.
        const float* w = m_world.data() + m_world.size() - 6;
        return Along(w[2], w[3], std::atan2(w[3] - w[1], w[2] - w[0]), distance - pathLength);
    }
    const int32_t curve = std::min(
        int32_t(std::lower_bound(m_curves.begin(), m_curves.end(), distance) - m_curves.begin()), curves - 1);
    const float before = curve > 0 ? m_curves[size_t(curve) - 1] : 0.0f;
    const float within = std::max(0.0f, distance - before), span = m_curves[size_t(curve)] - before;
    float t = span > 0 ? std::min(1.0f, within / span) : 0.0f;
    if (path.constantSpeed && span > 0) {
        // The chord the distance falls on, and the share of it.
        const float* chords = m_segments.data() + size_t(curve) * kChords;
        const int32_t k = std::min(int32_t(std::lower_bound(chords, chords + kChords, within) - chords), kChords - 1);
        const float from = k > 0 ? chords[k - 1] : 0.0f, length = chords[k] - from;
        t = (float(k) + (length > 0 ? std::clamp((within - from) / length, 0.0f, 1.0f) : 0.0f)) / kChords;
    }
    float controls[8];
    CurveControls(m_world, curve, controls);
    SkPathPoint point;
    CurvePoint(controls, t, &point.x, &point.y);
    point.angle = CurveAngle(controls, t);
    return point;
}
