#pragma once
// SpriteMask: the collision masks of sprite frames and the automatic bounding box, computed from
// frame pixels. The runner and the packer both build masks and boxes with these, so a packed
// game carries exactly what the runner would compute from the same frames.
//
// A frame's pixels are width x height 32-bit pixels, rows from the top, alpha in the top byte
// (the byte order of CBitmap32 and of RGBA bytes read on a little-endian machine).

#include <cstddef>
#include <cstdint>
#include <vector>

// Inclusive pixel box.
struct SpriteBox {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};

// Kinds of mask a frame can give (the run-time collision-mask kinds).
constexpr uint32_t SPRITE_MASK_PRECISE = 0;
constexpr uint32_t SPRITE_MASK_RECTANGLE = 1;
constexpr uint32_t SPRITE_MASK_ELLIPSE = 2;
constexpr uint32_t SPRITE_MASK_DIAMOND = 3;

// Widens box to every pixel of the frame whose alpha is above alphaTolerance; false when none
// is (box unchanged).
bool SpriteBox_Widen(const uint32_t* pixels, int32_t width, int32_t height, uint32_t alphaTolerance, SpriteBox* box);

// Fills one mask of SpriteMask_Bytes(width, height) bytes: a precise mask sets the bits of the
// pixels whose alpha is not 0; an ellipse or diamond fills the shape inscribed in box (clipped
// to the mask, whatever the box); a rectangle leaves the mask as it was. With first, every byte
// is then ORed with first's.
void SpriteMask_Build(uint8_t* mask, size_t maskBytes, int32_t width, int32_t height, const uint32_t* pixels,
                      uint32_t kind, const SpriteBox& box, const uint8_t* first);

// The bit at (x, y); false outside the mask's width x height.
bool SpriteMask_Bit(const uint8_t* mask, int32_t width, int32_t height, int32_t x, int32_t y);
