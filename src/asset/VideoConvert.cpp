#include "asset/VideoConvert.h"

#include <algorithm>

namespace {

inline uint8_t Clamp255(int value)
{
    return uint8_t(value < 0 ? 0 : (value > 255 ? 255 : value));
}

// The luma term is shared by the pair's two pixels' chroma terms; an arithmetic shift equals the
// division here because every negative result clamps to 0 either way.
inline void WritePixel(int c298, int red, int green, int blue, uint8_t* out)
{
    out[0] = Clamp255((c298 + red) >> 8);
    out[1] = Clamp255((c298 + green) >> 8);
    out[2] = Clamp255((c298 + blue) >> 8);
    out[3] = 255;
}

} // namespace

void Video_YuvToRgba(int y, int u, int v, uint8_t out[4])
{
    const int d = u - 128;
    const int e = v - 128;
    WritePixel(298 * (y - 16), 409 * e + 128, -100 * d - 208 * e + 128, 516 * d + 128, out);
}

void Video_ConvertYuyvToRgba(const uint8_t* source, int64_t sourceSize, int64_t stride, int32_t width, int32_t height,
                             uint8_t* rgba, int64_t rgbaSize)
{
    if (source == nullptr || rgba == nullptr || width <= 0 || height <= 0 || stride <= 0) return;
    const int32_t pairs = width / 2;
    const int64_t rowBytes = int64_t(width) * 4;
    for (int32_t row = 0; row < height; ++row) {
        const int64_t in = int64_t(row) * stride;
        const int64_t out = int64_t(row) * rowBytes;
        const uint8_t* src = source + in;
        uint8_t* dst = rgba + out;
        // Whole pairs that both sides still hold; a shorter row ends the conversion.
        const int64_t sourcePairs = in < sourceSize ? (sourceSize - in) / 4 : 0;
        const int64_t destPairs = out < rgbaSize ? (rgbaSize - out) / 8 : 0;
        const int64_t count = std::min<int64_t>(pairs, std::min(sourcePairs, destPairs));
        for (int64_t pair = 0; pair < count; ++pair, src += 4, dst += 8) {
            const int d = src[1] - 128;
            const int e = src[3] - 128;
            const int red = 409 * e + 128;
            const int green = -100 * d - 208 * e + 128;
            const int blue = 516 * d + 128;
            WritePixel(298 * (src[0] - 16), red, green, blue, dst);
            WritePixel(298 * (src[2] - 16), red, green, blue, dst + 4);
        }
        if (count < pairs) return;
    }
}
