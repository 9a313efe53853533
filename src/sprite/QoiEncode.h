#pragma once
// The packer's side of the "fioq" and "2zoq" page forms (see Qoi.h): encoders whose output the
// runner's decoder reads back pixel for pixel. They live here until the packer library exists.

#include <cstdint>
#include <vector>

// Encodes width x height RGBA pixels (rows top down) as a "fioq" block; its u32 at offset 8
// holds the length of the op stream. Width and height must be 1 to 65535.
std::vector<uint8_t> Qoi_Encode(const uint8_t* pixels, int width, int height);
// The same block packed with bzip2 as a "2zoq" block. Empty when bzip2 fails.
std::vector<uint8_t> Qoi_EncodePacked(const uint8_t* pixels, int width, int height);
