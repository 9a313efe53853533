#pragma once
// IBitmapLoader and BitmapLoader: decoded RGBA pixels offered to sprite loading as bitmaps.

#include <cstdint>
#include <memory>

#include "sprite/Bitmap.h"

class IBitmapLoader {
public:
    virtual ~IBitmapLoader() = default;
    // True: each bitmap is one frame. False: the first bitmap is a strip the caller splits.
    virtual bool HasSeparateFrames() = 0;
    virtual int GetCount() = 0;
    // A new bitmap owned by the caller, or null past the count.
    virtual std::unique_ptr<IBitmap> GetBitmap(int index) = 0;
};

// Holds one DIB block (owned); every GetBitmap is a separate copy of it.
class BitmapLoader : public IBitmapLoader {
public:
    BitmapLoader(uint8_t* block, int count) : m_block(block), m_count(count) {}
    ~BitmapLoader() override;
    BitmapLoader(const BitmapLoader&) = delete;
    BitmapLoader& operator=(const BitmapLoader&) = delete;

    bool HasSeparateFrames() override { return false; }
    int GetCount() override { return m_count; }
    std::unique_ptr<IBitmap> GetBitmap(int index) override;

private:
    uint8_t* m_block;
    int m_count;
};

// A loader over a copy of width x height RGBA pixels; count 1.
std::unique_ptr<BitmapLoader> BitmapLoader_FromRGBA(const uint8_t* pixels, int32_t width, int32_t height);
