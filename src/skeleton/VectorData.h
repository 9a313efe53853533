#pragma once
// A vector sprite's data (sprite type 1): a dictionary of pre-triangulated shapes and bitmaps and
// a timeline of frames, each a display list of placed objects; read by VectorData_Read with every
// count and index checked against the data.
//
// Invariant: every index held here (a triangle's or fringe edge's points, a subshape's fill and
// line, an object's item, a bitmap fill's bitmap) lies inside what it names, and every fringe
// offset list is as long as its point list.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// x' = x a + y c + tx, y' = x b + y d + ty.
struct VectorAffine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    // This transform followed by next.
    VectorAffine Then(const VectorAffine& next) const;
    void Apply(float x, float y, float* ox, float* oy) const;
};

constexpr uint32_t VECTOR_FILL_SOLID = 1;
constexpr uint32_t VECTOR_FILL_GRADIENT = 2;
constexpr uint32_t VECTOR_FILL_BITMAP = 3;
constexpr uint32_t VECTOR_ITEM_SHAPE = 1;
constexpr uint32_t VECTOR_ITEM_BITMAP = 2;
constexpr float VectorUnitScale = 0.05f;
// The most points one subshape may have (the drawing's scratch size).
constexpr size_t kVectorMaxPoints = 65536;

struct VectorFill {
    uint32_t type = 0;
    uint32_t colour = 0; // 0xAABBGGRR
    uint32_t gradientKind = 0;
    int32_t preparedEntry = -1;
    VectorAffine matrix;
    std::vector<std::pair<uint32_t, uint32_t>> entries; // ratio, colour
    int32_t page = -1;                                  // the generated gradient texture's page
    uint32_t bitmapKind = 0;
    uint32_t bitmapId = 0;
    int32_t bitmapIndex = -1;
};

struct VectorSubshape {
    int32_t fill = -1;
    int32_t line = -1;
    std::vector<float> fillPoints;
    std::vector<uint16_t> fillTriangles;
    std::vector<float> linePoints;
    std::vector<uint16_t> lineTriangles;
    std::vector<uint16_t> fillFringeEdges;
    std::vector<float> fillFringeOffsets;
    std::vector<uint16_t> lineFringeEdges;
    std::vector<float> lineFringeOffsets;
};

struct VectorStyleGroup {
    std::vector<VectorFill> fills;
    std::vector<uint32_t> lineColours;
    std::vector<VectorSubshape> subshapes;
};

struct VectorItem {
    uint32_t kind = 0;
    uint32_t id = 0;
    std::vector<VectorStyleGroup> groups;
    // Bitmaps.
    uint32_t format = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t entry = -1; // a texture-page entry of the sprite (version 8 on)
    int32_t page = -1;  // a decoded image's page
};

struct VectorObject {
    uint32_t draw = 0;
    uint32_t item = 0;
    int32_t depth = 0;
    int32_t clipDepth = 0;
    int32_t multiply[4] = {256, 256, 256, 256}; // red, green, blue, alpha
    int32_t add[4] = {};
    int32_t outerAdd[4] = {};
    float bounds[4] = {};
    VectorAffine matrix;
};

struct VectorFrame {
    std::vector<VectorObject> objects;
    float bounds[4] = {};
};

struct VectorData {
    uint32_t version = 4;
    std::vector<VectorItem> items;
    std::vector<VectorFrame> frames;
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    int32_t maskWidth = 0, maskHeight = 0;
    // Decoded masks, ((maskWidth + 7) / 8) x maskHeight bytes each.
    std::vector<std::vector<uint8_t>> masks;

    ~VectorData();
    // Releases the gradient and bitmap pages made while reading.
    void FreePages();
};

// Reads vector data (the part a vector data file holds); false with the reason in *error.
// makePages: gradients and embedded bitmaps become texture pages.
bool VectorData_Read(const uint8_t* data, size_t size, bool makePages, VectorData* out, std::string* error);

// The gradient's colour at a position of 0 to 255.
uint32_t VectorFill_GradientColour(const VectorFill& gradient, int32_t position);
