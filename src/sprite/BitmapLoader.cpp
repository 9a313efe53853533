#include "sprite/BitmapLoader.h"

#include <cstring>

#include "core/MemoryManager.h"
#include "sprite/Bitmap.h"

BitmapLoader::~BitmapLoader()
{
    MemoryManager::Free(m_block);
}

std::unique_ptr<IBitmap> BitmapLoader::GetBitmap(int index)
{
    if (index < 0 || index >= m_count || !m_block) return nullptr;
    int32_t width;
    int32_t height;
    std::memcpy(&width, m_block + 16, 4);
    std::memcpy(&height, m_block + 20, 4);
    const uint32_t size = uint32_t(size_t(width) * size_t(height) * 4 + kDibPixelOffset);
    auto* copy = static_cast<uint8_t*>(MemoryManager_AllocNoClear(size));
    std::memcpy(copy, m_block, size);
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->AttachDIB(copy, size);
    return bitmap;
}

std::unique_ptr<BitmapLoader> BitmapLoader_FromRGBA(const uint8_t* pixels, int32_t width, int32_t height)
{
    uint32_t size = 0;
    uint8_t* block = TBitmap_CreateDIB(pixels, width, height, &size);
    return std::make_unique<BitmapLoader>(block, 1);
}
