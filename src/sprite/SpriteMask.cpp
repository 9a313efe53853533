/*
 * Finds the box around a frame's visible pixels and packs its collision mask at one bit per pixel.
 * A box grown by SpriteBox_Widen can go to SpriteMask_Build, which reads it for ellipses and
 * diamonds alone. Mask rows are padded to whole bytes with the leftmost pixel in the highest bit;
 * SetBit writes that layout and SpriteMask_Bit reads it, so the two must change together. No state
 * is kept between calls.
 */
#include "sprite/SpriteMask.h"

#include <algorithm>
#include <cmath>

#include "runner/data/format/SpriteFormat.h"

bool SpriteBox_Widen(const uint32_t* pixels, int32_t width, int32_t height, uint32_t alphaTolerance, SpriteBox* box)
{
    if (pixels == nullptr || width <= 0 || height <= 0) return false;
    // The extent starts inside out, so the first pixel that passes sets all four edges, and right
    // is still -1 only if none did. The caller's box is merged at the end, which lets one box
    // gather several frames.
    int32_t left = width, top = height, right = -1, bottom = -1;
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* row = pixels + size_t(y) * size_t(width);
        for (int32_t x = 0; x < width; ++x) {
            if ((row[x] >> 24) <= alphaTolerance) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return false;
    box->left = std::min(box->left, float(left));
    box->top = std::min(box->top, float(top));
    box->right = std::max(box->right, float(right));
    box->bottom = std::max(box->bottom, float(bottom));
    return true;
}

namespace {

// Pixel x = 10 lands in byte 1 of its row as 0x80 >> 2 = 0x20. A byte past maskBytes is dropped,
// so a short mask loses its last rows rather than being overrun.
void SetBit(uint8_t* mask, size_t maskBytes, int32_t rowBytes, int32_t x, int32_t y)
{
    const size_t at = size_t(y) * size_t(rowBytes) + size_t(x >> 3);
    if (at < maskBytes) mask[at] |= uint8_t(0x80u >> (x & 7));
}

// A box edge as a scan bound inside [0, limit); saturates, NaN giving the low end.
int32_t Bound(float value, int32_t limit)
{
    if (!(value > 0)) return 0;
    // Compared before the cast, because converting a float that int32_t can't hold is undefined.
    if (value >= float(limit - 1)) return limit - 1;
    return int32_t(value);
}

void BuildShape(uint8_t* mask, size_t maskBytes, int32_t width, int32_t height, uint32_t kind, const SpriteBox& box)
{
    std::fill(mask, mask + maskBytes, uint8_t(0));
    const float cx = (box.left + box.right) * 0.5f;
    const float cy = (box.top + box.bottom) * 0.5f;
    // The extra half pixel makes the inclusive edges count: a box from 0 to 4 has centre 2 and
    // radius 2.5, so pixel 0 is at -0.8, inside. A one-pixel box gets radius 0.5 instead of a
    // division by zero.
    const float rx = float(double(cx - box.left) + 0.5);
    const float ry = float(double(cy - box.top) + 0.5);
    if (!(rx > 0) || !(ry > 0)) return;
    const int32_t rowBytes = int32_t((uint32_t(width) + 7) / 8);
    // A manual box may reach past the image: only the part inside it is scanned.
    if (box.right < 0 || box.bottom < 0 || box.left > float(width - 1) || box.top > float(height - 1)) return;
    const int32_t x0 = Bound(box.left, width), x1 = Bound(box.right, width);
    const int32_t y0 = Bound(box.top, height), y1 = Bound(box.bottom, height);
    for (int32_t y = y0; y <= y1; ++y) {
        for (int32_t x = x0; x <= x1; ++x) {
            const float dx = (float(x) - cx) / rx;
            const float dy = (float(y) - cy) / ry;
            // At dx = dy = 0.6 the ellipse sums to 0.72 and takes the pixel, while the diamond
            // sums to 1.2 and leaves it out.
            const bool inside = kind == SPRITE_MASK_ELLIPSE ? dx * dx + dy * dy < 1.0f
                                                            : std::fabs(dx) + std::fabs(dy) < 1.0f;
            if (inside) SetBit(mask, maskBytes, rowBytes, x, y);
        }
    }
}

} // namespace

void SpriteMask_Build(uint8_t* mask, size_t maskBytes, int32_t width, int32_t height, const uint32_t* pixels,
                      uint32_t kind, const SpriteBox& box, const uint8_t* first)
{
    if (mask == nullptr || width <= 0 || height <= 0) return;
    maskBytes = std::min<size_t>(maskBytes, size_t(SpriteMask_Bytes(width, height)));
    const int32_t rowBytes = int32_t((uint32_t(width) + 7) / 8);
    if (kind == SPRITE_MASK_PRECISE) {
        std::fill(mask, mask + maskBytes, uint8_t(0));
        if (pixels != nullptr)
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x)
                    if ((pixels[size_t(y) * size_t(width) + size_t(x)] >> 24) != 0)
                        SetBit(mask, maskBytes, rowBytes, x, y);
    } else if (kind == SPRITE_MASK_ELLIPSE || kind == SPRITE_MASK_DIAMOND) {
        BuildShape(mask, maskBytes, width, height, kind, box);
    }
    if (first != nullptr)
        for (size_t i = 0; i < maskBytes; ++i) mask[i] |= first[i];
}

bool SpriteMask_Bit(const uint8_t* mask, int32_t width, int32_t height, int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    const size_t rowBytes = (uint32_t(width) + 7) / 8;
    return (mask[size_t(y) * rowBytes + size_t(x >> 3)] & (0x80u >> (x & 7))) != 0;
}
