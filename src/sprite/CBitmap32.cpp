#include "sprite/CBitmap32.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "sprite/Bitmap.h"

namespace {

constexpr uint32_t kAlphaOne = 0x1000000;     // below: transparent
constexpr uint32_t kSmoothFloor = 0x20000000; // alpha 32, the step the smoothing takes off
constexpr uint32_t kColourMask = 0xFFFFFF;

bool IsSolid(uint32_t pixel)
{
    return pixel > kColourMask;
}

} // namespace

void CBitmap32::Reset(bool valid, int32_t width, int32_t height)
{
    m_valid = valid;
    m_width = valid ? width : 0;
    m_height = valid ? height : 0;
    m_byteSize = m_width * m_height * 4;
    m_pixels.assign(size_t(m_width) * size_t(m_height), 0);
}

CBitmap32::CBitmap32(int32_t width, int32_t height, uint32_t colour)
{
    Reset(true, std::max(width, 1), std::max(height, 1));
    const uint32_t pixel = 0xFF000000u | ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
    std::fill(m_pixels.begin(), m_pixels.end(), pixel);
}

CBitmap32::CBitmap32(IBitmap* bitmap, bool removeBackground, bool smooth)
    : CBitmap32(bitmap, removeBackground, smooth, false)
{}

CBitmap32::CBitmap32(IBitmap* bitmap, bool removeBackground, bool smooth, bool keepAlpha)
{
    ReadBitmap(bitmap, keepAlpha);
    if (!m_valid || !removeBackground) return;
    RemoveBackground();
    if (smooth) Smooth();
}

CBitmap32::CBitmap32(const CBitmap32& other, int32_t x, int32_t y, int32_t width, int32_t height)
{
    const bool inside = other.m_valid && x >= 0 && y >= 0 && width >= 0 && height >= 0 &&
                        int64_t(x) + width <= other.m_width && int64_t(y) + height <= other.m_height;
    Reset(inside, width, height);
    if (!inside) return;
    for (int32_t row = 0; row < height; ++row) {
        const uint32_t* from = other.m_pixels.data() + size_t(y + row) * size_t(other.m_width) + size_t(x);
        std::copy(from, from + width, m_pixels.begin() + ptrdiff_t(row) * width);
    }
}

void CBitmap32::CopyFrom(const CBitmap32& other)
{
    m_valid = other.m_valid;
    m_width = other.m_width;
    m_height = other.m_height;
    m_byteSize = other.m_byteSize;
    m_pixels = other.m_pixels;
}

uint32_t* CBitmap32::GetData(int32_t* byteSize)
{
    *byteSize = m_byteSize;
    return m_pixels.empty() ? nullptr : m_pixels.data();
}

void CBitmap32::ReadBitmap(IBitmap* bitmap, bool keepAlpha)
{
    const int32_t format = bitmap->GetFormat();
    if (format != kBitmapFormat32 && (keepAlpha || format != kBitmapFormat24)) {
        Reset(false, 0, 0);
        return;
    }
    const int32_t width = bitmap->GetWidth();
    const int32_t height = bitmap->GetHeight();
    Reset(width >= 0 && height >= 0, width, height);
    if (!m_valid) return;
    uint8_t* row = nullptr;
    int32_t pitch = 0;
    uint8_t* first = bitmap->GetScanline(0, &row, &pitch);
    const int bytesPerPixel = format == kBitmapFormat32 ? 4 : 3;
    for (int32_t y = 0; y < m_height; ++y) {
        const uint8_t* source = first + ptrdiff_t(y) * pitch;
        uint32_t* out = m_pixels.data() + size_t(y) * size_t(m_width);
        if (keepAlpha) {
            std::memcpy(out, source, size_t(m_width) * 4);
            continue;
        }
        for (int32_t x = 0; x < m_width; ++x) {
            const uint8_t* s = source + ptrdiff_t(x) * bytesPerPixel;
            out[x] = 0xFF000000u | (uint32_t(s[2]) << 16) | (uint32_t(s[1]) << 8) | s[0];
        }
    }
    bitmap->Unlock();
}

void CBitmap32::RemoveBackground()
{
    if (m_pixels.empty()) return;
    const int32_t w = m_width;
    const int32_t h = m_height;
    const uint32_t background = m_pixels[size_t(h - 1) * size_t(w)] & kColourMask;
    for (uint32_t& pixel : m_pixels)
        if ((pixel & kColourMask) == background) pixel &= kColourMask;

    // Bleed the colour of a solid neighbour into each transparent pixel, so that filtering at
    // the sprite's edge does not pull in the key colour. The bled pixels stay transparent, so
    // the colour spreads one pixel only.
    auto at = [&](int32_t x, int32_t y) -> uint32_t& { return m_pixels[size_t(y) * size_t(w) + size_t(x)]; };
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            uint32_t& pixel = at(x, y);
            if (IsSolid(pixel)) continue;
            const uint32_t* neighbour = nullptr;
            if (x > 0 && IsSolid(at(x - 1, y)))
                neighbour = &at(x - 1, y);
            else if (x < w - 1 && IsSolid(at(x + 1, y)))
                neighbour = &at(x + 1, y);
            else if (y > 0 && IsSolid(at(x, y - 1)))
                neighbour = &at(x, y - 1);
            else if (y < h - 1 && IsSolid(at(x, y + 1)))
                neighbour = &at(x, y + 1);
            if (neighbour) pixel = *neighbour & kColourMask;
        }
    }
}

void CBitmap32::Smooth()
{
    const int32_t w = m_width;
    const int32_t h = m_height;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            if (m_pixels[size_t(y) * size_t(w) + size_t(x)] >= kAlphaOne) continue;
            for (int32_t ny = std::max(y - 1, 0); ny <= std::min(y + 1, h - 1); ++ny) {
                for (int32_t nx = std::max(x - 1, 0); nx <= std::min(x + 1, w - 1); ++nx) {
                    uint32_t& pixel = m_pixels[size_t(ny) * size_t(w) + size_t(nx)];
                    if (pixel >= kSmoothFloor) pixel -= kSmoothFloor;
                }
            }
        }
    }
}

std::unique_ptr<float[]> CBitmap32::GetContentRect() const
{
    auto rect = std::make_unique<float[]>(4);
    if (!m_valid || m_pixels.empty()) return rect;
    int32_t left = m_width - 1;
    int32_t top = m_height - 1;
    int32_t right = 0;
    int32_t bottom = 0;
    for (int32_t y = 0; y < m_height; ++y) {
        for (int32_t x = 0; x < m_width; ++x) {
            if (!IsSolid(m_pixels[size_t(y) * size_t(m_width) + size_t(x)])) continue;
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
    }
    rect[0] = float(left);
    rect[1] = float(top);
    rect[2] = float(right);
    rect[3] = float(bottom);
    return rect;
}

std::unique_ptr<TBitmap> CBitmap32::ToTBitmap() const
{
    if (!m_valid) return nullptr;
    std::unique_ptr<TBitmap> bitmap = TBitmap_Create();
    bitmap->SetFormat(kBitmapFormat32);
    bitmap->SetWidth(m_width);
    bitmap->SetHeight(m_height);
    uint8_t* row = nullptr;
    int32_t pitch = 0;
    uint8_t* first = bitmap->GetScanline(0, &row, &pitch);
    for (int32_t y = 0; y < m_height; ++y)
        std::memcpy(first + ptrdiff_t(y) * pitch, m_pixels.data() + size_t(y) * size_t(m_width), size_t(m_width) * 4);
    bitmap->Unlock();
    return bitmap;
}

void CBitmap32::CopyAlphaFrom(const CBitmap32* other)
{
    if (!m_valid || other == nullptr) return;
    const int32_t w = std::min(m_width, other->m_width);
    const int32_t h = std::min(m_height, other->m_height);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t source = other->m_pixels[size_t(y) * size_t(other->m_width) + size_t(x)];
            const uint32_t grey = (((source >> 16) & 0xFF) + ((source >> 8) & 0xFF) + (source & 0xFF)) / 3;
            uint32_t& pixel = m_pixels[size_t(y) * size_t(m_width) + size_t(x)];
            const uint32_t alpha = std::min(pixel >> 24, grey);
            pixel = (pixel & kColourMask) | (alpha << 24);
        }
    }
}

void CBitmap32::Stretch(int32_t width, int32_t height)
{
    assert(width >= 0 && height >= 0);
    if (!m_valid || (width == m_width && height == m_height)) return;
    std::vector<uint32_t> stretched(size_t(width) * size_t(height), 0);
    for (int32_t y = 0; y < height; ++y) {
        const int64_t sy = int64_t(m_height) * y / height;
        for (int32_t x = 0; x < width; ++x) {
            const int64_t sx = int64_t(m_width) * x / width;
            if (sx < m_width && sy < m_height)
                stretched[size_t(y) * size_t(width) + size_t(x)] = m_pixels[size_t(sy) * size_t(m_width) + size_t(sx)];
        }
    }
    m_pixels = std::move(stretched);
    m_width = width;
    m_height = height;
    m_byteSize = width * height * 4;
}
