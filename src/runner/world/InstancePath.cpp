// CInstance's path following: starting a path and the step along it with its end actions.
#include "runner/world/Instance.h"

#include <algorithm>
#include <cmath>

#include "runner/world/PathQuery.h"

namespace {

constexpr float kPi = 3.1415927f;

// A path of zero length counts as missing, because AdvancePath divides by the length.
bool Usable(int32_t path)
{
    return PathQuery_Exists(path) && PathQuery_Length(path) > 0.0f;
}

void SetPositionClamped(PathAndTimeline& record, float value)
{
    record.pathPosition = std::clamp(value, 0.0f, 1.0f);
}

} // namespace

void CInstance::StartPath(int32_t path, float speed, float scale, float orientation, bool relative, int32_t endAction)
{
    PathAndTimeline& record = PathRecord();
    record.pathIndex = path;
    // A negative index is stored as given and means no path; the rest of the record keeps its
    // earlier values.
    if (path < 0) return;
    if (!Usable(path)) {
        record.pathIndex = -1;
        return;
    }
    record.pathSpeed = speed;
    // A negative speed runs the path backwards, so it begins at the far end.
    record.pathPosition = speed >= 0.0f ? 0.0f : 1.0f;
    record.pathPositionPrevious = record.pathPosition;
    record.pathScale = scale;
    if (scale < 0.0f) {
        record.pathIndex = -1;
        return;
    }
    record.pathOrientation = orientation;
    record.pathEndAction = endAction;
    if (relative) {
        record.pathXOrigin = m_x;
        record.pathYOrigin = m_y;
        return;
    }
    float x, y;
    PathQuery_PointAt(path, speed < 0.0f ? 1.0f : 0.0f, &x, &y);
    SetPosition(x, y);
    // The origin is where position 0 of the path lands, even when the instance was just placed at
    // the far end, since AdvancePath adds offsets measured from position 0.
    PathQuery_PointAt(path, 0.0f, &record.pathXOrigin, &record.pathYOrigin);
}

// Returns true for a step that leaves the position at either end while the speed is not 0,
// whatever the end action then does.
bool CInstance::AdvancePath()
{
    if (!m_path) return false;
    PathAndTimeline& record = *m_path;
    const int32_t path = record.pathIndex;
    if (!Usable(path)) return false;
    // A scale of 0 has no length to travel: the instance stays where it is instead of being
    // divided into an infinite position.
    if (record.pathScale == 0.0f) return false;
    const float length = PathQuery_Length(path);
    const float angle = record.pathOrientation * kPi / 180.0f;
    const float pointSpeed = PathQuery_SpeedAt(path, record.pathPosition);
    // The position is a fraction of the path, so the step is divided by length and scale. With
    // point speed 100, speed 5, length 200 and scale 1 it grows by 0.025; at scale 2 by 0.0125,
    // which is still 5 units of travel.
    SetPositionClamped(record,
                       record.pathPosition + (pointSpeed / (record.pathScale * 100.0f)) * record.pathSpeed / length);

    const float c = std::cos(angle);
    const float s = std::sin(angle);
    bool ended = false;
    const float position = record.pathPosition;
    if (position >= 1.0f || position <= 0.0f) {
        ended = record.pathSpeed != 0.0f;
        // The position is already clamped, so at an end it is exactly 0 or 1 and the sign of the
        // speed tells arriving there from setting out.
        const bool beforeStart = position < 0.0f || (position == 0.0f && record.pathSpeed < 0.0f);
        const bool beyondEnd = position > 1.0f || (position == 1.0f && record.pathSpeed > 0.0f);
        switch (record.pathEndAction) {
        case PATH_END_STOP:
            if (beforeStart || beyondEnd) {
                record.pathPosition = beforeStart ? 0.0f : 1.0f;
                // Following stops from the next step on; the local path still places the instance
                // on the end point below.
                record.pathIndex = -1;
            }
            break;
        case PATH_END_RESTART:
            if (beforeStart) SetPositionClamped(record, position + 1.0f);
            if (beyondEnd) SetPositionClamped(record, position - 1.0f);
            break;
        case PATH_END_CONTINUE:
            if (beforeStart || beyondEnd) {
                float x0, y0, x1, y1;
                PathQuery_PointAt(path, 0.0f, &x0, &y0);
                PathQuery_PointAt(path, 1.0f, &x1, &y1);
                const float px = x1 - x0, py = y1 - y0;
                const float dx = (c * px + s * py) * record.pathScale;
                const float dy = (c * py - s * px) * record.pathScale;
                const float sign = beforeStart ? -1.0f : 1.0f;
                // Shifts the origin by the whole turned and scaled path, so the next lap starts
                // where this one ended: for a path from (0,0) to (100,0), origin x 50 becomes 150
                // while the position goes from 1 to 0.
                record.pathXOrigin += sign * dx;
                record.pathYOrigin += sign * dy;
                SetPositionClamped(record, position - sign);
            }
            break;
        case PATH_END_REVERSE:
            if (beforeStart) {
                SetPositionClamped(record, -position);
                record.pathSpeed = std::fabs(record.pathSpeed);
            }
            if (beyondEnd) {
                SetPositionClamped(record, 2.0f - position);
                record.pathSpeed = -std::fabs(record.pathSpeed);
            }
            break;
        default:
            record.pathPosition = 1.0f;
            record.pathIndex = -1;
            break;
        }
    }

    float x0, y0, px, py;
    PathQuery_PointAt(path, 0.0f, &x0, &y0);
    PathQuery_PointAt(path, record.pathPosition, &px, &py);
    px -= x0;
    py -= y0;
    // Turns the offset from the start point by the orientation, then scales it: at 90 degrees an
    // offset of (10,0) becomes (0,-10), up the screen.
    const float X = (c * px + s * py) * record.pathScale + record.pathXOrigin;
    const float Y = (c * py - s * px) * record.pathScale + record.pathYOrigin;
    // The displacement needs the old position, so this comes before SetPosition. It passes through
    // the speeds for UpdateDirectionSpeed, and the speed is then set to 0.
    if (X - m_x != m_hspeed) {
        m_hspeed = X - m_x;
        UpdateDirectionSpeed();
    }
    if (Y - m_y != m_vspeed) {
        m_vspeed = Y - m_y;
        UpdateDirectionSpeed();
    }
    if (m_speed != 0.0f) {
        m_speed = 0.0f;
        UpdateHVSpeed();
    }
    SetPosition(X, Y);
    return ended;
}
