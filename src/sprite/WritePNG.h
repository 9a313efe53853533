#pragma once
// PNG encoding through libpng: 8-bit RGBA, no interlace, to a file or to memory.

#include <cstdint>
#include <vector>

// Writes width x height RGBA pixels (rows top down) as a PNG file in the save area (its write
// rule; missing parent folders are made), saved whole or not at all. True only when the file
// was saved.
bool write_png_file(const char* fileName, const uint8_t* pixels, int width, int height);

// The same encoding into out (replacing its contents). compressionLevel is zlib's, -1 for its
// default.
bool WritePNG_ToMemory(const uint8_t* pixels, int width, int height, std::vector<uint8_t>* out,
                       int compressionLevel = -1);
