#include "layer/ColourBlend.h"

#include <algorithm>
#include <cmath>

uint8_t AlphaToByte(float alpha)
{
    // Written so that NaN fails both tests: a conversion of NaN would be undefined.
    if (!(alpha > 0.0f)) return 0;
    if (!(alpha < 1.0f)) return 255;
    return uint8_t(alpha * 255.0f);
}

uint32_t ColourLerp(uint32_t a, uint32_t b, float t)
{
    uint32_t colour = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const float from = float((a >> shift) & 0xFF);
        const float to = float((b >> shift) & 0xFF);
        // lrint rounds to nearest even and, unlike a cast, is defined for every float.
        // A NaN amount counts as 0 and a huge one is held in floating point first, so the
        // conversion always has a value it can represent.
        const float mixed = std::isnan(t) ? from : std::clamp(from * (1.0f - t) + to * t, -1e9f, 1e9f);
        const long channel = std::lrint(mixed);
        colour |= (uint32_t(channel) & 0xFF) << shift;
    }
    return colour;
}

uint32_t ColourWithAlpha(uint32_t colour, uint32_t alpha)
{
    return (alpha << 24) | (colour & 0xFFFFFF);
}
