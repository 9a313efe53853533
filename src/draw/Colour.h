#pragma once
// Colour conversions: packed 0xBBGGRR colours to and from hue, saturation and value, and the
// blend of two colours. Drawing, particles and fonts share them.

#include <cmath>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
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
    const float rest = 1.0f - amount;
#if defined(__SSE2__)
    // The three channels side by side, each the same two products and sum, converted together in
    // the current rounding mode (to even): nearbyint's value without its call. A blend past the
    // 32-bit range, or NaN, converts to INT32_MIN, whose low byte is 0 as the wrapped value's is
    // (every float that large is a multiple of 256).
    const __m128i zero = _mm_setzero_si128();
    auto channels = [&](uint32_t colour) {
        const __m128i bytes = _mm_cvtsi32_si128(int32_t(colour));
        return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
    };
    const __m128 blend = _mm_add_ps(_mm_mul_ps(channels(colour2), _mm_set1_ps(amount)),
                                    _mm_mul_ps(channels(colour1), _mm_set1_ps(rest)));
    const __m128i wrapped = _mm_and_si128(_mm_cvtps_epi32(blend), _mm_set1_epi32(255));
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(wrapped, zero), zero))) & 0xFFFFFF;
#else
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const float c1 = float((colour1 >> shift) & 255);
        const float c2 = float((colour2 >> shift) & 255);
        // Past the 64-bit range, and for NaN, the byte is 0, as above.
        const float r = std::nearbyint(c2 * amount + c1 * rest);
        const auto channel = uint32_t(r >= -0x1p63f && r < 0x1p63f ? int64_t(r) : 0) & 255;
        out |= channel << shift;
    }
    return out;
#endif
}
