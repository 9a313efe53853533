#pragma once
// PNG decoding through libpng: the per-decode context, the shared synchronous decoder used by
// texture creation, and the header-only size query.
//
// Every PNG comes out as 8-bit RGBA, whatever its colour type and bit depth, so a decoded row
// is always width x 4 bytes.

#include <cstdint>

struct png_struct_def;
struct png_info_def;

struct PNGReadContext {
    uint8_t failed = 0;
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    png_struct_def* png = nullptr;
    png_info_def* info = nullptr;
    png_info_def* endInfo = nullptr;
    uint8_t* pixels = nullptr; // preset by the caller, or allocated by ReadPNG
    uint8_t** rows = nullptr;
    uint32_t cursor = 0; // the read callback's position in data
};

// Decodes ctx->data. 1 on success with size, pixels and row pointers filled (the libpng
// structures stay in the context); 0 on failure with the failed flag set and the libpng
// structures destroyed. A preset pixel buffer must hold width x height x 4 bytes.
int ReadPNG(PNGReadContext* ctx);
// As ReadPNG, but stops once the header is read and the transformations are set: width and
// height are filled, no pixels are read.
int ReadPNG_ReadInfo(PNGReadContext* ctx);
// Destroys the libpng structures and frees the row pointers and, unless keepPixels, the pixels.
void PNGReadContext_Release(PNGReadContext* ctx, bool keepPixels);

// The main thread's decoder: the pixels belong to a shared context and stay valid until
// ReadPNG_FreeContext or the next ReadPNG_Decode. With allowScaling the global texture scale
// halves the image. On failure null with width and height -1.
uint8_t* ReadPNG_Decode(const uint8_t* data, uint32_t length, int* width, int* height, bool allowScaling);
void ReadPNG_FreeContext();

// The size from the header alone; false with -1, -1 when the header cannot be read.
bool ReadPNG_GetSize(const uint8_t* data, uint32_t length, int* width, int* height);
