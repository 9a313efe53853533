#pragma once
// The skeleton kit's clipper: while a clipping attachment is active, triangles are cut to its
// polygon (a concave polygon is split into triangles, each convex, and each piece clipped
// against every part) with texture coordinates carried along.

#include <cstdint>
#include <vector>

class SkSkeleton;
struct SkSlot;
struct SkAttachment;

class SkClipper {
public:
    void ClipStart(const SkSkeleton& skeleton, const SkSlot& slot, const SkAttachment& clip);
    // Ends the clip when the slot is the clip's end slot.
    void ClipEnd(int32_t slotIndex);
    void ClipEnd2();
    bool IsClipping() const { return m_active; }
    // vertices and uvs: x, y pairs (stride 2); indices: triangle list.
    void ClipTriangles(const float* vertices, int32_t vertexFloats, const uint16_t* indices, int32_t indexCount,
                       const float* uvs);

    std::vector<float> clippedVertices;
    std::vector<float> clippedUvs;
    std::vector<uint16_t> clippedTriangles;

private:
    bool m_active = false;
    int32_t m_endSlot = -1;
    // Convex parts of the clip polygon, each counter-clockwise (in y-up terms: positive area).
    std::vector<std::vector<float>> m_parts;
};

// Convex parts (triangles) of a simple polygon of x, y pairs, each with positive signed area.
std::vector<std::vector<float>> SkClipper_ConvexParts(const std::vector<float>& polygon);
// Signed area (positive for counter-clockwise with y up).
float SkPolygon_Area(const std::vector<float>& polygon);
