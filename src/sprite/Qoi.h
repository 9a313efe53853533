#pragma once
// The runner's own compressed page forms: "fioq" (a pixel stream of index, run, difference and
// literal ops) and "2zoq" (a whole "fioq" block packed with bzip2).
//
// Block layouts (little-endian):
//   "fioq": magic, u16 width, u16 height, u32 (not read by the decoder), the op stream.
//   "2zoq": magic, u16 width, u16 height, u32 size of the unpacked block, a bzip2 stream whose
//           unpacked form is a complete "fioq" block of the same size.
// The ops (first byte; p is the current pixel, starting as 0, 0, 0, 255):
//   00iiiiii           p = index[i]
//   010nnnnn           p written n + 1 times
//   011nnnnn m         p written (n << 8) + m + 33 times
//   10rrggbb           add 2-bit signed differences to red, green, blue
//   110rrrrr ggggbbbb  add 5-bit red and 4-bit green, blue differences
//   1110rrrr rgggggbb bbbaaaaa   add 5-bit red, green, blue, alpha differences
//   1111RGBA ...       one literal byte for each flagged channel, in that order
// After the last four kinds p is written and stored at index[(r ^ g ^ b ^ a) % 64]; the
// others never store. The 64-entry index starts all zero.

#include <cstdint>

constexpr uint32_t kQoiHeaderBytes = 12;

// A new decoded image owned by the caller (free it with ImageData_Free), or null. Runs past the
// image, streams that end before it is full and "2zoq" blocks whose inner size differs from
// their header all fail.
uint8_t* DecodeQoiTexture(const uint8_t* data, uint32_t length, int* width, int* height);
// DecodeQoiTexture for pages from outside (the data file, page files): a header past the image
// size rule (sprite/Image.h) is refused before the output is allocated.
uint8_t* DecodeQoiImage(const uint8_t* data, uint32_t length, int* width, int* height);
// The u16 width and height at offsets 4 and 6; the magic is not checked. False, with -1, -1,
// only when the data is too short to hold them.
bool Qoi_GetSize(const uint8_t* data, uint32_t length, int* width, int* height);
void ImageData_Free(uint8_t* pixels);
