#pragma once
// Decoded images: the box filter that halves them and the global texture scale that decides
// how often a texture page is halved.
//
// A decoded image is width x height pixels of 4 bytes (red, green, blue, alpha in memory), rows
// from the top, no padding, in a block from the memory manager.

#include <cstdint>

// Resamples a source image to a destination size of at most half of it in each direction
// (each destination pixel is the truncated mean of a 2 x 2 source square). Destination and
// source may be the same block: rows and columns are filled in increasing order, so every
// source pixel is read before it is overwritten.
void Image_Halve(int dstWidth, int dstHeight, uint8_t* dst, int srcWidth, int srcHeight, const uint8_t* src);

// The scale set by `texture_global_scale`: a power of two, 1 at start. Read by decode jobs on
// the worker threads, hence atomic inside.
void Image_SetGlobalTextureScale(int scale);
int Image_GetGlobalTextureScale();

// Halves the image in place once for every factor of two in scale, stopping early when a side
// is below 2; width and height are updated.
void Image_ApplyScale(uint8_t* pixels, int* width, int* height, int scale);

// Every image from outside the program (the data file's pages, sprites, backgrounds and font
// sheets, page files, the files scripts add, the splash, the packer's inputs) is held to one size
// rule before anything is allocated for it: each side from 1 up to the device's texture limit,
// and never past kOutsideImageMaxSide, the byte count worked out in 64 bits. A decoder sizes its
// output from the header, and a header of a few bytes may claim terabytes; within the rule an
// image is at most 1 GiB of pixels.
constexpr int kOutsideImageMaxSide = 16384;
constexpr uint64_t kOutsideImageMaxFileBytes = uint64_t(1) << 28;
// The largest side allowed now: the device's texture limit (16,384 before a device exists, and
// in the packer), never more than kOutsideImageMaxSide.
int Image_MaxSide();
bool Image_OutsideSizeAllowed(int64_t width, int64_t height);
// The bytes of width x height 4-byte pixels, 0 for a side that is not positive.
uint64_t Image_ByteCount(int64_t width, int64_t height);
