#pragma once
// VideoConvert: YUYV 4:2:2 frames to 32-bit RGBA pixels with the BT.601 integer formulas.

#include <cstdint>

// One pixel: C = Y - 16, D = U - 128, E = V - 128; R = (298C + 409E + 128) / 256,
// G = (298C - 100D - 208E + 128) / 256, B = (298C + 516D + 128) / 256, each clamped to 0..255.
void Video_YuvToRgba(int y, int u, int v, uint8_t out[4]);

// Converts height rows of width / 2 pixel pairs (Y0 U Y1 V) from source, whose rows lie stride
// bytes apart, into rgba (rows of width pixels, top first). The conversion stops as soon as fewer
// than four source bytes remain or the destination is full, so short inputs are safe; every
// offset is computed in 64 bits. An odd width leaves the last pixel of each row as it was.
void Video_ConvertYuyvToRgba(const uint8_t* source, int64_t sourceSize, int64_t stride, int32_t width, int32_t height,
                             uint8_t* rgba, int64_t rgbaSize);
