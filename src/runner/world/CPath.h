#pragma once
// CPath: a path's control points (x, y and a speed percentage), straight or smooth, closed or
// open, and the line computed from them with its accumulated lengths, from which positions at a
// fraction of the length are read.
//
// Invariant: every change of the points, the kind, the closed flag or the precision ends with a
// recompute, so the computed line and the length always match the control points.

#include <cstdint>
#include <vector>

struct PathPoint {
    float x = 0;
    float y = 0;
    float speed = 0; // a percentage: 100 leaves the follower's speed as it is
};

struct PathComputedPoint {
    float x = 0;
    float y = 0;
    float speed = 0;
    float length = 0; // accumulated from the first computed point
};

struct PathPosition {
    float x = 0;
    float y = 0;
    float speed = 100;
};

constexpr int32_t PATH_KIND_STRAIGHT = 0;
constexpr int32_t PATH_KIND_SMOOTH = 1;
constexpr int32_t PATH_PRECISION_DEFAULT = 4;
constexpr int32_t PATH_PRECISION_MAX = 8;

class CPath {
public:
    // A new path: no points, straight, closed, precision 4.
    CPath() = default;

    // The point's index.
    int32_t AddPoint(float x, float y, float speed);
    // Only for 0 <= index <= count (count appends).
    void InsertPoint(int32_t index, float x, float y, float speed);
    // Only for 0 <= index < count.
    void ChangePoint(int32_t index, float x, float y, float speed);
    void DeletePoint(int32_t index);
    // Drops every point and the computed line; kind, closed and precision stay.
    void Clear();
    // Appends the other path's points (null or empty: nothing); the other path may be this one.
    void Append(const CPath* other);
    // Kind, closed, precision and a copy of the points.
    void Assign(const CPath& other);

    void Shift(float dx, float dy);
    void Flip();
    void Mirror();
    void Reverse();
    // About the centre of the points' bounding box; a positive angle turns counter-clockwise on
    // the screen (y pointing down).
    void Rotate(float degrees);
    void Rescale(float sx, float sy);

    void SetClosed(bool closed);
    // Above 1 as unsigned (every negative value too) is straight.
    void SetKind(int32_t kind);
    // Clamped to 0 .. 8.
    void SetPrecision(int32_t precision);
    // Replaces every field at once, as the chunk reader gives them (precision unclamped).
    void SetFromRecord(int32_t kind, bool closed, int32_t precision, std::vector<PathPoint> points);

    // A point out of range reads as {0, 0, 1}.
    const PathPoint& GetPoint(int32_t index) const;
    int32_t GetNumPoints() const { return int32_t(m_points.size()); }
    int32_t GetKind() const { return m_kind; }
    bool IsClosed() const { return m_closed; }
    int32_t GetPrecision() const { return m_precision; }
    float GetLength() const { return m_length; }
    const std::vector<PathComputedPoint>& ComputedPoints() const { return m_computed; }

    // The fraction is clamped to [0, 1]; an empty path gives (0, 0) with speed 100.
    PathPosition GetPosition(float fraction) const;
    float XPosition(float fraction) const { return GetPosition(fraction).x; }
    float YPosition(float fraction) const { return GetPosition(fraction).y; }
    float GetSpeed(float fraction) const { return GetPosition(fraction).speed; }

private:
    void ComputeInternal();
    void ComputeSmooth();
    void SubdivideCurve(int32_t depth, const PathPoint& a, const PathPoint& b, const PathPoint& c);
    void AddComputedPoint(float x, float y, float speed);
    void Centre(float* x, float* y) const;

    std::vector<PathPoint> m_points;
    std::vector<PathComputedPoint> m_computed;
    int32_t m_kind = PATH_KIND_STRAIGHT;
    bool m_closed = true;
    int32_t m_precision = PATH_PRECISION_DEFAULT;
    float m_length = 0;
};
