#pragma once
// Fixture builders for the image tests: PNG, GIF and JPEG files made in memory with the same
// libraries the decoders use, and small pixel helpers.

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// RGBA pixels, 4 bytes each, rows top down.
Bytes TestImage_Pattern(int width, int height, uint32_t seed);
std::string TestImage_Describe(const uint8_t* rgba, size_t pixels);

// A PNG of any colour type and bit depth. samples holds the packed rows exactly as libpng
// takes them (height rows of rowBytes). palette is RGB triples; trns the transparency chunk
// (entry alphas for a palette, else one 16-bit grey or RGB value in trnsColour).
struct PngSpec {
    int width = 1;
    int height = 1;
    int colourType = 6;
    int bitDepth = 8;
    bool interlaced = false;
    Bytes samples;
    Bytes palette;
    Bytes trns;
    bool hasTrnsColour = false;
    uint16_t trnsColour[3] = {0, 0, 0};
};
Bytes TestPng_Encode(const PngSpec& spec);

// A GIF with one frame. Colour maps hold RGB triples (empty: none); control blocks are
// graphics-control extensions written before the frame.
struct GifSpec {
    int screenWidth = 1;
    int screenHeight = 1;
    Bytes globalMap;
    int left = 0;
    int top = 0;
    int width = 1;
    int height = 1;
    Bytes localMap;
    std::vector<Bytes> controlBlocks;
    Bytes raster;
    int bitsPerPixel = 2; // colour resolution written in the screen descriptor
    // After encoding, the global table is cut to this many entries (a power of two, or 0 for
    // no table at all), leaving raster indices past it; -1 leaves it whole.
    int shrinkGlobalMapTo = -1;
};
Bytes TestGif_Encode(const GifSpec& spec);

// A baseline JPEG at quality 100 without chroma subsampling; colour space 1 grey, 2 RGB (no
// YCbCr transform, so flat 8 x 8 blocks come back exactly), 4 CMYK. samples are interleaved.
Bytes TestJpeg_Encode(int width, int height, int colourSpace, const Bytes& samples);

// The device's texture limit as a device of the given feature level sets it (0xA000: 8,192), for
// the life of the scope; level 0 leaves the limit alone. The limit is 16,384 again afterwards, as
// before any device.
class TextureLimitScope {
public:
    explicit TextureLimitScope(int32_t featureLevel);
    ~TextureLimitScope();
    TextureLimitScope(const TextureLimitScope&) = delete;
    TextureLimitScope& operator=(const TextureLimitScope&) = delete;

private:
    int32_t m_level;
    uint32_t m_previous;
};
