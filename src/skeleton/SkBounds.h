#pragma once
// The skeleton kit's bounds: the room-space polygons of a posed skeleton's bounding-box
// attachments, their box, and point and segment tests against them.

#include <string>
#include <vector>

class SkSkeleton;
struct SkAttachment;

class SkBounds {
public:
    void Update(const SkSkeleton& skeleton, bool updateBox);
    // The polygon holding the point (even-odd rule), or -1.
    int ContainsPoint(float x, float y) const;
    // The first polygon one of whose edges the segment meets, or -1.
    int IntersectsSegment(float x1, float y1, float x2, float y2) const;

    std::vector<const SkAttachment*> boxes;
    std::vector<std::vector<float>> polygons;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
};

bool SkPolygon_ContainsPoint(const std::vector<float>& polygon, float x, float y);
bool SkPolygon_IntersectsSegment(const std::vector<float>& polygon, float x1, float y1, float x2, float y2);
