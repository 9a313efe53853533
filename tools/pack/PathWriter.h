#pragma once
// The paths chunk (PATH, laid out in PathFormat.h): one record per path, slot i being path i.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class DataFileWriter;

struct PackPath {
    bool present = true; // absent: offset 0, the slot stays empty
    std::string name;
    uint32_t kind = 0; // 1 smooth
    bool closed = true;
    uint32_t precision = 4;
    std::vector<std::array<float, 3>> points; // x, y, speed
};

void Pack_WritePaths(DataFileWriter& file, const std::vector<PackPath>& paths);
