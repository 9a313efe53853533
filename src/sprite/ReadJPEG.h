#pragma once
// JPEG decoding through libjpeg.

#include <cstdint>

// A new decoded image owned by the caller (free it with ImageData_Free), or null. Grey comes out
// as grey RGB with alpha 255; CMYK keeps its four ink bytes as red, green, blue and alpha. A
// library error (including data that ends early) is raised as a runtime error with libjpeg's
// message once libjpeg has been left; when the raise returns, the result is null. A frame larger
// than an outside image may be (sprite/Image.h) is refused the same way, before anything is
// allocated for its pixels.
uint8_t* ReadJPEG(const uint8_t* data, uint32_t length, int* width, int* height);
