#pragma once
// The colour helpers of the drawing built-ins: alpha as a byte, the blend of two colours, a
// colour with its alpha. Colours are 0xBBGGRR.

#include <cstdint>

// Alpha clamped to [0, 1] (NaN counts as 0), times 255, truncated.
uint8_t AlphaToByte(float alpha);
// Per channel a x (1 - t) + b x t in f32, rounded to nearest (ties to even), low 8 bits kept.
uint32_t ColourLerp(uint32_t a, uint32_t b, float t);
// (alpha << 24) | the colour's low 24 bits.
uint32_t ColourWithAlpha(uint32_t colour, uint32_t alpha);
