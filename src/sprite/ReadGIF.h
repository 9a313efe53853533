#pragma once
// GIF decoding through giflib: the first frame only, placed on the logical screen.

#include <cstdint>

// A new decoded image of the logical screen's size, owned by the caller (free it with
// ImageData_Free), or null. Screen pixels outside the first frame stay 0 (transparent black).
// A screen larger than an outside image may be (sprite/Image.h) gives null.
uint8_t* ReadGIF(const uint8_t* data, uint32_t length, int* width, int* height);
