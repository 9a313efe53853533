#pragma once
// CBitmap32: the working 32-bit bitmap of sprite frames, strips, masks and fonts.
//
// Each pixel is a u32 with alpha in bits 24-31: transparent below 0x1000000, solid above
// 0xFFFFFF. An invalid bitmap has width 0, height 0 and no pixels.

#include <cstdint>
#include <memory>
#include <vector>

class IBitmap;
class TBitmap;

class CBitmap32 {
public:
    // width and height are raised to at least 1; colour is a runner colour (red in the low
    // byte), stored as red in bits 16-23 and blue in 0-7, with alpha 255.
    CBitmap32(int32_t width, int32_t height, uint32_t colour);
    // Opaque form: 24- and 32-bit bitmaps only, source alpha dropped.
    CBitmap32(IBitmap* bitmap, bool removeBackground, bool smooth);
    // keepAlpha picks the alpha-keeping form: 32-bit bitmaps only, rows copied as they are.
    CBitmap32(IBitmap* bitmap, bool removeBackground, bool smooth, bool keepAlpha);
    CBitmap32(const CBitmap32& other) = default;
    // The rectangle of another bitmap; invalid unless it lies wholly inside a valid other.
    CBitmap32(const CBitmap32& other, int32_t x, int32_t y, int32_t width, int32_t height);
    CBitmap32& operator=(const CBitmap32&) = delete;
    virtual ~CBitmap32() = default;

    void CopyFrom(const CBitmap32& other);

    bool IsValid() const { return m_valid; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    // The pixel block and its size in bytes.
    uint32_t* GetData(int32_t* byteSize);
    const uint32_t* Pixels() const { return m_pixels.data(); }

    // Left, top, right, bottom of the solid pixels; all 0 for an invalid or empty bitmap,
    // (width - 1, height - 1, 0, 0) when nothing is solid.
    std::unique_ptr<float[]> GetContentRect() const;
    std::unique_ptr<TBitmap> ToTBitmap() const;
    // Lowers each alpha to the grey level of the other bitmap at the same place.
    void CopyAlphaFrom(const CBitmap32* other);
    // Nearest-neighbour resize.
    void Stretch(int32_t width, int32_t height);

private:
    void ReadBitmap(IBitmap* bitmap, bool keepAlpha);
    void RemoveBackground();
    void Smooth();
    void Reset(bool valid, int32_t width, int32_t height);

    bool m_valid = false;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_byteSize = 0;
    std::vector<uint32_t> m_pixels;
};
