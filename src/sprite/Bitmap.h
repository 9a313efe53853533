#pragma once
// IBitmap and TBitmap: a device-independent bitmap held as one DIB block, used to hand pixels
// between surfaces, sprites and the working 32-bit bitmap.
//
// DIB block layout (a bitmap file header without its signature, then the info header):
//   0  u32, u32 (not set); 8 u32 pixel offset (52); 12 BITMAPINFOHEADER (40 bytes: size 40,
//   width, height, 1 plane, bit count, compression 0); 52 the pixels, first row first.

#include <cstdint>
#include <memory>

constexpr uint32_t kDibPixelOffset = 52;

// Pixel formats by bits per pixel.
enum TBitmapFormat : int32_t {
    kBitmapFormat1 = 1,
    kBitmapFormat4 = 2,
    kBitmapFormat8 = 3,
    kBitmapFormat15 = 4,
    kBitmapFormat16 = 5,
    kBitmapFormat24 = 6,
    kBitmapFormat32 = 7,
};

class IBitmap {
public:
    virtual ~IBitmap() = default;
    virtual void SetWidth(int32_t width) = 0;
    virtual int32_t GetWidth() = 0;
    virtual void SetHeight(int32_t height) = 0;
    virtual int32_t GetHeight() = 0;
    virtual void SetFormat(int32_t format) = 0;
    virtual int32_t GetFormat() = 0;
    // Makes the pixel block on first use. Gives the row's address and the pitch; returns the
    // first scanline.
    virtual uint8_t* GetScanline(int32_t row, uint8_t** rowPointer, int32_t* pitch) = 0;
    virtual void Unlock() = 0;
    virtual void Assign(IBitmap* other) = 0;
    virtual void FreePixels() = 0;
    virtual void* GetReserved() = 0;
    // Takes ownership of a DIB block from the memory manager; always 32 bits per pixel.
    virtual void AttachDIB(uint8_t* block, uint32_t size) = 0;
};

// Owns its block. The change counter starts at -1 and counts every change of size, format or
// pixels.
class TBitmap : public IBitmap {
public:
    TBitmap() = default;
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    void SetWidth(int32_t width) override;
    int32_t GetWidth() override { return m_width; }
    void SetHeight(int32_t height) override;
    int32_t GetHeight() override { return m_height; }
    void SetFormat(int32_t format) override;
    int32_t GetFormat() override { return m_format; }
    uint8_t* GetScanline(int32_t row, uint8_t** rowPointer, int32_t* pitch) override;
    void Unlock() override {}
    void Assign(IBitmap* other) override;
    void FreePixels() override;
    void* GetReserved() override { return m_reserved; }
    void AttachDIB(uint8_t* block, uint32_t size) override;

    const uint8_t* GetBlock() const { return m_block; }
    uint32_t GetBlockSize() const { return m_blockSize; }
    int32_t GetPitch() const { return m_pitch; }
    int32_t GetChangeCount() const { return m_changes; }

private:
    void UpdatePitch();
    void ReleaseBlock();

    uint8_t* m_block = nullptr;
    void* m_reserved = nullptr;
    uint8_t* m_firstScanline = nullptr;
    uint32_t m_blockSize = 0;
    int32_t m_format = kBitmapFormat32;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_pitch = 0;
    int32_t m_changes = -1;
};

std::unique_ptr<TBitmap> TBitmap_Create();

// A new DIB block (from the memory manager) of width x height 32-bit pixels with its header
// set; the pixels are copied from pixels when it is not null, else zeroed.
uint8_t* TBitmap_CreateDIB(const uint8_t* pixels, int32_t width, int32_t height, uint32_t* size);
