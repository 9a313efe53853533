#pragma once
// The animation curves chunk (ACRV, laid out in AnimCurveFormat.h): each curve's record with its
// channels and their points, in the order given.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class DataFileWriter;

struct PackAnimCurveChannel {
    std::string name;
    uint32_t type = 0; // 0 linear, 1 smooth, 2 bezier
    uint32_t iterations = 16;
    // posx, value, incoming handle x and y, outgoing handle x and y
    std::vector<std::array<float, 6>> points;
};

struct PackAnimCurve {
    std::string name;
    std::vector<PackAnimCurveChannel> channels;
};

void Pack_WriteAnimCurves(DataFileWriter& file, const std::vector<PackAnimCurve>& curves);
