#pragma once
// Colour conversions: packed 0xBBGGRR colours to and from hue, saturation and value, and the
// blend of two colours. Drawing, particles and fonts share them.

#include <cmath>
#include <cstdint>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

// Three bytes in memory order blue, green, red.
struct ColourRGB {
    uint8_t blue = 0;
    uint8_t green = 0;
    uint8_t red = 0;

    void Set(uint8_t r, uint8_t g, uint8_t b);
    uint32_t ToInt() const;
};

// Each channel on the scale 0 to 255; hue 255 stands for 360 degrees.
struct ColourHSV {
    float hue = 0.0f;
    float saturation = 0.0f;
    float value = 0.0f;

    // Clamps each value to [0, 255].
    void Set(float h, float s, float v);
    void FromRGB(uint32_t colour);
    uint32_t ToRGB() const;
};

// Each channel of colour2 * amount + colour1 * (1 - amount), rounded to even and wrapped to a
// byte, so an amount outside [0, 1] wraps rather than saturates. Inline: particles recolour
// every one of theirs each step.
inline uint32_t MergeColour(uint32_t colour1, uint32_t colour2, float amount)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const float c1 = float((colour1 >> shift) & 255);
        const float c2 = float((colour2 >> shift) & 255);
        const float blend = c2 * amount + c1 * (1.0f - amount);
#if defined(__SSE2__)
        // One conversion in the current rounding mode (to even): nearbyint's value without its
        // call. A value beyond the 64-bit range or NaN gives the same 0 byte either way.
        const auto channel = uint32_t(_mm_cvtss_si64(_mm_set_ss(blend))) & 255;
#else
        const auto channel = uint32_t(int64_t(std::nearbyint(blend))) & 255;
#endif
        out |= channel << shift;
    }
    return out;
}
