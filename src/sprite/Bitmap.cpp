#include "sprite/Bitmap.h"

#include <cassert>
#include <cstring>

#include "core/MemoryManager.h"

namespace {

constexpr uint32_t kInfoHeaderOffset = 12;
constexpr uint32_t kInfoHeaderBytes = 40;

void PutU16(uint8_t* at, uint16_t v)
{
    std::memcpy(at, &v, 2);
}

void PutU32(uint8_t* at, uint32_t v)
{
    std::memcpy(at, &v, 4);
}

uint32_t GetU32(const uint8_t* at)
{
    uint32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

uint16_t GetU16(const uint8_t* at)
{
    uint16_t v;
    std::memcpy(&v, at, 2);
    return v;
}

int32_t PitchOf(int32_t format, int32_t width)
{
    switch (format) {
    case kBitmapFormat1:
        return width / 8;
    case kBitmapFormat4:
        return width / 2;
    case kBitmapFormat8:
        return width;
    case kBitmapFormat15:
    case kBitmapFormat16:
        return width * 2;
    case kBitmapFormat24:
        return width * 3;
    default:
        return width * 4;
    }
}

int32_t FormatOfBitCount(uint16_t bitCount)
{
    switch (bitCount) {
    case 1:
        return kBitmapFormat1;
    case 4:
        return kBitmapFormat4;
    case 8:
        return kBitmapFormat8;
    case 15:
        return kBitmapFormat15;
    case 16:
        return kBitmapFormat16;
    case 24:
        return kBitmapFormat24;
    default:
        return kBitmapFormat32;
    }
}

uint16_t BitCountOfFormat(int32_t format)
{
    switch (format) {
    case kBitmapFormat1:
        return 1;
    case kBitmapFormat4:
        return 4;
    case kBitmapFormat8:
        return 8;
    case kBitmapFormat15:
        return 15;
    case kBitmapFormat16:
        return 16;
    case kBitmapFormat24:
        return 24;
    default:
        return 32;
    }
}

void WriteHeader(uint8_t* block, int32_t width, int32_t height, uint16_t bitCount)
{
    PutU32(block + 8, kDibPixelOffset);
    uint8_t* info = block + kInfoHeaderOffset;
    PutU32(info, kInfoHeaderBytes);
    PutU32(info + 4, uint32_t(width));
    PutU32(info + 8, uint32_t(height));
    PutU16(info + 12, 1);
    PutU16(info + 14, bitCount);
    PutU32(info + 16, 0); // BI_RGB
}

} // namespace

uint8_t* TBitmap_CreateDIB(const uint8_t* pixels, int32_t width, int32_t height, uint32_t* size)
{
    assert(width >= 0 && height >= 0);
    const size_t pixelBytes = size_t(width) * size_t(height) * 4;
    *size = uint32_t(pixelBytes + kDibPixelOffset);
    auto* block = static_cast<uint8_t*>(MemoryManager_Alloc(*size));
    WriteHeader(block, width, height, 32);
    if (pixels) std::memcpy(block + kDibPixelOffset, pixels, pixelBytes);
    return block;
}

TBitmap::~TBitmap()
{
    MemoryManager::Free(m_block);
}

void TBitmap::ReleaseBlock()
{
    MemoryManager::Free(m_block);
    m_block = nullptr;
    m_firstScanline = nullptr;
    m_blockSize = 0;
}

void TBitmap::UpdatePitch()
{
    m_pitch = PitchOf(m_format, m_width);
}

void TBitmap::SetWidth(int32_t width)
{
    m_width = width;
    UpdatePitch();
    ++m_changes;
}

void TBitmap::SetHeight(int32_t height)
{
    m_height = height;
    UpdatePitch();
    ++m_changes;
}

void TBitmap::SetFormat(int32_t format)
{
    m_format = format;
    UpdatePitch();
    ++m_changes;
}

uint8_t* TBitmap::GetScanline(int32_t row, uint8_t** rowPointer, int32_t* pitch)
{
    if (!m_block) {
        assert(m_pitch >= 0 && m_height >= 0);
        m_blockSize = uint32_t(size_t(m_pitch) * size_t(m_height) + kDibPixelOffset);
        m_block = static_cast<uint8_t*>(MemoryManager_Alloc(m_blockSize));
        // A full header, not just the pixel offset: Assign reads the size and bit count back
        // from it.
        WriteHeader(m_block, m_width, m_height, BitCountOfFormat(m_format));
        m_firstScanline = m_block + kDibPixelOffset;
    }
    *pitch = m_pitch;
    *rowPointer = m_firstScanline + ptrdiff_t(row) * m_pitch;
    return m_firstScanline;
}

void TBitmap::Assign(IBitmap* other)
{
    ReleaseBlock();
    m_width = other->GetWidth();
    m_height = other->GetHeight();
    auto* source = dynamic_cast<TBitmap*>(other);
    if (source && source->m_block) {
        m_blockSize = source->m_blockSize;
        m_block = static_cast<uint8_t*>(MemoryManager_AllocNoClear(m_blockSize));
        std::memcpy(m_block, source->m_block, m_blockSize);
        m_firstScanline = m_block + GetU32(m_block + 8);
        const uint8_t* info = m_block + kInfoHeaderOffset;
        m_width = int32_t(GetU32(info + 4));
        m_height = int32_t(GetU32(info + 8));
        m_format = FormatOfBitCount(GetU16(info + 14));
    }
    UpdatePitch();
    ++m_changes;
}

void TBitmap::FreePixels()
{
    ReleaseBlock();
    ++m_changes;
}

void TBitmap::AttachDIB(uint8_t* block, uint32_t size)
{
    ReleaseBlock();
    m_block = block;
    m_blockSize = size;
    m_firstScanline = m_block + GetU32(m_block + 8);
    const uint8_t* info = m_block + kInfoHeaderOffset;
    m_width = int32_t(GetU32(info + 4));
    m_height = int32_t(GetU32(info + 8));
    m_format = kBitmapFormat32;
    m_pitch = m_width * 4;
}

std::unique_ptr<TBitmap> TBitmap_Create()
{
    return std::make_unique<TBitmap>();
}
