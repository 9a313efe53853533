#include "sprite/Image.h"

#include <algorithm>
#include <atomic>
#include <cassert>

#include "gfx/Texture.h"

namespace {

std::atomic<int> s_globalTextureScale{1};

} // namespace

void Image_Halve(int dstWidth, int dstHeight, uint8_t* dst, int srcWidth, int srcHeight, const uint8_t* src)
{
    // Above half the size the 2 x 2 square would reach past the last source row or column.
    assert(dstWidth >= 1 && dstHeight >= 1 && dstWidth * 2 <= srcWidth && dstHeight * 2 <= srcHeight);
    // 16.16 fixed-point steps; 64-bit so that tall pages cannot overflow the shift.
    const uint64_t rowStep = (uint64_t(srcHeight) << 16) / uint64_t(dstHeight);
    const uint64_t columnStep = (uint64_t(srcWidth) << 16) / uint64_t(dstWidth);
    const size_t srcPitch = size_t(srcWidth) * 4;
    for (int y = 0; y < dstHeight; ++y) {
        const size_t sy = size_t((uint64_t(y) * rowStep) >> 16);
        const uint8_t* row0 = src + sy * srcPitch;
        const uint8_t* row1 = row0 + srcPitch;
        uint8_t* out = dst + size_t(y) * size_t(dstWidth) * 4;
        for (int x = 0; x < dstWidth; ++x) {
            const size_t sx = size_t((uint64_t(x) * columnStep) >> 16) * 4;
            for (int c = 0; c < 4; ++c) {
                const unsigned sum = row0[sx + c] + row0[sx + 4 + c] + row1[sx + c] + row1[sx + 4 + c];
                out[x * 4 + c] = uint8_t(sum / 4);
            }
        }
    }
}

void Image_SetGlobalTextureScale(int scale)
{
    s_globalTextureScale.store(scale);
}

int Image_GetGlobalTextureScale()
{
    return s_globalTextureScale.load();
}

void Image_ApplyScale(uint8_t* pixels, int* width, int* height, int scale)
{
    for (int n = scale; n >= 2; n /= 2) {
        if (*width < 2 || *height < 2) break;
        Image_Halve(*width / 2, *height / 2, pixels, *width, *height, pixels);
        *width /= 2;
        *height /= 2;
    }
}

int Image_MaxSide()
{
    return std::clamp(GR_D3D_GetMaxTextureSize(), 1, kOutsideImageMaxSide);
}

bool Image_OutsideSizeAllowed(int64_t width, int64_t height)
{
    const int64_t side = Image_MaxSide();
    return width > 0 && height > 0 && width <= side && height <= side;
}

uint64_t Image_ByteCount(int64_t width, int64_t height)
{
    if (width <= 0 || height <= 0) return 0;
    // Saturating: a count that does not fit is larger than any rule allows.
    if (width > INT32_MAX || height > INT32_MAX) return UINT64_MAX;
    const uint64_t pixels = uint64_t(width) * uint64_t(height);
    return pixels > UINT64_MAX / 4 ? UINT64_MAX : pixels * 4;
}
