#pragma once
// Small images for the seeds that take image files: a PNG of width x height pixels whose colours
// differ and whose alpha holds transparent and opaque pixels, written by the runner's own encoder.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "sprite/WritePNG.h"

inline std::string Fuzz_Png(int width, int height)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i % 4 == 3 ? (i % 7 ? 255 : 0) : i * 13);
    std::vector<uint8_t> png;
    if (!WritePNG_ToMemory(pixels.data(), width, height, &png)) std::abort();
    return std::string(png.begin(), png.end());
}
