/*
 * Converts packed colours, red in the low byte, to hue, saturation and value and back. FromRGB and
 * Set fill the three parts clamped to 0 to 255; ToRGB reads them as they stand, so parts written
 * directly must keep that range. Both directions work on channels scaled to 0 to 1, and ToRGB
 * rounds to bytes only at the end.
 */
#include "draw/Colour.h"

#include <algorithm>
#include <cmath>

namespace {

// NaN as 0: an HSV colour's parts are turned into a sector and bytes by integer conversions.
float Clamp255(float value)
{
    return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 255.0f);
}

// Adding 0.5 before the truncation rounds to nearest: 0.5 gives 127.5, then 128.
uint32_t ChannelByte(float channel)
{
    return uint32_t(std::clamp(int(channel * 255.0f + 0.5f), 0, 255));
}

// Sums without masking, so a part above 255 would carry into the next channel.
uint32_t Pack(uint32_t red, uint32_t green, uint32_t blue)
{
    return (blue << 16) + (green << 8) + red;
}

} // namespace

void ColourRGB::Set(uint8_t r, uint8_t g, uint8_t b)
{
    red = r;
    green = g;
    blue = b;
}

uint32_t ColourRGB::ToInt() const
{
    return Pack(red, green, blue);
}

void ColourHSV::Set(float h, float s, float v)
{
    hue = Clamp255(h);
    saturation = Clamp255(s);
    value = Clamp255(v);
}

void ColourHSV::FromRGB(uint32_t colour)
{
    const float r = float(colour & 255) / 255.0f;
    const float g = float((colour >> 8) & 255) / 255.0f;
    const float b = float((colour >> 16) & 255) / 255.0f;
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    const float d = max - min;

    // Black has no saturation and a grey no hue: both stay 0, which also keeps max and d from
    // being zero divisors.
    float s = 0.0f;
    float degrees = 0.0f;
    if (max != 0.0f) {
        s = d / max;
        if (s != 0.0f) {
            // Exact comparison works because max is a copy of one of the three. Pure blue gives 0
            // + 240 degrees, stored as 170.
            if (r == max)
                degrees = (g - b) * 60.0f / d;
            else if (g == max)
                degrees = (b - r) * 60.0f / d + 120.0f;
            else
                degrees = (r - g) * 60.0f / d + 240.0f;
            // Only the red branch goes below zero: magenta gives -60, so 300.
            if (degrees < 0.0f) degrees += 360.0f;
        }
    }
    value = Clamp255(max * 255.0f);
    saturation = Clamp255(s * 255.0f);
    hue = Clamp255(degrees * 255.0f / 360.0f);
}

uint32_t ColourHSV::ToRGB() const
{
    float degrees = hue * 360.0f / 255.0f;
    // Hue 255 is the same red as hue 0; unwrapped it would be sector 6.
    if (degrees == 360.0f) degrees = 0.0f;
    const float v = value / 255.0f;
    const float s = saturation / 255.0f;

    float red = v, green = v, blue = v;
    if (s != 0.0f) {
        // Within a sector one channel stays at v, one at the low p, and the third falls (q) or
        // rises (t) with f. Hue 42.5 is 60 degrees: sector 1 with f 0, so q equals v and the
        // result is yellow at full saturation.
        const float sector = degrees / 60.0f;
        const int i = int(sector);
        const float f = sector - float(i);
        const float p = (1.0f - s) * v;
        const float q = (1.0f - f * s) * v;
        const float t = (1.0f - (1.0f - f) * s) * v;
        switch (i) {
        case 0:
            red = v, green = t, blue = p;
            break;
        case 1:
            red = q, green = v, blue = p;
            break;
        case 2:
            red = p, green = v, blue = t;
            break;
        case 3:
            red = p, green = q, blue = v;
            break;
        case 4:
            red = t, green = p, blue = v;
            break;
        default:
            red = v, green = p, blue = q;
            break;
        }
    }
    return Pack(ChannelByte(red), ChannelByte(green), ChannelByte(blue));
}
