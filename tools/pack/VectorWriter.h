#pragma once
// Vector data in the packer: a writer of the vector data format (shapes of solid and gradient
// fills and lines, bitmaps of the raw formats, frames of placed objects, run-length masks) for
// tests and seeds, and the type 1 record body that carries a game folder's vector data file.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct PackVectorSubshape {
    int32_t fill = -1;
    int32_t line = -1;
    std::vector<float> fillPoints;
    std::vector<uint32_t> fillTriangles;
    std::vector<float> linePoints;
    std::vector<uint32_t> lineTriangles;
    std::vector<uint32_t> fillFringeEdges;
    std::vector<float> fillFringeOffsets;
    std::vector<uint32_t> lineFringeEdges;
    std::vector<float> lineFringeOffsets;
};

struct PackVectorFill {
    uint32_t type = 1; // 1 solid, 2 gradient, 3 bitmap
    uint32_t colour = 0xFFFFFFFF;
    uint32_t gradientKind = 0;
    int32_t preparedEntry = -1;
    float matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::vector<std::pair<uint32_t, uint32_t>> entries;
    uint32_t bitmapKind = 0;
    uint32_t bitmapId = 0;
};

struct PackVectorItem {
    uint32_t kind = 1; // 1 shape, 2 bitmap
    uint32_t id = 0;
    // Shapes: one style group.
    std::vector<PackVectorFill> fills;
    std::vector<uint32_t> lineColours;
    std::vector<PackVectorSubshape> subshapes;
    // Bitmaps: format and size; before version 8 the three parts, from version 8 the index of
    // the body's page entry that holds the image.
    uint32_t format = 6;
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t entry = -1;
    std::vector<uint8_t> data;
    std::vector<uint8_t> alpha;
    std::vector<uint8_t> palette;
};

struct PackVectorObject {
    uint32_t item = 0;
    int32_t depth = 1;
    int32_t clipDepth = 0;
    float matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};

struct PackVectorData {
    uint32_t version = 7;
    std::vector<PackVectorItem> items;
    std::vector<std::vector<PackVectorObject>> frames;
    float bounds[4] = {}; // x min, x max, y min, y max in shape units
    // Each frame's own bounds, in the same order; none: every frame has the bounds above.
    std::vector<std::array<float, 4>> frameBounds;
    uint32_t maskWidth = 0;
    uint32_t maskHeight = 0;
    // Each mask's pixels, row by row (0 or 1), run-length coded by the writer.
    std::vector<std::vector<uint8_t>> masks;
};

std::vector<uint8_t> Pack_VectorData(const PackVectorData& data);
// A type 1 body: block version 7 (no page entries) and the data as it stands; with entry offsets,
// block version 8 listing them (absolute file offsets of page entries) before the data.
std::vector<uint8_t> Pack_VectorBody(const std::vector<uint8_t>& data, const std::vector<uint32_t>& entries = {});
